// Trigger contacts: who is told, when, how often, and what happens when handlers destroy things.
#include <functional>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::Collider;
using engine::ColliderShape;
using engine::Object;
using engine::Rigidbody;
using engine::Vec3;

// ---------------------------------------------------------------- a runner crossing a trigger

struct ShapePair {
    // Serves as the suffix of the test's name, so it must be unique in the suite and made of
    // letters and digits.
    const char* name;
    ColliderShape runner;
    ColliderShape pickup;
    friend void PrintTo(const ShapePair& c, std::ostream* os) { *os << c.name; }
};

// One run per pair of shapes. The expected numbers are shared, which works because the default
// sizes of all three shapes reach equally far along z.
class TriggerShapes : public PhysicsTest, public ::testing::WithParamInterface<ShapePair> {};

TEST_P(TriggerShapes, RunnerThroughTriggerIsToldOnceToBothSidesWithTheTag) {
    Object& runner = withCollider("Runner", {0, 1, 0}, GetParam().runner, false, "Player");
    // The pickup has no body, so the runner must have one for the contact to be reported.
    // Kinematic means the test alone decides where it is.
    runner.addComponent<Rigidbody>().setKinematic(true);
    withCollider("Burger", {0, 1, 5}, GetParam().pickup, true, "Food");

    // Every shape reaches 0.5 m along z from its centre, so they overlap once the centres are
    // less than 1 m apart. The runner moves 1/12 m per frame from z = 0.04.
    float zAtContact = -1;
    // Later compared with the frame the recorder wrote down during the step, so a contact
    // delivered a frame late would show up.
    std::int64_t frameAtContact = 0;
    // 120 frames take the runner to z = 9.96, out past the far side of the pickup at 6, so a
    // second report on leaving would be caught too.
    for (int f = 0; f < 120; ++f) {
        runner.setPosition({0, 1, 0.04f + static_cast<float>(f) / 12.0f});
        world.step(kStep);
        // A negative z stands for "no contact yet"; the runner's z starts at 0.04 and grows, so it
        // cannot be mistaken for one.
        if (zAtContact < 0 && !seen.empty()) {
            zAtContact = runner.position().z;
            frameAtContact = world.time().frameCount;
        }
    }

    // Comparing whole lists checks several things at once: exactly one contact, the right partner,
    // its tag and the frame.
    EXPECT_EQ(toldTo("Burger"), (std::vector<Seen>{{"Burger", "Runner", "Player", frameAtContact}}));
    EXPECT_EQ(toldTo("Runner"), (std::vector<Seen>{{"Runner", "Burger", "Food", frameAtContact}}));
    // The centres must be less than 1 m apart, so z must pass 4. At f = 47 it is 3.957, at f = 48
    // it is 4.04. The 0.04 at the start keeps any frame from landing exactly on the limit, where
    // rounding would decide.
    EXPECT_NEAR(zAtContact, 4.04f, 1e-3f) << "the contact must begin at the first frame the shapes overlap";
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerShapes,
                         ::testing::Values(ShapePair{"BoxBox", ColliderShape::Box, ColliderShape::Box},
                                           ShapePair{"SphereSphere", ColliderShape::Sphere, ColliderShape::Sphere},
                                           ShapePair{"CapsuleBox", ColliderShape::Capsule, ColliderShape::Box},
                                           ShapePair{"CapsuleSphere", ColliderShape::Capsule, ColliderShape::Sphere},
                                           ShapePair{"BoxSphere", ColliderShape::Box, ColliderShape::Sphere},
                                           ShapePair{"SphereCapsule", ColliderShape::Sphere, ColliderShape::Capsule}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bounding boxes that overlap are not enough: the shapes themselves must.
struct PassBy {
    const char* name;
    // Both offsets are below 1 m, so the bounding boxes of the two 0.5 m spheres overlap on every
    // axis in both cases, and just the distance between the centres tells them apart.
    float offset;  // sideways and upwards, so the closest approach is offset × √2
    bool touches;
    friend void PrintTo(const PassBy& c, std::ostream* os) { *os << c.name; }
};

class TriggerPassBy : public PhysicsTest, public ::testing::WithParamInterface<PassBy> {};

TEST_P(TriggerPassBy, OnlyShapesThatReallyOverlapAreReported) {
    const float d = GetParam().offset;
    Object& runner = withCollider("Runner", {d, 1 + d, 0}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    withCollider("Apple", {0, 1, 5}, ColliderShape::Sphere, true, "Food");
    for (int f = 0; f < 120; ++f) {
        // Reaches z = 5 at f = 60, level with the pickup, so the closest approach is really hit
        // and not stepped over.
        runner.setPosition({d, 1 + d, static_cast<float>(f) / 12.0f});
        world.step(kStep);
    }
    EXPECT_EQ(toldTo("Apple").size(), GetParam().touches ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerPassBy,
                         ::testing::Values(PassBy{"Grazing", 0.6f, true},       // 0.85 m < 1 m
                                           PassBy{"BoundsOnly", 0.75f, false}),  // 1.06 m > 1 m
                         [](const auto& info) { return std::string(info.param.name); });

// Removes its object at the end of the frame when the runner touches it, as food does.
class EatenByPlayer : public engine::Component {
public:
    // destroy() takes effect at the end of the frame, so the remaining handlers of this contact
    // are still called. The tag check keeps other visitors from eating the pickup.
    void onTriggerEnter(engine::Collider& other) override {
        if (other.object().compareTag("Player")) world().destroy(object());
    }
};

// Checks the count over a long run in which pickups keep vanishing: a lost contact gives fewer
// than 150 entries, a repeated one gives more.
TEST_F(PhysicsTest, RunnerEatsEveryPickupOfItsLaneOnceAlongALongTrack) {
    // Three lanes of 150 pickups: enough for the resting tree to be rebuilt on the way.
    constexpr int kRows = 150;
    for (int row = 0; row < kRows; ++row)
        for (int lane = -1; lane <= 1; ++lane) {
            // The side lanes are 1.2 m from the runner's path, while runner and pickup together
            // reach 0.35 + 0.3 = 0.65 m, so they must stay untouched.
            Object& p = withCollider(lane == 0 ? "Middle" : "Side", {lane * 1.2f, 0.5f, 5 + row * 1.5f},
                                     ColliderShape::Sphere, true, "Food");
            p.getComponent<Collider>()->setRadius(0.3f);
            p.addComponent<EatenByPlayer>();
        }
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Capsule, false, "Player");
    runner.getComponent<Collider>()->setRadius(0.35f).setHeight(1.8f);
    runner.addComponent<Rigidbody>().setKinematic(true);

    // 8 m/s at 60 steps a second is 0.13 m per step, far less than the 1.3 m over which a pickup
    // overlaps the runner, so none can be jumped over. The last row is at z = 228.5 and the run
    // goes on to about 232.
    for (float z = 0; z < 5 + kRows * 1.5f + 2; z += 8.0f / 60) {
        runner.setPosition({0, 1, z});
        world.step(kStep);
    }
    EXPECT_EQ(toldTo("Middle").size(), static_cast<std::size_t>(kRows));
    EXPECT_TRUE(toldTo("Side").empty());
    EXPECT_EQ(toldTo("Runner").size(), static_cast<std::size_t>(kRows));
    // The two side lanes of 150 pickups and the runner remain: 301 colliders. Eaten pickups must
    // have left the physics service as well as the world.
    EXPECT_EQ(physics->colliderCount(), static_cast<std::size_t>(2 * kRows + 1));
    EXPECT_EQ(world.findAllWithTag("Food").size(), static_cast<std::size_t>(2 * kRows));
}

TEST_F(PhysicsTest, ATrackLaidAfterTheLastOneWasClearedIsEatenWhole) {
    // The second track replaces the leftovers of the first in the resting tree, which is rebuilt
    // on the way; every pickup of the new middle lane is still eaten once, none of the old ones.
    constexpr int kRows = 120;
    // The same runner is used for both tracks, so its own list adds up the contacts of both runs.
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Capsule, false, "Player");
    runner.getComponent<Collider>()->setRadius(0.35f).setHeight(1.8f);
    runner.addComponent<Rigidbody>().setKinematic(true);
    // Lays three lanes and runs through them. The track's name goes in front of the pickup's name,
    // so `seen` can tell the contacts of the two tracks apart although it is never cleared.
    auto layAndRun = [&](const std::string& track) {
        for (int row = 0; row < kRows; ++row)
            for (int lane = -1; lane <= 1; ++lane) {
                Object& p = withCollider(track + (lane == 0 ? "Middle" : "Side"), {lane * 1.2f, 0.5f, 5 + row * 1.5f},
                                         ColliderShape::Sphere, true, "Food");
                p.getComponent<Collider>()->setRadius(0.3f);
                p.addComponent<EatenByPlayer>();
            }
        for (float z = 0; z < 5 + kRows * 1.5f + 2; z += 8.0f / 60) {
            runner.setPosition({0, 1, z});
            world.step(kStep);
        }
    };
    layAndRun("First");
    // destroy() leaves the objects in place until the end of the frame; the step below is what
    // removes the 240 left in the side lanes.
    for (Object* o : world.findAllWithTag("Food")) world.destroy(*o);
    runner.setPosition({0, 1, 0});
    world.step(kStep);
    // An assertion that stops the test, because leftovers here would make the counts of the second
    // track meaningless.
    ASSERT_TRUE(world.findAllWithTag("Food").empty());
    layAndRun("Second");

    EXPECT_EQ(toldTo("FirstMiddle").size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(toldTo("SecondMiddle").size(), static_cast<std::size_t>(kRows));
    EXPECT_TRUE(toldTo("FirstSide").empty());
    EXPECT_TRUE(toldTo("SecondSide").empty());
    EXPECT_EQ(toldTo("Runner").size(), static_cast<std::size_t>(2 * kRows));
    // What is left is the 240 side pickups of the second track and the runner; a leftover of the
    // first would raise the count.
    EXPECT_EQ(physics->colliderCount(), static_cast<std::size_t>(2 * kRows + 1));
}

// ---------------------------------------------------------------- the rule: a body and a trigger

enum class Body { None, Kinematic, Dynamic };
// One partner of a pair: which kind of body it has, if any, and whether its collider is a trigger.
struct Side {
    Body body;
    bool trigger;
};
struct RuleCase {
    const char* name;
    Side a, b;
    bool reported;
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

// Puts two spheres on the same spot, so whether a contact is reported depends on their bodies and
// triggers and not on their placement.
class TriggerRule : public PhysicsTest, public ::testing::WithParamInterface<RuleCase> {
protected:
    // Both sides are made at the same point, 3 m up and clear of the ground. A dynamic body has
    // its gravity turned off so that it does not fall out of the overlap during the test.
    Object& make(const std::string& name, Side side) {
        Object& o = withCollider(name, {0, 3, 0}, ColliderShape::Sphere, side.trigger);
        if (side.body == Body::Kinematic) o.addComponent<Rigidbody>().setKinematic(true);
        if (side.body == Body::Dynamic) o.addComponent<Rigidbody>().setUseGravity(false);
        return o;
    }
};

TEST_P(TriggerRule, ContactNeedsARigidBodyOnOneSideAndATriggerOnOne) {
    make("A", GetParam().a);
    make("B", GetParam().b);
    // Five frames rather than one, so a contact repeated while the overlap lasts would fail the
    // count of 1.
    frames(5);
    const std::size_t expected = GetParam().reported ? 1 : 0;
    // Either both sides are told or neither is, whichever of them has the body or the trigger.
    EXPECT_EQ(toldTo("A").size(), expected);
    EXPECT_EQ(toldTo("B").size(), expected);
}

// The first two cases lack a body, the last two lack a trigger, and the four between have both.
// Body and trigger may sit on the same side or on different sides, and two triggers are reported
// as long as there is a body.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerRule,
    ::testing::Values(RuleCase{"NoBodies", {Body::None, false}, {Body::None, true}, false},
                      RuleCase{"NoBodiesBothTriggers", {Body::None, true}, {Body::None, true}, false},
                      RuleCase{"KinematicSolidStaticTrigger", {Body::Kinematic, false}, {Body::None, true}, true},
                      RuleCase{"StaticSolidKinematicTrigger", {Body::None, false}, {Body::Kinematic, true}, true},
                      RuleCase{"DynamicSolidStaticTrigger", {Body::Dynamic, false}, {Body::None, true}, true},
                      RuleCase{"BodiesBothTriggers", {Body::Kinematic, true}, {Body::Dynamic, true}, true},
                      RuleCase{"BodiesNoTrigger", {Body::Kinematic, false}, {Body::Kinematic, false}, false},
                      RuleCase{"BodyNoTrigger", {Body::Kinematic, false}, {Body::None, false}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- once per overlap

TEST_F(PhysicsTest, StayingInsideIsOneContactAndComingBackIsAnother) {
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Capsule, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    Object& finish = withCollider("Finish", {0, 1, 0}, ColliderShape::Box, true, "FINISHTRIGGER");
    // Reaches 3 m from its centre along x and z, so the wandering below, from z = 0 to 0.9, stays
    // well inside.
    finish.getComponent<Collider>()->setSize({6, 4, 6});

    for (int f = 0; f < 30; ++f) {  // wandering about inside
        // f % 10 sends the runner back to 0 every ten frames; a jump within the trigger must not
        // count as leaving it.
        runner.setPosition({0, 1, static_cast<float>(f % 10) * 0.1f});
        world.step(kStep);
    }
    EXPECT_EQ(toldTo("Runner").size(), 1u);

    // Far outside, and stepped there, so that the overlap ends. Without a step in between, the
    // physics would not see the runner leave, and the return would belong to the first contact.
    runner.setPosition({0, 1, 20});
    frames(2);
    runner.setPosition({0, 1, 1});
    frames(2);
    // Stops the test if the second contact is missing, as the next line reads entry [1].
    ASSERT_EQ(toldTo("Runner").size(), 2u);
    EXPECT_EQ(toldTo("Runner")[1].otherTag, "FINISHTRIGGER");
    EXPECT_EQ(toldTo("Finish").size(), 2u);
}

// Counts the contacts of its object, whether or not it is enabled.
class Counter : public engine::Component {
public:
    void onTriggerEnter(engine::Collider&) override { ++count; }
    // Read through the reference that addComponent returned, after the step has run.
    int count = 0;
};

TEST_F(PhysicsTest, EveryComponentOfBothObjectsIsToldDisabledOnesToo) {
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    Counter& runnerCounter = runner.addComponent<Counter>();
    Object& pickup = withCollider("Pickup", {0, 1, 0.5f}, ColliderShape::Sphere, true, "Food");
    // This reference is used after another Counter has been added to the same object, so
    // components must keep their address when more are added.
    Counter& sleeping = pickup.addComponent<Counter>();
    // Disabling the component turns off neither the collider nor the object, so the contact still
    // happens and is still delivered to it.
    sleeping.setEnabled(false);
    Counter& awake = pickup.addComponent<Counter>();

    frames(1);
    EXPECT_EQ(runnerCounter.count, 1);
    EXPECT_EQ(sleeping.count, 1);
    EXPECT_EQ(awake.count, 1);
    EXPECT_EQ(toldTo("Runner").size(), 1u);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);
}

// ---------------------------------------------------------------- handlers that destroy

// Destroys an object when its own object is told of a contact: now or at the end of the frame.
class DestroyOnContact : public engine::Component {
public:
    // `immediately` picks between removal inside the handler and removal at the end of the frame.
    // The target may be the component's own object.
    DestroyOnContact(Object* target, bool immediately) : target_(target), immediately_(immediately) {}
    void onTriggerEnter(engine::Collider&) override {
        // Gives null once the target is gone, so a later contact does nothing instead of
        // destroying it twice.
        Object* t = target_.get();
        if (!t) return;
        // If the target is this component's own object, the component may be gone after the call,
        // so no member is used beyond this point.
        if (immediately_)
            world().destroyImmediate(*t);
        else
            world().destroy(*t);
    }

private:
    // A Ref and not a plain pointer, because the target can be destroyed while this component
    // lives on.
    engine::Ref<Object> target_;
    bool immediately_;
};

TEST_F(PhysicsTest, PickupDestroyingItselfAtOnceInItsHandlerIsSafe) {
    // The pickup is registered first, so it is told first; once it is gone its pair is dropped.
    Object& pickup = world.createObject("Pickup");
    pickup.setPosition({0, 1, 0});
    pickup.addComponent<Collider>(ColliderShape::Sphere, true);
    pickup.addComponent<DestroyOnContact>(&pickup, true);
    // Taken before the steps, because `pickup` itself must not be used once its object is
    // destroyed; the Ref can still be asked.
    engine::Ref<Object> pickupRef(pickup);
    Object& runner = withCollider("Runner", {0, 1, 0.3f}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);

    frames(3);
    EXPECT_FALSE(pickupRef);
    // The runner did overlap the pickup, but its half of the contact was still to come when the
    // pickup vanished, so nothing may be delivered that names a dead object.
    EXPECT_TRUE(toldTo("Runner").empty());
    // Only the runner's collider is left, so immediate destruction also removes the collider from
    // the physics service.
    EXPECT_EQ(physics->colliderCount(), 1u);
}

// Two contacts begin in the same frame, and handling the first removes the partner of the second.
TEST_F(PhysicsTest, RunnerDestroyingPickupsAtOnceSkipsTheirPairs) {
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    // Both pickups are 0.3 m from the runner, on opposite sides, so both overlap it in the first
    // frame. The first is made earlier and its pair is expected to be handled earlier.
    Object& first = withCollider("First", {0, 1, 0.3f}, ColliderShape::Sphere, true, "Food");
    Object& second = withCollider("Second", {0, 1, -0.3f}, ColliderShape::Sphere, true, "Food");
    // Told of the first pickup, the runner removes the second one before its turn comes.
    runner.addComponent<DestroyOnContact>(&second, true);

    // Destroys `second` along the way; after this it is known by its name in `seen` alone.
    frames(3);
    EXPECT_EQ(toldTo("First").size(), 1u);
    EXPECT_TRUE(toldTo("Second").empty());
    ASSERT_EQ(toldTo("Runner").size(), 1u);
    EXPECT_EQ(toldTo("Runner")[0].other, "First");
    (void)first;
}

TEST_F(PhysicsTest, PickupRemovedAtTheEndOfTheFrameStillTellsBothSides) {
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    Object& pickup = withCollider("Pickup", {0, 1, 0.3f}, ColliderShape::Sphere, true, "Food");
    // The `false` asks for removal at the end of the frame, in contrast to the two tests above.
    pickup.addComponent<DestroyOnContact>(&pickup, false);
    engine::Ref<Object> pickupRef(pickup);

    frames(1);
    // The object is gone as soon as the step returns, yet both sides were told during it.
    EXPECT_FALSE(pickupRef);
    EXPECT_EQ(toldTo("Runner").size(), 1u);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);
    frames(3);
    // Two entries in all, one per side: removing the pickup neither repeats the contact nor starts
    // another.
    EXPECT_EQ(seen.size(), 2u);
}

// Places a new trigger on top of its object when told of a contact.
class SpawnOnContact : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override {
        // Without this check, the contact with the new trigger would spawn another one, and so on
        // in every frame.
        if (other.object().name() != "Pickup") return;
        Object& extra = world().createObject("Extra");
        // Same spot as the runner, so the new trigger overlaps it from the moment it is made.
        extra.setPosition(object().position());
        extra.addComponent<Collider>(ColliderShape::Sphere, true);
    }
};

TEST_F(PhysicsTest, TriggerMadeInAHandlerTakesPartFromTheNextFrame) {
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    runner.addComponent<SpawnOnContact>();
    withCollider("Pickup", {0, 1, 0.3f}, ColliderShape::Sphere, true, "Food");

    frames(1);
    // Still one contact after the frame in which the new trigger was made: it is not added to the
    // contacts being handed out.
    ASSERT_EQ(toldTo("Runner").size(), 1u);
    frames(1);
    ASSERT_EQ(toldTo("Runner").size(), 2u);
    EXPECT_EQ(toldTo("Runner")[1].other, "Extra");
    // The world is new and has been stepped twice, so the second step counts as frame 2.
    EXPECT_EQ(toldTo("Runner")[1].frame, 2);
}

// ---------------------------------------------------------------- what does not take part

struct OffCase {
    const char* name;
    // Switches one thing off or on, as told by `on`. The test calls it with false and later with
    // true, so each case must undo exactly what it did.
    std::function<void(Object& runner, Object& pickup, bool on)> set;
    friend void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }
};

// Each case turns off a different part of the pair, and the same course of events is expected for
// all of them.
class SwitchedOff : public PhysicsTest, public ::testing::WithParamInterface<OffCase> {};

TEST_P(SwitchedOff, ReportsNothingUntilSwitchedOnWhileOverlapping) {
    Object& runner = withCollider("Runner", {0, 1, -10}, ColliderShape::Box, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    Object& holder = world.createObject("Holder");
    Object& pickup = withCollider("Pickup", {0, 1, 0}, ColliderShape::Sphere, true, "Food");
    // Needed by the case that switches off the parent; the holder stands at the origin, so the
    // pickup stays at (0, 1, 0).
    pickup.setParent(&holder);
    // Lets the physics take in both objects while they are on and 10 m apart, so the switch acts
    // on colliders already in use.
    frames(1);

    GetParam().set(runner, pickup, false);
    for (int f = 0; f <= 20; ++f) {  // through the pickup and stopping on it
        // Half a metre per frame: z = -10 at f = 0 and 0 at f = 20, which leaves the runner in the
        // middle of the pickup.
        runner.setPosition({0, 1, -10.0f + static_cast<float>(f) * 0.5f});
        world.step(kStep);
    }
    // The message is built only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(seen.empty()) << seen.front();

    // Nothing moves from here on. Switching on inside the overlap must count as the start of a
    // contact, and the three frames show that it is told once.
    GetParam().set(runner, pickup, true);
    frames(3);
    EXPECT_EQ(toldTo("Runner").size(), 1u);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);
}

// Covers the collider, the object, its parent and the body; each function leaves the argument it
// does not need unnamed.
INSTANTIATE_TEST_SUITE_P(
    Physics, SwitchedOff,
    ::testing::Values(
        OffCase{"RunnerColliderDisabled", [](Object& r, Object&, bool on) { r.getComponent<Collider>()->setEnabled(on); }},
        OffCase{"PickupColliderDisabled", [](Object&, Object& p, bool on) { p.getComponent<Collider>()->setEnabled(on); }},
        OffCase{"RunnerInactive", [](Object& r, Object&, bool on) { r.setActive(on); }},
        OffCase{"PickupInactive", [](Object&, Object& p, bool on) { p.setActive(on); }},
        OffCase{"PickupParentInactive", [](Object&, Object& p, bool on) { p.parent()->setActive(on); }},
        // Without its body the runner is a static solid, which a static trigger ignores.
        OffCase{"RunnerBodyDisabled", [](Object& r, Object&, bool on) { r.getComponent<Rigidbody>()->setEnabled(on); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- placement and changes

TEST_F(PhysicsTest, ColliderMadeBeforeAnyPhysicsServiceJoinsWhenOneStarts) {
    // Stops the service made by the fixture, so the objects below are created with no physics
    // running.
    physics.reset();
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    withCollider("Pickup", {0, 1, 0.5f}, ColliderShape::Sphere, true, "Food");
    runner.getComponent<Collider>()->setRadius(0.4f);  // changes without a service are kept
    frames(2);
    // Steps without a service run normally and simply report nothing.
    EXPECT_TRUE(seen.empty());

    // The new service picks up what is already in the world: two colliders and the runner's one
    // body, counted before any step has run.
    physics = std::make_unique<backends::BulletPhysics>(world);
    EXPECT_EQ(physics->colliderCount(), 2u);
    EXPECT_EQ(physics->bodyCount(), 1u);
    // The centres are 0.5 m apart and the radii add up to 0.4 + 0.5 = 0.9, so they touch in the
    // first step.
    frames(1);
    EXPECT_EQ(toldTo("Runner").size(), 1u);
}

TEST_F(PhysicsTest, ShapeChangesTakeEffectAtOnce) {
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    // 2 m apart with radii of 0.5 each, so nothing touches yet.
    Object& pickup = withCollider("Pickup", {0, 1, 2}, ColliderShape::Sphere, true, "Food");
    frames(2);
    EXPECT_TRUE(seen.empty());

    // The radii now add up to 1.6 + 0.5 = 2.1, more than the 2 m between the centres. Neither
    // object has moved, so the contact comes from the new shape alone.
    pickup.getComponent<Collider>()->setRadius(1.6f);  // now reaches the runner
    frames(1);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);

    // A pickup that stops being a trigger is a solid wall: nothing to report with a solid runner.
    runner.setPosition({0, 1, -10});
    // Ends the first overlap before the trigger is switched off; a new contact would otherwise not
    // be due when the runner comes back.
    frames(1);
    pickup.getComponent<Collider>()->setTrigger(false);
    runner.setPosition({0, 1, 0});
    frames(2);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);

    // Centre and box size move the shape within its object.
    runner.setPosition({0, 1, -10});
    frames(1);
    // The object stays at z = 2, and a centre of -12 puts the box at z = -10, right on the waiting
    // runner.
    pickup.getComponent<Collider>()->setTrigger(true).setShape(ColliderShape::Box).setSize({1, 1, 1}).setCenter({0, 0, -12});
    frames(1);
    EXPECT_EQ(toldTo("Pickup").size(), 2u);
}

// The pickup has no Rigidbody, which makes it static: its pose is read once and then again on
// request, while the runner's body follows its object.
TEST_F(PhysicsTest, StaticColliderIsPlacedAtTheNextStepAndMovedOnlyWhenSynced) {
    Object& runner = withCollider("Runner", {0, 1, 10}, ColliderShape::Sphere, false, "Player");
    runner.addComponent<Rigidbody>().setKinematic(true);
    // Made at the origin and moved in the same frame, as a level is laid out.
    Object& pickup = withCollider("Pickup", {0, 0, 0}, ColliderShape::Sphere, true, "Food");
    // The pose is read at the step and not when the collider is added; taken at the origin, it
    // would be 10 m away from the runner.
    pickup.setPosition({0, 1, 10.5f});
    frames(1);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);

    runner.setPosition({0, 1, 20});
    frames(1);
    // The object is now 0.5 m from the runner, but its collider is still at z = 10.5, so no
    // contact may be reported.
    pickup.setPosition({0, 1, 20.5f});  // not read again by itself
    frames(2);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);

    // Has the new pose read again, which brings the collider to z = 20.5 and into the runner.
    pickup.getComponent<Collider>()->syncTransform();
    frames(1);
    EXPECT_EQ(toldTo("Pickup").size(), 2u);
}

TEST_F(PhysicsTest, CollidersFollowTheScaleOfTheirObjects) {
    Object& holder = world.createObject("Holder");
    holder.setLocalScale({3, 3, 3});
    Object& runner = withCollider("Runner", {0, 1, 0}, ColliderShape::Sphere, false, "Player");
    // The `false` keeps the local position (0, 1, 0) instead of the place in the world, so the
    // holder's scale of 3 moves the runner up to y = 3 as well as enlarging it.
    runner.setParent(&holder, false);  // a radius of 1.5 in the world, centred at (0, 3, 0)
    runner.addComponent<Rigidbody>().setKinematic(true);
    withCollider("Pickup", {0, 3, 1.8f}, ColliderShape::Sphere, true, "Food");  // 1.8 < 1.5 + 0.5
    frames(1);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);

    // The body follows a rescaled object at the next step.
    runner.setPosition({0, 3, -10});
    frames(1);
    // Done while the runner is 10 m away, so the change of size cannot itself begin or end a
    // contact.
    holder.setLocalScale({1, 1, 1});
    // Set after the rescaling, because a change of the parent's scale also moves its children.
    runner.setPosition({0, 3, 0});
    frames(2);
    EXPECT_EQ(toldTo("Pickup").size(), 1u);  // 1.8 > 0.5 + 0.5
}

}  // namespace
}  // namespace physics_test
