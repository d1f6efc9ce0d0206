// The 3D pass over the engine's draw list. Opaque meshes are drawn nearest first (the depth test
// then skips hidden pixels early, which matters on a software renderer), the copies of one mesh
// with one texture together in instanced draws; blended things follow, farthest first.
#include "backends/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace backends::sdl {

using engine::Color;
using engine::Vec3;

namespace {

/// The six planes of a view-projection's frustum (inward normals, not normalised).
struct Frustum {
    // Each plane is a, b, c, d; a point is on the inner side when a*x + b*y + c*z + d is at least
    // 0.
    std::array<std::array<float, 4>, 6> planes{};

    // Clip space keeps -w <= x <= w, and likewise y and z. Row 3 plus row i gives the lower bound
    // of an axis, row 3 minus row i the upper one.
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                auto& p = planes[static_cast<std::size_t>(i * 2 + s)];
                const float sign = s == 0 ? 1.0f : -1.0f;
                for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = vp.at(3, c) + sign * vp.at(i, c);
            }
    }
    // True only when the sphere lies wholly behind one plane. A sphere near a corner can be
    // outside and still be kept, which costs a draw but never loses a visible mesh.
    bool outside(Vec3 c, float radius) const {
        for (const auto& p : planes) {
            // The planes are not normalised, so the value is divided by the normal's length to
            // compare it with a radius in world units.
            const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // A plane without a normal cannot reject anything, and dividing by its length would be
            // a division by zero.
            if (len <= 0) continue;
            if ((p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3]) / len < -radius) return true;
        }
        return false;
    }
};

// Alpha blending has separate factors so that the target's alpha adds up as coverage: 0.5 drawn
// over 1 gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA for both would give 0.75.
void setBlending(engine::BlendMode mode) {
    if (mode == engine::BlendMode::Additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

/// A rectangle in normalised device coordinates that holds all a bounding sphere may cover on
/// screen, with the range of distances from the camera it spans; the whole screen at every
/// distance when the sphere reaches behind the camera or has no bounds.
struct ScreenBox {
    float x0 = -1, y0 = -1, x1 = 1, y1 = 1;
    float near = -std::numeric_limits<float>::max(), far = std::numeric_limits<float>::max();
    bool everywhere = true;

    /// Whether the two may cover one pixel at one distance: only then does the order in which
    /// they are drawn make a difference to the picture.
    bool overlaps(const ScreenBox& o) const {
        return everywhere || o.everywhere ||
               (x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1 && near <= o.far && o.near <= far);
    }
    /// Widens the rectangle to hold world point `p` on screen; false when `p` is at or behind
    /// the camera's plane, where it has no place on screen.
    bool take(const Mat4& vp, Vec3 p) {
        float clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = vp.at(row, 0) * p.x + vp.at(row, 1) * p.y + vp.at(row, 2) * p.z + vp.at(row, 3);
        if (clip[3] <= 1e-4f) return false;
        const float x = clip[0] / clip[3], y = clip[1] / clip[3];
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        return true;
    }
    void unite(const ScreenBox& o) {
        everywhere = everywhere || o.everywhere;
        x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
        near = std::min(near, o.near), far = std::max(far, o.far);
    }
};

/// For a bounding sphere at `depth` (its centre's distance along the camera's forward axis).
ScreenBox screenBoxOf(const Mat4& vp, Vec3 c, float r, float depth, bool bounded) {
    ScreenBox box;
    if (!bounded || !std::isfinite(r) || !std::isfinite(depth)) return box;
    // A small margin on the distances keeps two spheres that only touch apart from each other.
    const float margin = 1e-3f * (1 + std::fabs(depth)) + 1e-3f * r;
    box = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
           -std::numeric_limits<float>::max(), depth - r - margin, depth + r + margin, false};
    // The corners of the cube around the sphere.
    for (int i = 0; i < 8; ++i)
        if (!box.take(vp, {c.x + ((i & 1) ? r : -r), c.y + ((i & 2) ? r : -r), c.z + ((i & 4) ? r : -r)}))
            return ScreenBox{};
    return box;
}

/// For a blended quad: its order matters wherever it overlaps on screen, at any distance.
ScreenBox screenBoxOf(const Mat4& vp, const std::array<Vec3, 4>& corners) {
    ScreenBox box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), false};
    for (const Vec3& p : corners)
        if (!box.take(vp, p)) return ScreenBox{};
    return box;
}

