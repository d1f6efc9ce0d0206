// The 3D pass. Opaque meshes are drawn nearest first (the depth test then skips hidden
// pixels early, which matters on a software renderer); blended things follow, farthest first.
#include "backends/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/animation.h"
#include "platform/material.h"
#include "platform/mesh.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_graphics.h"

namespace backends::sdl {

using engine::Color;
using engine::Vec3;

namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

const engine::Material& plainWhite() {
    static const engine::Material white("Default");
    return white;
}

/// The six planes of a view-projection's frustum (inward normals, not normalised).
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};

    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                auto& p = planes[static_cast<std::size_t>(i * 2 + s)];
                const float sign = s == 0 ? 1.0f : -1.0f;
                for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = vp.at(3, c) + sign * vp.at(i, c);
            }
    }
    bool outside(Vec3 c, float radius) const {
        for (const auto& p : planes) {
            const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len <= 0) continue;
            if ((p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3]) / len < -radius) return true;
        }
        return false;
    }
};

Vec3 column(const Mat4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

/// The column (0 left, 1 centre, 2 right) and row (0 top, 1 middle, 2 bottom) of an anchor.
int anchorColumn(engine::ui::TextAnchor a) { return static_cast<int>(a) % 3; }
int anchorRow(engine::ui::TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace

struct SceneRenderer::MeshItem {
    const GlMesh* mesh = nullptr;
    Mat4 model;
    Mat3 normal;
    const engine::Material* material = nullptr;
    bool transparent = false;
    bool mirrored = false;
    bool twoSided = false;
    bool cullable = true;
    Vec3 center;
    float radius = 0;
};

struct SceneRenderer::Gathered {
    std::vector<MeshItem> meshes;
    std::vector<const engine::ParticleSystem*> particles;
    std::vector<const engine::ui::Text3D*> texts;
    std::vector<const engine::SpriteRenderer*> sprites;
};

SceneRenderer::Gathered SceneRenderer::gather(const engine::World& world) {
    Gathered g;
    for (engine::Object* o : world.allObjects()) {
        if (!o->activeInHierarchy() || o->pendingDestroy()) continue;
        for (const auto& c : o->components()) {
            engine::Component* comp = c.get();
            if (!comp->isActiveAndEnabled()) continue;
            const GlMesh* mesh = nullptr;
            const engine::Mesh* source = nullptr;
            bool skinned = false;
            if (auto* mr = dynamic_cast<engine::MeshRenderer*>(comp)) {
                mesh = gl_.meshes.get(mr->mesh());
                source = mr->mesh().get();
            } else if (auto* sr = dynamic_cast<engine::SkinnedMeshRenderer*>(comp)) {
                mesh = gl_.meshes.get(*sr);
                source = sr->sharedMesh().get();
                skinned = true;
            } else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(comp)) {
                if (ps->particleCount() > 0) g.particles.push_back(ps);
                continue;
            } else if (auto* t = dynamic_cast<engine::ui::Text3D*>(comp)) {
                if (!t->text().empty()) g.texts.push_back(t);
                continue;
            } else if (auto* sp = dynamic_cast<engine::SpriteRenderer*>(comp)) {
                if (sp->sprite && sp->sprite->texture()) g.sprites.push_back(sp);
                continue;
            } else {
                continue;
            }
            if (!mesh) continue;
            auto* renderer = static_cast<engine::Renderer*>(comp);
            MeshItem item;
            item.mesh = mesh;
            item.model = worldMatrix(*o);
            item.normal = item.model.normalMatrix();
            item.mirrored = item.model.determinant3() < 0;
            const auto& m = renderer->drawnMaterial();
            item.material = m ? m.get() : &plainWhite();
            const std::string& shader = item.material->shader();
            item.transparent = item.material->color().a < 0.999f || contains(shader, "Transparent") || contains(shader, "Fade");
            item.twoSided = item.material->getFloat("_Cull", 2) == 0 || contains(shader, "Double");
            const engine::Bounds b = source->bounds();
            item.center = item.model.transformPoint(b.center());
            const float scale = std::max({column(item.model, 0).length(), column(item.model, 1).length(),
                                          column(item.model, 2).length()});
            item.radius = b.size().length() * 0.5f * scale;
            // Blend shapes can push a skinned body past its base bounds.
            item.cullable = !skinned;
            g.meshes.push_back(item);
        }
    }
    return g;
}

void SceneRenderer::draw(const engine::World& world, int width, int height) {
    stats_ = {};
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    const std::vector<engine::Camera*> cameras = engine::Camera::allCameras(world);
    if (cameras.empty() || !cameras.front()->clearsColor()) {
        glClearColor(emptyColor.r, emptyColor.g, emptyColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (cameras.empty()) return;
    const Gathered items = gather(world);
    shadowsDrawn_ = false;
    if (lighting.shadows) {
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        const engine::Camera* main = engine::Camera::main(world);
        drawShadowMap(main ? *main : *cameras.front(), items, static_cast<GLuint>(framebuffer));
        glViewport(0, 0, width, height);
    }
    for (const engine::Camera* cam : cameras) drawCamera(*cam, items, width, height);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
}

void SceneRenderer::drawShadowMap(const engine::Camera& main, const Gathered& items, GLuint framebuffer) {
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
    const engine::Object& eye = main.object();
    const Vec3 focus = eye.position() + eye.forward() * lighting.shadowFocusDistance;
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
    for (const MeshItem& m : items.meshes) {
        if (m.transparent || contains(m.material->shader(), "Unlit")) continue;
        if (m.cullable && box.outside(m.center, m.radius)) continue;
        p.set("uModel", m.model);
        glBindVertexArray(m.mesh->vertexArray.get());
        glDrawElements(GL_TRIANGLES, m.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.shadowCasters;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadowMap_->end(framebuffer);
    shadowsDrawn_ = true;
}

void SceneRenderer::drawCamera(const engine::Camera& cam, const Gathered& items, int width, int height) {
    ++stats_.cameras;
    const engine::ViewportRect r = cam.rect();
    const int x = static_cast<int>(std::lround(r.x * static_cast<float>(width)));
    const int y = static_cast<int>(std::lround(r.y * static_cast<float>(height)));
    const int w = std::max(1, static_cast<int>(std::lround(r.width * static_cast<float>(width))));
    const int h = std::max(1, static_cast<int>(std::lround(r.height * static_cast<float>(height))));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    if (cam.clearsColor()) {
        const Color bg = cam.backgroundColor();
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const engine::Object& eye = cam.object();
    const Mat4 view = viewMatrix(eye);
    const Mat4 projection = Mat4::perspective(cam.fieldOfView(), cam.aspect(), cam.nearClipPlane(), cam.farClipPlane());
    const Mat4 viewProjection = projection * view;
    const Frustum frustum(viewProjection);
    const Vec3 eyePosition = eye.position();
    const Vec3 forward = eye.forward();

    std::vector<std::pair<float, const MeshItem*>> opaque, blended;
    for (const MeshItem& m : items.meshes) {
        if (m.cullable && frustum.outside(m.center, m.radius)) {
            ++stats_.meshesCulled;
            continue;
        }
        const float depth = Vec3::dot(m.center - eyePosition, forward);
        (m.transparent ? blended : opaque).emplace_back(depth, &m);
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
    for (auto& [d, m] : opaque) drawMesh(*m);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (auto& [d, m] : blended) drawMesh(*m);
    glDisable(GL_CULL_FACE);

    // Texts and particles: quads in world space, through the sprite program.
    gl_.sprite.use();
    gl_.sprite.set("uViewProjection", viewProjection);
    // Screen pixels per world unit at distance 1 from the camera.
    const float pixelsPerUnit = static_cast<float>(h) / (2 * std::tan(cam.fieldOfView() * engine::kDegToRad * 0.5f));
    for (const engine::ui::Text3D* t : items.texts) {
        const Mat4 model = worldMatrix(t->object());
        const float distance = Vec3::dot(t->object().position() - eyePosition, forward);
        if (distance <= cam.nearClipPlane()) continue;
        // Letters are drawn at about the size they take on screen: sharp up close, without
        // shimmer far away. Sizes go in steps of 8 pixels so a moving text keeps its texture.
        const float fontUnits = static_cast<float>(t->fontSize()) * t->characterSize;
        const float onScreen = fontUnits * column(model, 1).length() * pixelsPerUnit / distance;
        const int rasterPixels = std::clamp(static_cast<int>(std::ceil(onScreen * 1.25f / 8)) * 8, 16, 160);
        const int col = anchorColumn(t->anchor);
        const LineAlign align = col == 0 ? LineAlign::Left : col == 1 ? LineAlign::Center : LineAlign::Right;
        const GlText* text = gl_.texts.get(t->text(), rasterPixels, 0, align);
        if (!text) continue;
        const float perPixel = fontUnits / static_cast<float>(rasterPixels);
        const float tw = static_cast<float>(text->width) * perPixel, th = static_cast<float>(text->height) * perPixel;
        const int row = anchorRow(t->anchor);
        const float x0 = col == 0 ? 0 : col == 1 ? -tw * 0.5f : -tw;
        const float y1 = row == 0 ? 0 : row == 1 ? th * 0.5f : th;
        const std::array<Vec3, 4> corners{model.transformPoint({x0, y1, 0}), model.transformPoint({x0 + tw, y1, 0}),
                                          model.transformPoint({x0 + tw, y1 - th, 0}),
                                          model.transformPoint({x0, y1 - th, 0})};
        gl_.batch.add(text->texture.get(), corners, {}, t->color);
        ++stats_.texts;
    }
    // Sprites: their rectangle in world units (pixels over pixels per unit) around the pivot.
    for (const engine::SpriteRenderer* sp : items.sprites) {
        const engine::Sprite& sprite = *sp->sprite;
        const Mat4 model = worldMatrix(sp->object());
        const float w = static_cast<float>(sprite.rect().width) / sprite.pixelsPerUnit();
        const float h = static_cast<float>(sprite.rect().height) / sprite.pixelsPerUnit();
        const float x0 = -sprite.pivot().x * w, y0 = -sprite.pivot().y * h;
        const std::array<Vec3, 4> corners{model.transformPoint({x0, y0 + h, 0}), model.transformPoint({x0 + w, y0 + h, 0}),
                                          model.transformPoint({x0 + w, y0, 0}), model.transformPoint({x0, y0, 0})};
        const engine::Vec2 lo = sprite.uvMin(), hi = sprite.uvMax();
        gl_.batch.add(gl_.textures.get(sprite.texture()), corners, {lo.x, hi.y, hi.x, lo.y}, sp->color);
    }
    gl_.batch.flush();

    const Vec3 right = eye.right(), up = eye.up();
    for (const engine::ParticleSystem* ps : items.particles) {
        const engine::Material* mat = ps->material.get();
        const GLuint texture = mat && mat->mainTexture() ? gl_.textures.get(mat->mainTexture()) : gl_.textures.softDot();
        const Color tint = mat ? mat->color() : Color{};
        const bool additive = mat && contains(mat->shader(), "Additive");
        std::vector<std::pair<float, const engine::Particle*>> order;
        order.reserve(ps->particles().size());
        for (const engine::Particle& p : ps->particles())
            order.emplace_back(Vec3::dot(ps->worldPositionOf(p) - eyePosition, forward), &p);
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (auto& [d, p] : order) {
            if (d < cam.nearClipPlane()) continue;
            const Vec3 c = ps->worldPositionOf(*p);
            const float half = p->size * 0.5f;
            const Vec3 rx = right * half, uy = up * half;
            Color k = ps->colorOf(*p);
            k = {k.r * tint.r, k.g * tint.g, k.b * tint.b, k.a * tint.a};
            gl_.batch.add(texture, {c - rx + uy, c + rx + uy, c + rx - uy, c - rx - uy}, {0, 1, 1, 0}, k);
            ++stats_.particles;
        }
        if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        gl_.batch.flush();
        if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::drawMesh(const MeshItem& m) {
    const engine::Material& mat = *m.material;
    if (m.twoSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Our triangles wind clockwise seen from outside; a mirroring placement flips that.
        glFrontFace(m.mirrored ? GL_CCW : GL_CW);
    }
    GlProgram& p = gl_.surface;
    p.set("uModel", m.model);
    p.set("uNormalMatrix", m.normal);
    p.set("uColor", mat.color());
    const engine::Vec2 tiling = mat.mainTextureScale(), offset = mat.mainTextureOffset();
    p.set("uUvTransform", tiling.x, tiling.y, offset.x, offset.y);
    p.set("uLit", contains(mat.shader(), "Unlit") ? 0.0f : 1.0f);
    p.set("uGloss", std::clamp(mat.getFloat("_Glossiness", 0.3f), 0.0f, 1.0f));
    glBindTexture(GL_TEXTURE_2D, gl_.textures.get(mat.mainTexture()));
    glBindVertexArray(m.mesh->vertexArray.get());
    glDrawElements(GL_TRIANGLES, m.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++stats_.meshesDrawn;
}

}  // namespace backends::sdl
