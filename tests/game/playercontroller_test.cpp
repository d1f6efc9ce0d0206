// PlayerController and camfollow: forward motion, the running animation, drag steering within
// the runner, the angle clamp and the camera follow.
#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

/// Holds the pointer while `held` and moves it `pixelsPerFrame` every frame.
class DragInput : public engine::InputSource {
public:
    bool held = false;
    float pixelsPerFrame = 0;
    void poll(engine::Input& input, const engine::Time&) override {
        // The held state is passed on at every poll, so clearing `held` in a test counts as a
        // release on the next frame.
        input.setHeld(held);
        if (held) input.addMotionX(pixelsPerFrame);
    }
};

struct Running {
    Level level;
    // Not owned: the world takes the source, so this pointer is good only as long as `level` keeps
    // it.
    DragInput* drag = nullptr;
    Running() {
        auto input = std::make_unique<DragInput>();
        drag = input.get();
        level.world().setInputSource(std::move(input));
        level.load();
        level.run(5.5);
        level.ui().starttoplay();
    }
};

}  // namespace

TEST(PlayerController, NothingMovesBeforeTheRunStarts) {
    Level level;
    level.load();
    level.run(2);
    EXPECT_EQ(level.runner().position(), (engine::Vec3{0, 0, 0}));
    EXPECT_NE(level.action(), 1);
}

TEST(PlayerController, ForwardStepIsSpeedTimesTenFrameTimesClampedToOne) {
    Running r;
    const float z0 = r.level.runner().position().z;
    // The step is 20 * min(10 * dt, 1): 0.05 s gives 20 * 0.5 = 10 units, 0.2 s would give 40 but
    // is held at 20.
    r.level.world().step(0.05);
    EXPECT_NEAR(r.level.runner().position().z - z0, 20 * 0.5f, 1e-3);
    const float z1 = r.level.runner().position().z;
    r.level.world().step(0.2);
    EXPECT_NEAR(r.level.runner().position().z - z1, 20, 1e-3) << "t is clamped to 1 above 0.1 s";
    EXPECT_EQ(r.level.runner().position().x, 0);
    EXPECT_EQ(r.level.runner().position().y, 0);
}

TEST(PlayerController, RunningForcesActionOneUnlessAPowerUpIsOn) {
    Running r;
    // A foreign value is overwritten within a frame during the run; with onhoverboard set, the
    // same value survives half a second.
    r.level.anim().setInteger("action", 3);
    r.level.frame();
    EXPECT_EQ(r.level.action(), 1);
    r.level.gm().onhoverboard = true;
    r.level.anim().setInteger("action", 3);
    r.level.run(0.5);
    EXPECT_EQ(r.level.action(), 3);
}

TEST(PlayerController, WithoutADragTheCharacterKeepsItsPlaceInTheRunner) {
    Running r;
    const engine::Vec3 before = r.level.character().localPosition();
    r.level.run(2);
    EXPECT_EQ(r.level.character().localPosition(), before);
    EXPECT_GT(r.level.runner().position().z, 100);
}

TEST(PlayerController, DragStopsAtTheSideLimitAndTheCharacterStaysWhenReleased) {
    Running r;
    r.drag->held = true;
    r.drag->pixelsPerFrame = 60;  // 6 axis units: 0.314 a frame towards the side
    // From the middle the limit of 1.1 is reached in four frames (4 * 0.314 = 1.26), so the rest
    // of this second pushes against it.
    r.level.run(1);
    EXPECT_NEAR(r.level.character().localPosition().x, 1.1f, 1e-3);
    r.level.run(0.5);
    EXPECT_LE(r.level.character().localPosition().x, 1.1f + 1e-5) << "further drag changes nothing";

    // If the drag beyond the limit had been stored up, this single small frame back would be
    // swallowed by it and x would stay at 1.1.
    r.drag->pixelsPerFrame = -10;
    r.level.frame();
    const float afterOneBack = r.level.character().localPosition().x;
    EXPECT_LT(afterOneBack, 1.1f - 1e-3) << "drag back moves it at once";

    r.drag->pixelsPerFrame = -60;
    r.level.run(0.1);
    r.drag->held = false;
    r.level.frame();
    const float released = r.level.character().localPosition().x;
    r.level.run(1);
    EXPECT_FLOAT_EQ(r.level.character().localPosition().x, released) << "no easing after release";
}

TEST(PlayerController, ClampAngle) {
    struct Case {
        float angle, min, max, expected;
    };
    // The range around zero reads 350 as -10. Angles outside it go to the nearer limit around the
    // circle: 200 is -160, which is 115 from -45 and 155 from 45; 170 is 125 from 45 and 145 from
    // -45.
    for (const Case& c : {Case{350, -45, 45, -10}, Case{200, -45, 45, -45}, Case{10, 20, 90, 20}, Case{30, -45, 45, 30},
                          Case{170, -45, 45, 45}, Case{400, 20, 90, 20}, Case{-30, 0, 90, 0}, Case{120, 0, 90, 90}}) {
        EXPECT_FLOAT_EQ(PlayerController::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
    }
}

TEST(CamFollow, EasesTheRigTowardsTheOffsetPointEveryFrame) {
    Running r;
    const engine::Vec3 offset = camfollow::inst->offset;
    for (int i = 0; i < 3; ++i) {
        const engine::Vec3 before = r.level.rig().position();
        r.level.frame();
        // The target mixes two objects: x follows the character, which is steered, z follows the
        // runner, and y is the offset alone. It is read after the frame, `before` ahead of it, so
        // the rig eases towards the positions of that same frame. It covers 12% of the gap: 10
        // units away means a move of 1.2.
        const engine::Vec3 desired{r.level.character().position().x + offset.x, offset.y,
                                   r.level.runner().position().z + offset.z};
        const engine::Vec3 expected = before + (desired - before) * 0.12f;
        EXPECT_NEAR(r.level.rig().position().x, expected.x, 1e-3);
        EXPECT_NEAR(r.level.rig().position().y, expected.y, 1e-3);
        EXPECT_NEAR(r.level.rig().position().z, expected.z, 1e-3);
    }
    r.level.gm().GAMERUNNING = false;
    const engine::Vec3 stopped = r.level.rig().position();
    r.level.run(0.5);
    EXPECT_EQ(r.level.rig().position(), stopped);
}
