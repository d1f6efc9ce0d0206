// The windowed game a frame at a time: data folder, settings, store, window and GL context,
// sound, the world with its backends, the renderer; then frames on real time.
#include "app/play_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/app_settings.h"
#include "app/autopilot.h"
#include "app/data_folder.h"
#include "app/game_world.h"
#include "app/preference_store.h"
#include "app/sim_ad_overlay.h"
#include "app/studio_services.h"
#include "ads/gameconstants_harlow.h"
#include "backends/ads_sim/sim_network.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/process_clock.h"
#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_mixer_audio.h"
#include "backends/sdl/sdl_share_sheet.h"
#include "backends/sdl/sdl_url_opener.h"
#include "backends/sdl/sdl_window.h"
#include "content/generated_audio.h"
#include "engine_api/audio.h"
#include "engine_api/engine.h"
#include "platform/native_share.h"
#include "platform/screen.h"
#include "platform/url_opener.h"

namespace app {

// The mixer runs in the format the game's clips are made in, so they play without a copy.
static_assert(backends::sdl::SdlMixerAudio::kMixRate == content::kClipSampleRate);

namespace {

double millisecondsBetween(PlaySession::Clock::time_point a, PlaySession::Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

bool setStudioAddress(engine::Settings& settings, const std::string& url) {
    if (!settings.has(kStudioBaseUrlKey)) return false;
    setStudioServer(settings, url);
    return true;
}

void FrameTimes::add(double ms) {
    if (times_.size() < kKept) times_.push_back(static_cast<float>(ms));
}

double FrameTimes::median() const {
    if (times_.empty()) return 0;
    std::vector<float> sorted = times_;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

PlaySession::PlaySession(const PlayOptions& o, const backends::sdl::WindowOptions& windowOptions)
    : options_(o), started_(Clock::now()) {
    const std::string dataDir = resolveDataFolder(o.data, false);
    engine::Settings settings = loadSettings(o.settings, dataDir);
    const bool studioSet = o.studio && setStudioAddress(settings, *o.studio);
    const std::string fontPath = settings.value(kFontPathSetting);

    // A player's first start draws the splash before the store's file is made: nothing is stored
    // to read yet, and what the first frame stores waits for the file, made right after it.
    store_ = std::make_unique<PreferenceStore>(openPreferenceStore(dataDir, settings, true));
    prefs_ = store_->prefs.get();

    backends::sdl::WindowOptions wo = windowOptions;
    wo.title = settings.value(engine::kProductNameSetting);
    // The window and its context outlive everything that draws; the sound device outlives
    // the world, whose sources stop their voices as they go.
    window_ = std::make_unique<backends::sdl::SdlWindow>(wo);
    engine::WorldOptions options;
    options.seed = o.seed.value_or(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(started_.time_since_epoch()).count()));
#ifndef NDEBUG
    options.development = true;
#endif
    options.development = options.development || o.editor;

    game_ = std::make_unique<GameWorld>(options, std::move(store_->prefs), std::move(settings));
    engine::World& world = game_->world();
    store_->log->attach(world.log());
    // The window's frames never wait for a picture: each comes in once it is decoded.
    game_->takePicturesInWhenDecoded();
    if (o.studio && !studioSet) world.log().error("play: --studio is ignored: no studio server setting exists");
    // The sound output opens after the first frame is drawn, or at the first sound if one
    // comes sooner.
    audio_ = std::make_unique<backends::sdl::SdlMixerAudio>(world.log(), backends::sdl::SdlMixerAudio::Deferred{});
    world.provide<engine::AudioDevice>(audio_.get());
    world.provide<engine::Screen>(&window_->screen());
    // Store pages go to the system's browser only when the player's settings allow it;
    // otherwise the game shows the address.
    urls_ = std::make_unique<backends::sdl::SdlUrlOpener>(
        world.log(), world.settings().getBool(backends::sdl::SdlUrlOpener::kAllowSetting));
    world.provide<engine::UrlOpener>(urls_.get());
    // Sharing shows the window's own share sheet, which counts as leaving the game.
    shareSheet_ = std::make_unique<backends::sdl::SdlShareSheet>(world, window_->id());
    world.provide<engine::NativeShare>(shareSheet_.get());
    auto input = std::make_unique<backends::sdl::SdlInput>(*window_);
    events_ = input.get();
    if (o.autopilot) {
        // The autopilot plays over the window's input, which still closes the window.
        auto pilot = std::make_unique<Autopilot>(world, AutopilotOptions{}, std::move(input));
        autopilot_ = pilot.get();
        autopilot_->onLevel([&world](const LevelReport& r) { world.log().info("play: " + r.line()); });
        world.setInputSource(std::move(pilot));
    } else {
        world.setInputSource(std::move(input));
    }

    backends::sdl::RendererOptions ro;
    ro.dialect = window_->dialect();
    ro.fontPath = fontPath;
    renderer_ = std::make_unique<backends::sdl::GlRenderer>(world, ro);
    world.log().info("play: window " + window_->describe());

    // In the window the player closes the test ads, as on a phone; under the autopilot the
    // network's simulated player watches them to the end and closes them.
    GameWorld& game = *game_;
    game.enableStudio(o.autopilot ? nlohmann::json::object() : nlohmann::json{{"player", "manual"}}, false);
    if (autopilot_) autopilot_->setFullScreenAd([&game] { return game.fullScreenAdUp(); });
    installSimAdOverlay(world, game.studio()->ads());
    GameConstants_Harlow::persistentDataPath = dataDir;
    game.startApplication();
    // Vsync paces the loop where the driver honours it; the shortest frame allowed keeps
    // it from spinning where it does not (virtual displays, some drivers).
    shortestFrameMs_ = 1000.0 / std::max(30, window_->refreshRate()) - 0.5;
    last_ = Clock::now();
    deadline_ = o.seconds ? started_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*o.seconds))
                          : Clock::time_point::max();
}

PlaySession::~PlaySession() { end(); }

engine::World& PlaySession::world() { return game_->world(); }

void PlaySession::openSound() { audio_->open(); }

bool PlaySession::frame() {
    if (ended_ || events_->quitRequested() || game_->quitRequested() || Clock::now() >= deadline_) return false;
    engine::World& world = game_->world();
    const Clock::time_point begin = Clock::now();
    world.step(std::chrono::duration<double>(begin - last_).count());
    last_ = begin;
    window_->swap();
    const Clock::time_point end = Clock::now();
    if (first_) {
        // Counted from the process's start (before the exec into this program) to the first
        // frame finished on the GPU and shown; from this session's start where the process's
        // start cannot be read (the browser).
        window_->finishFrame();
        double sinceStart = backends::sdl::millisecondsSinceProcessStart();
        if (sinceStart < 0) sinceStart = millisecondsBetween(started_, Clock::now());
        world.log().info("play: first frame drawn " + std::to_string(std::lround(sinceStart)) + " ms after start");
        first_ = false;
        prefs_->createDeferredFile();
        // Checking every text against the font waits until the first frame is on screen.
        renderer_->logMissingGlyphs();
        audio_->open();
    } else {
        frames_.add(millisecondsBetween(begin, end));
    }
    return true;
}

void PlaySession::restAfterFrame(Clock::time_point frameBegin) {
    window_->restAfterFrame(millisecondsBetween(frameBegin, Clock::now()), shortestFrameMs_);
}

void PlaySession::end() {
    if (ended_) return;
    ended_ = true;
    if (game_) {
        engine::World& world = game_->world();
        // A session closed before its first frame still leaves its store made, its lines in the log.
        prefs_->createDeferredFile();
        world.log().info("play: " + std::to_string(frames_.count()) + " frames, median frame time " +
                         std::to_string(frames_.median()) + " ms");
        // The renderer goes while the context and the world are still there; the world goes
        // before the sound device and the window.
        renderer_.reset();
        world.setInputSource(nullptr);
    }
    renderer_.reset();
    shareSheet_.reset();
    urls_.reset();
    game_.reset();
    audio_.reset();
    window_.reset();
    store_.reset();
}

}  // namespace app
