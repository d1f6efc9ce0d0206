// Column-major 4×4 and 3×3 matrices for the renderer: placements from the draw list, cameras,
// projections.
#pragma once

#include <array>

#include "engine_api/math.h"
#include "engine_api/scene_draw_list.h"

namespace backends::sdl {

/// A 3×3 matrix, column-major (as GL reads it).
struct Mat3 {
    std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

/// A 4×4 matrix, column-major (as GL reads it): m[col * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }

    static Mat4 identity() { return {}; }
    /// A placement of the draw list (the same column-major layout).
    static Mat4 from(const engine::Matrix4& placement) { return {placement.m}; }
    static Mat4 translation(engine::Vec3 t);
    static Mat4 rotation(engine::Quat q);
    static Mat4 scale(engine::Vec3 s);
    /// A GL perspective projection (right-handed eye space looking down −z).
    static Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    /// A projection of screen pixels (origin top-left, y down) onto GL clip space.
    static Mat4 orthoPixels(float width, float height);

    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    engine::Vec3 transformPoint(engine::Vec3 p) const;
    engine::Vec3 transformVector(engine::Vec3 v) const;
    /// x, y, z, w of the product with (p, 1).
    std::array<float, 4> transform4(engine::Vec3 p) const;
    /// Determinant of the upper 3×3 (negative for a mirroring placement).
    float determinant3() const;
    /// The inverse transpose of the upper 3×3, for normals.
    Mat3 normalMatrix() const;
};

/// The view matrix of a camera at `position` turned by `rotation`: the world seen looking along
/// its +z with its +y up, turned into GL's eye space (looking down −z).
Mat4 viewMatrix(engine::Vec3 position, engine::Quat rotation);

}  // namespace backends::sdl
