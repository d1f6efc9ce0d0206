// FinishFraming: from the moment the runner reaches the finish, turns the main camera towards the
// character and the glass display and backs it away from its rig along its own line of sight just
// far enough that both are in view, at whatever weight and screen shape, and the camera never
// comes near the body.
#pragma once

#include <vector>

#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

/// On the pivot the main camera hangs from, between the camera rig and the camera. The rig keeps
/// every place and turn the level gives it; only the pivot moves: it turns about the rig's up
/// axis (at most 30 degrees) and slides straight back along the camera's view. Before the finish,
/// and after a burst, the pivot rests at the rig as the scene built it.
class FinishFraming : public engine::Component {
public:
    /// The camera that draws the scene (a child of this object).
    engine::Ref<engine::Object> camera;
    /// The nearest the camera may come to the character's outline.
    float clearance = 0.9f;
    /// Fraction of the view's half-width and half-height kept free at its edges.
    float margin = 0.05f;
    /// How fast the camera comes back towards the rig once it may (units a second).
    float returnSpeed = 1.5f;
    /// How fast the pivot turns (degrees a second).
    float turnSpeed = 30;

    /// The pull-back now in use.
    float distance() const { return distance_; }
    /// The pivot's turn now in use, in degrees.
    float turn() const { return turn_; }

protected:
    void awake() override;
    void lateUpdate() override;

private:
    bool framing() const;
    std::vector<engine::Vec3> subjectPoints(engine::Vec3& bodyMin, engine::Vec3& bodyMax) const;
    /// How far (degrees, to the right positive) the middle of `points` lies from the view's middle.
    float centring(const std::vector<engine::Vec3>& points) const;
    float pullBack(const std::vector<engine::Vec3>& points, engine::Vec3 bodyMin, engine::Vec3 bodyMax) const;

    engine::Quat rest_;
    float distance_ = 0;
    float turn_ = 0;
};
