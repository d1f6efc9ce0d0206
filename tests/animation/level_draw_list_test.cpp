// The 3D draw list of a real level frame, headless: every drawable that is on and nothing else,
// the character's body with its blend weights, glass as the one see-through surface, and a list
// that follows the runner once the run starts.
#include <algorithm>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "app/game_world.h"
#include "game/gamemanager.h"
#include "game/player.h"
#include "engine_api/animation.h"
#include "engine_api/camera.h"
#include "engine_api/mesh.h"
#include "engine_api/object.h"
#include "engine_api/scene_draw_list.h"
#include "engine_api/ui.h"
#include "test_world.h"

namespace {

using namespace engine;

constexpr double kStep = 1.0 / 60.0;

/// Taps named buttons at the next frame.
class Taps final : public InputSource {
public:
    std::vector<std::string> pending;
    void poll(Input& input, const Time&) override {
        for (auto& t : pending) input.tapButton(t);
        pending.clear();
    }
};

class LevelDrawList : public ::testing::Test {
protected:
    void SetUp() override {
        testworld::Setup setup;
        setup.settings = app::loadSettings(std::nullopt, "");
        game.open(std::move(setup));
        auto in = std::make_unique<Taps>();
        taps = in.get();
        world().setInputSource(std::move(in));
        game.owner().startGame();
        ASSERT_TRUE(runUntil([&] { return shown("startpanel"); }, 30)) << "no start panel";
    }
    World& world() { return game.world(); }
    bool shown(const std::string& name) { return testworld::shown(world(), name); }
    bool runUntil(const std::function<bool()>& done, double seconds) {
        return testworld::runUntil(world(), done, seconds, kStep);
    }

    testworld::TestGame game;
    Taps* taps = nullptr;
};

/// Every renderer a drawing backend should draw, found without the draw list.
std::multiset<const Object*> drawnRenderers(const World& w) {
    std::multiset<const Object*> out;
    auto drawn = [](const Renderer& r, const std::shared_ptr<Mesh>& mesh) {
        return r.isActiveAndEnabled() && !r.object().pendingDestroy() && mesh && mesh->triangleCount() > 0;
    };
    for (const MeshRenderer* r : w.findObjectsOfType<MeshRenderer>())
        if (drawn(*r, r->mesh())) out.insert(&r->object());
    for (const SkinnedMeshRenderer* r : w.findObjectsOfType<SkinnedMeshRenderer>())
        if (drawn(*r, r->sharedMesh())) out.insert(&r->object());
    return out;
}

}  // namespace

TEST_F(LevelDrawList, StartPanelFrameListsTheLevelAsItIsShown) {
    const SceneDrawList list = buildSceneDrawList(world());

    ASSERT_FALSE(list.cameras.empty());
    ASSERT_GE(list.mainCamera, 0);
    EXPECT_TRUE(list.cameras[static_cast<std::size_t>(list.mainCamera)].object->compareTag(Camera::kMainCameraTag));

    std::multiset<const Object*> listed;
    for (const MeshDraw& d : list.meshes) {
        ASSERT_TRUE(d.object) << "every item names its object";
        EXPECT_TRUE(d.object->activeInHierarchy()) << d.object->name();
        listed.insert(d.object.get());
    }
    EXPECT_GT(listed.size(), 100u) << "track, food, stage and character";
    EXPECT_EQ(listed, drawnRenderers(world()));

    // The character's body is the one skinned mesh, drawn at the weight the run starts with.
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    ASSERT_NE(gm, nullptr);
    SkinnedMeshRenderer* body = gm->PLAYER ? gm->PLAYER->myskin.get() : nullptr;
    ASSERT_NE(body, nullptr);
    std::vector<const MeshDraw*> skinned;
    for (const MeshDraw& d : list.meshes)
        if (d.skin) skinned.push_back(&d);
    ASSERT_EQ(skinned.size(), 1u);
    EXPECT_EQ(skinned[0]->object.get(), &body->object());
    ASSERT_EQ(skinned[0]->skin->weights.size(), 2u);
    EXPECT_FLOAT_EQ(skinned[0]->skin->weights[1], gm->TOTALWEIGHT);
    EXPECT_GE(gm->TOTALWEIGHT, 20);
    EXPECT_EQ(skinned[0]->skin->vertices.size(), body->sharedMesh()->vertexCount());

    // Glass is the level's one see-through surface; everything else is opaque and lit, so it
    // casts shadows.
    std::set<std::string> blended;
    for (const MeshDraw& d : list.meshes) {
        if (d.material.blend != BlendMode::Opaque) {
            blended.insert(d.object->name());
            EXPECT_FALSE(d.castsShadow) << d.object->name();
        } else {
            EXPECT_TRUE(d.material.lit) << d.object->name();
            EXPECT_TRUE(d.castsShadow) << d.object->name();
        }
    }
    EXPECT_EQ(blended, (std::set<std::string>{"glassmesh"}));

    // The food's weight labels stand in the scene.
    ASSERT_FALSE(list.texts.empty());
    for (const TextDraw& t : list.texts) {
        EXPECT_FALSE(t.text.empty());
        EXPECT_TRUE(t.object && t.object->activeInHierarchy());
    }
}

TEST_F(LevelDrawList, TheListFollowsTheRunnerAndTheBody) {
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    ASSERT_NE(gm, nullptr);
    auto bodyOf = [](const SceneDrawList& list) {
        for (const MeshDraw& d : list.meshes)
            if (d.skin) return d;
        ADD_FAILURE() << "no skinned body listed";
        return MeshDraw{};
    };
    const MeshDraw before = bodyOf(buildSceneDrawList(world()));
    taps->pending.push_back("starttoplay");
    ASSERT_TRUE(runUntil([&] { return gm->GAMERUNNING; }, 2)) << "the run did not start";
    runUntil([] { return false; }, 1);
    gm->changesize(140);
    runUntil([] { return false; }, 0.5);  // the body follows the bar in 0.2 s

    const MeshDraw after = bodyOf(buildSceneDrawList(world()));
    EXPECT_GT(after.placement.transformPoint({}).z, before.placement.transformPoint({}).z + 5) << "ran forward";
    EXPECT_EQ(after.skin->id, before.skin->id);
    EXPECT_NE(after.skin->revision, before.skin->revision);
    EXPECT_GT(after.skin->weights[1], 100) << "past the full shape at the heaviest weight";
}
