// Shots of a whole level as `weighin shot` takes them (the application from its splash, the
// simulated ad network with its banner, the renderer drawing into an offscreen picture of the
// asked size), with the autopilot at the controls so that the body reaches the weight asked for.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_settings.h"
#include "app/autopilot.h"
#include "app/game_world.h"
#include "app/sim_ad_overlay.h"
#include "app/studio_services.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/game_area.h"
#include "backends/sdl/offscreen_target.h"
#include "backends/sdl/png_writer.h"
#include "backends/sdl/picture_file_decoder.h"
#include "backends/sdl/sdl_window.h"
#include "engine/memory_prefs.h"
#include "picture.h"
#include "engine_api/animation.h"
#include "engine_api/camera.h"
#include "engine_api/engine.h"
#include "engine_api/mesh.h"
#include "engine_api/scenario.h"
#include "platform/screen.h"
#include "engine_api/texture.h"
#include "engine_api/ui.h"
#include "engine_api/ui_graphics.h"
#include "test_world.h"

namespace sdltest {

/// What a shot run starts from.
struct ShotRun {
    int width = 540;
    int height = 960;
    std::uint64_t seed = 3;
    nlohmann::json prefs = nlohmann::json::object();
    /// The autopilot's instructions ("offset", "offer", "reaction", ...).
    nlohmann::json autopilot = nlohmann::json::object();
    std::string language;
};

/// One level played by the autopilot in a world drawn offscreen on demand.
class ShotGame {
public:
    static constexpr double kStep = 1.0 / 60.0;

    // A wide picture shows the world in its portrait column and the UI over the whole picture,
    // as `weighin shot` draws it.
    explicit ShotGame(const ShotRun& run)
        : run_(run),
          area_(backends::sdl::gameArea(run.width, run.height)),
          screen_(run.width, run.height, engine::ScreenOrientation::Portrait) {
        screen_.setViewArea({area_.x, area_.y, area_.width, area_.height});
        backends::sdl::WindowOptions wo;
        wo.hidden = true;
        wo.resizable = false;
        wo.vsync = false;
        wo.width = run.width;
        wo.height = run.height;
        window_ = std::make_unique<backends::sdl::SdlWindow>(wo);
        target_ = std::make_unique<backends::sdl::OffscreenTarget>(run.width, run.height);
        engine::Settings settings = app::loadSettings(std::nullopt, "");
        if (!run.language.empty()) settings.set("lang.language", run.language);
        const std::string font = settings.getString("ui.fontPath");
        engine::Scenario scenario;
        scenario.prefs = run.prefs;
        auto prefs = std::make_unique<engine::MemoryPrefs>();
        scenario.applyPrefs(*prefs);
        game_.open({.options = {.seed = run.seed}, .settings = std::move(settings), .prefs = std::move(prefs),
                    .keepTrace = false});
        engine::World& w = world();
        w.provide<engine::Screen>(&screen_);
        w.provide<engine::ImageDecoder>(&decoder_);
        // No full-screen ad over the screens the pictures are of.
        game_.owner().enableStudio({{"interstitial", {{"fill", 0}}},
                                     {"appOpen", {{"fill", 0}}},
                                     {"screen", {{"width", run.width}, {"height", run.height}}}},
                                    true);
        app::installSimAdOverlay(w, game_.owner().studio()->ads());
        auto pilot = std::make_unique<app::Autopilot>(w, app::AutopilotOptions::fromJson(run.autopilot));
        pilot_ = pilot.get();
        w.setInputSource(std::move(pilot));
        backends::sdl::RendererOptions ro;
        ro.dialect = window_->dialect();
        ro.fontPath = font;
        renderer_ = std::make_unique<backends::sdl::GlRenderer>(w, ro, target_.get());
        renderer_->setEnabled(false);
        game_.owner().startApplication();
    }
    ~ShotGame() {
        renderer_.reset();
        game_.reset();
        target_.reset();
        window_.reset();
    }
    ShotGame(const ShotGame&) = delete;
    ShotGame& operator=(const ShotGame&) = delete;

    engine::World& world() { return *game_; }
    /// Where the game is drawn on the picture (a column of a wide one).
    const backends::sdl::GameArea& area() const { return area_; }
    app::Autopilot& pilot() { return *pilot_; }
    double now() { return world().time().time; }

