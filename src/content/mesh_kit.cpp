// Mesh joining and the torus and cone generators. Triangles wind so that cross(b − a, c − a)
// points outwards, as the engine's meshes do.
#include "content/mesh_kit.h"

#include <cmath>
#include <numbers>

namespace content {

namespace {
// Builds triangle meshes by appending positions, normals and uvs in step, then indices that refer
// to them. MeshParts gathers transformed copies in one buffer over successive add calls, and build
// makes a mesh of what has gathered; the torus and the cone each fill a buffer of their own. Where
// a surface closes on itself or turns a sharp edge, vertices are repeated so that each copy has
// its own uv or normal.
constexpr float kPi = std::numbers::pi_v<float>;
}

MeshParts& MeshParts::add(const engine::Mesh& mesh, engine::Vec3 position, engine::Vec3 eulerDegrees,
                          engine::Vec3 scale) {
    const engine::Quat q = engine::Quat::euler(eulerDegrees);
    // Must be read before the vertices are appended: it shifts the part's indices past those
    // already there. After a part of 24 vertices, index 0 of the next becomes 24.
    const auto base = static_cast<std::uint32_t>(data_.vertices.size());
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uvs();
    // No component of the scale may be zero. A y scale of 0.5 gives 2 here, which tilts the
    // normals of a flattened shape towards y.
    const engine::Vec3 inverse{1 / scale.x, 1 / scale.y, 1 / scale.z};
    for (std::size_t i = 0; i < v.size(); ++i) {
        data_.vertices.push_back(position + q * engine::Vec3::scale(v[i], scale));
        // Normals follow the inverse scale so that squashed shapes still shade the right way.
        data_.normals.push_back((q * engine::Vec3::scale(n[i], inverse)).normalized());
        // Parts with too few uvs are padded, so the uv list stays as long as the vertex list.
        data_.uvs.push_back(i < uv.size() ? uv[i] : engine::Vec2{});
    }
    // An odd number of negative factors turns the triangles inside out, so their last two corners
    // are swapped. Two negative factors amount to a half turn and need no swap.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    const auto& idx = mesh.indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        data_.indices.push_back(base + idx[i]);
        data_.indices.push_back(base + idx[mirrored ? i + 2 : i + 1]);
        data_.indices.push_back(base + idx[mirrored ? i + 1 : i + 2]);
    }
    return *this;
}

std::shared_ptr<engine::Mesh> MeshParts::build(std::string name) {
    // The gathered data is not moved out, so more parts can be added and build called again.
    return engine::Mesh::fromData(data_, std::move(name));
}

std::shared_ptr<engine::Mesh> makeTorus(float radius, float tube, int segments, int sides) {
    engine::MeshData d;
    // Both loops run one step past the last segment and side, repeating the seam with u or v at 1
    // instead of wrapping back to 0. The defaults give 25 × 13 = 325 vertices.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const engine::Vec3 dir{std::cos(a), 0, std::sin(a)};
        for (int k = 0; k <= sides; ++k) {
            const float b = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
            const engine::Vec3 normal = dir * std::cos(b) + engine::Vec3{0, std::sin(b), 0};
            d.vertices.push_back(dir * radius + normal * tube);
            d.normals.push_back(normal);
            d.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             static_cast<float>(k) / static_cast<float>(sides)});
        }
    }
    const auto at = [sides](int s, int k) { return static_cast<std::uint32_t>(s * (sides + 1) + k); };
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < sides; ++k) {
            const std::uint32_t a = at(s, k), b = at(s + 1, k), c = at(s + 1, k + 1), e = at(s, k + 1);
            // Order chosen so that the face normal points out of the tube.
            d.indices.insert(d.indices.end(), {a, e, c, a, c, b});
        }
    return engine::Mesh::fromData(std::move(d), "Torus");
}

std::shared_ptr<engine::Mesh> makeCone(float radius, float height, int segments) {
    engine::MeshData d;
    const float h = height / 2;
    // Makes the normal perpendicular to the side: for radius 1 and height 2, (1, 0.5) times the
    // side's direction (-1, 2) is -1 + 1 = 0.
    const float slope = radius / height;
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float c = std::cos(a), sn = std::sin(a);
        const engine::Vec3 n = engine::Vec3{c, slope, sn}.normalized();
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        d.vertices.push_back({radius * c, -h, radius * sn});
        d.normals.push_back(n);
        d.uvs.push_back({u, 0});
        d.vertices.push_back({0, h, 0});
        d.normals.push_back(n);
        d.uvs.push_back({u, 1});
    }
    for (int s = 0; s < segments; ++s) {
        // Base points have even indices and tips odd ones: segment 3 uses 6, 7 and 8.
        const auto b0 = static_cast<std::uint32_t>(2 * s), tip = b0 + 1, b1 = b0 + 2;
        d.indices.insert(d.indices.end(), {b0, tip, b1});
    }
    // The base needs its own rim vertices, since their normals point down while those of the side
    // point outwards.
    const auto centre = static_cast<std::uint32_t>(d.vertices.size());
    d.vertices.push_back({0, -h, 0});
    d.normals.push_back({0, -1, 0});
    d.uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        d.vertices.push_back({radius * std::cos(a), -h, radius * std::sin(a)});
        d.normals.push_back({0, -1, 0});
        d.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) {
        const auto a = centre + 1 + static_cast<std::uint32_t>(s);
        d.indices.insert(d.indices.end(), {centre, a, a + 1});
    }
    return engine::Mesh::fromData(std::move(d), "Cone");
}

}  // namespace content
