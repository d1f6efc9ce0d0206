// Matrix products and the standard constructions used for cameras, projections and normals.
#include "backends/sdl/gl_math.h"

#include <cmath>

namespace backends::sdl {

using engine::Quat;
using engine::Vec3;

// Builds and combines the matrices that place objects, cameras and projections, all meant for
// column vectors, so in a * b the right factor acts first. The constructions start from the
// identity that a default Mat4 holds and overwrite the cells they need; perspective clears it
// first. viewMatrix chains rotation, translation and scale through operator*, and normalMatrix
// divides by determinant3. The functions keep no state and make no GL calls.
Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    // The formula below gives a pure rotation only for a unit quaternion; any other length would
    // distort the result.
    q = q.normalized();
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    r.at(0, 0) = 1 - 2 * (y * y + z * z);
    r.at(0, 1) = 2 * (x * y - z * w);
    r.at(0, 2) = 2 * (x * z + y * w);
    r.at(1, 0) = 2 * (x * y + z * w);
    r.at(1, 1) = 1 - 2 * (x * x + z * z);
    r.at(1, 2) = 2 * (y * z - x * w);
    r.at(2, 0) = 2 * (x * z - y * w);
    r.at(2, 1) = 2 * (y * z + x * w);
    r.at(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Mat4 Mat4::scale(Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float n, float f) {
    // 90 degrees gives 1 / tan(45°) = 1; a narrower angle gives a larger factor and so a magnified
    // picture.
    const float t = 1.0f / std::tan(fovYDegrees * engine::kDegToRad * 0.5f);
    Mat4 r;
    // The identity's 1 at (3, 3) would otherwise be added to w and spoil the perspective divide.
    r.m.fill(0);
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    // Depth runs from −1 at the near plane to 1 at the far one, so n and f must differ. With n = 1
    // and f = 3 this row holds −2 and −3: z = −1 gives −1 over w = 1, z = −3 gives 3 over w = 3.
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    r.at(3, 2) = -1;
    return r;
}

// For 800 × 600, pixel (0, 0) lands on (−1, 1) and (800, 600) on (1, −1); z passes through
// unchanged. Both sizes must be nonzero.
Mat4 Mat4::orthoPixels(float width, float height) {
    Mat4 r;
    r.at(0, 0) = 2.0f / width;
    r.at(1, 1) = -2.0f / height;
    r.at(0, 3) = -1;
    r.at(1, 3) = 1;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

// Ignores the bottom row, so it suits affine matrices; after a projection use transform4, which
// keeps w for the divide.
Vec3 Mat4::transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::transformVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

std::array<float, 4> Mat4::transform4(Vec3 p) const {
    std::array<float, 4> out{};
    for (int row = 0; row < 4; ++row)
        out[static_cast<std::size_t>(row)] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
    return out;
}

float Mat4::determinant3() const {
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

Mat3 Mat4::normalMatrix() const {
    // The inverse transpose is the cofactor matrix divided by the determinant.
    const float det = determinant3();
    // A placement flattened along an axis has no inverse; it yields an all-zero matrix instead of
    // infinities.
    const float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    auto c = [&](int r, int col) { return at(r, col); };
    Mat3 n;
    auto put = [&](int row, int col, float v) { n.m[static_cast<std::size_t>(col * 3 + row)] = v * inv; };
    // Cofactors of negative sign have their two products swapped. Scale {2, 1, 1} has determinant
    // 2 and diagonal cofactors 1, 2, 2, giving 0.5, 1, 1.
    put(0, 0, c(1, 1) * c(2, 2) - c(1, 2) * c(2, 1));
    put(0, 1, c(1, 2) * c(2, 0) - c(1, 0) * c(2, 2));
    put(0, 2, c(1, 0) * c(2, 1) - c(1, 1) * c(2, 0));
    put(1, 0, c(0, 2) * c(2, 1) - c(0, 1) * c(2, 2));
    put(1, 1, c(0, 0) * c(2, 2) - c(0, 2) * c(2, 0));
    put(1, 2, c(0, 1) * c(2, 0) - c(0, 0) * c(2, 1));
    put(2, 0, c(0, 1) * c(1, 2) - c(0, 2) * c(1, 1));
    put(2, 1, c(0, 2) * c(1, 0) - c(0, 0) * c(1, 2));
    put(2, 2, c(0, 0) * c(1, 1) - c(0, 1) * c(1, 0));
    return n;
}

Mat4 viewMatrix(Vec3 p, Quat rotation) {
    // Inverse of the camera's rigid placement (its scale does not change what it sees).
    const Quat q = rotation.normalized();
    Mat4 inverseRotation = Mat4::rotation(q.inverse());
    // Moves the camera to the origin first, then undoes its turn; the other order would rotate
    // about the world origin.
    Mat4 view = inverseRotation * Mat4::translation(-p);
    // Our camera looks along +z; GL's eye space looks along −z.
    return Mat4::scale({1, 1, -1}) * view;
}

}  // namespace backends::sdl

