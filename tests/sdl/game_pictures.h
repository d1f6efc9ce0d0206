// The real game, headless on the fixed step, drawn by the real renderer into an offscreen
// picture when asked: for the pictures of the start panel, a run, the verdict banner and the
// level-complete screen.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "app/game_world.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/offscreen_target.h"
#include "backends/sdl/png_writer.h"
#include "backends/sdl/sdl_window.h"
#include "picture.h"
#include "engine_api/engine.h"
#include "platform/screen.h"
#include "engine_api/ui.h"
#include "test_world.h"

namespace sdltest {

/// Named taps the test asks for, delivered at the next frame.
class TapInput final : public engine::InputSource {
public:
    std::vector<std::string> taps;
    void poll(engine::Input& input, const engine::Time&) override {
        for (auto& t : taps) input.tapButton(t);
        taps.clear();
    }
};

class GamePictures : public ::testing::Test {
protected:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 640;
    static constexpr double kStep = 1.0 / 60.0;

    void SetUp() override {
        backends::sdl::WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.width = kWidth;
        o.height = kHeight;
        window = std::make_unique<backends::sdl::SdlWindow>(o);
        target = std::make_unique<backends::sdl::OffscreenTarget>(kWidth, kHeight);
        engine::Settings settings = app::loadSettings(std::nullopt, "");
        const std::string font = settings.getString("ui.fontPath");
        game.open({.settings = std::move(settings), .keepTrace = false});
        world().provide<engine::Screen>(&screen);
        auto in = std::make_unique<TapInput>();
        input = in.get();
        world().setInputSource(std::move(in));
        backends::sdl::RendererOptions ro;
        ro.fontPath = font;
        renderer = std::make_unique<backends::sdl::GlRenderer>(world(), ro, target.get());
        renderer->setEnabled(false);
        game.owner().startGame();
    }
    void TearDown() override {
        renderer.reset();
        game.reset();
        target.reset();
        window.reset();
    }

    engine::World& world() { return *game; }

    /// Runs frames, without drawing, until `done` holds or `seconds` of game time have passed.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        return testworld::runUntil(world(), done, seconds, kStep);
    }
    bool shown(const std::string& name) { return testworld::shown(world(), name); }
    void tap(const std::string& button) {
        input->taps.push_back(button);
        world().step(kStep);
    }
    /// Draws the next frame and returns it. When WEIGHIN_TEST_PICTURES names a folder, the
    /// picture is also saved there for a person to look at.
    Picture picture() {
        renderer->setEnabled(true);
        world().step(kStep);
        renderer->setEnabled(false);
        Picture p{target->width(), target->height(), target->readRgba()};
        if (const char* folder = std::getenv("WEIGHIN_TEST_PICTURES")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const std::string file = std::string(folder) + "/" + info->name() + "-" + std::to_string(++saved_) + ".png";
            std::vector<std::uint8_t> opaque = p.rgba;
            for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
            backends::sdl::writePng(file, p.width, p.height, opaque);
        }
        return p;
    }
    /// The screen rectangle of a UI object by name.
    engine::ui::Rect rectOf(const std::string& name) {
        engine::Object* o = world().find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? engine::ui::screenRect(*o, {kWidth, kHeight}) : engine::ui::Rect{};
    }

    engine::Screen screen{kWidth, kHeight, engine::ScreenOrientation::Portrait};
    std::unique_ptr<backends::sdl::SdlWindow> window;
    std::unique_ptr<backends::sdl::OffscreenTarget> target;
    testworld::TestGame game;
    std::unique_ptr<backends::sdl::GlRenderer> renderer;
    TapInput* input = nullptr;
    int saved_ = 0;
};

}  // namespace sdltest