/// Blended quads (texts, sprites) gathered by texture so the batch draws each texture's quads in
/// one run. A quad joins an earlier texture's group only past groups it cannot touch on screen:
/// wherever two quads overlap they are blended in the listed order, as before.
class QuadGroups {
public:
    void add(GLuint texture, const std::array<Vec3, 4>& corners, UvRect uv, engine::Color color, const Mat4& vp) {
        const ScreenBox box = screenBoxOf(vp, corners);
        Group* join = nullptr;
        for (auto g = groups_.rbegin(); g != groups_.rend(); ++g) {
            if (g->texture == texture) {
                join = &*g;
                break;
            }
            if (g->box.overlaps(box)) break;
        }
        if (!join) join = &groups_.emplace_back(Group{texture, box, {}});
        else join->box.unite(box);
        join->quads.push_back({corners, uv, color});
    }
    void drawInto(GlSpriteBatch& batch) const {
        for (const Group& g : groups_)
            for (const Quad& q : g.quads) batch.add(g.texture, q.corners, q.uv, q.color);
    }

private:
    struct Quad {
        std::array<Vec3, 4> corners;
        UvRect uv;
        engine::Color color;
    };
    struct Group {
        GLuint texture;
        ScreenBox box;
        std::vector<Quad> quads;
    };
    std::vector<Group> groups_;
};

