// The 3D scene as a drawing backend sees it: the cameras, the meshes with their materials and
// placements, particle billboards and 3D texts, listed once per frame by the engine from the
// world's objects, so that a backend draws the list and never walks the scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine_api/camera.h"
#include "engine_api/material.h"
#include "engine_api/math.h"
#include "engine_api/mesh.h"
#include "engine_api/ref.h"
#include "engine_api/texture.h"
#include "engine_api/ui_graphics.h"

namespace engine {

class Object;
class World;

/// A placement as a 4×4 matrix, column-major (`m[col * 4 + row]`), the layout GPU APIs read.
struct Matrix4 {
    /// The sixteen numbers, column after column; the identity by default.
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    /// The number in `row` and `col` (0 to 3).
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    /// Translation × rotation × scale.
    static Matrix4 trs(Vec3 translation, Quat rotation, Vec3 scale);
    /// The placement of `object` in the world: its local values composed up through its parents,
    /// so the skew of an unevenly scaled, rotated parent is kept.
    static Matrix4 placementOf(const Object& object);
    /// The product a × b (b applied first).
    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
    /// The image of the point `p`.
    Vec3 transformPoint(Vec3 p) const;
    /// The length of the image of local axis `col` (0 x, 1 y, 2 z): the scale along it.
    float axisScale(int col) const;
    /// Determinant of the upper 3×3; negative for a mirroring placement.
    float determinant3() const;
};

/// A material as it is drawn this frame: the values a backend needs, with the flags that say
/// how, read from the component's material (a plain white one when it has none).
struct DrawMaterial {
    /// The main colour; its alpha matters only when `blend` is not Opaque.
    Color color;
    /// The main texture; null for the plain colour.
    std::shared_ptr<const Texture> texture;
    /// Tiling and offset of the main texture: uv × tiling + offset.
    Vec2 tiling{1, 1};
    /// See `tiling`.
    Vec2 offset{0, 0};
    /// Shine of the key light's highlight, 0 to 1.
    float glossiness = Material::kDefaultGlossiness;
    /// How the surface combines with what is behind it.
    BlendMode blend = BlendMode::Opaque;
    /// Which faces are drawn.
    CullMode cull = CullMode::Back;
    /// Whether lights shade it.
    bool lit = true;
};

/// The blend-shape state of a skinned mesh this frame.
struct DrawSkin {
    /// One weight per blend shape of the mesh, on the 0 to 100 scale (above 100 the shape is
    /// carried further the same way).
    std::vector<float> weights;
    /// The vertices with the weights applied, one per mesh vertex. Owned by the renderer
    /// component: valid until the world changes again, which is enough to draw this frame.
    std::span<const Vec3> vertices;
    /// The normals with the weights applied, like `vertices`.
    std::span<const Vec3> normals;
    /// Identifies the renderer component across frames (its handle slot and generation), so a
    /// backend can keep one GPU copy per skinned renderer.
    std::uint64_t id = 0;
    /// Changes whenever `vertices` or `normals` change.
    std::uint64_t revision = 0;
};

/// One mesh to draw: a mesh renderer's or a skinned mesh renderer's.
struct MeshDraw {
    /// The mesh (never null; at least one triangle). For a skinned mesh its triangles and
    /// texture coordinates are drawn with the skin's vertices and normals.
    std::shared_ptr<const Mesh> mesh;
    /// How it looks.
    DrawMaterial material;
    /// Where it is.
    Matrix4 placement;
    /// A sphere around the mesh in world space: for culling and for the order of drawing.
    Vec3 center;
    /// See `center`.
    float radius = 0;
    /// False when the sphere may not hold what is drawn (blend shapes can push a body past the
    /// mesh's bounds): such a mesh is never culled.
    bool cullable = true;
    /// Opaque and lit: it shades what lies behind it from the key light.
    bool castsShadow = true;
    /// Set for a skinned mesh.
    std::optional<DrawSkin> skin;
    /// The object it is on, for tests and debugging.
    Ref<Object> object;
};

/// One particle as a billboard: a square facing the camera.
struct ParticleBillboard {
    /// Centre in the world.
    Vec3 position;
    /// Length of a side in world units.
    float size = 0;
    /// Colour with opacity: the particle's colour now times the material's colour.
    Color color;
};

/// The live particles of one particle system.
struct ParticleDraw {
    /// The picture of each particle; null for a soft round dot.
    std::shared_ptr<const Texture> texture;
    /// Added to what is behind (the material is Additive) instead of mixed by opacity.
    bool additive = false;
    /// Oldest first (at least one).
    std::vector<ParticleBillboard> particles;
    /// The object of the system, for tests and debugging.
    Ref<Object> object;
};

/// One 3D text: a line of letters standing in the scene at its object.
struct TextDraw {
    /// The text (never empty).
    std::string text;
    /// Font size in font units.
    int fontSize = 32;
    /// World units per font unit, before the object's scale.
    float characterSize = 0.1f;
    /// Colour of the letters.
    Color color;
    /// Which point of the text block sits at the object's position.
    ui::TextAnchor anchor = ui::TextAnchor::MiddleCenter;
    /// The widest the line may be before the placement (0: no limit); a longer one is drawn smaller.
    float maxWidth = 0;
    /// Where the text block is: its x runs along the line, its y up the letters.
    Matrix4 placement;
    /// The object's position in the world.
    Vec3 position;
    /// The object, for tests and debugging.
    Ref<Object> object;
};

/// One 2D sprite standing in the scene at its object.
struct SpriteDraw {
    /// The picture (never null).
    std::shared_ptr<const Sprite> sprite;
    /// The tint multiplied with the picture.
    Color color;
    /// The object's placement in the world; the sprite faces along its forward axis.
    Matrix4 placement;
    /// The object, for tests and debugging.
    Ref<Object> object;
};

/// One camera that is on.
struct CameraView {
    /// Position and rotation in the world; it looks along `forward`.
    Vec3 position;
    /// See `position`.
    Quat rotation;
    /// World directions of the camera's forward (+z), right (+x) and up (+y).
    Vec3 forward;
    /// See `forward`.
    Vec3 right;
    /// See `forward`.
    Vec3 up;
    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    /// Distances of the clipping planes.
    float nearClip = 0.3f;
    /// See `nearClip`.
    float farClip = 1000;
    /// Width over height of what it draws.
    float aspect = 1;
    /// The part of the screen it draws into.
    ViewportRect rect;
    /// The colour its rectangle is cleared to, when `clearsColor`.
    Color background;
    /// False for an overlay camera that keeps the colour already drawn.
    bool clearsColor = true;
    /// The camera's object, for tests and debugging.
    Ref<Object> object;
};

/// Everything a backend draws of the 3D scene in one frame.
struct SceneDrawList {
    /// The cameras that are on, in drawing order (by depth).
    std::vector<CameraView> cameras;
    /// Index in `cameras` of the main camera (see `Camera::main`); −1 when no camera is on.
    int mainCamera = -1;
    /// Meshes of active objects whose renderer is on, in the objects' creation order.
    std::vector<MeshDraw> meshes;
    /// Particle systems that are on and have live particles, in creation order.
    std::vector<ParticleDraw> particles;
    /// 3D texts that are on and not empty, in creation order.
    std::vector<TextDraw> texts;
    /// Sprites that are on and have a picture, in creation order.
    std::vector<SpriteDraw> sprites;

    /// Empties every list, keeping the memory for the next frame.
    void clear();
};

/// Lists what `world` shows now: every camera that is on, and the meshes, skinned meshes,
/// particle systems, 3D texts and sprites that are on (their component enabled, their object active and
/// not being destroyed). A drawing backend calls this once per frame, in the render phase.
SceneDrawList buildSceneDrawList(const World& world);
/// The same into `out`, reusing its memory.
void buildSceneDrawList(const World& world, SceneDrawList& out);

}  // namespace engine
