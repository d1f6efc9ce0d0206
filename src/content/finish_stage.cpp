// The finish stage's recipe. The weigh-in is seen from beside the scale (the camera that watches
// the needle swing) and then from in front of the glass display, and the level's intro looks at
// the dial from in front of the scale; the dial and the display stand where all of these see them
// whole, past the character at every body size and clear of the screens' banners, on portrait
// screens from 3:4 to 9:21. Scales of the scale: the needle's parent is scaled so that its local x (kg ×
// −0.65) and the marker's parent so that its local x (kg × 0.032) both land on the same dial
// position; the needle's parent is turned half a turn so that its negative x runs to the right.
// The glass sits under a parent scaled to a hundredth, so that its rise of 33 local units per
// step lifts it a third of its height.
#include "content/finish_stage.h"

#include <cmath>
#include <string>

#include "content/builtin_texts.h"
#include "content/food_items.h"
#include "content/level_layout.h"
#include "game/game_rules.h"
#include "game/specialfood.h"
#include "game/weightmachine.h"
#include "engine_api/engine.h"
#include "engine_api/mesh.h"
#include "engine_api/particles.h"
#include "engine_api/physics.h"
#include "engine_api/ui_graphics.h"
#include "shell/textobserver.h"
#include "shell/uitextobserver.h"
#include "shell/uitextobserver3d.h"

namespace content {

namespace {

using engine::Object;
using engine::Vec3;

// The dial: a board at head height on a column at the front of the platform, turned to face the
// camera that watches the weighing. That camera looks past the character's left shoulder, so the
// board sits above the shoulder and left of the head, where even the widest body leaves it whole;
// the intro's camera sees it in the top half of the screen. Positions relative to the weight
// machine (the top of its platform); the dial's own parts relative to the board's centre.
constexpr Vec3 kDialCentre{-0.08f, 1.575f, 0.39f};
constexpr float kDialYaw = 44;
constexpr Vec3 kDialSize{0.72f, 0.31f, 0.03f};
// 0 to 160 kg across the board, the numbers under the needle, the goal marker over it.
constexpr float kDialSpan = 0.58f;
constexpr float kDialPerKg = kDialSpan / 160;
constexpr float kDialZeroX = -kDialSpan / 2;
constexpr float kNumbersY = -0.1f;
constexpr float kNeedleBottom = -0.045f, kNeedleTop = 0.09f;
constexpr float kMarkerY = 0.12f;
// The needle and the marker move by the scale's rules; their parents scale that to the dial.
constexpr float kNeedleParentScale = kDialPerKg / -game::kReaderPerKg;
constexpr float kMarkerParentScale = kDialPerKg / game::kMarkerPerKg;
constexpr float kGlassParentScale = 0.01f;
constexpr float kDisplayTextYaw = 17;
constexpr float kArchZ = kFinishTriggerZ - 6;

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
    // The arch stands a few steps before the finish line, so that the cameras that back away from
    // the scale to keep the character in view stay on the scale's side of it.
    for (float side : {-1.0f, 1.0f})
        block(root, "archpost", a.cylinder, kit.material("arch"), {side * 1.75f, 1.55f, kArchZ}, {0.16f, 2.6f, 0.16f});
    block(root, "archbanner", a.cube, kit.material("arch"), {0, 2.85f, kArchZ}, {3.7f, 0.4f, 0.12f});
    Object& label = empty(root, "finishlabel", {0, 2.85f, kArchZ - 0.08f});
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

    Object& dial = empty(machine, "dial", kDialCentre, {0, kDialYaw, 0});
    // The column stands behind the board, from the platform up to the board's lower edge.
    const float columnHeight = kDialCentre.y - kDialSize.y / 2;
    Object& column = empty(machine, "postfoot", {kDialCentre.x, 0, kDialCentre.z}, {0, kDialYaw, 0});
    block(column, "post", a.cube, kit.material("metal"), {0, columnHeight / 2, 0.05f}, {0.08f, columnHeight, 0.08f});
    block(dial, "dialface", a.cube, kit.material("dial"), {}, kDialSize);

    // Everything drawn on the board sits just in front of its face.
    const float front = -kDialSize.z / 2 - 0.005f;
    for (int kg = 0; kg <= 160; kg += 40) {  // the dial's scale, in the kilograms the needle reads
        Object& mark = empty(dial, "dialmark", {kDialZeroX + kDialPerKg * static_cast<float>(kg), kNumbersY, front});
        auto& text = mark.addComponent<engine::ui::Text3D>();
        text.setText(std::to_string(kg));
        text.color = {0.2f, 0.2f, 0.25f, 1};
        text.characterSize = 0.0021f;
    }

