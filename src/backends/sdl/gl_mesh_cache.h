// GPU copies of meshes: fixed meshes uploaded once per mesh, skinned meshes per renderer with
// their blend shapes applied, uploaded again whenever the drawn vertices change.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "backends/sdl/gl_handles.h"
#include "engine_api/mesh.h"
#include "engine_api/scene_draw_list.h"

namespace backends::sdl {

/// A mesh ready to draw: interleaved position, normal and texture coordinate, and triangles.
struct GlMesh {
    GlVertexArray vertexArray;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei indexCount = 0;
};

class GlMeshCache {
public:
    /// The GPU copy of a fixed mesh; null for a null or empty mesh.
    const GlMesh* get(const std::shared_ptr<const engine::Mesh>& mesh);
    /// The GPU copy of what a listed mesh draws now: its skin's vertices when it has one.
    const GlMesh* get(const engine::MeshDraw& item);
    /// Frees copies of meshes that are gone and of skinned renderers not drawn for a while.
    void endFrame();
    std::size_t size() const { return meshes_.size() + skinned_.size(); }

private:
    struct MeshEntry {
        std::weak_ptr<const engine::Mesh> source;
        GlMesh gl;
    };
    struct SkinnedEntry {
        std::weak_ptr<const engine::Mesh> mesh;
        std::uint64_t revision = 0;
        std::uint64_t lastUsed = 0;
        GlMesh gl;
    };
    std::map<const engine::Mesh*, MeshEntry> meshes_;
    // By the skinned renderer's identity (DrawSkin::id).
    std::map<std::uint64_t, SkinnedEntry> skinned_;
    std::uint64_t frame_ = 0;
};

}  // namespace backends::sdl
