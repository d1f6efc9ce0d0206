// Rigid bodies and joints: falling, resting on the ground, the kinematic switch, poses written
// back to the objects, and a ragdoll held together by joints.
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::Collider;
using engine::ColliderShape;
using engine::Joint;
using engine::Object;
using engine::Rigidbody;
using engine::Vec3;

// Shared base for the body tests. It adds a box builder and a clock in seconds to the fixture's
// world; since the ground is at y = 0 unless a test moves it, a 1 m box at rest has its centre at
// y = 0.5.
class BodiesTest : public PhysicsTest {
protected:
    /// A 1 m box with a rigid body at `position`.
    Object& box(const std::string& name, Vec3 position, bool kinematic) {
        Object& o = world.createObject(name);
        o.setPosition(position);
        o.addComponent<Collider>(ColliderShape::Box);
        o.addComponent<Rigidbody>().setKinematic(kinematic);
        return o;
    }
    // Runs in kStep slices, so seconds(0.5) is 30 steps of 1/60 s.
    void seconds(double s) { world.runFor(s, kStep); }
};

TEST_F(BodiesTest, DynamicBodyFallsAndRestsOnTheGround) {
    Object& crate = box("Crate", {0, 5, 0}, false);
    seconds(0.5);
    // Free fall for 0.5 s covers 0.5 × 9.81 × 0.25 = 1.23 m, so the crate should be near 3.77. The
    // extra 0.2 m allows for the error of stepping in slices.
    EXPECT_LT(crate.position().y, 5 - 0.5f * 9.81f * 0.25f + 0.2f) << "falls under gravity";
    // Free fall reaches about -4.9 m/s by now; -3 leaves a wide margin.
    EXPECT_LT(crate.getComponent<Rigidbody>()->velocity().y, -3);
    seconds(3);
    // The 4.5 m drop takes just under a second, so the rest of the time is left for settling.
    EXPECT_NEAR(crate.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate.getComponent<Rigidbody>()->velocity().length(), 0, 0.05f);
}

TEST_F(BodiesTest, KinematicBodyFollowsItsObjectUntilSwitchedOffThenFalls) {
    Object& bone = box("Bone", {0, 3, 0}, true);
    seconds(1);
    EXPECT_FLOAT_EQ(bone.position().y, 3) << "gravity does not move a kinematic body";

    // It follows the object: moved by code, then set free, it falls from where the object is.
    bone.setPosition({2, 4, 1});
    // This step runs while the body is still kinematic, so it takes over the object's new pose
    // before gravity gets hold of it.
    frames(1);
    bone.getComponent<Rigidbody>()->setKinematic(false);
    seconds(0.3);
    // 0.3 s of free fall covers 0.44 m, so a drop of 0.3 m from y = 4 shows that the fall began at
    // the new place and not at the old y = 3.
    EXPECT_LT(bone.position().y, 4 - 0.3f);
    EXPECT_NEAR(bone.position().x, 2, 0.01f);
    seconds(3);
    EXPECT_NEAR(bone.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(bone.position().z, 1, 0.01f);

    // And back: a kinematic body stays where its object is put.
    bone.getComponent<Rigidbody>()->setKinematic(true);
    // The body had come to rest at 0.5. If the simulation still wrote its own pose back, the
    // object would not be at 2 after a second.
    bone.setPosition({0, 2, 0});
    seconds(1);
    EXPECT_FLOAT_EQ(bone.position().y, 2);
}

TEST_F(BodiesTest, KinematicBodyPushesDynamicOnes) {
    Object& crate = box("Crate", {0, 0.5f, 0}, false);
    Object& pusher = box("Pusher", {-2, 0.5f, 0}, true);
    for (int f = 0; f < 60; ++f) {
        // Moves at 0.05 m per step, or 3 m/s. The two 1 m boxes meet when the pusher's centre
        // reaches x = -1 at f = 20, and it goes on to x = 0.95 at f = 59, well into the place
        // where the crate stood.
        pusher.setPosition({-2 + static_cast<float>(f) * 0.05f, 0.5f, 0});
        world.step(kStep);
    }
    EXPECT_GT(crate.position().x, 0.5f) << "the crate was pushed along +x";
}

TEST_F(BodiesTest, MovingADynamicBodysObjectTeleportsIt) {
    Object& crate = box("Crate", {0, 0.5f, 0}, false);
    seconds(1);
    crate.setPosition({5, 3, 0});
    // One step is enough to show that the new pose is kept and not overwritten by the simulated
    // one. Gravity takes off only about 3 mm in that time, hence the bound of 2.9.
    frames(1);
    EXPECT_NEAR(crate.position().x, 5, 0.01f);
    EXPECT_GT(crate.position().y, 2.9f);
    seconds(2);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate.position().x, 5, 0.01f);
}

