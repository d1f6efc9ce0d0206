// The 3D draw list, built from the world's objects. It lives with the animation models because
// it reads every kind of scene drawable: meshes, skinned meshes, particle systems and 3D texts.
#include "engine_api/scene_draw_list.h"

#include <algorithm>
#include <optional>

#include "engine_api/animation.h"
#include "engine_api/object.h"
#include "engine_api/particles.h"
#include "engine_api/sprite_renderer.h"
#include "engine_api/world.h"

namespace engine {

// Turns a world into flat lists of cameras, meshes, particles, texts and sprites that can be drawn
// without walking the objects again. buildSceneDrawList empties the lists, records the cameras,
// then sorts the active components of each live object into the list for their kind. The matrix
// functions here give each drawable its world placement by joining the local transforms up the
// parent chain. The entries keep plain pointers to their objects, so a list must not be used after
// those objects are gone.
Matrix4 Matrix4::trs(Vec3 t, Quat q, Vec3 s) {
    q = q.normalized();
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4 r;
    // Storage is column by column: row 1, column 3 lands in m[13]. The bottom row is not written
    // here and stays as a new Matrix4 has it.
    auto put = [&r](int row, int col, float v) { r.m[static_cast<std::size_t>(col * 4 + row)] = v; };
    put(0, 0, (1 - 2 * (y * y + z * z)) * s.x);
    put(0, 1, (2 * (x * y - z * w)) * s.y);
    put(0, 2, (2 * (x * z + y * w)) * s.z);
    put(1, 0, (2 * (x * y + z * w)) * s.x);
    put(1, 1, (1 - 2 * (x * x + z * z)) * s.y);
    put(1, 2, (2 * (y * z - x * w)) * s.z);
    put(2, 0, (2 * (x * z - y * w)) * s.x);
    put(2, 1, (2 * (y * z + x * w)) * s.y);
    put(2, 2, (1 - 2 * (x * x + y * y)) * s.z);
    put(0, 3, t.x);
    put(1, 3, t.y);
    put(2, 3, t.z);
    return r;
}

Matrix4 Matrix4::placementOf(const Object& object) {
    const Matrix4 local = trs(object.localPosition(), object.localRotation(), object.localScale());
    // The parent stands on the left, so a point goes through the child's own transform first. With
    // a parent at x = 10 scaled by 2 and a child at x = 1, the child's origin lands at 10 + 2 * 1
    // = 12. Swapping the factors would give 11.
    return object.parent() ? placementOf(*object.parent()) * local : local;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            // Each sum reads both inputs in full while the result goes to a separate matrix, so a
            // product can be assigned back to one of its own factors.
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
            r.m[static_cast<std::size_t>(col * 4 + row)] = s;
        }
    return r;
}

// The translation is added and the bottom row ignored, so this fits placements but not a
// perspective projection, which needs a divide.
Vec3 Matrix4::transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// A column's length is the scale along that local axis after all parents. The sign is lost: a
// scale of -2 answers 2, and mirroring shows only in determinant3.
float Matrix4::axisScale(int col) const { return Vec3{at(0, col), at(1, col), at(2, col)}.length(); }

