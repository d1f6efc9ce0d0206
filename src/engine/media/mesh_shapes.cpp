// The built-in meshes: box, sphere, cylinder, capsule, plane and quad, all wound so that the
// face normal cross(b - a, c - a) points outwards.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine_api/mesh.h"

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kMaxSegments = 256;

float positiveOr(float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; }

// Collects vertices and triangles for the shapes below.
struct Builder {
    MeshData data;

    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        data.vertices.push_back(p);
        data.normals.push_back(n.normalized());
        data.uvs.push_back(uv);
        return static_cast<std::uint32_t>(data.vertices.size() - 1);
    }

    // Adds triangle a, b, c, ordered so that its face normal points along `outward`; skips a
    // triangle without area (the collapsed ones at a sphere's poles).
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 outward) {
        const auto& v = data.vertices;
        const Vec3 ab = v[b] - v[a], ac = v[c] - v[a];
        const Vec3 face = Vec3::cross(ab, ac);
        if (face.length() <= 1e-6f * ab.length() * ac.length()) return;
        if (Vec3::dot(face, outward) < 0) std::swap(b, c);
        data.indices.insert(data.indices.end(), {a, b, c});
    }

    // Adds a flat square of half-size `hu` along `u` and `hv` along `v` around `centre`,
    // facing `n` (u = n × v, so the corners run bottom-left, top-left, top-right, bottom-right
    // as seen from the front).
    void square(Vec3 centre, Vec3 n, Vec3 v, float hu, float hv) {
        const Vec3 u = Vec3::cross(n, v);
        const std::uint32_t bl = vertex(centre - u * hu - v * hv, n, {0, 0});
        const std::uint32_t tl = vertex(centre - u * hu + v * hv, n, {0, 1});
        const std::uint32_t tr = vertex(centre + u * hu + v * hv, n, {1, 1});
        const std::uint32_t br = vertex(centre + u * hu - v * hv, n, {1, 0});
        data.indices.insert(data.indices.end(), {bl, tl, tr, bl, tr, br});
    }

    // Rows of a surface of revolution about y, joined into a band of quads; `rows` holds the
    // first index of each row of (segments + 1) vertices.
    void joinRows(const std::vector<std::uint32_t>& rows, int segments) {
        for (std::size_t r = 0; r + 1 < rows.size(); ++r)
            for (int s = 0; s < segments; ++s) {
                const std::uint32_t a = rows[r] + static_cast<std::uint32_t>(s), b = a + 1;
                const std::uint32_t c = rows[r + 1] + static_cast<std::uint32_t>(s), d = c + 1;
                const Vec3 out = data.normals[a] + data.normals[b] + data.normals[c] + data.normals[d];
                triangle(a, c, d, out);
                triangle(a, d, b, out);
            }
    }

    // A ring of (segments + 1) vertices at height y (the seam vertex repeats for the texture).
    std::uint32_t ring(float y, float radius, Vec3 (*normalAt)(float cosPhi, float sinPhi, float extra), float extra,
                       float v, int segments) {
        const std::uint32_t first = static_cast<std::uint32_t>(data.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(phi), sn = std::sin(phi);
            vertex({radius * c, y, radius * sn}, normalAt(c, sn, extra),
                   {static_cast<float>(s) / static_cast<float>(segments), v});
        }
        return first;
    }

    // A flat disc closing a ring at height y, facing up (+1) or down (−1).
    void cap(float y, float radius, float facing, int segments) {
        const Vec3 n{0, facing, 0};
        const std::uint32_t centre = vertex({0, y, 0}, n, {0.5f, 0.5f});
        const std::uint32_t first = static_cast<std::uint32_t>(data.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(phi), sn = std::sin(phi);
            vertex({radius * c, y, radius * sn}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn});
        }
        for (int s = 0; s < segments; ++s)
            triangle(centre, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>(s) + 1, n);
    }

    std::shared_ptr<Mesh> finish(const char* name) { return Mesh::fromData(std::move(data), name); }
};

Vec3 sideNormal(float c, float s, float) { return {c, 0, s}; }

// sin and cos of a polar angle, exact at the poles and the equator so that rings there collapse
// to a point or meet the next section exactly.
float polarSin(float theta) {
    if (std::fabs(theta) < 1e-6f || std::fabs(theta - kPi) < 1e-6f) return 0;
    if (std::fabs(theta - kPi / 2) < 1e-6f) return 1;
    return std::sin(theta);
}
float polarCos(float theta) {
    if (std::fabs(theta) < 1e-6f) return 1;
    if (std::fabs(theta - kPi) < 1e-6f) return -1;
    if (std::fabs(theta - kPi / 2) < 1e-6f) return 0;
    return std::cos(theta);
}
// `extra` is the polar angle from +y.
Vec3 sphereNormal(float c, float s, float theta) { return {polarSin(theta) * c, polarCos(theta), polarSin(theta) * s}; }
}  // namespace

