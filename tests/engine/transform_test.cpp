// Transforms: world and local values through parents, reparenting and Euler angles.
#include "world_fixture.h"

using namespace engine;

namespace {
// Compares axis by axis with a tolerance, because rotations go through sines and cosines and
// rarely give exact values.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, WorldValuesComposeThroughParents) {
    auto w = enginetest::makeWorld();
    Object& p = w->createObject("p");
    p.setPosition({10, 0, 0});
    p.setEulerAngles({0, 90, 0});
    p.setLocalScale({2, 2, 2});
    Object& c = w->createObject("c", &p);
    c.setLocalPosition({0, 0, 1});
    expectNear(c.position(), {12, 0, 0});  // +z turned 90 degrees about y points along +x, scaled by 2
    // The way back from world to local: the offset from the parent is (0, 4, 0), a turn about y
    // leaves it as it is, and dividing by the scale of 2 gives (0, 2, 0).
    c.setPosition({10, 4, 0});
    expectNear(c.localPosition(), {0, 2, 0});
    expectNear(c.lossyScale(), {2, 2, 2});
    expectNear(p.forward(), {1, 0, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPlacementUnlessAsked) {
    auto w = enginetest::makeWorld();
    Object& a = w->createObject("a");
    a.setPosition({5, 0, 0});
    a.setEulerAngles({0, 45, 0});
    Object& o = w->createObject("o");
    o.setPosition({1, 2, 3});
    o.setParent(&a);
    expectNear(o.position(), {1, 2, 3});
    EXPECT_NEAR(Quat::angle(o.rotation(), Quat::identity()), 0, 0.01f);
    // With false the world placement is not preserved; without a parent, world and local position
    // must then be the same.
    o.setParent(nullptr, false);
    expectNear(o.position(), o.localPosition());
    EXPECT_EQ(a.childCount(), 0u);
    o.setParent(&a);
    a.setParent(&o);  // would be a cycle: refused
    EXPECT_EQ(a.parent(), nullptr);
}

// Rotations are compared, not angles, because different angle triples can describe the same
// rotation.
TEST(Transform, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {15, 0, 0}, {-10, 44, 0}, {0, 180, 0}, {30, 60, 90}, {350, 10, 20}, {89, 0, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::euler(e);
        Quat back = Quat::euler(q.eulerAngles());
        EXPECT_NEAR(Quat::angle(q, back), 0, 0.1f) << e.x << "," << e.y << "," << e.z;
    }
    Vec3 e = Quat::euler({-10, 44, 0}).eulerAngles();
    // Angles are reported from 0 upwards, so -10 comes back as -10 + 360 = 350.
    EXPECT_NEAR(e.x, 350, 1e-3);
    EXPECT_NEAR(e.y, 44, 1e-3);
}
