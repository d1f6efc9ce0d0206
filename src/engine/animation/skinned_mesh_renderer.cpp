// SkinnedMeshRenderer: blend-shape weights on the 0..100 scale (extrapolated above 100) and the
// vertices they produce.
#include <algorithm>
#include <cmath>

#include "engine_api/animation.h"
#include "engine_api/world.h"

namespace engine {

// Bends a mesh by weighted blend shapes and caches the result. Setting the mesh or changing a
// weight marks the cache dirty and raises the revision; the vertices and normals are worked out
// again only when deformedVertices or deformedNormals is next asked. Both answer references to the
// cache, whose contents change at the next rebuild.
SkinnedMeshRenderer::SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    setSharedMesh(std::move(mesh));
    setSharedMaterial(std::move(material));
}

void SkinnedMeshRenderer::setSharedMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    // Weights belong to the old mesh's shape numbers, so they all start again at 0.
    weights_.assign(static_cast<std::size_t>(blendShapeCount()), 0.0f);
    dirty_ = true;
    ++revision_;
}

void SkinnedMeshRenderer::setBlendShapeWeight(int index, float weight) {
    // The mesh's shapes may have grown since it was set.
    weights_.resize(static_cast<std::size_t>(blendShapeCount()), 0.0f);
    if (index < 0 || index >= blendShapeCount()) {
        world().log().error("SkinnedMeshRenderer on " + name() + ": blend shape " + std::to_string(index) +
                            " does not exist (" + std::to_string(blendShapeCount()) + " shapes)");
        return;
    }
    if (!std::isfinite(weight)) {
        world().log().error("SkinnedMeshRenderer on " + name() + ": blend shape weight is not a number");
        return;
    }
    // No upper bound: a body heavier than its modelled full shape keeps widening.
    const float kept = std::max(weight, 0.0f);
    float& slot = weights_[static_cast<std::size_t>(index)];
    // An equal weight keeps the cache and the revision, so setting the same value every frame
    // costs no rebuild.
    if (slot == kept) return;
    slot = kept;
    dirty_ = true;
    ++revision_;
}

float SkinnedMeshRenderer::getBlendShapeWeight(int index) const {
    // Shapes added to the mesh after the last resize have no slot yet and count as 0.
    if (index < 0 || static_cast<std::size_t>(index) >= weights_.size() || index >= blendShapeCount()) return 0;
    return weights_[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::rebuild() const {
    dirty_ = false;
    if (!mesh_) {
        vertices_.clear();
        normals_.clear();
        return;
    }
    vertices_ = mesh_->vertices();
    normals_ = mesh_->normals();
    bool normalsMoved = false;
    const int shapes = std::min(blendShapeCount(), static_cast<int>(weights_.size()));
    for (int s = 0; s < shapes; ++s) {
        // A weight of 100 adds the whole delta. At 150 the factor is 1.5, so a delta of 2 moves
        // the vertex by 3.
        const float f = weights_[static_cast<std::size_t>(s)] / 100.0f;
        if (f == 0) continue;
        const BlendShape& shape = mesh_->blendShape(s);
        for (std::size_t i = 0; i < vertices_.size(); ++i) vertices_[i] += shape.deltaVertices[i] * f;
        if (shape.deltaNormals.empty()) continue;
        normalsMoved = true;
        for (std::size_t i = 0; i < normals_.size(); ++i) normals_[i] += shape.deltaNormals[i] * f;
    }
    if (normalsMoved)
        for (Vec3& n : normals_) {
            // Summed deltas change a normal's length, and may cancel it out; one without a
            // direction then points up.
            const Vec3 unit = n.normalized();
            n = unit == Vec3{} ? Vec3{0, 1, 0} : unit;
        }
}

const std::vector<Vec3>& SkinnedMeshRenderer::deformedVertices() const {
    // The size test also catches a mesh that gained or lost vertices after it was set.
    if (dirty_ || vertices_.size() != (mesh_ ? mesh_->vertexCount() : 0)) rebuild();
    return vertices_;
}

const std::vector<Vec3>& SkinnedMeshRenderer::deformedNormals() const {
    if (dirty_ || normals_.size() != (mesh_ ? mesh_->vertexCount() : 0)) rebuild();
    return normals_;
}

}  // namespace engine
