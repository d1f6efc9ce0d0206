// Animator: parameters and layer weights read back what was set, triggers are used once, the
// pose function runs in the late update only while the animator is on, and changes are traced.
#include <cmath>

#include <gtest/gtest.h>

#include "test_world.h"
#include "engine_api/animation.h"
#include "engine_api/object.h"
#include "engine_api/tween.h"

using namespace engine;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    testworld::TestWorld w = testworld::makeWorld();
    Object& character = w->createObject("Character");
    Animator& anim = character.addComponent<Animator>(3);

    std::vector<nlohmann::json> animLines() const { return w->trace().linesOf("anim"); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w->step(testworld::kStep);
    }
};

}  // namespace

TEST_F(AnimatorTest, LayerWeightsAndIntegersReadBackWhatWasSet) {
    EXPECT_EQ(anim.layerCount(), 3);
    EXPECT_FLOAT_EQ(anim.getLayerWeight(0), 1);  // the base layer plays at full weight
    EXPECT_FLOAT_EQ(anim.getLayerWeight(1), 0);
    anim.setLayerWeight(1, 70.0f / 140.0f);
    anim.setLayerWeight(2, 1);
    EXPECT_FLOAT_EQ(anim.getLayerWeight(1), 0.5f);
    EXPECT_FLOAT_EQ(anim.getLayerWeight(2), 1);

    EXPECT_EQ(anim.getInteger("action"), 0);  // never set
    for (int action : {1, 2, 3, 7, 8, 12}) {
        anim.setInteger("action", action);
        EXPECT_EQ(anim.getInteger("action"), action);
    }
    anim.setInteger("other", -4);
    EXPECT_EQ(anim.getInteger("other"), -4);
    EXPECT_EQ(anim.getInteger("action"), 12);
}

TEST_F(AnimatorTest, LayerWeightsOutsideTheirRangeAreClampedAndBadLayersRefused) {
    anim.setLayerWeight(1, 1.5f);
    EXPECT_FLOAT_EQ(anim.getLayerWeight(1), 1);
    anim.setLayerWeight(1, -0.2f);
    EXPECT_FLOAT_EQ(anim.getLayerWeight(1), 0);
    anim.setLayerWeight(1, 0.3f);
    anim.setLayerWeight(1, std::nanf(""));
    EXPECT_FLOAT_EQ(anim.getLayerWeight(1), 0.3f);
    EXPECT_TRUE(testworld::loggedError(*w, "layer weight is not a number"));

    anim.setLayerWeight(3, 1);
    anim.setLayerWeight(-1, 1);
    EXPECT_TRUE(testworld::loggedError(*w, "layer 3 does not exist"));
    EXPECT_TRUE(testworld::loggedError(*w, "layer -1 does not exist"));
    EXPECT_FLOAT_EQ(anim.getLayerWeight(3), 0);
    EXPECT_EQ(anim.layerCount(), 3);
}

TEST_F(AnimatorTest, TriggersAreConsumedOnce) {
    int claps = 0;
    anim.setPoseFunction([&](Animator& a, float) {
        if (a.consumeTrigger("clap")) ++claps;
    });
    anim.setTrigger("clap");
    EXPECT_TRUE(anim.isTriggerSet("clap"));
    frames(5);
    EXPECT_EQ(claps, 1);
    EXPECT_FALSE(anim.isTriggerSet("clap"));

    // Set twice before the pose function looks: still one gesture.
    anim.setTrigger("clap");
    anim.setTrigger("clap");
    frames(2);
    EXPECT_EQ(claps, 2);

    // A reset trigger is never seen.
    anim.setTrigger("clap");
    anim.resetTrigger("clap");
    frames(2);
    EXPECT_EQ(claps, 2);
}

TEST_F(AnimatorTest, ADisabledAnimatorPosesNothingAndKeepsItsState) {
    Object& spine = w->createObject("spine", &character);
    std::vector<FramePhase> phases;
    float seconds = 0;
    anim.setPoseFunction([&](Animator& a, float dt) {
        phases.push_back(a.world().phase());
        seconds += dt;
        // Lean the spine forward by the weight of layer 1.
        spine.setLocalEulerAngles({30 * a.getLayerWeight(1), 0, 0});
    });
    anim.setLayerWeight(1, 1);
    frames(3);
    ASSERT_EQ(phases.size(), 3u);
    for (FramePhase p : phases) EXPECT_EQ(p, FramePhase::LateUpdate);
    EXPECT_NEAR(seconds, 3 * testworld::kStep, 1e-6);
    EXPECT_NEAR(spine.localEulerAngles().x, 30, 1e-3);

    // Ragdoll: the animator is switched off and something else moves the bones.
    anim.setEnabled(false);
    spine.setLocalEulerAngles({80, 0, 0});
    anim.setTrigger("clap");
    anim.setInteger("action", 7);
    frames(3);
    EXPECT_EQ(phases.size(), 3u);
    EXPECT_NEAR(spine.localEulerAngles().x, 80, 1e-3);
    EXPECT_EQ(anim.getInteger("action"), 7);
    EXPECT_TRUE(anim.isTriggerSet("clap"));

    anim.setEnabled(true);
    frames(1);
    EXPECT_EQ(phases.size(), 4u);
}

TEST_F(AnimatorTest, PoseRunsAfterTheFramesTweens) {
    // A tween of a layer weight in the same frame is already applied when the pose is read.
    float layerSeen = -1;
    anim.setPoseFunction([&](Animator& a, float) { layerSeen = a.getLayerWeight(2); });
    w->tweens().value(Ref<Tracked>(&anim), std::function<float()>([&] { return anim.getLayerWeight(2); }),
                      std::function<void(float)>([&](float v) { anim.setLayerWeight(2, v); }), 1.0f, 0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(layerSeen, 1);
}

TEST_F(AnimatorTest, ParameterChangesAndTriggersAreTraced) {
    anim.setInteger("action", 1);
    anim.setInteger("action", 1);  // every frame of the run: not a change
    anim.setInteger("action", 7);
    anim.setTrigger("clap");
    anim.setLayerWeight(1, 0.5f);
    const auto lines = animLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["obj"], "Character");
    EXPECT_EQ(lines[0]["param"], "action");
    EXPECT_EQ(lines[0]["value"], 1);
    EXPECT_EQ(lines[1]["value"], 7);
    EXPECT_EQ(lines[2]["trigger"], "clap");
    EXPECT_FALSE(lines[2].contains("param"));

    // A first setting to 0 is still a setting the player may see.
    anim.setInteger("dance", 0);
    EXPECT_EQ(animLines().size(), 4u);
}

TEST(AnimatorTrace, ValuesASceneIsBuiltWithAreNotTraced) {
    auto w = testworld::makeWorld();
    w->registerScene(2, "game", [](World& world) {
        auto& a = world.createObject("Character").addComponent<Animator>(3);
        a.setInteger("action", 1);
        a.setTrigger("clap");
    });
    w->loadSceneNow(2);
    EXPECT_TRUE(w->trace().linesOf("anim").empty());
    auto* a = w->findObjectOfType<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getInteger("action"), 1);
    a->setInteger("action", 2);
    EXPECT_EQ(w->trace().linesOf("anim").size(), 1u);
}
