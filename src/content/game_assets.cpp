// Generation of the shared assets: clips, textures, and the meshes of the character, the food
// and the track, each built from the engine's shapes placed and scaled.
#include "content/game_assets.h"

#include <cmath>

#include "content/generated_textures.h"
#include "content/level_layout.h"
#include "content/mesh_kit.h"

namespace content {

namespace {

using engine::Mesh;
using engine::Vec3;

// The torso: a capsule standing on the hips joint, with a breathing shape (0) and the widening
// shape (1) that swells the belly sideways and forwards.
std::shared_ptr<Mesh> makeBody() {
    auto capsule = Mesh::capsule(0.24f, 0.8f, 20, 6);
    auto body = MeshParts().add(*capsule, {0, 0.36f, 0}).build("Body");
    // The fallback is the bare capsule: it has no blend shapes and is not raised onto the joint.
    if (!body) return capsule;
    engine::BlendShape breathe{"Breathe", {}, {}}, wide{"Wide", {}, {}};
    for (const Vec3& v : body->vertices()) {
        // Moves a vertex 4% further from the vertical axis and leaves its height alone.
        breathe.deltaVertices.push_back(Vec3{v.x, 0, v.z} * 0.04f);
        // Strongest a little below the middle of the torso, fading towards the shoulders and hips.
        const float belly = std::exp(-std::pow((v.y - 0.3f) / 0.28f, 2.0f));
        // belly is 1 at y 0.3 and falls to about 0.37 at 0.28 above or below. At its peak sides is
        // 1.35, so a vertex at x 0.24 moves out by 0.324 at full weight; far from the belly the
        // factor sinks towards 0.55.
        const float sides = 0.55f + 0.8f * belly;
        // Vertices in front (z above 0) get up to half their z on top, a factor of 1.85 against
        // 1.35 at the back, so the belly grows forwards more than the back does.
        wide.deltaVertices.push_back({v.x * sides, 0, v.z * sides + (v.z > 0 ? v.z * 0.5f * belly : 0)});
    }
    // The order of these two calls fixes the shape indices; kWideShape relies on the widening
    // shape being added second.
    body->addBlendShape(std::move(breathe));
    body->addBlendShape(std::move(wide));
    return body;
}

// Shifting by half the length puts the top end at the origin, so a limb turned about its origin
// swings from the shoulder or hip and not about its middle.
std::shared_ptr<Mesh> hangingCapsule(float radius, float length, const char* name) {
    return MeshParts().add(*Mesh::capsule(radius, length, 12, 4), {0, -length / 2, 0}).build(name);
}

// The cylinders become discs 0.45 across, as wide as the deck, centred on its two ends. They round
// it off and bring the total length to 1.45.
std::shared_ptr<Mesh> makeHoverboard() {
    auto cyl = Mesh::cylinder(0.5f, 1, 20);
    return MeshParts()
        .add(*Mesh::box({0.45f, 0.06f, 1.0f}), {})
        .add(*cyl, {0, 0, 0.5f}, {}, {0.45f, 0.06f, 0.45f})
        .add(*cyl, {0, 0, -0.5f}, {}, {0.45f, 0.06f, 0.45f})
        .build("Hoverboard");
}

// The 90 degree turn lays the cylinders along x, so the y scale becomes the length. The discs are
// 0.06 thick and centred at 0.15, so they end at 0.18, flush with the 0.36 bar.
std::shared_ptr<Mesh> makeDumbbell() {
    auto cyl = Mesh::cylinder(0.5f, 1, 16);
    return MeshParts()
        .add(*cyl, {}, {0, 0, 90}, {0.05f, 0.36f, 0.05f})
        .add(*cyl, {0.15f, 0, 0}, {0, 0, 90}, {0.18f, 0.06f, 0.18f})
        .add(*cyl, {-0.15f, 0, 0}, {0, 0, 90}, {0.18f, 0.06f, 0.18f})
        .build("Dumbbell");
}

std::shared_ptr<Mesh> makeBroccoli() {
    auto ball = Mesh::sphere(0.5f, 12, 8);
    return MeshParts()
        .add(*Mesh::cylinder(0.5f, 1, 10), {0, -0.1f, 0}, {}, {0.09f, 0.22f, 0.09f})
        .add(*ball, {0, 0.1f, 0}, {}, {0.2f, 0.2f, 0.2f})
        .add(*ball, {-0.1f, 0.05f, 0.02f}, {}, {0.16f, 0.16f, 0.16f})
        .add(*ball, {0.1f, 0.05f, 0.02f}, {}, {0.16f, 0.16f, 0.16f})
        .add(*ball, {0, 0.05f, -0.1f}, {}, {0.15f, 0.15f, 0.15f})
        .build("Broccoli");
}

// The height is built into the mesh, so the tops fit the carrot with both children at the root's
// origin. They are separate meshes because their materials differ.
std::shared_ptr<Mesh> makeCarrotTop() {
    auto box = Mesh::box();
    return MeshParts()
        .add(*box, {0, 0.3f, 0}, {0, 0, 10}, {0.03f, 0.16f, 0.03f})
        .add(*box, {0.04f, 0.29f, 0}, {0, 0, -25}, {0.03f, 0.14f, 0.03f})
        .add(*box, {-0.04f, 0.29f, 0}, {0, 0, 30}, {0.03f, 0.14f, 0.03f})
        .build("CarrotTop");
}

// The halves leave room for the patty: the lower one ends at y -0.065, just where the patty
// begins, and the patty's top at 0.005 sinks into the upper half.
std::shared_ptr<Mesh> makeBun() {
    auto ball = Mesh::sphere(0.5f, 16, 8);
    auto cyl = Mesh::cylinder(0.5f, 1, 16);
    return MeshParts()
        .add(*ball, {0, 0.06f, 0}, {}, {0.42f, 0.22f, 0.42f})
        .add(*cyl, {0, -0.1f, 0}, {}, {0.4f, 0.07f, 0.4f})
        .build("Bun");
}

std::shared_ptr<Mesh> makeBills() {
    auto box = Mesh::box({0.4f, 0.04f, 0.2f});
    MeshParts parts;
    // The step of 0.045 exceeds a bundle's thickness of 0.04, so faces do not coincide. Turns of
    // 0, 8, 16 and 24 degrees make the pile look untidy.
    for (int i = 0; i < 4; ++i)
        parts.add(*box, {0.02f * static_cast<float>(i % 2), 0.045f * static_cast<float>(i), 0},
                  {0, 8.0f * static_cast<float>(i), 0});
    return parts.build("Bills");
}

}  // namespace

std::shared_ptr<engine::Mesh> makeTrackStrip(float width, float length) {
    engine::MeshData d;
    // Rows are at most as long as the strip is wide: width 4 and length 10 give 3 rows. The
    // minimum of 1 keeps a quad even for length 0; width must be above 0, as it divides here and
    // below.
    const int segments = std::max(1, static_cast<int>(std::ceil(length / width)));
    for (int j = 0; j <= segments; ++j) {
        const float z = length * static_cast<float>(j) / static_cast<float>(segments);
        for (int i = 0; i <= 1; ++i) {
            d.vertices.push_back({(static_cast<float>(i) - 0.5f) * width, 0, z});
            d.normals.push_back({0, 1, 0});
            // Dividing z by the width makes tiles square, and v passes 1 on long strips, so the
            // texture has to repeat.
            d.uvs.push_back({static_cast<float>(i), z / width});
        }
    }
    for (int j = 0; j < segments; ++j) {
        // Each row of vertices holds two, so row j starts at 2 * j. The vertex loop runs to
        // segments inclusive, which is why a + 2 and a + 3 exist for the last quad.
        const auto a = static_cast<std::uint32_t>(2 * j);
        // a: left near, a+1 right near, a+2 left far, a+3 right far; faces point up (+y).
        d.indices.insert(d.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    return engine::Mesh::fromData(std::move(d), "TrackStrip");
}

std::shared_ptr<const GameAssets> makeGameAssets() {
    auto a = std::make_shared<GameAssets>();
    a->clips = makeGameClips();
    a->trackTextures = makeTrackTextures();
    a->sideTexture = makeSideTexture();

    a->body = makeBody();
    a->head = Mesh::sphere(0.17f, 16, 10);
    a->arm = hangingCapsule(0.07f, 0.62f, "Arm");
    a->leg = hangingCapsule(0.09f, 0.92f, "Leg");
    a->hoverboard = makeHoverboard();
    a->dumbbell = makeDumbbell();

    a->apple = MeshParts().add(*Mesh::sphere(0.5f, 16, 10), {}, {}, {0.4f, 0.36f, 0.4f}).build("Apple");
    a->leaf = MeshParts()
                  .add(*Mesh::box(), {0.04f, 0.22f, 0}, {0, 0, -35}, {0.1f, 0.03f, 0.05f})
                  .add(*Mesh::cylinder(0.5f, 1, 6), {0, 0.2f, 0}, {}, {0.02f, 0.08f, 0.02f})
                  .build("Leaf");
    a->broccoli = makeBroccoli();
    a->carrot = MeshParts().add(*makeCone(0.12f, 0.5f), {0, -0.02f, 0}, {180, 0, 0}).build("Carrot");
    a->carrotTop = makeCarrotTop();
    a->donut = MeshParts().add(*makeTorus(0.15f, 0.075f), {}, {75, 0, 0}).build("Donut");
    a->bun = makeBun();
    a->patty = MeshParts().add(*Mesh::cylinder(0.5f, 1, 16), {0, -0.03f, 0}, {}, {0.46f, 0.07f, 0.46f}).build("Patty");
    a->cone = MeshParts().add(*makeCone(0.12f, 0.34f), {0, -0.12f, 0}, {180, 0, 0}).build("WaffleCone");
    a->scoop = Mesh::sphere(0.13f, 14, 8);
    // The 80 degree tilt stands the disc almost on edge, so its round face is seen along the
    // track; the coin below does the same.
    a->cookie = MeshParts().add(*Mesh::cylinder(0.5f, 1, 20), {}, {80, 0, 0}, {0.42f, 0.06f, 0.42f}).build("Cookie");
    // Reads the hoverboard mesh made above, so that must be assigned first.
    a->board = MeshParts().add(*a->hoverboard, {}, {-30, 30, 0}, {0.7f, 0.7f, 0.7f}).build("BoardPickup");
    // One unit across, so the scale a look gives is the part's size; the cherry is made at its
    // real size instead.
    a->sphere = Mesh::sphere(0.5f, 16, 10);
    a->cherry = Mesh::sphere(0.05f, 8, 6);
    a->bills = makeBills();
    a->coin = MeshParts().add(*Mesh::cylinder(0.5f, 1, 16), {}, {80, 0, 0}, {0.2f, 0.03f, 0.2f}).build("Coin");

    a->templateTrack = makeTrackStrip(kTrackWidth, kTemplateLength);
    a->stageTrack = makeTrackStrip(kTrackWidth, kStageRunUp + 4.0f);
    a->startTrack = makeTrackStrip(kTrackWidth, kStartPadLength);
    a->cube = Mesh::box();
    a->cylinder = Mesh::cylinder(0.5f, 1, 20);
    return a;
}

}  // namespace content
