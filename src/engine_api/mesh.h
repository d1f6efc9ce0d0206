// Meshes (the built-in shapes and meshes built from arrays), their blend shapes, and the
// renderers that draw a mesh with a material on an object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_api/component.h"
#include "engine_api/material.h"
#include "engine_api/math.h"

namespace engine {

/// An axis-aligned box.
struct Bounds {
    /// Corner with the smallest coordinates.
    Vec3 min;
    /// Corner with the largest coordinates.
    Vec3 max;
    /// The centre point.
    Vec3 center() const { return (min + max) * 0.5f; }
    /// The size along each axis.
    Vec3 size() const { return max - min; }
};

/// The arrays a mesh is built from. Triangles are index triples whose front face winds
/// clockwise seen from outside in our left-handed axes (+x right, +y up, +z forward), so that
/// the face normal cross(b − a, c − a) points outwards.
struct MeshData {
    /// Vertex positions.
    std::vector<Vec3> vertices;
    /// One unit normal per vertex; empty to compute them from the triangles.
    std::vector<Vec3> normals;
    /// One texture coordinate per vertex ((0, 0) bottom-left of the texture); empty for all (0, 0).
    std::vector<Vec2> uvs;
    /// Three vertex indices per triangle.
    std::vector<std::uint32_t> indices;
};

/// A target shape for blending: per-vertex offsets from the base mesh.
struct BlendShape {
    /// The shape's name.
    std::string name;
    /// Offset of each vertex at full weight (100).
    std::vector<Vec3> deltaVertices;
    /// Offset of each normal at full weight; empty when the shape leaves normals alone.
    std::vector<Vec3> deltaNormals;
};

/// Triangle geometry with normals, texture coordinates and blend shapes. Geometry is fixed once
/// made (renderers may cache it by identity); only blend shapes can be added.
class Mesh {
public:
    /// A box centred on the origin; 24 vertices so that each face has its own normals and
    /// texture coordinates (0..1 on each face).
    static std::shared_ptr<Mesh> box(Vec3 size = {1, 1, 1});
    /// A UV sphere centred on the origin (`segments` around, `rings` from pole to pole; at least
    /// 3 and 2).
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    /// A closed cylinder along y, centred on the origin, with `segments` sides (at least 3).
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2, int segments = 24);
    /// A capsule along y, centred on the origin: `height` is the whole length, caps included
    /// (raised to 2 × radius when shorter); `rings` per cap (at least 1).
    static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2, int segments = 24, int rings = 8);
    /// A flat plane in x and z facing +y, centred on the origin, split into `subdivisions` squares
    /// along each side (at least 1). Texture coordinates run 0..1 across it, v along +z.
    static std::shared_ptr<Mesh> plane(Vec2 size = {10, 10}, int subdivisions = 10);
    /// A single square in x and y facing −z (towards a camera that looks along +z), for
    /// billboards and pictures in the scene.
    static std::shared_ptr<Mesh> quad(Vec2 size = {1, 1});
    /// A mesh from arrays. Missing normals are computed from the triangles (area weighted).
    /// Returns null, with a reason in `error`, when the index count is not a multiple of three,
    /// an index is out of range, the normal or texture coordinate count does not match the
    /// vertices, or a value is not finite.
    static std::shared_ptr<Mesh> fromData(MeshData data, std::string name = "Mesh", std::string* error = nullptr);
    /// Area-weighted unit vertex normals for `vertices` and `indices` (indices must be in range).
    static std::vector<Vec3> computeNormals(const std::vector<Vec3>& vertices,
                                            const std::vector<std::uint32_t>& indices);

    /// The mesh's name.
    const std::string& name() const { return name_; }
    /// Vertex positions.
    const std::vector<Vec3>& vertices() const { return data_.vertices; }
    /// Unit vertex normals, one per vertex.
    const std::vector<Vec3>& normals() const { return data_.normals; }
    /// Texture coordinates, one per vertex.
    const std::vector<Vec2>& uvs() const { return data_.uvs; }
    /// Three vertex indices per triangle.
    const std::vector<std::uint32_t>& indices() const { return data_.indices; }
    /// Number of vertices.
    std::size_t vertexCount() const { return data_.vertices.size(); }
    /// Number of triangles.
    std::size_t triangleCount() const { return data_.indices.size() / 3; }
    /// The box around every vertex (empty box at the origin for no vertices).
    Bounds bounds() const { return bounds_; }

    /// Adds a blend shape. Returns false, with a reason in `error`, when the offsets do not have
    /// one entry per vertex (normal offsets may be empty) or hold non-finite values.
    bool addBlendShape(BlendShape shape, std::string* error = nullptr);
    /// Number of blend shapes.
    int blendShapeCount() const { return static_cast<int>(shapes_.size()); }
    /// The blend shape at `index` (0 ≤ index < blendShapeCount()).
    const BlendShape& blendShape(int index) const { return shapes_.at(static_cast<std::size_t>(index)); }
    /// The index of the blend shape called `name`, or −1.
    int blendShapeIndex(const std::string& name) const;

private:
    Mesh(MeshData data, std::string name);
    MeshData data_;
    std::string name_;
    Bounds bounds_;
    std::vector<BlendShape> shapes_;
};

/// Base of the components that draw geometry with a material: it holds the material and says
/// whether it is drawn.
class Renderer : public Component {
public:
    /// The material shared with other renderers (may be null: the renderer draws with a plain
    /// white material).
    const std::shared_ptr<Material>& sharedMaterial() const { return shared_; }
    /// Uses `m` as this renderer's material, shared with whoever else holds it; drops the
    /// renderer's own copy, if any.
    void setSharedMaterial(std::shared_ptr<Material> m);
    /// This renderer's own material: on first use a copy of the shared material (or a new white
    /// one) that from then on is the renderer's material, so changes affect this renderer only.
    std::shared_ptr<Material> material();
    /// The material the renderer draws with: its own copy if made, else the shared one (may be
    /// null).
    const std::shared_ptr<Material>& drawnMaterial() const { return own_ ? own_ : shared_; }

    /// True when a renderer should draw it: enabled and its object active in the hierarchy.
    bool isVisible() const { return isActiveAndEnabled(); }

private:
    std::shared_ptr<Material> shared_;
    std::shared_ptr<Material> own_;
};

/// Draws a mesh with a material at its object's transform.
class MeshRenderer : public Renderer {
public:
    /// A renderer without a mesh (nothing is drawn until one is set).
    MeshRenderer() = default;
    /// A renderer of `mesh` with the shared material `material`.
    explicit MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material = nullptr);
    /// The mesh drawn (may be null).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    /// Sets the mesh drawn.
    void setMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
