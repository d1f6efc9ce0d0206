// The key light's shadow map: the depth of the opaque meshes near what the main camera looks
// at, seen from the light, so lit surfaces behind them from the light's side fall into shade.
#pragma once

#include "backends/sdl/gl_handles.h"
#include "backends/sdl/gl_math.h"

namespace backends::sdl {

class GlShadowMap {
public:
    /// A square depth map of `size` texels. Throws std::runtime_error when the driver cannot
    /// make the framebuffer.
    explicit GlShadowMap(int size);

    int size() const { return size_; }
    /// Makes the map the target of the depth pass (and clears it).
    void begin() const;
    /// Goes back to `framebuffer`.
    void end(GLuint framebuffer) const;
    /// Binds the map for sampling on texture unit `unit`.
    void bindForSampling(int unit) const;

    /// Places the light's view over the square of `halfExtent` around `focus`, looking along
    /// `direction`, reaching `depth` units towards the light. The focus is snapped to whole
    /// texels so the edges of shadows do not crawl as the camera moves.
    void aim(engine::Vec3 focus, engine::Vec3 direction, float halfExtent, float depth);
    /// World to the light's clip space (for the depth pass).
    const Mat4& lightViewProjection() const { return lightViewProjection_; }
    /// World to shadow-map texture coordinates and depth, 0..1 (for the lit pass).
    const Mat4& shadowMatrix() const { return shadowMatrix_; }
    /// The square the map covers: centre and half size (for choosing which meshes cast).
    engine::Vec3 focus() const { return focus_; }
    float halfExtent() const { return halfExtent_; }
    float depth() const { return depth_; }

private:
    int size_;
    GlTexture depthTexture_;
    GlFramebuffer framebuffer_;
    Mat4 lightViewProjection_;
    Mat4 shadowMatrix_;
    engine::Vec3 focus_;
    float halfExtent_ = 1;
    float depth_ = 1;
};

}  // namespace backends::sdl
