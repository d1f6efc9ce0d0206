// The game's World, as every command runs it: the engine with the services every run needs
// (physics, the UI system, the haptics and native-message stand-ins, a silent audio device until
// a real one is provided), the studio's services, and the game's start. play adds a window over
// it, shot an offscreen picture, sim nothing more.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/studio_services.h"
#include "platform/prefs.h"
#include "engine_api/scenario.h"
#include "platform/screen.h"
#include "engine_api/settings.h"
#include "engine_api/world.h"

namespace engine {
class HeadlessAudioDevice;
class ThreadedPictureDecodes;
namespace ui {
class UiSystem;
}
class Localization;
}  // namespace engine
namespace backends {
class BulletPhysics;
class FlagAppLifecycle;
class TraceHaptics;
class TraceNativeBridge;
class TraceNativeShare;
class TraceUrlOpener;
namespace sdl {
class LazyImageDecoder;
}
}  // namespace backends

namespace app {

/// Owns a World and the services every run of the game needs; takes them down in the right
/// order (the world's objects leave while the services still exist, each service before the world).
/// Besides the level's backends it provides a Screen (the headless default size, portrait), the
/// picture decoder, the URL opener that writes `url` trace lines, the share sheet that writes
/// `share` lines and the quit request; a windowed run provides its own Screen, URL opener and
/// share sheet over these.
class GameWorld {
public:
    /// A world over `prefs` with `settings`; the input sensitivity comes from the setting
    /// "input.mouseSensitivity" when it is there. The localization package reads the shipped
    /// texts, or the file of "lang.textsFile"; a file that cannot be used, or a "lang.language"
    /// the table does not have, throws engine::SettingsError.
    GameWorld(engine::WorldOptions options, std::unique_ptr<engine::Prefs> prefs, engine::Settings settings);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    engine::World& world() { return *world_; }
    /// What the silent device was asked to play.
    engine::HeadlessAudioDevice& audio() { return *audio_; }
    engine::ui::UiSystem& ui() { return *ui_; }
    engine::Localization& localization() { return *localization_; }

    /// Both starts first log what the check of the texts found and make the language of
    /// "lang.language" current, when one is set.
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
    /// True while a full-screen ad of the studio's ad network covers the game.
    bool fullScreenAdUp() const;
    /// The screen provided until the app provides another.
    engine::Screen& screen() { return screen_; }
    /// Turns the world's Screen as the scenario's `orientation` says, frame by frame.
    void followOrientation(const engine::Scenario& scenario);
    /// True once the game asked to end (its exit screen).
    bool quitRequested() const;
    /// Downloaded pictures are decoded off the frame loop and, by default, taken in a fixed
    /// number of frames after their request (kPictureFrames), the frame waiting for a decode
    /// not done by then: a fixed-step run takes each picture in at the same frame every time.
    /// A window calls this so that each picture comes in with the first frame after its decode
    /// and no frame ever waits.
    void takePicturesInWhenDecoded();
    /// Frames between a picture's decode request and the frame it is taken in, for fixed steps.
    static constexpr int kPictureFrames = 2;

private:
    void applyLanguageSetting();
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessAudioDevice> audio_;
    std::unique_ptr<backends::TraceHaptics> haptics_;
    std::unique_ptr<backends::TraceNativeBridge> native_;
    std::unique_ptr<backends::BulletPhysics> physics_;
    std::unique_ptr<engine::ui::UiSystem> ui_;
    std::unique_ptr<engine::Localization> localization_;
    std::vector<std::string> textProblems_;  // the texts' check, logged at the start
    std::unique_ptr<StudioServices> studio_;
    engine::Screen screen_;
    std::unique_ptr<backends::sdl::LazyImageDecoder> decoder_;
    std::unique_ptr<engine::ThreadedPictureDecodes> decodes_;
    int decodeSystem_ = 0;
    std::unique_ptr<backends::TraceUrlOpener> urls_;
    std::unique_ptr<backends::TraceNativeShare> share_;
    std::unique_ptr<backends::FlagAppLifecycle> lifecycle_;
    int turnSystem_ = 0;
};

}  // namespace app