TEST_F(BodiesTest, VelocityIsSimulatedAndCanBeSet) {
    Object& puck = box("Puck", {0, 10, 0}, false);
    Rigidbody& body = *puck.getComponent<Rigidbody>();
    // With gravity off, the one motion left is the velocity set below, so the position after a
    // second can be worked out exactly.
    body.setUseGravity(false).setAngularDrag(0);
    body.setVelocity({2, 0, -1});
    seconds(1);
    EXPECT_NEAR(puck.position().x, 2, 0.02f);
    EXPECT_NEAR(puck.position().z, -1, 0.02f);
    EXPECT_NEAR(puck.position().y, 10, 1e-3f);
    EXPECT_NEAR(body.velocity().x, 2, 1e-3f);

    body.setUseGravity(true);
    seconds(0.5);
    // Half a second of gravity adds about -4.9 m/s to a vertical speed of zero.
    EXPECT_LT(body.velocity().y, -4);
}

TEST_F(BodiesTest, GravityAndGroundCanBeChanged) {
    physics->setGroundPlane(true, -1);
    physics->setGravity({0, -20, 0});
    Object& crate = box("Crate", {0, 3, 0}, false);
    seconds(0.5);
    // Falls 0.5 × 20 × 0.25 = 2.5 m, to y = 0.5. The underside is then at 0, still above the
    // lowered ground, so gravity is measured here without a landing.
    EXPECT_NEAR(crate.position().y, 3 - 0.5f * 20 * 0.25f, 0.15f);
    seconds(2);
    EXPECT_NEAR(crate.position().y, -0.5f, 0.03f);

    // The crate is at rest by now, so taking the ground away must also set a resting body moving
    // again.
    physics->setGroundPlane(false);
    seconds(1);
    EXPECT_LT(crate.position().y, -3);
}

TEST_F(BodiesTest, TriggersNeverHoldABodyUp) {
    Object& ghost = world.createObject("Ghost");
    ghost.setPosition({0, 3, 0});
    ghost.addComponent<Collider>(ColliderShape::Sphere, true);
    ghost.addComponent<Rigidbody>();
    Object& pad = world.createObject("Pad");  // a solid slab under a trigger slab
    pad.setPosition({0, 1, 0});
    pad.addComponent<Collider>(ColliderShape::Box, true).setSize({4, 0.2f, 4});
    seconds(2);
    // A free fall of 2 s covers almost 20 m. Being below -1 means the ghost has passed both the
    // pad at y = 1 and the ground at y = 0.
    EXPECT_LT(ghost.position().y, -1) << "neither its own trigger nor the trigger pad stops it";
}

TEST_F(BodiesTest, SolidStaticCollidersHoldBodiesUp) {
    // Without the ground, the table is the one thing left that can stop the ball.
    physics->setGroundPlane(false);
    Object& table = world.createObject("Table");
    table.setPosition({0, 1, 0});
    table.addComponent<Collider>(ColliderShape::Box).setSize({4, 0.2f, 4});
    Object& ball = world.createObject("Ball");
    ball.setPosition({0, 3, 0});
    ball.addComponent<Collider>(ColliderShape::Sphere).setRadius(0.25f);
    ball.addComponent<Rigidbody>();
    seconds(3);
    // The slab is 0.2 m thick around y = 1, so its top is at 1.1; the ball's centre rests one
    // radius above that.
    EXPECT_NEAR(ball.position().y, 1.1f + 0.25f, 0.03f);
}

// ---------------------------------------------------------------- a ragdoll

// Hips, spine and head stacked upwards, and a leg hanging down; each bone is a child of the
// one it hangs from and is linked to it by a joint at its own origin.
class RagdollTest : public BodiesTest {
protected:
    // Bones are made from the hips outwards, because each call needs the parent and the joined
    // bone to exist. The offsets are local: the head ends up at 1.5 + 0 + 0.3 + 0.5 = 2.3 m.
    RagdollTest() {
        character = &world.createObject("Character");
        character->setPosition({0, 1.5f, 0});
        hips = &bone("Hips", character, {0, 0, 0}, {0, 0.1f, 0}, nullptr);
        spine = &bone("Spine", hips, {0, 0.3f, 0}, {0, 0.2f, 0}, hips);
        head = &bone("Head", spine, {0, 0.5f, 0}, {0, 0.15f, 0}, spine);
        leg = &bone("Leg", hips, {0.15f, -0.1f, 0}, {0, -0.35f, 0}, hips);
        bones = {hips, spine, head, leg};
    }

    // Makes a kinematic capsule bone, so the pose holds until setFree(). `hangsFrom` must already
    // have its Rigidbody, as the joint connects to it; null, as for the hips, makes a bone without
    // a joint.
    Object& bone(const std::string& name, Object* parent, Vec3 local, Vec3 centre, Object* hangsFrom) {
        Object& o = world.createObject(name, parent);
        o.setLocalPosition(local);
        o.addComponent<Collider>(ColliderShape::Capsule).setRadius(0.08f).setHeight(0.35f).setCenter(centre);
        o.addComponent<Rigidbody>().setKinematic(true).setMass(5);
        if (hangsFrom) o.addComponent<Joint>().setConnectedBody(hangsFrom->getComponent<Rigidbody>()).setSwingLimit(60);
        return o;
    }