// Negative when the placement mirrors, which turns the triangles' winding round: a scale of (-1,
// 1, 1) gives -1. Zero means that the object is flattened.
float Matrix4::determinant3() const {
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

void SceneDrawList::clear() {
    cameras.clear();
    // Must be reset with the lists: buildSceneDrawList writes it only when it meets the main
    // camera, so an old index would otherwise outlive its camera.
    mainCamera = -1;
    meshes.clear();
    particles.clear();
    texts.clear();
    sprites.clear();
}

namespace {

DrawMaterial drawMaterial(const Material* m) {
    DrawMaterial d;
    if (!m) return d;  // a plain white, opaque, lit surface
    d.color = m->color();
    d.texture = m->mainTexture();
    d.tiling = m->mainTextureScale();
    d.offset = m->mainTextureOffset();
    d.glossiness = std::clamp(m->getFloat(Material::kGlossiness, Material::kDefaultGlossiness), 0.0f, 1.0f);
    d.blend = m->blendMode();
    d.cull = m->cullMode();
    d.lit = m->lit();
    return d;
}

CameraView cameraView(const Camera& c) {
    Object& o = c.object();
    CameraView v;
    v.position = o.position();
    v.rotation = o.rotation();
    v.forward = o.forward();
    v.right = o.right();
    v.up = o.up();
    v.fieldOfView = c.fieldOfView();
    v.nearClip = c.nearClipPlane();
    v.farClip = c.farClipPlane();
    v.aspect = c.aspect();
    v.rect = c.rect();
    v.background = c.backgroundColor();
    v.clearsColor = c.clearsColor();
    v.object = &o;
    return v;
}

/// The placement of one object, worked out the first time one of its components needs it.
class LazyPlacement {
public:
    explicit LazyPlacement(const Object& o) : object_(o) {}
    // Walks the parent chain once at most, however many drawables the object carries. An object
    // with only particles never pays for it, as addParticles does not ask. The answer refers into
    // this helper, so callers copy it into their entry.
    const Matrix4& get() {
        if (!placement_) placement_ = Matrix4::placementOf(object_);
        return *placement_;
    }

private:
    const Object& object_;
    std::optional<Matrix4> placement_;
};

// The mesh must not be null; buildSceneDrawList checks that, and that it has triangles, before
// calling.
void addMesh(SceneDrawList& out, Object& o, LazyPlacement& placement, const Renderer& r,
             const std::shared_ptr<Mesh>& mesh) {
    MeshDraw d;
    d.mesh = mesh;
    d.material = drawMaterial(r.drawnMaterial().get());
    d.placement = placement.get();
    const Bounds b = mesh->bounds();
    d.center = d.placement.transformPoint(b.center());
    // A sphere round the box: half its diagonal times the largest axis scale. A box of 2 by 2 by 1
    // has a diagonal of 3, so a radius of 1.5; with axis scales 1, 3 and 2 it becomes 4.5.
    d.radius = b.size().length() * 0.5f *
               std::max({d.placement.axisScale(0), d.placement.axisScale(1), d.placement.axisScale(2)});
    // See-through and unlit surfaces cast no shadow.
    d.castsShadow = d.material.blend == BlendMode::Opaque && d.material.lit;
    d.object = &o;
    out.meshes.push_back(std::move(d));
}

void addSkin(MeshDraw& d, const SkinnedMeshRenderer& r) {
    DrawSkin s;
    s.weights.reserve(static_cast<std::size_t>(r.blendShapeCount()));
    for (int i = 0; i < r.blendShapeCount(); ++i) s.weights.push_back(r.getBlendShapeWeight(i));
    s.vertices = r.deformedVertices();
    s.normals = r.deformedNormals();
    // The slot fills the upper 32 bits and the generation the lower, so slot 3 in generation 2
    // gives 12884901890. Two renderers that use the same slot in turn stay distinct as long as
    // their generations differ.
    s.id = std::uint64_t{r.handleSlot()} << 32 | r.handleGeneration();
    // Goes up when the mesh is set or a weight changes, so an unchanged id and revision mean the
    // same weights on the same mesh.
    s.revision = r.revision();
    d.skin = std::move(s);
    // Blend shapes can push a skinned body past its base bounds.
    d.cullable = false;
}

void addParticles(SceneDrawList& out, Object& o, const ParticleSystem& ps) {
    ParticleDraw d;
    const Material* mat = ps.material.get();
    if (mat) d.texture = mat->mainTexture();
    d.additive = mat && mat->blendMode() == BlendMode::Additive;
    // Without a material the tint is a default Color and the blend is not additive.
    const Color tint = mat ? mat->color() : Color{};
    d.particles.reserve(ps.particles().size());
    for (const Particle& p : ps.particles()) {
        const Color k = ps.colorOf(p);
        // Channels multiply, alpha included: a particle faded to 0.5 under a material of alpha 0.5
        // ends at 0.25.
        const Color tinted{k.r * tint.r, k.g * tint.g, k.b * tint.b, k.a * tint.a};
        d.particles.push_back({ps.worldPositionOf(p), p.size, tinted});
    }
    d.object = &o;
    out.particles.push_back(std::move(d));
}

void addText(SceneDrawList& out, Object& o, LazyPlacement& placement, const ui::Text3D& t) {
    TextDraw d;
    d.text = t.text();
    d.fontSize = t.fontSize();
    d.characterSize = t.characterSize;
    d.color = t.color;
    d.anchor = t.anchor;
    d.maxWidth = t.maxWidth;
    d.placement = placement.get();
    d.position = o.position();
    d.object = &o;
    out.texts.push_back(std::move(d));
}

void addSprite(SceneDrawList& out, Object& o, LazyPlacement& placement, const SpriteRenderer& sp) {
    SpriteDraw d;
    d.sprite = sp.sprite;
    d.color = sp.color;
    d.placement = placement.get();
    d.object = &o;
    out.sprites.push_back(std::move(d));
}

}  // namespace

void buildSceneDrawList(const World& world, SceneDrawList& out) {
    out.clear();
    const Camera* main = Camera::main(world);
    for (const Camera* c : Camera::allCameras(world)) {
        // The size before the push is the index this camera is about to get. If the main camera is
        // not among them, the index stays -1.
        if (c == main) out.mainCamera = static_cast<int>(out.cameras.size());
        out.cameras.push_back(cameraView(*c));
    }
    for (Object* o : world.allObjects()) {
        // An object waiting to be destroyed is still in the world's list, so it has to be left out
        // by hand.
        if (!o->activeInHierarchy() || o->pendingDestroy()) continue;
        LazyPlacement placement(*o);
        for (const auto& c : o->components()) {
            const Component* comp = c.get();
            if (!comp->isActiveAndEnabled()) continue;
            // The first matching type wins, so a component adds to one list at most. Drawables
            // with nothing to show, such as an empty text or a sprite without a texture, add no
            // entry.
            if (const auto* mr = dynamic_cast<const MeshRenderer*>(comp)) {
                if (mr->mesh() && mr->mesh()->triangleCount() > 0) addMesh(out, *o, placement, *mr, mr->mesh());
            } else if (const auto* sr = dynamic_cast<const SkinnedMeshRenderer*>(comp)) {
                if (!sr->sharedMesh() || sr->sharedMesh()->triangleCount() == 0) continue;
                addMesh(out, *o, placement, *sr, sr->sharedMesh());
                // Has to follow addMesh directly, since back() is the entry that call just added.
                addSkin(out.meshes.back(), *sr);
            } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(comp)) {
                if (ps->particleCount() > 0) addParticles(out, *o, *ps);
            } else if (const auto* t = dynamic_cast<const ui::Text3D*>(comp)) {
                if (!t->text().empty()) addText(out, *o, placement, *t);
            } else if (const auto* sp = dynamic_cast<const SpriteRenderer*>(comp)) {
                if (sp->sprite && sp->sprite->texture()) addSprite(out, *o, placement, *sp);
            }
        }
    }
}

SceneDrawList buildSceneDrawList(const World& world) {
    SceneDrawList list;
    buildSceneDrawList(world, list);
    return list;
}

}  // namespace engine
