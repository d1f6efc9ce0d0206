// The test world with a UI system, a portrait canvas and a way to feed one frame's input.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_api/engine.h"
#include "platform/screen.h"
#include "engine_api/ui.h"
#include "test_world.h"

namespace uitest {

/// Input written by the test for the next frame.
class TestInput final : public engine::InputSource {
public:
    std::vector<engine::Vec2> screenTaps;
    std::vector<std::string> namedTaps;
    bool held = false;
    float motionX = 0;
    engine::Vec2 pointer;

    // Taps, named taps and motion last one frame, since they are cleared once handed over; `held`
    // and `pointer` stay as set, so a press continues over later frames until the test clears
    // `held`.
    void poll(engine::Input& input, const engine::Time&) override {
        input.setPointerPosition(pointer);
        input.setHeld(held);
        if (motionX != 0) input.addMotionX(motionX);
        for (auto p : screenTaps) input.tapScreen(p);
        for (auto& n : namedTaps) input.tapButton(n);
        screenTaps.clear();
        namedTaps.clear();
        motionX = 0;
    }
};

class UiWorld : public ::testing::Test {
protected:
    UiWorld() {
        // The raw pointer is taken before the move empties `src`; the test writes input through it
        // while the world has the source.
        auto src = std::make_unique<TestInput>();
        in = src.get();
        world.setInputSource(std::move(src));
        world.provide<engine::Screen>(&screen);
        ui.emplace(world);
        canvas = &engine::ui::createCanvas(world, "Canvas");
    }
    ~UiWorld() override { ui.reset(); }

    void frame() { world.step(1.0 / 60.0); }
    // Queues the tap and runs one frame, leaving `pointer` and `held` untouched.
    void tapAt(engine::Vec2 p) {
        in->screenTaps.push_back(p);
        frame();
    }
    // Covers every frame since the world was opened, not just the last one.
    std::vector<nlohmann::json> taps() { return world.trace().linesOf("tap"); }

    engine::Screen screen{1080, 1920, engine::ScreenOrientation::Portrait};  // outlives the world
    testworld::TestWorld test_{testworld::Setup{}};
    // Bound to the World inside `test_`, so it must be declared after it, and reopening or
    // resetting `test_` would leave it dangling.
    engine::World& world = *test_;
    TestInput* in = nullptr;
    std::optional<engine::ui::UiSystem> ui;
    engine::ui::Canvas* canvas = nullptr;
};

}  // namespace uitest
