// Assembly of the game's world: services are provided before any scene exists, and taken away
// after every object of the world is gone.
#include "app/game_world.h"

#include "app/studio_services.h"
#include "content/splash_scene.h"

#include <vector>

#include "backends/device/trace_haptics.h"
#include "backends/physics/bullet_physics.h"
#include "content/game_scenes.h"
#include "engine/media/headless_audio_device.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/object.h"
#include "platform/ui_system.h"

namespace app {

GameWorld::GameWorld(engine::WorldOptions options, std::unique_ptr<engine::Prefs> prefs,
                             engine::Settings settings)
    : world_(std::make_unique<engine::World>(options, std::move(prefs), std::move(settings))),
      audio_(std::make_unique<engine::HeadlessAudioDevice>()),
      haptics_(std::make_unique<backends::TraceHaptics>(world_->trace())) {
    world_->provide<engine::AudioDevice>(audio_.get());
    world_->provide<engine::Haptics>(haptics_.get());
    physics_ = std::make_unique<backends::BulletPhysics>(*world_);
    ui_ = std::make_unique<engine::ui::UiSystem>(*world_);
    if (world_->settings().has("input.mouseSensitivity"))
        world_->input().setSensitivity(static_cast<float>(world_->settings().getDouble("input.mouseSensitivity")));
}

GameWorld::~GameWorld() {
    // Objects first (their colliders and sources still reach the services as they go), then the
    // services (each takes itself off the world), then the world itself.
    world_->setInputSource(nullptr);
    std::vector<engine::Ref<engine::Object>> roots;
    for (engine::Object* o : world_->allObjects())
        if (!o->parent()) roots.emplace_back(o);
    for (auto& r : roots)
        if (engine::Object* o = r.get()) world_->destroyImmediate(*o);
    studio_.reset();
    ui_.reset();
    physics_.reset();
    world_->provide<engine::AudioDevice>(nullptr);
    world_->provide<engine::Haptics>(nullptr);
    world_.reset();
}

void GameWorld::startGame() {
    content::registerGameScenes(*world_);
    world_->loadSceneNow(content::kLoaderScene);
}

void GameWorld::enableStudio(const nlohmann::json& ads, bool waitForAdEvents, const HttpDecorator& decorate) {
    studio_ = std::make_unique<StudioServices>(*world_, ads, waitForAdEvents, decorate);
}

void GameWorld::startApplication() {
    content::registerSplashScene(*world_);
    content::registerGameScenes(*world_);
    world_->loadSceneNow(content::kSplashScene);
}

}  // namespace app
