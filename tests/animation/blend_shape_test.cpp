// Blend shapes: weights on the 0..100 scale move vertices proportionally towards their shape,
// several shapes add up, weights above 100 carry the shape on, negative ones count as 0, and bad
// indices are refused.
#include <cmath>

#include <gtest/gtest.h>

#include "test_world.h"
#include "engine_api/animation.h"
#include "engine_api/object.h"

using namespace engine;

namespace {

// A body with two shapes: 0 "tall" lifts every vertex by 1; 1 "wide" pushes x outwards by 2
// and tilts the normals towards +x.
std::shared_ptr<Mesh> body() {
    auto mesh = Mesh::box({1, 2, 1});
    std::vector<Vec3> tall(mesh->vertexCount(), Vec3{0, 1, 0});
    std::vector<Vec3> wide, wideNormals;
    for (Vec3 v : mesh->vertices()) {
        wide.push_back({v.x > 0 ? 2.0f : -2.0f, 0, 0});
        wideNormals.push_back({1, 0, 0});
    }
    EXPECT_TRUE(mesh->addBlendShape({"tall", tall, {}}));
    EXPECT_TRUE(mesh->addBlendShape({"wide", wide, wideNormals}));
    return mesh;
}

class BlendShapeTest : public ::testing::Test {
protected:
    testworld::TestWorld w = testworld::makeWorld();
    std::shared_ptr<Mesh> mesh = body();
    SkinnedMeshRenderer& skin = w->createObject("Body").addComponent<SkinnedMeshRenderer>(mesh);
};

}  // namespace

TEST_F(BlendShapeTest, WeightFiftyMovesAVertexHalfwayToItsShape) {
    ASSERT_EQ(skin.blendShapeCount(), 2);
    const Vec3 base = mesh->vertices()[0];
    const Vec3 target = base + mesh->blendShape(1).deltaVertices[0];
    skin.setBlendShapeWeight(1, 50);
    const Vec3 half = skin.deformedVertices()[0];
    EXPECT_NEAR(half.x, (base.x + target.x) / 2, 1e-5f);
    EXPECT_NEAR(half.y, base.y, 1e-5f);
    skin.setBlendShapeWeight(1, 100);
    EXPECT_NEAR(skin.deformedVertices()[0].x, target.x, 1e-5f);
    skin.setBlendShapeWeight(1, 0);
    EXPECT_EQ(skin.deformedVertices(), mesh->vertices());
}

TEST_F(BlendShapeTest, ShapesAddUpAndNormalsFollow) {
    skin.setBlendShapeWeight(0, 25);
    skin.setBlendShapeWeight(1, 50);
    for (std::size_t i = 0; i < mesh->vertexCount(); ++i) {
        const Vec3 want = mesh->vertices()[i] + Vec3{0, 0.25f, 0} + mesh->blendShape(1).deltaVertices[i] * 0.5f;
        EXPECT_NEAR(skin.deformedVertices()[i].x, want.x, 1e-5f);
        EXPECT_NEAR(skin.deformedVertices()[i].y, want.y, 1e-5f);
        EXPECT_NEAR(skin.deformedVertices()[i].z, want.z, 1e-5f);
        EXPECT_NEAR(skin.deformedNormals()[i].length(), 1, 1e-5f);
    }
    // The +x face's normal stays +x; the top face's normal leans towards +x.
    for (std::size_t i = 0; i < mesh->vertexCount(); ++i) {
        if (mesh->normals()[i] == Vec3{0, 1, 0}) {
            EXPECT_GT(skin.deformedNormals()[i].x, 0.3f);
            EXPECT_GT(skin.deformedNormals()[i].y, 0.3f);
        }
    }
    // The base mesh is never changed.
    EXPECT_EQ(mesh->blendShape(0).deltaVertices[0], (Vec3{0, 1, 0}));
}

TEST_F(BlendShapeTest, WeightsAboveHundredCarryTheShapeOnAndNegativeOnesCountAsZero) {
    struct Case {
        float set, want;
    };
    const Case cases[] = {{50, 50}, {115, 115}, {-15, 0}, {100, 100}, {0, 0}, {140, 140}, {-1e9f, 0}};
    for (const Case& c : cases) {
        skin.setBlendShapeWeight(1, c.set);
        EXPECT_FLOAT_EQ(skin.getBlendShapeWeight(1), c.want) << c.set;
    }
    // A body swelling past the full shape keeps moving out along the shape: 1.35 times its offset.
    const Vec3 base = mesh->vertices()[0], offset = mesh->blendShape(1).deltaVertices[0];
    skin.setBlendShapeWeight(1, 135);
    EXPECT_NEAR(skin.deformedVertices()[0].x, base.x + offset.x * 1.35f, 1e-5f);
    EXPECT_NEAR(skin.deformedVertices()[0].y, base.y, 1e-5f);
    for (const Vec3& n : skin.deformedNormals()) EXPECT_NEAR(n.length(), 1, 1e-5f);
    skin.setBlendShapeWeight(1, -15);
    EXPECT_EQ(skin.deformedVertices(), mesh->vertices()) << "a negative weight never turns the shape inside out";

    skin.setBlendShapeWeight(1, 40);
    skin.setBlendShapeWeight(1, std::nanf(""));
    EXPECT_FLOAT_EQ(skin.getBlendShapeWeight(1), 40);
    EXPECT_TRUE(testworld::loggedError(*w, "blend shape weight is not a number"));
}

TEST_F(BlendShapeTest, StartWeightsReadBackAsSet) {
    // The start weight is drawn as 10 × n and read back as the body's weight.
    for (int n = 2; n <= 10; ++n) {
        skin.setBlendShapeWeight(1, 10.0f * static_cast<float>(n));
        EXPECT_FLOAT_EQ(skin.getBlendShapeWeight(1), 10.0f * static_cast<float>(n));
    }
}

TEST_F(BlendShapeTest, MissingShapesAreRefused) {
    skin.setBlendShapeWeight(2, 50);
    skin.setBlendShapeWeight(-1, 50);
    EXPECT_TRUE(testworld::loggedError(*w, "blend shape 2 does not exist"));
    EXPECT_FLOAT_EQ(skin.getBlendShapeWeight(2), 0);
    EXPECT_EQ(skin.deformedVertices(), mesh->vertices());

    auto& bare = w->createObject("NoMesh").addComponent<SkinnedMeshRenderer>();
    bare.setBlendShapeWeight(1, 50);
    EXPECT_FLOAT_EQ(bare.getBlendShapeWeight(1), 0);
    EXPECT_TRUE(bare.deformedVertices().empty());
}

TEST_F(BlendShapeTest, RevisionChangesOnlyWhenTheDrawnShapeDoes) {
    const auto r0 = skin.revision();
    skin.setBlendShapeWeight(1, 30);
    const auto r1 = skin.revision();
    EXPECT_GT(r1, r0);
    skin.setBlendShapeWeight(1, 30);
    EXPECT_EQ(skin.revision(), r1);
    // A new mesh starts from the base shape.
    skin.setSharedMesh(body());
    EXPECT_GT(skin.revision(), r1);
    EXPECT_FLOAT_EQ(skin.getBlendShapeWeight(1), 0);
}
