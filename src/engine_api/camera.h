// Cameras: where the scene is seen from, how wide, and which camera is the main one. A renderer
// draws every active and enabled camera in order of depth.
#pragma once

#include <vector>

#include "engine_api/component.h"
#include "engine_api/math.h"

namespace engine {

class World;

/// A rectangle in normalised viewport units: (0, 0) is the bottom-left of the screen, (1, 1)
/// the top-right.
struct ViewportRect {
    /// Left edge, 0 to 1.
    float x = 0;
    /// Bottom edge, 0 to 1.
    float y = 0;
    /// Width, 0 to 1.
    float width = 1;
    /// Height, 0 to 1.
    float height = 1;
    /// Field-by-field equality.
    friend bool operator==(const ViewportRect&, const ViewportRect&) = default;
};

/// A perspective camera on an object; it looks along the object's forward (+z) with the
/// object's up (+y).
///
/// Switching a camera on or off (its own enabled switch, or its object shown or hidden) traces
/// `{"ev":"camera","obj":name,"on":bool}`; a camera that comes on with its scene traces too;
/// a camera that goes away with its object being destroyed does not.
class Camera : public Component {
public:
    /// The tag that marks the main camera.
    static constexpr const char* kMainCameraTag = "MainCamera";

    /// Vertical field of view in degrees.
    float fieldOfView() const { return fieldOfView_; }
    /// Sets the vertical field of view, clamped to 1..179 degrees; non-finite values are ignored.
    void setFieldOfView(float degrees);
    /// Distance of the near clipping plane (> 0).
    float nearClipPlane() const { return near_; }
    /// Distance of the far clipping plane (> near).
    float farClipPlane() const { return far_; }
    /// Sets both clipping planes. Returns false and keeps the old planes unless
    /// 0 < near < far and both are finite.
    bool setClipPlanes(float nearDistance, float farDistance);

    /// Width divided by height of what this camera draws: the value set with `setAspect`, or
    /// else the aspect ratio of the screen's view area times the shape of `rect`.
    float aspect() const;
    /// Fixes the aspect ratio (for a camera that renders into a picture); values that are not
    /// finite and positive are ignored.
    void setAspect(float widthOverHeight);
    /// Goes back to following the screen.
    void resetAspect() { fixedAspect_ = 0; }

    /// Cameras are drawn from lowest to highest depth; a later one draws over an earlier one.
    float depth() const { return depth_; }
    /// Sets the drawing order.
    void setDepth(float d) { depth_ = d; }

    /// The part of the screen this camera draws into (normalised). Default: the whole screen.
    ViewportRect rect() const { return rect_; }
    /// Sets the part of the screen, clamped into 0..1 with a size of at least 0.01.
    void setRect(ViewportRect r);

    /// The colour the camera clears its rectangle to before drawing.
    Color backgroundColor() const { return background_; }
    /// Sets the clear colour.
    void setBackgroundColor(Color c) { background_ = c; }
    /// When false the camera keeps the colour already drawn and clears only depth (an overlay
    /// camera). Default true.
    bool clearsColor() const { return clearColor_; }
    /// Sets whether the colour is cleared.
    void setClearsColor(bool on) { clearColor_ = on; }

    /// The main camera of `World::current()`: the first active and enabled camera (in creation
    /// order) whose object is tagged "MainCamera", or else the first active and enabled camera;
    /// null when no camera is on.
    static Camera* main();
    /// The same for a given world.
    static Camera* main(const World& world);
    /// Every active and enabled camera of `world`, ordered by depth (ties keep creation order):
    /// the order a renderer draws them in.
    static std::vector<Camera*> allCameras(const World& world);

protected:
    /// Traces the camera coming on.
    void onEnable() override;
    /// Traces the camera going off (not when it is being destroyed).
    void onDisable() override;

private:
    float fieldOfView_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    float fixedAspect_ = 0;  // 0: follow the screen
    float depth_ = 0;
    ViewportRect rect_;
    Color background_{0.19f, 0.30f, 0.47f, 1};
    bool clearColor_ = true;
};

}  // namespace engine
