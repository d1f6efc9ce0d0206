// Mesh: validation of meshes built from arrays, computed normals, bounds and blend shapes.
#include "engine_api/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Turns raw arrays into a mesh: fromData checks them, fills in missing normals and texture
// coordinates, and then calls the constructor, which derives the bounds. The checks must come
// first because computeNormals uses the indices to address vertices without testing them. Blend
// shapes are added afterwards, checked against the vertex count, and looked up by name. Rejections
// report their reason through fail.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Returns false so that addBlendShape can report and return in one statement. A null error
// discards the text.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

Bounds boundsOf(const std::vector<Vec3>& vertices) {
    if (vertices.empty()) return {};
    // Starting from a real vertex, not from zero, keeps the bounds of a mesh far from the origin
    // from stretching to reach it.
    Bounds b{vertices.front(), vertices.front()};
    for (Vec3 v : vertices) {
        b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y), std::min(b.min.z, v.z)};
        b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y), std::max(b.max.z, v.z)};
    }
    return b;
}
}  // namespace

Mesh::Mesh(MeshData data, std::string name) : data_(std::move(data)), name_(std::move(name)) {
    bounds_ = boundsOf(data_.vertices);
}

// Adds each face's normal to its three corners, then normalises the sums. Every index must be
// below vertices.size(). A right triangle with legs of 2 adds a vector of length 4, one with legs
// of 1 a vector of length 1, so larger faces count for more.
std::vector<Vec3> Mesh::computeNormals(const std::vector<Vec3>& vertices, const std::vector<std::uint32_t>& indices) {
    std::vector<Vec3> sums(vertices.size());
    // Written as t + 2 because size() - 2 would wrap around for fewer than two indices. With 7
    // indices, t takes 0 and 3, and the last index is ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // The unnormalised cross product weights each face by its area.
        const Vec3 face = Vec3::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        sums[a] += face;
        sums[b] += face;
        sums[c] += face;
    }
    for (Vec3& n : sums) {
        n = n.normalized();
        if (n == Vec3{}) n = {0, 1, 0};  // a vertex of no triangle, or only of degenerate ones
    }
    return sums;
}

std::shared_ptr<Mesh> Mesh::fromData(MeshData data, std::string name, std::string* error) {
    const std::size_t count = data.vertices.size();
    if (data.indices.size() % 3 != 0) {
        fail(error, "mesh " + name + ": " + std::to_string(data.indices.size()) + " indices is not whole triangles");
        return nullptr;
    }
    // With no vertices any index fails here, while a mesh with neither vertices nor indices
    // passes.
    for (std::uint32_t i : data.indices)
        if (i >= count) {
            fail(error, "mesh " + name + ": index " + std::to_string(i) + " is beyond its " + std::to_string(count) +
                            " vertices");
            return nullptr;
        }
    if (!data.normals.empty() && data.normals.size() != count) {
        fail(error, "mesh " + name + ": " + std::to_string(data.normals.size()) + " normals for " +
                        std::to_string(count) + " vertices");
        return nullptr;
    }
    if (!data.uvs.empty() && data.uvs.size() != count) {
        fail(error, "mesh " + name + ": " + std::to_string(data.uvs.size()) + " texture coordinates for " +
                        std::to_string(count) + " vertices");
        return nullptr;
    }
    // Tested before normals are computed, since one NaN position would spread through the face
    // sums to the other corners of its triangles.
    const bool allFinite = std::all_of(data.vertices.begin(), data.vertices.end(), [](Vec3 v) { return finite(v); }) &&
                           std::all_of(data.normals.begin(), data.normals.end(), [](Vec3 v) { return finite(v); }) &&
                           std::all_of(data.uvs.begin(), data.uvs.end(), [](Vec2 v) { return finite(v); });
    if (!allFinite) {
        fail(error, "mesh " + name + ": a value is not a finite number");
        return nullptr;
    }
    if (data.normals.empty())
        data.normals = computeNormals(data.vertices, data.indices);
    else
        for (Vec3& n : data.normals) {
            const Vec3 unit = n.normalized();
            // A supplied normal of no length becomes straight up, the same fallback computeNormals
            // uses.
            n = unit == Vec3{} ? Vec3{0, 1, 0} : unit;
        }
    // From here on normals and uvs hold one entry per vertex, so one index serves all three
    // arrays.
    if (data.uvs.empty()) data.uvs.assign(count, Vec2{});
    return std::shared_ptr<Mesh>(new Mesh(std::move(data), std::move(name)));
}

// All checks come before the push_back, so a rejected shape leaves the mesh unchanged. Normal
// offsets may be absent, but vertex offsets must match the vertex count.
bool Mesh::addBlendShape(BlendShape shape, std::string* error) {
    const std::size_t count = data_.vertices.size();
    if (shape.deltaVertices.size() != count)
        return fail(error, "blend shape " + shape.name + ": " + std::to_string(shape.deltaVertices.size()) +
                               " offsets for " + std::to_string(count) + " vertices");
    if (!shape.deltaNormals.empty() && shape.deltaNormals.size() != count)
        return fail(error, "blend shape " + shape.name + ": " + std::to_string(shape.deltaNormals.size()) +
                               " normal offsets for " + std::to_string(count) + " vertices");
    auto bad = [](Vec3 v) { return !finite(v); };
    if (std::any_of(shape.deltaVertices.begin(), shape.deltaVertices.end(), bad) ||
        std::any_of(shape.deltaNormals.begin(), shape.deltaNormals.end(), bad))
        return fail(error, "blend shape " + shape.name + ": an offset is not a finite number");
    shapes_.push_back(std::move(shape));
    return true;
}

// Names are not required to be unique; among duplicates the one added first is found. Returns -1
// when there is none.
int Mesh::blendShapeIndex(const std::string& name) const {
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
