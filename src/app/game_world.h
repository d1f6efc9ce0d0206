// The game's World, as every command runs it: the engine with the services every run needs
// (physics, the UI system, the haptics stand-in, a silent audio device until a real one is
// provided), the studio's services, and the game's start. play adds a window over it, shot an
// offscreen picture, sim nothing more.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "app/studio_services.h"
#include "platform/prefs.h"
#include "platform/settings.h"
#include "platform/world.h"

namespace engine {
class HeadlessAudioDevice;
namespace ui {
class UiSystem;
}
}  // namespace engine
namespace backends {
class BulletPhysics;
class TraceHaptics;
}  // namespace backends

namespace app {

/// Owns a World and the services every run of the game needs; takes them down in the right
/// order (the world's objects leave while the services still exist, each service before the world).
class GameWorld {
public:
    /// A world over `prefs` with `settings`; the input sensitivity comes from the setting
    /// "input.mouseSensitivity" when it is there.
    GameWorld(engine::WorldOptions options, std::unique_ptr<engine::Prefs> prefs, engine::Settings settings);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    engine::World& world() { return *world_; }
    /// What the silent device was asked to play.
    engine::HeadlessAudioDevice& audio() { return *audio_; }
    engine::ui::UiSystem& ui() { return *ui_; }

    /// Registers the loader and game scenes and loads the loader, which goes on to the game scene.
    void startGame();
    /// Adds the studio's services: the HTTP client and the ad network with behaviour `ads` (see
    /// StudioServices), the HTTP client under `decorate` when given. Call before startApplication.
    void enableStudio(const nlohmann::json& ads, bool waitForAdEvents, const HttpDecorator& decorate = {});
    /// Registers every scene and loads the splash: the application's own start, which passes the
    /// loader on to the game scene.
    void startApplication();
    /// The studio's services, or null before enableStudio.
    StudioServices* studio() { return studio_.get(); }

private:
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessAudioDevice> audio_;
    std::unique_ptr<backends::TraceHaptics> haptics_;
    std::unique_ptr<backends::BulletPhysics> physics_;
    std::unique_ptr<engine::ui::UiSystem> ui_;
    std::unique_ptr<StudioServices> studio_;
};

}  // namespace app
