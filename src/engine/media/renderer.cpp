// Renderer: the shared material and the renderer's own copy of it; the mesh renderer.
#include "engine_api/mesh.h"

namespace engine {

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
    shared_ = std::move(m);
    own_.reset();
}

std::shared_ptr<Material> Renderer::material() {
    if (!own_) own_ = shared_ ? shared_->clone() : std::make_shared<Material>();
    return own_;
}

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : mesh_(std::move(mesh)) {
    setSharedMaterial(std::move(material));
}

}  // namespace engine
