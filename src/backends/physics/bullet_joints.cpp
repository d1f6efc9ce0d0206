// Joints for Bullet: a ball joint between two bodies at the joint's anchor, limited to a cone
// and a twist when the joint asks for limits.
#include <algorithm>
#include <cmath>

#include "backends/physics/bullet_entries.h"

namespace backends {

namespace {
// Limits at or beyond these leave that direction free.
constexpr float kFreeSwing = 0.95f * SIMD_PI;
constexpr float kFreeTwist = SIMD_PI;

float limitRadians(float degrees, float freeValue) {
    if (!std::isfinite(degrees) || degrees <= 0) return freeValue;
    return std::min(degrees * engine::kDegToRad, freeValue);
}
}  // namespace

std::unique_ptr<btTypedConstraint> buildConstraint(const engine::Joint& j, btRigidBody& a, btRigidBody& b) {
    const btTransform ta = a.getWorldTransform();
    const btTransform tb = b.getWorldTransform();
    engine::Vec3 anchor = engine::Vec3::scale(j.anchor(), j.object().lossyScale());
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y) || !std::isfinite(anchor.z)) anchor = {};
    const btVector3 pivotInA = toBt(anchor);

    const bool limited = (j.swingLimit() > 0 && std::isfinite(j.swingLimit())) ||
                         (j.twistLimit() > 0 && std::isfinite(j.twistLimit()));
    if (!limited) {
        const btVector3 pivotInB = tb.inverse() * (ta * pivotInA);
        return std::make_unique<btPoint2PointConstraint>(a, b, pivotInA, pivotInB);
    }

    // Bullet's cone-twist joint twists about the x axis of its frames: turn x onto the axis.
    btVector3 axis = toBt(j.axis());
    if (!(axis.length2() > SIMD_EPSILON) || !std::isfinite(axis.length2())) axis = btVector3(0, 1, 0);
    btVector3 xAxis(1, 0, 0);
    const btQuaternion turn = shortestArcQuatNormalize2(xAxis, axis);
    const btTransform frameInA(turn, pivotInA);
    const btTransform frameInB = tb.inverse() * ta * frameInA;
    auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameInA, frameInB);
    const float swing = limitRadians(j.swingLimit(), kFreeSwing);
    cone->setLimit(swing, swing, limitRadians(j.twistLimit(), kFreeTwist));
    return cone;
}

}  // namespace backends
