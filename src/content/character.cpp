// The character model and its animation. Bones are objects; each carries a kinematic rigid body,
// a solid collider and a joint to its parent bone, so that turning the bodies dynamic lets the
// body fall as one ragdoll. The pose function turns the bones from the animator's state.
#include "content/character.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "shell/burst_show.h"
#include "game/player.h"
#include "game/playercontroller.h"
#include "engine_api/animation.h"
#include "engine_api/camera.h"
#include "engine_api/engine.h"
#include "engine_api/particles.h"
#include "engine_api/physics.h"

namespace content {

namespace {

using engine::Object;
using engine::Ref;
using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;

// Rest positions of the bones, relative to their parents.
constexpr Vec3 kHips{0, 0.95f, 0}, kTorso{0, 0.05f, 0}, kHead{0, 0.86f, 0};
constexpr Vec3 kArmL{-0.31f, 0.66f, 0}, kArmR{0.31f, 0.66f, 0}, kLegL{-0.12f, -0.06f, 0}, kLegR{0.12f, -0.06f, 0};

struct Bones {
    Ref<Object> hips, torso, head, armL, armR, legL, legR;
};

// State the pose function keeps between frames.
struct PoseState {
    Bones bones;
    float runPhase = 0;
    float clapLeft = 0;  // seconds of the clap gesture still to play
    float clock = 0;
};

constexpr float kClapSeconds = 0.45f;

void setBone(const Ref<Object>& bone, Vec3 position, Vec3 euler) {
    if (Object* o = bone.get()) {
        o->setLocalPosition(position);
        o->setLocalEulerAngles(euler);
    }
}

// Poses the character for the current "action", widened by layer 1 (the weight) and with the
// clap of layer 2 laid over the arms.
void pose(PoseState& s, engine::Animator& anim, float dt) {
    s.clock += dt;
    const float t = s.clock;
    const int action = anim.getInteger("action");
    const float fat = anim.getLayerWeight(1);
    if (anim.consumeTrigger("clap")) s.clapLeft = kClapSeconds;

    Vec3 hips = kHips, hipsTurn{}, torsoTurn{}, headTurn{};
    float armSpread = 6 + 38 * fat, armSwingL = 0, armSwingR = 0, legSwingL = 0, legSwingR = 0;
    float armLiftL = 0, armLiftR = 0;  // extra sideways raise, degrees

    switch (action) {
        case 1:
        case 2: {
            s.runPhase += dt * 2 * kPi * (2.2f - 0.6f * fat);
            const float swing = std::sin(s.runPhase);
            legSwingL = 40 * swing;
            legSwingR = -40 * swing;
            hips.y += 0.04f * std::fabs(std::cos(s.runPhase));
            if (action == 1) {
                armSwingL = -35 * swing;
                armSwingR = 35 * swing;
            } else {  // dumbbell curls while running
                armSwingL = -70 - 40 * std::sin(2 * s.runPhase);
                armSwingR = -70 - 40 * std::sin(2 * s.runPhase + kPi);
            }
            break;
        }
        case 3:  // riding the board
            hips.y += 0.1f;
            legSwingL = legSwingR = -10;
            armLiftL = armLiftR = 60;
            torsoTurn.z = 5 * std::sin(3 * t);
            break;
        case 8:  // waving both arms overhead
            armLiftL = armLiftR = 140 + 20 * std::sin(6 * t);
            break;
        case 9:  // jumping
            hips.y += 0.18f * std::fabs(std::sin(5 * t));
            armLiftL = armLiftR = 100 + 60 * std::fabs(std::sin(5 * t));
            break;
        case 10:  // spinning
            hipsTurn.y = std::fmod(180 * t, 360.0f);
            armLiftL = armLiftR = 80;
            break;
        case 11:  // pumping one arm after the other
            armSwingL = -150 * std::max(0.0f, std::sin(6 * t));
            armSwingR = -150 * std::max(0.0f, -std::sin(6 * t));
            hips.y -= 0.05f * std::fabs(std::sin(6 * t));
            break;
        case 12:  // swaying
            torsoTurn.z = 15 * std::sin(4 * t);
            hips.x += 0.1f * std::sin(4 * t);
            armLiftL = armLiftR = 40 + 30 * std::sin(4 * t);
            break;
        default:  // standing (0 before the run, 7 on the scale): breathing only
            headTurn.x = 3 * std::sin(1.5f * t);
            break;
    }

    if (s.clapLeft > 0) {
        const float k = std::sin(kPi * (1 - s.clapLeft / kClapSeconds)) * anim.getLayerWeight(2);
        armSwingL += (-85 - armSwingL) * k;
        armSwingR += (-85 - armSwingR) * k;
        armSpread += (-25 - armSpread) * k;
        s.clapLeft -= dt;
    }

    const float shoulder = 0.22f * fat, hip = 0.1f * fat;
    setBone(s.bones.hips, hips, hipsTurn);
    setBone(s.bones.torso, kTorso, torsoTurn);
    setBone(s.bones.head, kHead, headTurn);
    setBone(s.bones.armL, kArmL + Vec3{-shoulder, 0, 0}, {armSwingL, 0, -(armSpread + armLiftL)});
    setBone(s.bones.armR, kArmR + Vec3{shoulder, 0, 0}, {armSwingR, 0, armSpread + armLiftR});
    setBone(s.bones.legL, kLegL + Vec3{-hip, 0, 0}, {legSwingL, 0, -3 - 8 * fat});
    setBone(s.bones.legR, kLegR + Vec3{hip, 0, 0}, {legSwingR, 0, 3 + 8 * fat});
}

// A bone: an object with a kinematic body, a solid collider and (below the hips) a joint to
// its parent's body.
Object& bone(Object& parent, const char* name, Vec3 position, engine::ColliderShape shape, Vec3 size, float radius,
             float height, Vec3 centre, float swingLimit) {
    engine::World& w = parent.world();
    Object& o = w.createObject(name, &parent);
    o.setLocalPosition(position);
    o.addComponent<engine::Rigidbody>().setKinematic(true).setMass(shape == engine::ColliderShape::Box ? 8.0f : 4.0f);
    auto& c = o.addComponent<engine::Collider>(shape, false);
    c.setSize(size).setRadius(radius).setHeight(height).setCenter(centre);
    if (auto* parentBody = parent.getComponent<engine::Rigidbody>())
        o.addComponent<engine::Joint>().setConnectedBody(parentBody).setSwingLimit(swingLimit).setTwistLimit(30);
    return o;
}

Object& mesh(Object& parent, const char* name, const std::shared_ptr<engine::Mesh>& m,
             std::shared_ptr<engine::Material> mat, Vec3 position = {}, Vec3 euler = {}) {
    Object& o = parent.world().createObject(name, &parent);
    o.setLocalPosition(position);
    o.setLocalEulerAngles(euler);
    o.addComponent<engine::MeshRenderer>(m, std::move(mat));
    return o;
}

Object& closeUpCamera(Object& parent, const char* name, Vec3 position, Vec3 euler) {
    Object& o = parent.world().createObject(name, &parent);
    o.setLocalPosition(position);
    o.setLocalEulerAngles(euler);
    auto& cam = o.addComponent<engine::Camera>();
    cam.setFieldOfView(52);
    cam.setDepth(1);
    // The part of the screen framed by the UI's rawimage picture (the viewport counts from the bottom).
    cam.setRect({0.15f, 1 - kDancePictureBottom, 0.7f, kDancePictureBottom - kDancePictureTop});
    cam.setBackgroundColor({0.98f, 0.85f, 0.4f, 1});
    o.setActive(false);
    return o;
}

}  // namespace

engine::Object& buildRunner(engine::World& world, std::shared_ptr<const SceneKit> kit) {
    const GameAssets& a = kit->assets();
    Object& runner = world.createObject("runner");
    runner.addComponent<PlayerController>().Speed = kRunnerSpeed;

    Object& character = world.createObject("character", &runner);
    character.setTag("Player");
    // The model is built at 1.7 units tall and shown smaller, so that it fits the close views of
    // the scale and the glass; its colliders shrink with it.
    character.setLocalScale({kCharacterScale, kCharacterScale, kCharacterScale});
    auto& anim = character.addComponent<engine::Animator>(3);
    // The "Player" trigger moves with the runner on a kinematic body; once the ragdoll turns it
    // dynamic it has no solid shape and no gravity, so it stays where it was.
    character.addComponent<engine::Rigidbody>().setKinematic(true).setUseGravity(false);
    character.addComponent<engine::Collider>(engine::ColliderShape::Capsule, true)
        .setRadius(kPlayerRadius)
        .setHeight(1.7f)
        .setCenter({0, 0.88f, 0});
    auto& player = character.addComponent<PLAYER>();

    using S = engine::ColliderShape;
    Object& hips = bone(character, "hips", kHips, S::Box, {0.36f, 0.2f, 0.22f}, 0.1f, 0.2f, {}, 0);
    mesh(hips, "shorts", a.sphere, kit->material("shorts"), {0, 0, 0}).setLocalScale({0.4f, 0.22f, 0.28f});
    Object& torso = bone(hips, "torso", kTorso, S::Capsule, {}, 0.22f, 0.75f, {0, 0.36f, 0}, 30);
    auto& skin = torso.addComponent<engine::SkinnedMeshRenderer>(a.body, kit->material("shirt"));
    Object& head = bone(torso, "head", kHead, S::Sphere, {}, 0.16f, 0, {}, 40);
    mesh(head, "face", a.head, kit->material("skin"));
    for (float side : {-1.0f, 1.0f})  // eyes, so that the face shows which way it looks
        mesh(head, "eye", a.cherry, kit->material("shorts"), {side * 0.06f, 0.03f, 0.15f});
    Object& armL = bone(torso, "armL", kArmL, S::Capsule, {}, 0.07f, 0.62f, {0, -0.31f, 0}, 80);
    mesh(armL, "armLmesh", a.arm, kit->material("skin"));
    Object& armR = bone(torso, "armR", kArmR, S::Capsule, {}, 0.07f, 0.62f, {0, -0.31f, 0}, 80);
    mesh(armR, "armRmesh", a.arm, kit->material("skin"));
    Object& legL = bone(hips, "legL", kLegL, S::Capsule, {}, 0.09f, 0.88f, {0, -0.44f, 0}, 60);
    mesh(legL, "legLmesh", a.leg, kit->material("skin"));
    Object& legR = bone(hips, "legR", kLegR, S::Capsule, {}, 0.09f, 0.88f, {0, -0.44f, 0}, 60);
    mesh(legR, "legRmesh", a.leg, kit->material("skin"));

    Object& board = mesh(character, "hoverboard", a.hoverboard, kit->material("board"), {0, 0.04f, 0});
    board.setActive(false);
    Object& bell1 = mesh(armL, "dumbell1", a.dumbbell, kit->material("dumbbell"), {0, -0.62f, 0});
    bell1.setActive(false);
    Object& bell2 = mesh(armR, "dumbell2", a.dumbbell, kit->material("dumbbell"), {0, -0.62f, 0});
    bell2.setActive(false);

    Object& fx = world.createObject("sizefx", &character);
    fx.setLocalPosition({0, 1.0f, 0});
    auto& pe = fx.addComponent<engine::ParticleSystem>();
    pe.duration = 0.3f;
    pe.bursts = {{0, 12}};
    pe.startLifetime = {0.4f, 0.6f};
    pe.startSpeed = {1.0f, 2.0f};
    pe.startSize = {0.05f, 0.09f};
    pe.startColor = {1, 0.95f, 0.5f, 1};
    pe.maxParticles = 40;

    // The burst: a pop of the shirt's colour from the body when it goes past its limit.
    Object& burst = world.createObject("burstfx", &character);
    burst.setLocalPosition({0, 1.1f, 0});
    auto& popFx = burst.addComponent<engine::ParticleSystem>();
    popFx.duration = 0.4f;
    popFx.bursts = {{0, 70}};
    popFx.startLifetime = {0.5f, 0.9f};
    popFx.startSpeed = {3.0f, 6.0f};
    popFx.startSize = {0.1f, 0.22f};
    popFx.startColor = kit->material("shirt")->color();
    popFx.gravityModifier = 0.6f;
    popFx.simulationSpace = engine::SimulationSpace::World;
    popFx.maxParticles = 90;
    character.addComponent<BurstShow>().pop = &popFx;

    // In front of the character, to one side; the scale's dial board shows in the picture's top corner.
    Object& mycamera = closeUpCamera(character, "mycamera", {1.4f, 1.9f, 1.4f}, {14, 225, 0});
    Object& failcamera = closeUpCamera(character, "levelfailcamera", {0, 3.2f, -2.2f}, {50, 0, 0});

    player.myskin = &skin;
    player.hoverboard = &board;
    player.dumbell1 = &bell1;
    player.dumbell2 = &bell2;
    player.mycamera = &mycamera;
    player.levelfailcamera = &failcamera;
    player.pe = &pe;

    auto state = std::make_shared<PoseState>();
    state->bones = {&hips, &torso, &head, &armL, &armR, &legL, &legR};
    anim.setPoseFunction([state](engine::Animator& an, float dt) { pose(*state, an, dt); });
    return runner;
}

}  // namespace content
