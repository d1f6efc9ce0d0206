// The scene loader's one-load-at-a-time rule and the frames an asynchronous load is spread over.
#include "engine/scene_loader.h"

#include <algorithm>
#include <utility>

#include "engine_api/log.h"

namespace engine {

void SceneLoader::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_[buildIndex] = {std::move(name), std::move(builder)};
}

std::string SceneLoader::sceneName(int buildIndex) const {
    auto it = scenes_.find(buildIndex);
    return it == scenes_.end() ? std::string() : it->second.name;
}

void SceneLoader::refuse(int buildIndex) const {
    const int running = pending_ >= 0 ? pending_ : asyncScene_;
    log_.error("Load of scene " + std::to_string(buildIndex) + " refused: the load of scene " +
               std::to_string(running) + " is under way");
}

void SceneLoader::request(int buildIndex) {
    if (busy()) return refuse(buildIndex);
    pending_ = buildIndex;
}

std::shared_ptr<AsyncLoad> SceneLoader::requestAsync(int buildIndex) {
    if (busy()) {
        refuse(buildIndex);
        // Done at once, so that a routine waiting on it ends instead of waiting for ever.
        auto refused = std::make_shared<AsyncLoad>();
        refused->isDone = true;
        refused->refused = true;
        return refused;
    }
    async_ = std::make_shared<AsyncLoad>();
    asyncScene_ = buildIndex;
    asyncStep_ = 0;
    return async_;
}

void SceneLoader::step() {
    if (pending_ >= 0) {
        load(std::exchange(pending_, -1));
        return;
    }
    if (!async_) return;
    ++asyncStep_;
    const int frames = std::max(1, asyncFrames_);
    if (asyncStep_ < frames) {
        async_->progress = static_cast<float>(asyncStep_) / static_cast<float>(frames);
        return;
    }
    // Taken first: the scene being built may ask for the next load.
    std::shared_ptr<AsyncLoad> finished = std::move(async_);
    load(asyncScene_);
    finished->progress = 1;
    finished->isDone = true;
}

void SceneLoader::load(int buildIndex) {
    auto it = scenes_.find(buildIndex);
    if (it == scenes_.end()) {
        log_.error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    steps_.unload();
    active_ = buildIndex;
    // A copy: the build may register scenes again.
    const Entry entry = it->second;
    steps_.build(buildIndex, entry.name, entry.builder);
}

}  // namespace engine