/// The column (0 left, 1 centre, 2 right) and row (0 top, 1 middle, 2 bottom) of an anchor.
int anchorColumn(engine::ui::TextAnchor a) { return static_cast<int>(a) % 3; }
// Both helpers rely on the enum listing the anchors row by row from the top left: value 5 is
// column 2, row 1.
int anchorRow(engine::ui::TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace

/// A listed mesh with what the GL pass works out once per frame: its GPU copy and matrices.
struct SceneRenderer::MeshItem {
    // Both pointers are borrowed, from the draw list and from the mesh cache, so items must not
    // outlive the draw call that made them.
    const engine::MeshDraw* draw = nullptr;
    const GlMesh* mesh = nullptr;
    Mat4 model;
    Mat3 normal;
    bool mirrored = false;
    bool blended = false;
};

std::vector<SceneRenderer::MeshItem> SceneRenderer::prepare(const engine::SceneDrawList& list) {
    std::vector<MeshItem> items;
    items.reserve(list.meshes.size());
    for (const engine::MeshDraw& d : list.meshes) {
        const GlMesh* mesh = gl_.meshes.get(d);
        // A mesh without a GPU copy is left out here, so neither the shadow pass nor any camera
        // has to test for null.
        if (!mesh) continue;
        MeshItem item;
        item.draw = &d;
        item.mesh = mesh;
        item.model = Mat4::from(d.placement);
        item.normal = item.model.normalMatrix();
        // A negative determinant means an odd number of mirrored axes: scale (-1, 1, 1) gives -1,
        // while (-1, -1, 1) gives 1 and keeps the winding.
        item.mirrored = item.model.determinant3() < 0;
        item.blended = d.material.blend != engine::BlendMode::Opaque;
        items.push_back(item);
    }
    return items;
}

void SceneRenderer::draw(const engine::SceneDrawList& list, int width, int height, int originX, int originY) {
    stats_ = {};
    originX_ = originX;
    originY_ = originY;
    glViewport(originX, originY, width, height);
    glDisable(GL_SCISSOR_TEST);
    const std::vector<engine::CameraView>& cameras = list.cameras;
    if (cameras.empty() || !cameras.front().clearsColor) {
        glClearColor(emptyColor.r, emptyColor.g, emptyColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (cameras.empty()) return;
    const std::vector<MeshItem> meshes = prepare(list);
    shadowsDrawn_ = false;
    if (lighting.shadows) {
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        const bool hasMain = list.mainCamera >= 0 && static_cast<std::size_t>(list.mainCamera) < cameras.size();
        const engine::CameraView& main = hasMain ? cameras[static_cast<std::size_t>(list.mainCamera)] : cameras.front();
        drawShadowMap(main, meshes, static_cast<GLuint>(framebuffer));
        glViewport(originX, originY, width, height);
    }
    for (const engine::CameraView& cam : cameras) drawCamera(cam, list, meshes, width, height);
    glDisable(GL_SCISSOR_TEST);
    glViewport(originX, originY, width, height);
}

void SceneRenderer::drawShadowMap(const engine::CameraView& main, const std::vector<MeshItem>& meshes,
                                  GLuint framebuffer) {
    if (!shadowMap_ || shadowMap_->size() != lighting.shadowMapSize) {
        try {
            shadowMap_ = std::make_unique<GlShadowMap>(lighting.shadowMapSize);
        } catch (const std::exception& e) {
            gl_.log.error(std::string("renderer: no shadows: ") + e.what());
            lighting.shadows = false;
            shadowMap_.reset();
            return;
        }
    }
    const Vec3 focus = main.position + main.forward * lighting.shadowFocusDistance;
    const float depth = 40;
    shadowMap_->aim(focus, lighting.direction, lighting.shadowHalfExtent, depth);

    shadowMap_->begin();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Pushed back a little, so surfaces do not shade themselves.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    GlProgram& p = gl_.depth;
    p.use();
    p.set("uLightViewProjection", shadowMap_->lightViewProjection());
    const Frustum box(shadowMap_->lightViewProjection());
    // Depth alone is written, and the nearest depth wins whatever the order, so the casters are
    // drawn by mesh: the copies of one mesh (the foods, the track's pieces) go in one
    // instanced draw.
    std::vector<const MeshItem*> casters;
    for (const MeshItem& m : meshes) {
        if (!m.draw->castsShadow) continue;
        if (m.draw->cullable && box.outside(m.draw->center, m.draw->radius)) continue;
        casters.push_back(&m);
    }
    std::stable_sort(casters.begin(), casters.end(),
                     [](const MeshItem* a, const MeshItem* b) { return a->mesh < b->mesh; });
    stats_.shadowCasters = static_cast<int>(casters.size());
    static_assert(sizeof(Mat4) == 16 * sizeof(float), "placements are uploaded as one array");
    std::vector<Mat4> models;
    models.reserve(kPerDraw);
    const GLint modelsAt = p.location("uModels[0]");
    for (std::size_t i = 0; i < casters.size();) {
        const GlMesh* mesh = casters[i]->mesh;
        models.clear();
        for (; i < casters.size() && casters[i]->mesh == mesh && models.size() < kPerDraw; ++i)
            models.push_back(casters[i]->model);
        glUniformMatrix4fv(modelsAt, static_cast<GLsizei>(models.size()), GL_FALSE, models.front().m.data());
        glBindVertexArray(mesh->vertexArray.get());
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(models.size()));
        ++gl_.counters.drawCalls;
        ++gl_.counters.stateChanges;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadowMap_->end(framebuffer);
    shadowsDrawn_ = true;
}

void SceneRenderer::drawCamera(const engine::CameraView& cam, const engine::SceneDrawList& list,
                               const std::vector<MeshItem>& meshes, int width, int height) {
    ++stats_.cameras;
    const engine::ViewportRect r = cam.rect;
    const int x = originX_ + static_cast<int>(std::lround(r.x * static_cast<float>(width)));
    const int y = originY_ + static_cast<int>(std::lround(r.y * static_cast<float>(height)));
    const int w = std::max(1, static_cast<int>(std::lround(r.width * static_cast<float>(width))));
    const int h = std::max(1, static_cast<int>(std::lround(r.height * static_cast<float>(height))));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    if (cam.clearsColor) {
        const Color bg = cam.background;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const Mat4 view = viewMatrix(cam.position, cam.rotation);
    const Mat4 projection = Mat4::perspective(cam.fieldOfView, cam.aspect, cam.nearClip, cam.farClip);
    const Mat4 viewProjection = projection * view;
    const Frustum frustum(viewProjection);
    const Vec3 eyePosition = cam.position;
    const Vec3 forward = cam.forward;

    std::vector<std::pair<float, const MeshItem*>> opaque, blended;
    for (const MeshItem& m : meshes) {
        if (m.draw->cullable && frustum.outside(m.draw->center, m.draw->radius)) {
            ++stats_.meshesCulled;
            continue;
        }
        const float depth = Vec3::dot(m.draw->center - eyePosition, forward);
        (m.blended ? blended : opaque).emplace_back(depth, &m);
    }
    std::sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::stable_sort(blended.begin(), blended.end(), [](auto& a, auto& b) { return a.first > b.first; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    gl_.surface.use();
    gl_.surface.set("uViewProjection", viewProjection);
    gl_.surface.set("uLightDirection", lighting.direction);
    gl_.surface.set("uLightColor", lighting.color);
    gl_.surface.set("uSkyAmbient", lighting.skyAmbient);
    gl_.surface.set("uGroundAmbient", lighting.groundAmbient);
    gl_.surface.set("uCameraPosition", eyePosition);
    if (shadowsDrawn_) {
        shadowMap_->bindForSampling(1);
        gl_.surface.set("uShadowMatrix", shadowMap_->shadowMatrix());
        gl_.surface.set("uShadowStrength", std::clamp(lighting.shadowStrength, 0.0f, 1.0f));
        gl_.surface.set("uShadowTexel", 0.75f / static_cast<float>(shadowMap_->size()));
    } else {
        gl_.surface.set("uShadowStrength", 0.0f);
    }
    glActiveTexture(GL_TEXTURE0);
    drawOpaque(opaque, viewProjection);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (auto& [d, m] : blended) {
        setBlending(m->draw->material.blend);
        ++gl_.counters.stateChanges;
        drawInstances(&m, 1, gl_.textures.get(m->draw->material.texture));
    }
    setBlending(engine::BlendMode::Alpha);
    glDisable(GL_CULL_FACE);

    // Texts and particles: quads in world space, through the sprite program.
    QuadGroups quads;
    gl_.sprite.use();
    gl_.sprite.set("uViewProjection", viewProjection);
    // Screen pixels per world unit at distance 1 from the camera.
    const float pixelsPerUnit = static_cast<float>(h) / (2 * std::tan(cam.fieldOfView * engine::kDegToRad * 0.5f));
    for (const engine::TextDraw& t : list.texts) {
        const Mat4 model = Mat4::from(t.placement);
        const float distance = Vec3::dot(t.position - eyePosition, forward);
        if (distance <= cam.nearClip) continue;
        // Letters are drawn at about the size they take on screen: sharp up close, without
        // shimmer far away. Sizes go in steps of 8 pixels so a moving text keeps its texture.
        const float fontUnits = static_cast<float>(t.fontSize) * t.characterSize;
        const float onScreen = fontUnits * t.placement.axisScale(1) * pixelsPerUnit / distance;
        const int rasterPixels = std::clamp(static_cast<int>(std::ceil(onScreen * 1.25f / 8)) * 8, 16, 160);
        const int col = anchorColumn(t.anchor);
        const LineAlign align = col == 0 ? LineAlign::Left : col == 1 ? LineAlign::Center : LineAlign::Right;
        const GlText* text = gl_.worldTexts.get(t.text, rasterPixels, 0, align);
        if (!text) continue;
        float perPixel = fontUnits / static_cast<float>(rasterPixels);
        // A line wider than its limit is drawn smaller, as a canvas text is fitted to its box.
        if (t.maxWidth > 0 && static_cast<float>(text->width) * perPixel > t.maxWidth)
            perPixel = t.maxWidth / static_cast<float>(text->width);
        const float tw = static_cast<float>(text->width) * perPixel, th = static_cast<float>(text->height) * perPixel;
        const int row = anchorRow(t.anchor);
        // Seen from behind (a text turning with its object), the line is turned about its anchor
        // so that it still reads left to right instead of mirrored.
        const Vec3 origin = view.transformPoint(model.transformPoint({0, 0, 0}));
        const Vec3 along = view.transformPoint(model.transformPoint({1, 0, 0}));
        const float side = along.x < origin.x ? -1.0f : 1.0f;
        const float x0 = side * (col == 0 ? 0 : col == 1 ? -tw * 0.5f : -tw), x1 = x0 + side * tw;
        const float y1 = row == 0 ? 0 : row == 1 ? th * 0.5f : th;
        const std::array<Vec3, 4> corners{model.transformPoint({x0, y1, 0}), model.transformPoint({x1, y1, 0}),
                                          model.transformPoint({x1, y1 - th, 0}),
                                          model.transformPoint({x0, y1 - th, 0})};
        quads.add(text->texture, corners, text->uv, t.color, viewProjection);
        ++stats_.texts;
    }
    // Sprites: their rectangle in world units (pixels over pixels per unit) around the pivot.
    for (const engine::SpriteDraw& sp : list.sprites) {
        const engine::Sprite& sprite = *sp.sprite;
        const Mat4 model = Mat4::from(sp.placement);
        const float w = static_cast<float>(sprite.rect().width) / sprite.pixelsPerUnit();
        const float h = static_cast<float>(sprite.rect().height) / sprite.pixelsPerUnit();
        const float x0 = -sprite.pivot().x * w, y0 = -sprite.pivot().y * h;
        const std::array<Vec3, 4> corners{model.transformPoint({x0, y0 + h, 0}), model.transformPoint({x0 + w, y0 + h, 0}),
                                          model.transformPoint({x0 + w, y0, 0}), model.transformPoint({x0, y0, 0})};
        const engine::Vec2 lo = sprite.uvMin(), hi = sprite.uvMax();
        quads.add(gl_.textures.get(sprite.texture()), corners, {lo.x, hi.y, hi.x, lo.y}, sp.color, viewProjection);
    }
    quads.drawInto(gl_.batch);
    gl_.batch.flush();

    const Vec3 right = cam.right, up = cam.up;
    for (const engine::ParticleDraw& ps : list.particles) {
        const GLuint texture = ps.texture ? gl_.textures.get(ps.texture) : gl_.textures.softDot();
        std::vector<std::pair<float, const engine::ParticleBillboard*>> order;
        order.reserve(ps.particles.size());
        for (const engine::ParticleBillboard& p : ps.particles)
            order.emplace_back(Vec3::dot(p.position - eyePosition, forward), &p);
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (auto& [d, p] : order) {
            if (d < cam.nearClip) continue;
            const Vec3 c = p->position;
            const float half = p->size * 0.5f;
            const Vec3 rx = right * half, uy = up * half;
            gl_.batch.add(texture, {c - rx + uy, c + rx + uy, c + rx - uy, c - rx - uy}, {0, 1, 1, 0}, p->color);
            ++stats_.particles;
        }
        if (ps.additive) setBlending(engine::BlendMode::Additive);
        gl_.batch.flush();
        if (ps.additive) setBlending(engine::BlendMode::Alpha);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::drawOpaque(const std::vector<std::pair<float, const MeshItem*>>& opaque, const Mat4& viewProjection) {
    // The copies of a mesh with one texture and one facing are drawn together. A mesh joins an
    // earlier draw only past draws it cannot touch on screen at its distance, so wherever two
    // meshes may meet at one depth they are still drawn in the nearest-first order, and the
    // picture is the same as one draw per mesh: the draws skipped over cover other pixels, or
    // lie wholly nearer or farther, where the depth test decides alone whatever the order.
    struct Batch {
        const GlMesh* mesh;
        GLuint texture;
        int facing;  // 0 both sides, 1 clockwise front, 2 counter-clockwise front
        ScreenBox box;
        std::vector<const MeshItem*> items;
    };
    std::vector<Batch> batches;
    for (const auto& [depth, m] : opaque) {
        const GLuint texture = gl_.textures.get(m->draw->material.texture);
        const int facing = m->draw->material.cull == engine::CullMode::Off ? 0 : m->mirrored ? 2 : 1;
        const ScreenBox box = screenBoxOf(viewProjection, m->draw->center, m->draw->radius, depth, m->draw->cullable);
        Batch* join = nullptr;
        for (auto b = batches.rbegin(); b != batches.rend(); ++b) {
            if (b->mesh == m->mesh && b->texture == texture && b->facing == facing && b->items.size() < kPerDraw) {
                join = &*b;
                break;
            }
            if (b->box.overlaps(box)) break;
        }
        if (!join) join = &batches.emplace_back(Batch{m->mesh, texture, facing, box, {}});
        else join->box.unite(box);
        join->items.push_back(m);
    }
    for (const Batch& b : batches) drawInstances(b.items.data(), b.items.size(), b.texture);
}

void SceneRenderer::drawInstances(const MeshItem* const* items, std::size_t count, GLuint texture) {
    if (count == 0) return;
    const MeshItem& first = *items[0];
    if (first.draw->material.cull == engine::CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Our triangles wind clockwise seen from outside; a mirroring placement flips that.
        glFrontFace(first.mirrored ? GL_CCW : GL_CW);
    }
    static_assert(sizeof(Mat4) == 16 * sizeof(float) && sizeof(Mat3) == 9 * sizeof(float),
                  "placements are uploaded as arrays");
    count = std::min(count, kPerDraw);
    std::array<Mat4, kPerDraw> models;
    std::array<Mat3, kPerDraw> normals;
    std::array<float, 4 * kPerDraw> uvs, colors;
    std::array<float, 2 * kPerDraw> litGloss;
    for (std::size_t i = 0; i < count; ++i) {
        const MeshItem& m = *items[i];
        const engine::DrawMaterial& mat = m.draw->material;
        models[i] = m.model;
        normals[i] = m.normal;
        const float uv[4] = {mat.tiling.x, mat.tiling.y, mat.offset.x, mat.offset.y};
        const float color[4] = {mat.color.r, mat.color.g, mat.color.b, mat.color.a};
        std::copy_n(uv, 4, &uvs[i * 4]);
        std::copy_n(color, 4, &colors[i * 4]);
        litGloss[i * 2] = mat.lit ? 1.0f : 0.0f;
        litGloss[i * 2 + 1] = mat.glossiness;
    }
    GlProgram& p = gl_.surface;
    const auto n = static_cast<GLsizei>(count);
    glUniformMatrix4fv(p.location("uModels[0]"), n, GL_FALSE, models[0].m.data());
    glUniformMatrix3fv(p.location("uNormalMatrices[0]"), n, GL_FALSE, normals[0].m.data());
    glUniform4fv(p.location("uUvTransforms[0]"), n, uvs.data());
    glUniform4fv(p.location("uColors[0]"), n, colors.data());
    glUniform2fv(p.location("uLitGloss[0]"), n, litGloss.data());
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(first.mesh->vertexArray.get());
    if (count == 1)
        glDrawElements(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    else
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr, n);
    glBindVertexArray(0);
    ++gl_.counters.drawCalls;
    gl_.counters.stateChanges += 4;  // cull, texture, vertex array bound and unbound
    stats_.meshesDrawn += static_cast<int>(count);
}

}  // namespace backends::sdl