    // Frees the bones with no step in between, so none of them falls while its neighbour is still
    // held.
    void setFree() {
        for (Object* b : bones) b->getComponent<Rigidbody>()->setKinematic(false);
    }

    Object* character = nullptr;
    Object *hips = nullptr, *spine = nullptr, *head = nullptr, *leg = nullptr;
    // Plain pointers that setFree() follows without a check: a test that destroys a bone has to
    // take it out of this list first.
    std::vector<Object*> bones;
};

TEST_F(RagdollTest, KinematicBonesHoldTheirPose) {
    // Four bones give three joints, since the hips have none.
    EXPECT_EQ(physics->linkedJointCount(), 3u);
    seconds(1);
    EXPECT_FLOAT_EQ(head->position().y, 1.5f + 0.3f + 0.5f);
    EXPECT_FLOAT_EQ(leg->position().x, 0.15f);
}

TEST_F(RagdollTest, FreedBonesFallTogetherAndComeToRestOnTheGround) {
    // Taken while the bones still hold their pose; once freed, their local positions come from the
    // simulation.
    const std::vector<Vec3> linkOffsets = {spine->localPosition(), head->localPosition(), leg->localPosition()};
    std::vector<float> heights;
    for (Object* b : bones) heights.push_back(b->position().y);
    setFree();
    seconds(0.3);
    for (std::size_t i = 0; i < bones.size(); ++i)
        EXPECT_LT(bones[i]->position().y, heights[i] - 0.3f) << bones[i]->name() << " falls";
    seconds(5);

    for (Object* b : bones) {
        EXPECT_GT(b->position().y, -0.05f) << b->name() << " stays above the ground";
        EXPECT_LT(b->position().y, 0.6f) << b->name() << " lies on the ground";
        EXPECT_LT(b->getComponent<Rigidbody>()->velocity().length(), 0.1f) << b->name() << " is at rest";
    }
    // Each bone still hangs where its joint holds it in its parent bone: one body, not four.
    const std::vector<Object*> linked = {spine, head, leg};
    // `linked` and `linkOffsets` are matched by index, so both must list the bones in the same
    // order.
    for (std::size_t i = 0; i < linked.size(); ++i)
        EXPECT_LT(Vec3::distance(linked[i]->localPosition(), linkOffsets[i]), 0.05f) << linked[i]->name();
}

struct Linking {
    const char* name;
    bool joints;
    friend void PrintTo(const Linking& c, std::ostream* os) { *os << c.name; }
};

// Takes the parameter through WithParamInterface because RagdollTest already brings in
// ::testing::Test; TestWithParam would add it a second time.
class RagdollLinks : public RagdollTest, public ::testing::WithParamInterface<Linking> {};

TEST_P(RagdollLinks, AKnockedHeadStaysOnItsSpineOnlyWithAJoint) {
    // The hips have no Joint, hence the null check.
    if (!GetParam().joints)
        for (Object* b : bones)
            if (Joint* j = b->getComponent<Joint>()) j->setEnabled(false);
    EXPECT_EQ(physics->linkedJointCount(), GetParam().joints ? 3u : 0u);
    setFree();
    // Comes after setFree(), so the head is already dynamic when it is given its speed.
    head->getComponent<Rigidbody>()->setVelocity({4, 0, 0});
    seconds(3);
    const float drift = Vec3::distance(head->localPosition(), Vec3{0, 0.5f, 0});
    if (GetParam().joints)
        EXPECT_LT(drift, 0.05f);
    else
        EXPECT_GT(drift, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Physics, RagdollLinks, ::testing::Values(Linking{"Joined", true}, Linking{"Loose", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RagdollTest, JointLetsGoWhenItsConnectedBodyIsDestroyed) {
    world.destroyImmediate(*leg);
    // The leg is already destroyed; its pointer is merely compared here, and setFree() must not
    // reach it.
    std::erase(bones, leg);
    EXPECT_EQ(physics->linkedJointCount(), 2u);
    spine->getComponent<Rigidbody>()->setEnabled(false);
    EXPECT_EQ(physics->linkedJointCount(), 0u) << "both the spine's joint and the head's hang on the spine";
    // Joints dropped with a disabled body are linked again when it returns: spine to hips and head
    // to spine.
    spine->getComponent<Rigidbody>()->setEnabled(true);
    EXPECT_EQ(physics->linkedJointCount(), 2u);
    setFree();
    seconds(3);  // nothing dangles from a body that is gone
    EXPECT_LT(hips->position().y, 0.6f);
}

}  // namespace
}  // namespace physics_test