    /// Runs frames, without drawing, until `done` holds or `seconds` of game time have passed.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const double end = now() + seconds;
        while (now() < end) {
            if (done()) return true;
            world().step(kStep);
        }
        return done();
    }
    void runFor(double seconds) {
        runUntil([] { return false; }, seconds);
    }
    bool shown(const std::string& name) {
        engine::Object* o = world().find(name);
        return o && o->activeInHierarchy();
    }
    /// Draws the next frame and returns it, opaque as the window shows it. When the environment
    /// variable WEIGHIN_TEST_PICTURES names a folder, the picture is saved there as `name`.png.
    Picture picture(const std::string& name) {
        renderer_->setEnabled(true);
        world().step(kStep);
        renderer_->setEnabled(false);
        Picture p{target_->width(), target_->height(), target_->readRgba()};
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
        if (const char* folder = std::getenv("WEIGHIN_TEST_PICTURES"))
            backends::sdl::writePng(std::string(folder) + "/" + name + ".png", p.width, p.height, p.rgba);
        return p;
    }
    /// Draws the present moment again without moving time on: the same frame, drawn twice.
    Picture still() {
        renderer_->setEnabled(true);
        world().step(0);
        renderer_->setEnabled(false);
        Picture p{target_->width(), target_->height(), target_->readRgba()};
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
        return p;
    }
    /// The present moment drawn without the character: where it differs from `still()`, the
    /// character is in front of the scene.
    Picture withoutCharacter() {
        engine::Object* character = world().find("character");
        EXPECT_NE(character, nullptr);
        std::vector<engine::Renderer*> hidden;
        if (character)
            for (engine::Renderer* r : character->getComponentsInChildren<engine::Renderer>())
                if (r->enabled()) {
                    r->setEnabled(false);
                    hidden.push_back(r);
                }
        Picture p = still();
        for (engine::Renderer* r : hidden) r->setEnabled(true);
        return p;
    }
    /// Where a point of the world is drawn by the main camera, in pixels from the top left;
    /// nullopt behind the camera.
    std::optional<engine::Vec2> project(engine::Vec3 point) {
        engine::Camera* cam = engine::Camera::main(world());
        if (!cam) return std::nullopt;
        const engine::Object& o = cam->object();
        const engine::Vec3 v = o.rotation().inverse() * (point - o.position());
        if (v.z <= 0.01f) return std::nullopt;
        const float t = std::tan(cam->fieldOfView() * 0.5f * 3.14159265f / 180.0f);
        const float aspect = static_cast<float>(area_.width) / static_cast<float>(area_.height);
        const float nx = v.x / (v.z * t * aspect), ny = v.y / (v.z * t);
        return engine::Vec2{static_cast<float>(area_.x) + (nx + 1) * 0.5f * static_cast<float>(area_.width),
                            static_cast<float>(area_.y) + (1 - ny) * 0.5f * static_cast<float>(area_.height)};
    }
    /// The screen rectangle around the projected points (empty when any is behind the camera).
    engine::ui::Rect rectAround(const std::vector<engine::Vec3>& points) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const engine::Vec3& p : points) {
            const auto q = project(p);
            if (!q) return {};
            x0 = std::min(x0, q->x);
            y0 = std::min(y0, q->y);
            x1 = std::max(x1, q->x);
            y1 = std::max(y1, q->y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    /// Where an object's box or cylinder mesh (the unit shapes, scaled by its object) is drawn.
    engine::ui::Rect meshRect(const engine::Object& o) {
        std::vector<engine::Vec3> corners;
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f}) corners.push_back(o.transformPoint({x, y, z}));
        return rectAround(corners);
    }
    /// Where an object's cylinder mesh (the unit cylinder along y, scaled by its object) is
    /// drawn, from its rims; only the part above the ground (world height 0) counts.
    engine::ui::Rect cylinderRect(const engine::Object& o) {
        std::vector<engine::Vec3> rims;
        for (int i = 0; i < 48; ++i) {
            const float a = static_cast<float>(i) * 2 * 3.14159265f / 48;
            for (float y : {-0.5f, 0.5f}) {
                engine::Vec3 p = o.transformPoint({0.5f * std::cos(a), y, 0.5f * std::sin(a)});
                p.y = std::max(p.y, 0.0f);
                rims.push_back(p);
            }
        }
        return rectAround(rims);
    }
    /// Where a 3D text is drawn: its line, `chars` characters of about 0.64 of its size wide.
    engine::ui::Rect textRect(const engine::Object& o, const engine::ui::Text3D& t, std::size_t chars) {
        const float size = t.characterSize * static_cast<float>(t.fontSize());
        const float w = 0.32f * size * static_cast<float>(chars), h = 0.45f * size;
        std::vector<engine::Vec3> corners;
        for (float x : {-w, w})
            for (float y : {-h, h}) corners.push_back(o.transformPoint({x, y, 0}));
        return rectAround(corners);
    }
    /// The points of the character's surface as drawn now: every vertex of its body as widened,
    /// and the corners of the boxes around its other meshes (head, limbs, props shown).
    std::vector<engine::Vec3> characterPoints() {
        std::vector<engine::Vec3> out;
        engine::Object* character = world().find("character");
        EXPECT_NE(character, nullptr);
        if (!character) return out;
        for (auto* skin : character->getComponentsInChildren<engine::SkinnedMeshRenderer>())
            if (skin->isVisible())
                for (const engine::Vec3& v : skin->deformedVertices()) out.push_back(skin->object().transformPoint(v));
        for (auto* part : character->getComponentsInChildren<engine::MeshRenderer>()) {
            if (!part->isVisible() || !part->mesh()) continue;
            const engine::Bounds b = part->mesh()->bounds();
            for (float x : {b.min.x, b.max.x})
                for (float y : {b.min.y, b.max.y})
                    for (float z : {b.min.z, b.max.z}) out.push_back(part->object().transformPoint({x, y, z}));
        }
        return out;
    }
    /// Where the character is drawn by the main camera (empty when any of it is behind the camera).
    engine::ui::Rect characterRect() { return rectAround(characterPoints()); }
    /// The world box around the character's surface.
    engine::Bounds characterBounds() {
        engine::Bounds b{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        for (const engine::Vec3& p : characterPoints()) {
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
        }
        return b;
    }

    /// The screen rectangle of a UI object by name (empty when there is none).
    engine::ui::Rect rectOf(const std::string& name) {
        engine::Object* o = world().find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        return engine::ui::screenRect(*o, {static_cast<float>(run_.width), static_cast<float>(run_.height)});
    }

private:
    ShotRun run_;
    backends::sdl::GameArea area_;
    engine::Screen screen_;
    backends::sdl::PictureFileDecoder decoder_;
    std::unique_ptr<backends::sdl::SdlWindow> window_;
    std::unique_ptr<backends::sdl::OffscreenTarget> target_;
    testworld::TestGame game_;
    std::unique_ptr<backends::sdl::GlRenderer> renderer_;
    app::Autopilot* pilot_ = nullptr;
};

}  // namespace sdltest
