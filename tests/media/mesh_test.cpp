// Meshes: the built-in shapes are well formed (indices, unit normals, outward and consistent
// winding, closed where they should be, the documented size) and meshes from arrays are checked.
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "engine_api/mesh.h"

using namespace engine;

namespace {

// Makes the built-in shapes from one table and puts them through shared checks, then feeds
// hand-made arrays and blend shapes to the mesh code. Each row pairs a factory with the box the
// shape should fill and whether its surface is closed; that flag picks the checks that run, since
// a flat sheet has border edges and no inside. Face directions are worked out from the index order
// alone, so comparing them with the stored normals tests the winding. Tests share no mesh:
// shapes() hands out factories, and each test builds its own.
struct ShapeCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    bool closed;       // every edge shared by two triangles
    Vec3 boundsSize;   // expected size of the bounding box
};

// Heights are totals that include the round ends, so the short capsule, asked for 0.2 with radius
// 0.5, is expected to measure 2 × 0.5 = 1. The plane's two sizes run along x and z, so {10, 4}
// fills 10 × 0 × 4. Segment counts of 24 and 12 divide by four, which lets a ring have corners on
// both axes and reach its full width; three segments cannot.
std::vector<ShapeCase> shapes() {
    return {
        {"box", [] { return Mesh::box({1, 2, 3}); }, true, {1, 2, 3}},
        {"sphere", [] { return Mesh::sphere(0.5f, 24, 16); }, true, {1, 1, 1}},
        {"coarse sphere", [] { return Mesh::sphere(2, 3, 2); }, true, {0, 4, 0}},  // x/z checked loosely below
        {"cylinder", [] { return Mesh::cylinder(0.5f, 2, 24); }, true, {1, 2, 1}},
        {"capsule", [] { return Mesh::capsule(0.5f, 2, 24, 8); }, true, {1, 2, 1}},
        {"short capsule", [] { return Mesh::capsule(0.5f, 0.2f, 12, 3); }, true, {1, 1, 1}},
        {"plane", [] { return Mesh::plane({10, 4}, 5); }, false, {10, 0, 4}},
        {"quad", [] { return Mesh::quad({2, 1}); }, false, {2, 1, 0}},
    };
}

// t is the place of the triangle's first index, not its number. The result is not unit length: its
// length is twice the triangle's area, so a length near zero means a collapsed triangle. For
// (0,0,0), (0,1,0), (1,0,0) it gives (0,0,-1).
Vec3 faceNormal(const Mesh& m, std::size_t t) {
    const auto& v = m.vertices();
    const auto& ix = m.indices();
    return Vec3::cross(v[ix[t + 1]] - v[ix[t]], v[ix[t + 2]] - v[ix[t]]);
}

// Positions rounded so that seam vertices (same place, different texture coordinates) match.
std::tuple<long, long, long> key(Vec3 p) {
    // The grid is 0.0001 wide: 0.50001 and 0.49999 both become 5000. Whole numbers also make -0
    // and 0 the same key.
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

}  // namespace

TEST(Mesh, BuiltInShapesAreWellFormed) {
    for (const ShapeCase& sc : shapes()) {
        SCOPED_TRACE(sc.name);
        auto m = sc.make();
        ASSERT_NE(m, nullptr);
        ASSERT_GT(m->triangleCount(), 0u);
        ASSERT_EQ(m->indices().size() % 3, 0u);
        ASSERT_EQ(m->normals().size(), m->vertexCount());
        ASSERT_EQ(m->uvs().size(), m->vertexCount());
        // This has to stop the test on failure, because the loops below use the indices to read
        // vertices and normals unchecked.
        for (std::uint32_t i : m->indices()) ASSERT_LT(i, m->vertexCount());
        for (Vec3 n : m->normals()) EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
        for (Vec2 uv : m->uvs()) {
            EXPECT_GE(uv.x, -1e-5f);
            EXPECT_LE(uv.x, 1 + 1e-5f);
            EXPECT_GE(uv.y, -1e-5f);
            EXPECT_LE(uv.y, 1 + 1e-5f);
        }
        const Vec3 centre{};  // every built-in shape is centred on the origin
        for (std::size_t t = 0; t < m->indices().size(); t += 3) {
            const Vec3 face = faceNormal(*m, t);
            ASSERT_GT(face.length(), 1e-7f) << "triangle " << t / 3 << " has no area";
            // Only the side is compared, not the exact direction, because on a rounded shape the
            // normal at a corner leans away from the flat face.
            for (int k = 0; k < 3; ++k)
                EXPECT_GT(Vec3::dot(face, m->normals()[m->indices()[t + k]]), 0) << "triangle " << t / 3;
            if (sc.closed) {
                const auto& v = m->vertices();
                // On a convex shape around the origin, the middle of a triangle points outwards
                // from the centre. A flat sheet through the origin would give a product of 0, so
                // only closed shapes are checked.
                const Vec3 mid = (v[m->indices()[t]] + v[m->indices()[t + 1]] + v[m->indices()[t + 2]]) / 3.0f;
                EXPECT_GT(Vec3::dot(face, mid - centre), 0) << "triangle " << t / 3 << " faces inwards";
            }
        }
    }
}

