// The 3D pass over the engine's draw list. Opaque meshes are drawn nearest first (the depth test
// then skips hidden pixels early, which matters on a software renderer); blended things follow,
// farthest first.
#include "backends/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>

namespace backends::sdl {

using engine::Color;
using engine::Vec3;

namespace {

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

void setBlending(engine::BlendMode mode) {
    if (mode == engine::BlendMode::Additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

/// The column (0 left, 1 centre, 2 right) and row (0 top, 1 middle, 2 bottom) of an anchor.
int anchorColumn(engine::ui::TextAnchor a) { return static_cast<int>(a) % 3; }
int anchorRow(engine::ui::TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace

/// A listed mesh with what the GL pass works out once per frame: its GPU copy and matrices.
struct SceneRenderer::MeshItem {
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
        if (!mesh) continue;
        MeshItem item;
        item.draw = &d;
        item.mesh = mesh;
        item.model = Mat4::from(d.placement);
        item.normal = item.model.normalMatrix();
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
    for (const MeshItem& m : meshes) {
        if (!m.draw->castsShadow) continue;
        if (m.draw->cullable && box.outside(m.draw->center, m.draw->radius)) continue;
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
    for (auto& [d, m] : opaque) drawMesh(*m);

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (auto& [d, m] : blended) {
        setBlending(m->draw->material.blend);
        drawMesh(*m);
    }
    setBlending(engine::BlendMode::Alpha);
    glDisable(GL_CULL_FACE);

    // Texts and particles: quads in world space, through the sprite program.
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
        const GlText* text = gl_.texts.get(t.text, rasterPixels, 0, align);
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
        gl_.batch.add(text->texture.get(), corners, {}, t.color);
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
        gl_.batch.add(gl_.textures.get(sprite.texture()), corners, {lo.x, hi.y, hi.x, lo.y}, sp.color);
    }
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

void SceneRenderer::drawMesh(const MeshItem& m) {
    const engine::DrawMaterial& mat = m.draw->material;
    if (mat.cull == engine::CullMode::Off) {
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
    p.set("uColor", mat.color);
    p.set("uUvTransform", mat.tiling.x, mat.tiling.y, mat.offset.x, mat.offset.y);
    p.set("uLit", mat.lit ? 1.0f : 0.0f);
    p.set("uGloss", mat.glossiness);
    glBindTexture(GL_TEXTURE_2D, gl_.textures.get(mat.texture));
    glBindVertexArray(m.mesh->vertexArray.get());
    glDrawElements(GL_TRIANGLES, m.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++stats_.meshesDrawn;
}

}  // namespace backends::sdl
