// The scene loader: the registered scenes, the active one, and the one load under way (at the end
// of this frame, or spread over frames with its progress).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine_api/world.h"

namespace engine {

class Log;

/// Decides which scene is built when; the world does the building. One load at a time: from a
/// request until its scene is built, further requests are refused with a log line (see
/// World::loadSceneAsync).
class SceneLoader {
public:
    /// `unload` destroys the objects of the scene that goes; `build` builds the one that comes.
    struct Steps {
        std::function<void()> unload;
        std::function<void(int buildIndex, const std::string& name, const SceneBuilder& builder)> build;
    };
    SceneLoader(Log& log, int asyncFrames, Steps steps) : log_(log), asyncFrames_(asyncFrames), steps_(std::move(steps)) {}

    void registerScene(int buildIndex, std::string name, SceneBuilder builder);
    std::string sceneName(int buildIndex) const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    int activeSceneIndex() const { return active_; }

    /// A load at the end of this frame; refused while another is under way.
    void request(int buildIndex);
    /// A load over the next frames; a refused request answers a load that is done and refused.
    std::shared_ptr<AsyncLoad> requestAsync(int buildIndex);
    /// Loads now, whatever is under way (start-up and tests).
    void loadNow(int buildIndex) { load(buildIndex); }
    /// The scene-load phase: the pending load, or the next step of the asynchronous one.
    void step();
    /// True from a request until its scene is built.
    bool busy() const { return pending_ >= 0 || async_ != nullptr; }

private:
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    void load(int buildIndex);
    void refuse(int buildIndex) const;

    Log& log_;
    int asyncFrames_;
    Steps steps_;
    std::map<int, Entry> scenes_;
    int active_ = -1;
    int pending_ = -1;
    std::shared_ptr<AsyncLoad> async_;
    int asyncScene_ = -1;
    int asyncStep_ = 0;
};

}  // namespace engine
