// A world drawn by the real renderer into an offscreen picture: a hidden SDL window for the GL
// context, a Screen of the picture's size, the UI system, and a frame that returns what it drew.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/offscreen_target.h"
#include "backends/sdl/sdl_window.h"
#include "picture.h"
#include "engine_api/engine.h"
#include "platform/screen.h"
#include "engine_api/ui_system.h"
#include "test_world.h"

namespace sdltest {

inline const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlWorld : public ::testing::Test {
protected:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;

    void SetUp() override { open(kWidth, kHeight); }
    void TearDown() override { close(); }

    void open(int width, int height, backends::sdl::GlDialect dialect = backends::sdl::GlDialect::Desktop330,
              engine::Settings settings = {}) {
        backends::sdl::WindowOptions o;
        o.hidden = true;
        o.width = width;
        o.height = height;
        o.vsync = false;
        o.dialect = dialect;
        window = std::make_unique<backends::sdl::SdlWindow>(o);
        world.open({.settings = std::move(settings)});
        screen = engine::Screen(width, height, engine::ScreenOrientation::Portrait);
        world->provide<engine::Screen>(&screen);
        ui = std::make_unique<engine::ui::UiSystem>(*world);
        target = std::make_unique<backends::sdl::OffscreenTarget>(width, height);
        backends::sdl::RendererOptions ro;
        ro.dialect = dialect;
        ro.fontPath = kFontPath;
        renderer = std::make_unique<backends::sdl::GlRenderer>(*world, ro, target.get());
    }
    void close() {
        renderer.reset();
        target.reset();
        ui.reset();
        world.reset();
        window.reset();
    }

    /// Runs one frame and returns what it drew.
    Picture frame() {
        world->step(1.0 / 60.0);
        return Picture{target->width(), target->height(), target->readRgba()};
    }

    std::unique_ptr<backends::sdl::SdlWindow> window;
    engine::Screen screen;
    testworld::TestWorld world;
    std::unique_ptr<engine::ui::UiSystem> ui;
    std::unique_ptr<backends::sdl::OffscreenTarget> target;
    std::unique_ptr<backends::sdl::GlRenderer> renderer;
};

}  // namespace sdltest
