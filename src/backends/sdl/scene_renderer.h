// The 3D pass: for every camera of the draw list, in order of depth, the opaque meshes (fixed and
// skinned), then the blended ones back to front, the 3D texts and the particle billboards.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "backends/sdl/gl_math.h"
#include "backends/sdl/gl_resources.h"
#include "backends/sdl/gl_shadow_map.h"
#include "engine_api/scene_draw_list.h"

namespace backends::sdl {

/// The fixed key light and the ambient light every lit surface gets.
struct SceneLighting {
    /// Direction the light travels in (from the light into the scene).
    engine::Vec3 direction = engine::Vec3{0.35f, -1.0f, 0.6f}.normalized();
    engine::Vec3 color{0.72f, 0.70f, 0.66f};
    engine::Vec3 skyAmbient{0.50f, 0.52f, 0.58f};
    engine::Vec3 groundAmbient{0.30f, 0.28f, 0.27f};
    /// Shadows of the opaque meshes near what the main camera looks at.
    bool shadows = true;
    /// How much of the key light a shadow takes away, 0 to 1.
    float shadowStrength = 0.6f;
    /// Texels along each side of the shadow map.
    int shadowMapSize = 1024;
    /// Half the side of the square the shadow map covers, in world units.
    float shadowHalfExtent = 14;
    /// How far ahead of the main camera the shadowed square is centred.
    float shadowFocusDistance = 12;
};

/// Counts of the last frame, for tests and the frame-time figures.
struct SceneStats {
    int cameras = 0;
    int meshesDrawn = 0;
    int meshesCulled = 0;
    int particles = 0;
    int texts = 0;
    int shadowCasters = 0;
};

class SceneRenderer {
public:
    explicit SceneRenderer(GlResources& gl) : gl_(gl) {}

    /// Draws every camera of `list` into the bound framebuffer of `width` × `height` pixels.
    /// Without a camera it clears to `emptyColor`.
    /// Draws into the `width` × `height` pixels whose lower-left corner is at (`originX`, `originY`)
    /// of the bound framebuffer.
    void draw(const engine::SceneDrawList& list, int width, int height, int originX = 0, int originY = 0);
    const SceneStats& stats() const { return stats_; }
    SceneLighting lighting;
    engine::Color emptyColor{0.08f, 0.08f, 0.10f, 1};

private:
    struct MeshItem;
    int originX_ = 0, originY_ = 0;  // where this frame's area starts on the framebuffer
    std::vector<MeshItem> prepare(const engine::SceneDrawList& list);
    void drawShadowMap(const engine::CameraView& main, const std::vector<MeshItem>& meshes, GLuint framebuffer);
    void drawCamera(const engine::CameraView& camera, const engine::SceneDrawList& list,
                    const std::vector<MeshItem>& meshes, int width, int height);
    /// The opaque meshes, nearest first, gathered into instanced draws.
    void drawOpaque(const std::vector<std::pair<float, const MeshItem*>>& opaque, const Mat4& viewProjection);
    /// Up to kPerDraw copies of one mesh with one texture and facing, in one draw.
    void drawInstances(const MeshItem* const* items, std::size_t count, GLuint texture);
    /// The copies of a mesh one draw takes: the size of the programs' placement arrays.
    static constexpr std::size_t kPerDraw = 16;

    GlResources& gl_;
    SceneStats stats_;
    std::unique_ptr<GlShadowMap> shadowMap_;
    bool shadowsDrawn_ = false;
};

}  // namespace backends::sdl
