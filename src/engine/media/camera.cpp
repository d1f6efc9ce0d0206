// Camera: viewing settings, the main-camera lookup and the trace of camera switches.
#include "engine_api/camera.h"

#include <algorithm>
#include <cmath>

#include "engine_api/object.h"
#include "platform/screen.h"
#include "engine_api/world.h"

namespace engine {

void Camera::setFieldOfView(float degrees) {
    // Rejected before the clamp, which would let a NaN through.
    if (!std::isfinite(degrees)) return;
    fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
}

// Takes both distances or neither: near must be above zero and far strictly beyond it, otherwise
// false is returned and the old pair stays.
bool Camera::setClipPlanes(float nearDistance, float farDistance) {
    if (!std::isfinite(nearDistance) || !std::isfinite(farDistance) || nearDistance <= 0 ||
        farDistance <= nearDistance)
        return false;
    near_ = nearDistance;
    far_ = farDistance;
    return true;
}

float Camera::aspect() const {
    // Zero or less means no fixed aspect, so the shape follows the screen and the viewport. A 1920
    // by 1080 view with a rect of width 0.5 and height 1 gives about 0.89.
    if (fixedAspect_ > 0) return fixedAspect_;
    const ScreenArea view = Screen::of(world()).viewArea();
    return static_cast<float>(view.width) / static_cast<float>(view.height) * rect_.width / rect_.height;
}

void Camera::setAspect(float widthOverHeight) {
    // Invalid values are ignored, so they cannot undo an aspect set earlier.
    if (std::isfinite(widthOverHeight) && widthOverHeight > 0) fixedAspect_ = widthOverHeight;
}

// Forces the rect into the unit square with at least 0.01 on each side, which keeps the division
// by height in aspect() away from zero. A non-finite field falls back to the full view's value.
void Camera::setRect(ViewportRect r) {
    auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    constexpr float kMinSize = 0.01f;
    ViewportRect out;
    out.x = std::clamp(finiteOr(r.x, 0), 0.0f, 1.0f - kMinSize);
    out.y = std::clamp(finiteOr(r.y, 0), 0.0f, 1.0f - kMinSize);
    // Depends on the origin already clamped above: with x at 0.75, a width of 0.5 is cut to 0.25.
    out.width = std::clamp(finiteOr(r.width, 1), kMinSize, 1.0f - out.x);
    out.height = std::clamp(finiteOr(r.height, 1), kMinSize, 1.0f - out.y);
    rect_ = out;
}

Camera* Camera::main() {
    const World* world = World::current();
    return world ? main(*world) : nullptr;
}

// The first active camera with the main tag wins; without one, the first active camera found
// stands in, and null means that none is active.
Camera* Camera::main(const World& world) {
    Camera* first = nullptr;
    for (Camera* c : world.findObjectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->object().compareTag(kMainCameraTag)) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras(const World& world) {
    std::vector<Camera*> out;
    for (Camera* c : world.findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Ascending depth; the stable sort keeps cameras of equal depth in the order they were found,
    // so the result does not vary between calls for the same input.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth_ < b->depth_; });
    return out;
}

void Camera::onEnable() { world().trace().emit("camera", {{"obj", name()}, {"on", true}}); }

void Camera::onDisable() {
    // A component being destroyed is no longer listed on its object; its disable is not a switch.
    bool beingDestroyed = true;
    // Looks for itself among the object's cameras, and only a camera still listed there traces the
    // switch.
    for (Camera* c : object().getComponents<Camera>())
        if (c == this) beingDestroyed = false;
    if (beingDestroyed) return;
    world().trace().emit("camera", {{"obj", name()}, {"on", false}});
}

}  // namespace engine
