// The screenshot runner: a scenario-driven headless run of the whole application (fresh data,
// silent sound, the simulated ad network) with the renderer drawing into an offscreen picture of
// the asked size, switched on for the last frame.
#include "app/shot_command.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "app/app_settings.h"
#include "app/data_folder.h"
#include "app/game_clock_http_client.h"
#include "app/game_world.h"
#include "app/preference_store.h"
#include "app/sim_ad_overlay.h"
#include "app/studio_services.h"
#include "ads/gameconstants_harlow.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/game_area.h"
#include "backends/sdl/offscreen_target.h"
#include "backends/sdl/png_writer.h"
#include "backends/sdl/sdl_url_opener.h"
#include "backends/sdl/sdl_window.h"
#include "engine_api/engine.h"
#include "engine_api/scenario.h"
#include "platform/screen.h"
#include "platform/url_opener.h"

namespace app {

namespace {

/// A temporary data folder, removed with its contents at the end of the run.
class FreshFolder {
public:
    FreshFolder() : path_(resolveDataFolder(std::nullopt, true)) {}
    ~FreshFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::optional<int> parseSide(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 1 || v > backends::sdl::OffscreenTarget::kMaxSide)
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::pair<int, int>> parsePictureSize(const std::string& text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto w = parseSide(std::string_view(text).substr(0, x));
    const auto h = parseSide(std::string_view(text).substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

int runShot(const ShotOptions& o) {
    try {
        const auto size = parsePictureSize(o.size);
        if (!size) throw std::runtime_error("--size must be WIDTHxHEIGHT, each side 1 to 8192: " + o.size);
        if (!(o.at >= 0)) throw std::runtime_error("--at must be 0 or more seconds");
        if (o.out.empty()) throw std::runtime_error("--out names the picture to write");
        engine::Scenario scenario;
        if (o.scenario) scenario = engine::Scenario::fromFile(*o.scenario);
        const FreshFolder data;
        engine::Settings settings = loadSettings(o.settings, data.path());
        const double dt = scenario.dt.value_or(settings.value(kDefaultStepSetting));
        if (!(dt > 0 && dt <= 1)) throw std::runtime_error("the scenario's dt must be above 0 and at most 1");
        applyScenarioSettings(settings, scenario);
        GameConstants_Harlow::persistentDataPath = data.path();
        const std::string fontPath = settings.value(kFontPathSetting);

        PreferenceStore store = openPreferenceStore(data.path(), settings);
        scenario.applyPrefs(*store.prefs);

        backends::sdl::WindowOptions wo;
        wo.hidden = true;
        wo.resizable = false;
        wo.vsync = false;
        wo.width = size->first;
        wo.height = size->second;
        backends::sdl::SdlWindow window(wo);
        backends::sdl::OffscreenTarget target(size->first, size->second);
        // The game holds portrait: a wide picture shows the world in a column, as the window does.
        const backends::sdl::GameArea area = backends::sdl::gameArea(size->first, size->second);
        engine::Screen screen(size->first, size->second, engine::ScreenOrientation::Portrait);
        screen.setViewArea({area.x, area.y, area.width, area.height});
        // The picture keeps its size: a scenario's orientation names how the device is held
        // (upside-down portrait, the other landscape side) without turning the picture.
        if (!scenario.orientation.empty()) screen.setOrientation(scenario.orientation.front().orientation);

        engine::WorldOptions options;
        options.seed = scenario.seed.value_or(1);
        GameWorld game(options, std::move(store.prefs), std::move(settings));
        engine::World& world = game.world();
        store.log->attach(world.log());
        world.provide<engine::Screen>(&screen);
        world.setInputSource(std::make_unique<engine::ScriptedInput>(scenario));
        // The picture shows what the window would: links the run may not open appear as toasts.
        backends::sdl::SdlUrlOpener urls(world.log(),
                                         world.settings().getBool(backends::sdl::SdlUrlOpener::kAllowSetting));
        world.provide<engine::UrlOpener>(&urls);
        backends::sdl::RendererOptions ro;
        ro.dialect = window.dialect();
        ro.fontPath = fontPath;
        auto renderer = std::make_unique<backends::sdl::GlRenderer>(world, ro, &target);
        renderer->logMissingGlyphs();

        // The whole application from its splash, with the ad network as the scenario describes
        // it; its events are waited for each frame and the studio's replies arrive on the game
        // clock, as in sim, so the picture is the same every time.
        auto replies = onGameClock(world);
        try {
            game.enableStudio(scenario.ads, true, replies);
        } catch (const std::invalid_argument& e) {
            throw std::runtime_error(e.what());
        }
        installSimAdOverlay(world, game.studio()->ads());
        game.startApplication();
        // Fast-forward without drawing; the frame that reaches the moment is drawn.
        renderer->setEnabled(false);
        constexpr double kEpsilon = 1e-9;
        while (world.time().unscaledTime + dt < o.at - kEpsilon) world.step(dt);
        renderer->setEnabled(true);
        world.step(dt);

        std::vector<std::uint8_t> pixels = target.readRgba();
        // What the window shows is opaque.
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        std::string why;
        if (!backends::sdl::writePng(o.out, target.width(), target.height(), pixels, &why))
            throw std::runtime_error(why);
        std::printf("shot: %s, %dx%d at %.3f s of game time (frame %lld)\n", o.out.c_str(), target.width(),
                    target.height(), world.time().time, static_cast<long long>(world.time().frameCount));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "weighin shot: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace app