    // The unit at the board's top right, in the player's language: over the last number, above
    // the needle's tip even at a full reading, and right of where the goal marker can stand.
    Object& unit = empty(dial, "dialunit", {kDialSpan / 2 + 0.03f, kMarkerY + 0.007f, front});
    auto& unitText = unit.addComponent<engine::ui::Text3D>();
    unitText.setText(defaultText("scale.unit"));
    unitText.color = {0.2f, 0.2f, 0.25f, 1};
    unitText.characterSize = 0.0018f;
    unit.addComponent<UITextObserver>().key = "scale.unit";

    Object& needleBase = empty(dial, "needlebase", {kDialZeroX, 0, front - 0.005f}, {0, 180, 0}, kNeedleParentScale);
    Object& reader = w.createObject("reader", &needleBase);
    block(reader, "needle", a.cube, kit.material("needle"), {0, (kNeedleBottom + kNeedleTop) / 2 / kNeedleParentScale, 0},
          Vec3{0.018f, kNeedleTop - kNeedleBottom, 0.01f} / kNeedleParentScale);

    Object& markerBase = empty(dial, "markerbase", {kDialZeroX, 0, front - 0.005f}, {}, kMarkerParentScale);
    Object& average = w.createObject("average", &markerBase);
    block(average, "goalmark", a.cube, kit.material("marker"), {0, kMarkerY / kMarkerParentScale, 0},
          Vec3{0.035f, 0.04f, 0.01f} / kMarkerParentScale);

    // The confetti bursts from behind the board's top edge and flies up and away from the
    // camera, over the board rather than across its numbers.
    Object& effect = empty(dial, "PE", {0, kDialSize.y / 2 + 0.02f, 0.12f}, {35, 0, 0});
    auto& confettiSystem = effect.addComponent<engine::ParticleSystem>();
    confetti(confettiSystem, true);
    confettiSystem.spreadAngle = 30;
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
    // Heights above the track: the display's own place is where the food it holds floats.
    const float origin = kDisplayOffset.y - 0.25f;
    constexpr float kPedestalBottom = -0.1f, kPedestalTop = 0.45f, kGlassHeight = 0.62f;
    block(display, "pedestal", a.cylinder, kit.material("pedestal"),
          {0, (kPedestalBottom + kPedestalTop) / 2 - origin, 0}, {0.54f, kPedestalTop - kPedestalBottom, 0.54f});
    // The glass's parent sits at world height 0 (the stage is 0.25 below the track), so the glass's
    // local y and its world y agree at the start of every level.
    Object& glassRoot = empty(display, "glassroot", {0, -origin, 0}, {}, kGlassParentScale);
    Object& glass = w.createObject("glass", &glassRoot);
    block(glass, "glassmesh", a.cylinder, kit.material("glass"),
          {0, (kPedestalTop + kGlassHeight / 2) / kGlassParentScale, 0},
          Vec3{0.46f, kGlassHeight, 0.46f} / kGlassParentScale);
    // The texts on the pedestal's front sit and face halfway between the camera in front of the
    // display and the one beside the scale, so that both read them nearly straight on and
    // neither sees them run off the pedestal's edge.
    const float textYaw = kDisplayTextYaw * engine::kDegToRad;
    const Vec3 onFront{-0.3f * std::sin(textYaw), 0, -0.3f * std::cos(textYaw)};
    Object& counter = empty(display, "tt", onFront + Vec3{0, 0.22f - origin, 0}, {0, kDisplayTextYaw, 0});
    auto& tt = counter.addComponent<engine::ui::Text3D>();
    tt.setText("0%");
    tt.characterSize = 0.0064f;
    // What the glass holds, on the pedestal over the percentage.
    Object& caption = empty(display, "caption", onFront + Vec3{0, 0.385f - origin, 0}, {0, kDisplayTextYaw, 0});
    auto& captionText = caption.addComponent<engine::ui::Text3D>();
    captionText.setText(defaultText("display.caption"));
    captionText.characterSize = 0.0019f;
    // No wider than the pedestal's front, in every language.
    captionText.maxWidth = 0.36f;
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
