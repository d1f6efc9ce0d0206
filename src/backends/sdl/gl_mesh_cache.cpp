// Mesh uploads: one interleaved vertex buffer and one index buffer per mesh, in a vertex array
// with the shared attribute slots.
#include "backends/sdl/gl_mesh_cache.h"

#include <span>
#include <vector>

#include "backends/sdl/gl_program.h"

namespace backends::sdl {

namespace {

// Keeps GPU copies of meshes and hands out pointers to them for drawing. Both get overloads
// flatten their data with interleave and upload it through build; a draw item without a skin goes
// to the fixed-mesh path. Fixed copies are keyed by mesh address, skinned ones by skin id, with a
// revision deciding when vertices are sent again. endFrame advances the frame counter and evicts,
// so returned pointers must not be kept past it. This limit counts undrawn frames: a skin last
// used in frame 10 goes at the end of frame 130.
constexpr std::uint64_t kSkinnedKeepFrames = 120;

std::vector<float> interleave(std::span<const engine::Vec3> positions, std::span<const engine::Vec3> normals,
                              const std::vector<engine::Vec2>& uvs) {
    std::vector<float> out;
    out.reserve(positions.size() * 8);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const engine::Vec3 p = positions[i];
        // Positions set the vertex count; a mesh with too few normals gets an upward one, and
        // missing texture coordinates get a default Vec2.
        const engine::Vec3 n = i < normals.size() ? normals[i] : engine::Vec3{0, 1, 0};
        const engine::Vec2 uv = i < uvs.size() ? uvs[i] : engine::Vec2{};
        out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    return out;
}

void build(GlMesh& gl, const std::vector<float>& vertexData, const std::vector<std::uint32_t>& indices,
           GLenum usage) {
    gl.vertexArray = makeVertexArray();
    gl.vertices = makeBuffer();
    gl.indices = makeBuffer();
    // The vertex array records the index buffer and attribute layout set while it is bound, so it
    // must be bound before them.
    glBindVertexArray(gl.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexData.size() * sizeof(float)), vertexData.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Eight floats make 32 bytes per vertex: position at byte 0, normal at 12, texture coordinate
    // at 24. This must match the order in interleave.
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    // Unbinding keeps later index buffer bindings from altering this mesh's vertex array.
    glBindVertexArray(0);
    gl.indexCount = static_cast<GLsizei>(indices.size());
}

}  // namespace

const GlMesh* GlMeshCache::get(const std::shared_ptr<const engine::Mesh>& mesh) {
    if (!mesh || mesh->triangleCount() == 0) return nullptr;
    auto [it, added] = meshes_.try_emplace(mesh.get());
    MeshEntry& e = it->second;
    // A new mesh can be allocated at the address of a destroyed one. The expired weak pointer
    // reveals this, and resetting the entry frees the old GL objects before the new upload.
    if (!added && e.source.expired()) {
        e = MeshEntry{};
        added = true;
    }
    if (added) {
        e.source = mesh;
        build(e.gl, interleave(mesh->vertices(), mesh->normals(), mesh->uvs()), mesh->indices(), GL_STATIC_DRAW);
    }
    return &e.gl;
}

const GlMesh* GlMeshCache::get(const engine::MeshDraw& item) {
    if (!item.skin) return get(item.mesh);
    const std::shared_ptr<const engine::Mesh>& mesh = item.mesh;
    if (!mesh || mesh->triangleCount() == 0) return nullptr;
    const engine::DrawSkin& skin = *item.skin;
    // A first use creates an entry whose weak pointer is empty, so it takes the full build below.
    SkinnedEntry& e = skinned_[skin.id];
    e.lastUsed = frame_;
    const bool sameMesh = !e.mesh.expired() && e.mesh.lock() == mesh;
    // Another mesh brings its own triangles and texture coordinates, so everything is rebuilt, and
    // assigning the new handles deletes the old objects.
    if (!sameMesh) {
        e.mesh = mesh;
        e.revision = skin.revision;
        build(e.gl, interleave(skin.vertices, skin.normals, mesh->uvs()), mesh->indices(), GL_DYNAMIC_DRAW);
    } else if (e.revision != skin.revision) {
        // Only vertices changed: the buffer name stays the same, so the vertex array and index
        // buffer remain valid. An equal revision skips even the interleaving.
        e.revision = skin.revision;
        const std::vector<float> data = interleave(skin.vertices, skin.normals, mesh->uvs());
        glBindBuffer(GL_ARRAY_BUFFER, e.gl.vertices.get());
        // A fresh store each time, so the driver need not wait for the previous frame's draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_DYNAMIC_DRAW);
    }
    return &e.gl;
}

void GlMeshCache::endFrame() {
    ++frame_;
    // Erasing an entry deletes its GL objects, so the context must be current here.
    std::erase_if(meshes_, [](const auto& kv) { return kv.second.source.expired(); });
    std::erase_if(skinned_, [this](const auto& kv) {
        return kv.second.mesh.expired() || frame_ - kv.second.lastUsed > kSkinnedKeepFrames;
    });
}

}  // namespace backends::sdl
