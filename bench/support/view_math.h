// Column-major 4x4 matrices and 3-vectors for the benchmarks' reference drawings: products, a
// camera looking at a point, perspective and orthographic projections (OpenGL clip space).
#pragma once

#include <array>
#include <cmath>

namespace view_math {

using Mat4 = std::array<float, 16>;  // column-major

// The product applies b first and then a, so a projection goes on the left of a view. r must start
// at zero because the inner loop adds into it.
inline Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

using Vec = std::array<float, 3>;

inline Vec sub(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// A zero vector divides 0 by 0 and gives NaN in all three parts.
inline Vec norm(Vec v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}
inline Vec cross(Vec a, Vec b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
inline float dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline Mat4 lookAt(Vec eye, Vec at) {
    const Vec f = norm(sub(at, eye));
    // A view straight up or down makes this cross product zero, so eye and at must differ in x or
    // z.
    const Vec s = norm(cross(f, {0, 1, 0}));
    const auto u = cross(s, f);
    return {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, -dot(s, eye), -dot(u, eye), dot(f, eye), 1};
}

inline Mat4 perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
    // Dividing by 360 also halves the full vertical angle: 90 degrees gives tan(45°), so f is
    // about 1.
    const float f = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f);
    return {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farClip + nearClip) / (nearClip - farClip), -1,
            0, 0, 2 * farClip * nearClip / (nearClip - farClip), 0};
}

// The view volume is square, from -half to half in x and y; z = -nearClip lands on -1 and z =
// -farClip on 1.
inline Mat4 orthographic(float half, float nearClip, float farClip) {
    return {1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / (farClip - nearClip), 0,
            0, 0, -(farClip + nearClip) / (farClip - nearClip), 1};
}

}  // namespace view_math
