// The windowed game: data folder, settings, store, window and GL context, sound, the world
// with its backends, the renderer, then frames on real time until the window closes.
#include "app/play_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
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
#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_mixer_audio.h"
#include "backends/sdl/sdl_share_sheet.h"
#include "backends/sdl/sdl_url_opener.h"
#include "backends/sdl/sdl_window.h"
#include "engine_api/audio.h"
#include "engine_api/engine.h"
#include "platform/native_share.h"
#include "platform/screen.h"
#include "platform/url_opener.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// Frame times of the run, for the closing line.
class FrameTimes {
public:
    void add(double ms) {
        if (times_.size() < kKept) times_.push_back(static_cast<float>(ms));
    }
    std::size_t count() const { return times_.size(); }
    double median() const {
        if (times_.empty()) return 0;
        std::vector<float> sorted = times_;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    static constexpr std::size_t kKept = 1 << 20;
    std::vector<float> times_;
};

}  // namespace

bool setStudioAddress(engine::Settings& settings, const std::string& url) {
    if (!settings.has(kStudioBaseUrlKey)) return false;
    setStudioServer(settings, url);
    return true;
}

int runPlay(const PlayOptions& o) {
    const Clock::time_point started = Clock::now();
    try {
        const std::string dataDir = resolveDataFolder(o.data, false);
        engine::Settings settings = loadSettings(o.settings, dataDir);
        const bool studioSet = o.studio && setStudioAddress(settings, *o.studio);
        const std::string fontPath = settings.value(kFontPathSetting);

        PreferenceStore store = openPreferenceStore(dataDir, settings);

        backends::sdl::WindowOptions wo;
        wo.title = settings.value(engine::kProductNameSetting);
        // The window and its context outlive everything that draws; the sound device outlives
        // the world, whose sources stop their voices as they go.
        backends::sdl::SdlWindow window(wo);
        engine::WorldOptions options;
        options.seed = o.seed.value_or(static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(started.time_since_epoch()).count()));
#ifndef NDEBUG
        options.development = true;
#endif
        options.development = options.development || o.editor;

        std::unique_ptr<backends::sdl::SdlMixerAudio> audio;
        GameWorld game(options, std::move(store.prefs), std::move(settings));
        engine::World& world = game.world();
        store.log->attach(world.log());
        // The window's frames never wait for a picture: each comes in once it is decoded.
        game.takePicturesInWhenDecoded();
        if (o.studio && !studioSet) world.log().error("play: --studio is ignored: no studio server setting exists");
        // The sound output opens after the first frame is drawn, or at the first sound if one
        // comes sooner.
        audio = std::make_unique<backends::sdl::SdlMixerAudio>(world.log(), backends::sdl::SdlMixerAudio::Deferred{});
        world.provide<engine::AudioDevice>(audio.get());
        world.provide<engine::Screen>(&window.screen());
        // Store pages go to the system's browser only when the player's settings allow it;
        // otherwise the game shows the address.
        backends::sdl::SdlUrlOpener urls(world.log(), world.settings().getBool(backends::sdl::SdlUrlOpener::kAllowSetting));
        world.provide<engine::UrlOpener>(&urls);
        // Sharing shows the window's own share sheet, which counts as leaving the game.
        backends::sdl::SdlShareSheet shareSheet(world, window.id());
        world.provide<engine::NativeShare>(&shareSheet);
        auto input = std::make_unique<backends::sdl::SdlInput>(window);
        backends::sdl::SdlInput& events = *input;
        Autopilot* autopilot = nullptr;
        if (o.autopilot) {
            // The autopilot plays over the window's input, which still closes the window.
            auto pilot = std::make_unique<Autopilot>(world, AutopilotOptions{}, std::move(input));
            autopilot = pilot.get();
            autopilot->onLevel([&world](const LevelReport& r) { world.log().info("play: " + r.line()); });
            world.setInputSource(std::move(pilot));
        } else {
            world.setInputSource(std::move(input));
        }

        backends::sdl::RendererOptions ro;
        ro.dialect = window.dialect();
        ro.fontPath = fontPath;
        auto renderer = std::make_unique<backends::sdl::GlRenderer>(world, ro);
        world.log().info("play: window " + window.describe());

        // In the window the player closes the test ads, as on a phone; under the autopilot the
        // network's simulated player watches them to the end and closes them.
        game.enableStudio(o.autopilot ? nlohmann::json::object() : nlohmann::json{{"player", "manual"}}, false);
        if (autopilot) autopilot->setFullScreenAd([&game] { return game.fullScreenAdUp(); });
        installSimAdOverlay(world, game.studio()->ads());
        GameConstants_Harlow::persistentDataPath = dataDir;
        game.startApplication();
        FrameTimes frames;
        // Vsync paces the loop where the driver honours it; the shortest frame allowed keeps
        // it from spinning where it does not (virtual displays, some drivers).
        const double shortestFrameMs = 1000.0 / std::max(30, window.refreshRate()) - 0.5;
        Clock::time_point last = Clock::now();
        const Clock::time_point deadline =
            o.seconds ? started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*o.seconds))
                      : Clock::time_point::max();
        bool first = true;
        while (!events.quitRequested() && !game.quitRequested() && Clock::now() < deadline) {
            const Clock::time_point begin = Clock::now();
            world.step(std::chrono::duration<double>(begin - last).count());
            last = begin;
            window.swap();
            const Clock::time_point end = Clock::now();
            if (first) {
                world.log().info("play: first frame drawn " + std::to_string(std::lround(millisecondsBetween(started, end))) +
                                 " ms after start");
                first = false;
                audio->open();
            } else {
                frames.add(millisecondsBetween(begin, end));
            }
            window.restAfterFrame(millisecondsBetween(begin, Clock::now()), shortestFrameMs);
        }
        world.log().info("play: " + std::to_string(frames.count()) + " frames, median frame time " +
                         std::to_string(frames.median()) + " ms");
        // The renderer goes while the context and the world are still there; the world (inside
        // `game`) goes before the sound device and the window.
        renderer.reset();
        world.setInputSource(nullptr);
        return 0;
    } catch (const backends::sdl::WindowUnavailable& e) {
        std::cerr << "weighin play: " << e.what() << "\n";
        return kNoWindow;
    } catch (const std::exception& e) {
        std::cerr << "weighin play: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace app
