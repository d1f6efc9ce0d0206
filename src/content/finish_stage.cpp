// The finish stage's recipe. Scales of the scale: the dial shows 0 to 160 kg over 0.8 units, so
// the needle's parent is scaled so that its local x (kg × −0.65) and the marker's parent so that
// its local x (kg × 0.032) both land on the same dial position; the needle's parent is turned
// half a turn so that its negative x runs to the right. The glass sits under a parent scaled to
// a hundredth, so that its rise of 33 local units per step lifts it a third of its height.
#include "content/finish_stage.h"

#include <string>

#include "content/builtin_texts.h"
#include "content/food_items.h"
#include "content/level_layout.h"
#include "game/specialfood.h"
#include "game/weightmachine.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/ui_graphics.h"
#include "shell/textobserver.h"
#include "shell/uitextobserver.h"
#include "shell/uitextobserver3d.h"

namespace content {

namespace {

using engine::Object;
using engine::Vec3;

// World units of dial per kilogram, and the dial's zero relative to the weight machine.
constexpr float kDialPerKg = 0.005f;
constexpr Vec3 kDialZero{-0.4f, 1.05f, 0.57f};
constexpr float kNeedleParentScale = kDialPerKg / 0.65f;
constexpr float kMarkerParentScale = kDialPerKg / 0.032f;
constexpr float kGlassParentScale = 0.01f;

Object& block(Object& parent, const char* name, const std::shared_ptr<engine::Mesh>& mesh,
              std::shared_ptr<engine::Material> material, Vec3 position, Vec3 scale) {
    Object& o = parent.world().createObject(name, &parent);
    o.setLocalPosition(position);
    o.setLocalScale(scale);
    o.addComponent<engine::MeshRenderer>(mesh, std::move(material));
    return o;
}

Object& empty(Object& parent, const char* name, Vec3 position, Vec3 euler = {}, float scale = 1) {
    Object& o = parent.world().createObject(name, &parent);
    o.setLocalPosition(position);
    o.setLocalEulerAngles(euler);
    o.setLocalScale({scale, scale, scale});
    return o;
}

void confetti(engine::ParticleSystem& ps, bool looping) {
    ps.loop = looping;
    ps.playOnAwake = true;
    ps.duration = 1.0f;
    ps.rateOverTime = looping ? 40.0f : 0.0f;
    if (!looping) ps.bursts = {{0, 60}};
    ps.startLifetime = {1.0f, 1.6f};
    ps.startSpeed = {1.5f, 3.5f};
    ps.startSize = {0.04f, 0.08f};
    ps.spreadAngle = 50;
    ps.gravityModifier = 0.4f;
    ps.startColor = {1, 0.85f, 0.3f, 1};
    ps.maxParticles = 200;
}

void buildRunUp(Object& root, const SceneKit& kit, const std::shared_ptr<const SceneKit>& shared) {
    engine::World& w = root.world();
    const GameAssets& a = kit.assets();
    // The stage's origin is 0.25 below the track, so its track surface sits at local y 0.25.
    Object& track = empty(root, "runup", {0, 0.25f, -kStageRunUp});
    track.addComponent<engine::MeshRenderer>(a.stageTrack, kit.pathmat());
    const float length = kStageRunUp + 4.0f;
    for (float side : {-1.0f, 1.0f})
        block(root, "kerb", a.cube, kit.sidepath(), {side * (kTrackWidth / 2 + 0.1f), 0.3f, -kStageRunUp + length / 2},
              {0.2f, 0.1f, length});
    for (const Row& row : stagePlan().rows)
        for (std::size_t lane = 0; lane < 3; ++lane)
            if (row.lanes[lane])
                placeChild(w, foodTemplate(shared, *row.lanes[lane]), root, {kLaneX[lane], 0.25f + kFoodHeight, row.z});
}

void buildFinishLine(Object& root, const SceneKit& kit) {
    const GameAssets& a = kit.assets();
    for (float side : {-1.0f, 1.0f})
        block(root, "archpost", a.cylinder, kit.material("arch"), {side * 1.75f, 1.55f, kFinishTriggerZ},
              {0.16f, 2.6f, 0.16f});
    block(root, "archbanner", a.cube, kit.material("arch"), {0, 2.85f, kFinishTriggerZ}, {3.7f, 0.4f, 0.12f});
    Object& label = empty(root, "finishlabel", {0, 2.85f, kFinishTriggerZ - 0.08f});
    auto& text = label.addComponent<engine::ui::Text3D>();
    text.setText(defaultText("stage.finish"));
    text.characterSize = 0.01f;
    auto& sign = label.addComponent<TextObserver>();
    sign.key = "stage.finish";
    sign.textHolder = &text;

    Object& trigger = empty(root, "finishtrigger", {0, 0.25f, kFinishTriggerZ});
    trigger.setTag("FINISHTRIGGER");
    trigger.addComponent<engine::Collider>(engine::ColliderShape::Box, true)
        .setSize({3.2f, 3.0f, 0.4f})
        .setCenter({0, 1.5f, 0});
}

void buildWeightMachine(Object& root, const SceneKit& kit) {
    engine::World& w = root.world();
    const GameAssets& a = kit.assets();
    Object& machine = empty(root, "weightmachine", kWeightMachineOffset);
    machine.setTag("WEIGHT");
    auto& scale = machine.addComponent<Weightmachine>();
    block(machine, "platform", a.cube, kit.material("metal"), {0, -0.15f, 0}, {1.3f, 0.3f, 1.3f});
    block(machine, "post", a.cube, kit.material("metal"), {0, 0.5f, 0.68f}, {0.1f, 1.0f, 0.1f});
    block(machine, "dialface", a.cube, kit.material("dial"), {0, kDialZero.y, 0.6f}, {0.95f, 0.36f, 0.03f});

    for (int kg = 0; kg <= 160; kg += 40) {  // the dial's scale, in the kilograms the needle reads
        Object& mark = empty(machine, "dialmark", kDialZero + Vec3{kDialPerKg * static_cast<float>(kg), -0.12f, 0});
        auto& text = mark.addComponent<engine::ui::Text3D>();
        text.setText(std::to_string(kg));
        text.color = {0.2f, 0.2f, 0.25f, 1};
        text.characterSize = 0.0025f;
    }

    // The unit at the dial's top left, in the player's language: left of the lowest reading
    // (20 kg) and right of the needle at rest.
    Object& unit = empty(machine, "dialunit", kDialZero + Vec3{kDialPerKg * 10, 0.12f, 0});
    auto& unitText = unit.addComponent<engine::ui::Text3D>();
    unitText.setText(defaultText("scale.unit"));
    unitText.color = {0.2f, 0.2f, 0.25f, 1};
    unitText.characterSize = 0.002f;
    unit.addComponent<UITextObserver>().key = "scale.unit";

    Object& needleBase = empty(machine, "needlebase", kDialZero, {0, 180, 0}, kNeedleParentScale);
    Object& reader = w.createObject("reader", &needleBase);
    block(reader, "needle", a.cube, kit.material("needle"), {}, Vec3{0.02f, 0.28f, 0.02f} / kNeedleParentScale);

    Object& markerBase = empty(machine, "markerbase", kDialZero + Vec3{0, 0, -0.005f}, {}, kMarkerParentScale);
    Object& average = w.createObject("average", &markerBase);
    block(average, "goalmark", a.cube, kit.material("marker"), {0, 0.15f / kMarkerParentScale, 0},
          Vec3{0.04f, 0.07f, 0.02f} / kMarkerParentScale);

    Object& effect = empty(machine, "PE", {0, 1.55f, 0.6f});
    confetti(effect.addComponent<engine::ParticleSystem>(), true);
    effect.setActive(false);

    scale.reader = &reader;
    scale.average = &average;
    scale.PE = &effect;
}

void buildDisplay(Object& root, const SceneKit& kit) {
    engine::World& w = root.world();
    const GameAssets& a = kit.assets();
    Object& display = empty(root, "specialfooddisplay", kDisplayOffset);
    auto& sf = display.addComponent<specialfood>();
    block(display, "pedestal", a.cylinder, kit.material("pedestal"), {0, -0.45f, 0}, {0.56f, 0.5f, 0.56f});
    // The glass's parent sits at world height 0 (the stage is 0.25 below the track), so the glass's
    // local y and its world y agree at the start of every level.
    Object& glassRoot = empty(display, "glassroot", {0, -(kDisplayOffset.y - 0.25f), 0}, {}, kGlassParentScale);
    Object& glass = w.createObject("glass", &glassRoot);
    block(glass, "glassmesh", a.cylinder, kit.material("glass"), {0, 0.61f / kGlassParentScale, 0},
          Vec3{0.5f, 0.62f, 0.5f} / kGlassParentScale);
    Object& counter = empty(display, "tt", {0, -0.35f, -0.3f});
    auto& tt = counter.addComponent<engine::ui::Text3D>();
    tt.setText("0%");
    tt.characterSize = 0.006f;
    // What the glass holds, on the pedestal over the percentage.
    Object& caption = empty(display, "caption", {0, -0.225f, -0.3f});
    auto& captionText = caption.addComponent<engine::ui::Text3D>();
    captionText.setText(defaultText("display.caption"));
    captionText.characterSize = 0.0018f;
    auto& captionObserver = caption.addComponent<UITextObserver3D>();
    captionObserver.key = "display.caption";
    captionObserver.textHolder = &captionText;
    sf.glass = &glass;
    sf.tt = &tt;
}

}  // namespace

engine::Template finishStageTemplate(std::shared_ptr<const SceneKit> kit) {
    engine::Template t;
    t.name = "finishstage";
    t.build = [kit](Object& root) {
        buildRunUp(root, *kit, kit);
        buildFinishLine(root, *kit);
        buildWeightMachine(root, *kit);
        buildDisplay(root, *kit);
    };
    return t;
}

}  // namespace content