TEST(Mesh, ClosedShapesShareEveryEdgeInOppositeDirections) {
    // A closed, consistently wound surface uses each edge once in each direction.
    for (const ShapeCase& sc : shapes()) {
        if (!sc.closed) continue;
        SCOPED_TRACE(sc.name);
        auto m = sc.make();
        std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> directed;
        const auto& v = m->vertices();
        const auto& ix = m->indices();
        for (std::size_t t = 0; t < ix.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                // The remainder closes the triangle: the corners pair up as 0→1, 1→2 and 2→0.
                auto a = key(v[ix[t + k]]), b = key(v[ix[t + (k + 1) % 3]]);
                // An edge whose ends round to the same place would be its own reverse, so it is
                // not counted.
                if (a != b) ++directed[{a, b}];
            }
        for (const auto& [edge, count] : directed) {
            EXPECT_EQ(count, 1) << "an edge is used twice in the same direction";
            // Looking up with find keeps the loop from adding zero counts to the map it is
            // walking, as the index operator would.
            auto reverse = directed.find({edge.second, edge.first});
            EXPECT_TRUE(reverse != directed.end() && reverse->second == 1) << "an edge has no partner";
        }
    }
}

TEST(Mesh, BuiltInShapesHaveTheirStatedSize) {
    for (const ShapeCase& sc : shapes()) {
        SCOPED_TRACE(sc.name);
        // The bounds are copied, since the mesh made here is gone at the end of the statement.
        const Bounds b = sc.make()->bounds();
        EXPECT_NEAR(b.center().y, 0, 1e-4f);
        EXPECT_NEAR(b.size().y, sc.boundsSize.y, 1e-4f);
        // At radius 2 an even triangle spans 3 one way and about 3.46 the other, and its box is
        // off centre. The height of 4 was still checked above.
        if (std::string(sc.name) == "coarse sphere") continue;  // a triangle in plan: x/z differ
        EXPECT_NEAR(b.center().x, 0, 1e-4f);
        EXPECT_NEAR(b.center().z, 0, 1e-4f);
        EXPECT_NEAR(b.size().x, sc.boundsSize.x, 1e-4f);
        EXPECT_NEAR(b.size().z, sc.boundsSize.z, 1e-4f);
    }
}

TEST(Mesh, PlaneFacesUpAndQuadFacesTheCamera) {
    const auto flat = Mesh::plane(), square = Mesh::quad();
    for (Vec3 n : flat->normals()) EXPECT_EQ(n, (Vec3{0, 1, 0}));
    for (Vec3 n : square->normals()) EXPECT_EQ(n, (Vec3{0, 0, -1}));
    // The plane's texture runs along +x and +z, so a tiled track texture advances with the track.
    auto plane = Mesh::plane({10, 10}, 1);
    for (std::size_t i = 0; i < plane->vertexCount(); ++i) {
        // The 10 wide plane runs from -5 to 5, so x = -5 gives 0 and x = 5 gives 1.
        EXPECT_NEAR(plane->uvs()[i].x, plane->vertices()[i].x / 10 + 0.5f, 1e-6f);
        EXPECT_NEAR(plane->uvs()[i].y, plane->vertices()[i].z / 10 + 0.5f, 1e-6f);
    }
}

TEST(Mesh, FromDataComputesMissingNormalsAlongTheWinding) {
    MeshData d;
    d.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};  // clockwise seen from −z
    d.indices = {0, 1, 2};
    std::string error;
    auto m = Mesh::fromData(d, "tri", &error);
    ASSERT_NE(m, nullptr) << error;
    for (Vec3 n : m->normals()) EXPECT_EQ(n, (Vec3{0, 0, -1}));
    ASSERT_EQ(m->uvs().size(), 3u);
    // Texture coordinates left out are filled with zeros, one per vertex.
    EXPECT_EQ(m->uvs()[2], (Vec2{0, 0}));

    // Given normals are kept as directions but made unit length.
    d.normals = {{0, 0, -2}, {0, 0, -2}, {0, 0, -2}};
    m = Mesh::fromData(d, "tri");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->normals()[0], (Vec3{0, 0, -1}));
}

TEST(Mesh, FromDataRejectsInconsistentArrays) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        MeshData data;
    };
    const std::vector<Vec3> tri = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    // The fields run vertices, normals, texture coordinates, indices, and each row breaks one rule
    // only. An empty normal or texture list counts as left out, not as too short. Index 3 is the
    // first one past the three vertices.
    const std::vector<Case> cases = {
        {"index out of range", {tri, {}, {}, {0, 1, 3}}},
        {"not whole triangles", {tri, {}, {}, {0, 1}}},
        {"too few normals", {tri, {{0, 0, -1}}, {}, {0, 1, 2}}},
        {"too many texture coordinates", {tri, {}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {0, 1, 2}}},
        {"vertex not a number", {{{0, 0, 0}, {0, nan, 0}, {1, 0, 0}}, {}, {}, {0, 1, 2}}},
        {"texture coordinate not a number", {tri, {}, {{0, 0}, {nan, 0}, {0, 0}}, {0, 1, 2}}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Mesh::fromData(c.data, "bad", &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Mesh, BlendShapesNeedOneOffsetPerVertex) {
    auto m = Mesh::box();
    std::string error;
    EXPECT_FALSE(m->addBlendShape({"short", std::vector<Vec3>(3), {}}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(m->addBlendShape({"normals", std::vector<Vec3>(m->vertexCount()), std::vector<Vec3>(2)}));
    EXPECT_FALSE(m->addBlendShape({"nan", std::vector<Vec3>(m->vertexCount(), Vec3{std::nanf(""), 0, 0}), {}}));
    // Refused shapes must leave nothing behind, or "wide" would not get index 0 below.
    EXPECT_EQ(m->blendShapeCount(), 0);
    EXPECT_TRUE(m->addBlendShape({"wide", std::vector<Vec3>(m->vertexCount(), Vec3{1, 0, 0}), {}}));
    EXPECT_EQ(m->blendShapeCount(), 1);
    EXPECT_EQ(m->blendShapeIndex("wide"), 0);
    EXPECT_EQ(m->blendShapeIndex("tall"), -1);
}