std::shared_ptr<Mesh> Mesh::box(Vec3 size) {
    const float hx = positiveOr(size.x, 1) / 2, hy = positiveOr(size.y, 1) / 2, hz = positiveOr(size.z, 1) / 2;
    Builder b;
    b.square({hx, 0, 0}, {1, 0, 0}, {0, 1, 0}, hz, hy);
    b.square({-hx, 0, 0}, {-1, 0, 0}, {0, 1, 0}, hz, hy);
    b.square({0, hy, 0}, {0, 1, 0}, {0, 0, 1}, hx, hz);
    b.square({0, -hy, 0}, {0, -1, 0}, {0, 0, -1}, hx, hz);
    b.square({0, 0, hz}, {0, 0, 1}, {0, 1, 0}, hx, hy);
    b.square({0, 0, -hz}, {0, 0, -1}, {0, 1, 0}, hx, hy);
    return b.finish("Box");
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
    radius = positiveOr(radius, 0.5f);
    segments = std::clamp(segments, 3, kMaxSegments);
    rings = std::clamp(rings, 2, kMaxSegments);
    Builder b;
    std::vector<std::uint32_t> rows;
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        rows.push_back(b.ring(radius * polarCos(theta), radius * polarSin(theta), sphereNormal, theta,
                              1 - static_cast<float>(r) / static_cast<float>(rings), segments));
    }
    b.joinRows(rows, segments);
    return b.finish("Sphere");
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    radius = positiveOr(radius, 0.5f);
    const float h = positiveOr(height, 2) / 2;
    segments = std::clamp(segments, 3, kMaxSegments);
    Builder b;
    const std::uint32_t top = b.ring(h, radius, sideNormal, 0, 1, segments);
    const std::uint32_t bottom = b.ring(-h, radius, sideNormal, 0, 0, segments);
    b.joinRows({top, bottom}, segments);
    b.cap(h, radius, 1, segments);
    b.cap(-h, radius, -1, segments);
    return b.finish("Cylinder");
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, int rings) {
    radius = positiveOr(radius, 0.5f);
    const float total = std::max(positiveOr(height, 2), 2 * radius);
    const float half = total / 2, centre = half - radius;  // centres of the two half-spheres
    segments = std::clamp(segments, 3, kMaxSegments);
    rings = std::clamp(rings, 1, kMaxSegments);
    Builder b;
    std::vector<std::uint32_t> rows;
    auto addRow = [&](float theta, float cy) {
        const float y = cy + radius * polarCos(theta);
        rows.push_back(b.ring(y, radius * polarSin(theta), sphereNormal, theta, (y + half) / total, segments));
    };
    for (int r = 0; r <= rings; ++r) addRow(kPi / 2 * static_cast<float>(r) / static_cast<float>(rings), centre);
    for (int r = 0; r <= rings; ++r)
        addRow(kPi / 2 + kPi / 2 * static_cast<float>(r) / static_cast<float>(rings), -centre);
    b.joinRows(rows, segments);
    return b.finish("Capsule");
}

std::shared_ptr<Mesh> Mesh::plane(Vec2 size, int subdivisions) {
    const float sx = positiveOr(size.x, 10), sz = positiveOr(size.y, 10);
    const int n = std::clamp(subdivisions, 1, kMaxSegments);
    Builder b;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(n), v = static_cast<float>(j) / static_cast<float>(n);
            b.vertex({(u - 0.5f) * sx, 0, (v - 0.5f) * sz}, {0, 1, 0}, {u, v});
        }
    const auto at = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Corners seen from above: bottom-left (i, j), top-left (i, j+1), top-right, bottom-right.
            const std::uint32_t bl = at(i, j), tl = at(i, j + 1), tr = at(i + 1, j + 1), br = at(i + 1, j);
            b.data.indices.insert(b.data.indices.end(), {bl, tl, tr, bl, tr, br});
        }
    return b.finish("Plane");
}

std::shared_ptr<Mesh> Mesh::quad(Vec2 size) {
    Builder b;
    b.square({}, {0, 0, -1}, {0, 1, 0}, positiveOr(size.x, 1) / 2, positiveOr(size.y, 1) / 2);
    return b.finish("Quad");
}

}  // namespace engine
