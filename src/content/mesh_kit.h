// Helpers for the generated models: meshes joined from placed parts, and the few shapes the
// built-in set lacks (torus, cone).
#pragma once

#include <memory>
#include <string>

#include "engine_api/math.h"
#include "engine_api/mesh.h"

namespace content {

/// Joins copies of meshes, each moved, turned and scaled, into one mesh (one renderer, one material).
class MeshParts {
public:
    /// Adds `mesh` scaled by `scale`, then turned by the Euler angles `eulerDegrees`, then moved to `position`.
    MeshParts& add(const engine::Mesh& mesh, engine::Vec3 position, engine::Vec3 eulerDegrees = {},
                   engine::Vec3 scale = {1, 1, 1});
    /// The joined mesh; null only if a part held invalid data.
    std::shared_ptr<engine::Mesh> build(std::string name);

private:
    engine::MeshData data_;
};

/// A ring around y: `radius` from the centre to the middle of the tube, `tube` the tube's radius.
std::shared_ptr<engine::Mesh> makeTorus(float radius, float tube, int segments = 24, int sides = 12);
/// A cone along y from a base of `radius` at −height/2 to a point at +height/2, base closed.
std::shared_ptr<engine::Mesh> makeCone(float radius, float height, int segments = 20);

}  // namespace content
