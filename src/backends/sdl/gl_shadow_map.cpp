// Shadow map set-up: a depth texture compared in hardware (bilinear percentage-closer
// filtering) and an orthographic light view around the focus.
#include "backends/sdl/gl_shadow_map.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace backends::sdl {

using engine::Vec3;

GlShadowMap::GlShadowMap(int size) : size_(size), depthTexture_(makeTexture()), framebuffer_(makeFramebuffer()) {
    glBindTexture(GL_TEXTURE_2D, depthTexture_.get());
    // The sampling first: with the default (mipmapped) filter at the first upload a driver may
    // set room aside for a whole chain of smaller levels that the map never has.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_.get(), 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the shadow map framebuffer is incomplete (status " + std::to_string(status) + ")");
}

void GlShadowMap::begin() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glViewport(0, 0, size_, size_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GlShadowMap::end(GLuint framebuffer) const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }

void GlShadowMap::bindForSampling(int unit) const {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, depthTexture_.get());
    glActiveTexture(GL_TEXTURE0);
}

void GlShadowMap::aim(Vec3 focus, Vec3 direction, float halfExtent, float depth) {
    halfExtent_ = halfExtent;
    depth_ = depth;
    const Vec3 d = direction.normalized();
    // The light's axes: x and y across the map, z along the light.
    const Vec3 helper = std::fabs(d.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    const Vec3 x = Vec3::cross(helper, d).normalized();
    const Vec3 y = Vec3::cross(d, x);
    // Snap the focus to whole texels across the map.
    const float texel = 2 * halfExtent / static_cast<float>(size_);
    const float fx = std::floor(Vec3::dot(focus, x) / texel) * texel;
    const float fy = std::floor(Vec3::dot(focus, y) / texel) * texel;
    const float fz = Vec3::dot(focus, d);
    focus_ = x * fx + y * fy + d * fz;

    Mat4 view;  // rows are the light's axes; the eye sits `depth` back from the focus
    const Vec3 eye = focus_ - d * depth;
    const Vec3 axes[3] = {x, y, d};
    for (int r = 0; r < 3; ++r) {
        view.at(r, 0) = axes[r].x;
        view.at(r, 1) = axes[r].y;
        view.at(r, 2) = axes[r].z;
        view.at(r, 3) = -Vec3::dot(axes[r], eye);
    }
    // Orthographic: x, y in ±halfExtent, z (distance along the light) in 0..2·depth to −1..1.
    Mat4 ortho;
    ortho.at(0, 0) = 1 / halfExtent;
    ortho.at(1, 1) = 1 / halfExtent;
    ortho.at(2, 2) = 1 / depth;
    ortho.at(2, 3) = -1;
    lightViewProjection_ = ortho * view;
    Mat4 toTexture;  // clip −1..1 to texture 0..1
    toTexture.at(0, 0) = toTexture.at(1, 1) = toTexture.at(2, 2) = 0.5f;
    toTexture.at(0, 3) = toTexture.at(1, 3) = toTexture.at(2, 3) = 0.5f;
    shadowMatrix_ = toTexture * lightViewProjection_;
}

}  // namespace backends::sdl
