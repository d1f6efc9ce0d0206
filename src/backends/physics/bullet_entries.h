// What the Bullet backend keeps per collider, body and joint, and the conversions between the
// engine's math types and Bullet's. Internal to the physics backend.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backends/physics/bullet_physics.h"
#include "engine_api/math.h"
#include "engine_api/physics.h"

namespace backends {

inline btVector3 toBt(engine::Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(engine::Quat q) { return {q.x, q.y, q.z, q.w}; }
inline engine::Vec3 fromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline engine::Quat fromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}
inline bool isFinite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool isFinite(engine::Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
/// The object's world position and rotation (Bullet frames carry no scale); empty when the
/// object's transform holds values that are not finite.
inline std::optional<btTransform> worldPose(const engine::Object& o) {
    const engine::Vec3 p = o.position();
    const engine::Quat q = o.rotation();
    if (!isFinite(p) || !isFinite(q)) return std::nullopt;
    return btTransform(toBt(q), toBt(p));
}

/// A collider's Bullet shape, built for one world scale of its object.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    btTransform offset;   ///< the collider's centre in its object's (unscaled) frame
    engine::Vec3 scale;   ///< the object's world scale the shape was built for
};
/// Builds the shape of `c` for its object's current world scale; bad sizes are made safe.
BuiltShape buildShape(const engine::Collider& c);

/// The Bullet link of a joint between two bodies placed where they are now.
std::unique_ptr<btTypedConstraint> buildConstraint(const engine::Joint& j, btRigidBody& a, btRigidBody& b);

struct BulletPhysics::ColliderEntry {
    engine::Collider* collider = nullptr;
    std::uint64_t id = 0;
    BodyEntry* body = nullptr;                       ///< the body of the collider's object
    BuiltShape built;
    std::unique_ptr<btCollisionObject> detector;     ///< in the trigger world
    std::unique_ptr<btCollisionObject> fixedSolid;   ///< in the dynamics world: solid, without a body
    int group = 0;                                   ///< trigger-world group of the detector
    bool inWorlds = false;                           ///< detector (and fixedSolid) added to their worlds
    bool badPoseReported = false;                    ///< the object's pose was not finite (logged once)
};

struct BulletPhysics::BodyEntry {
    engine::Rigidbody* rigidbody = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> colliders;  ///< registration order
    bool inWorld = false;
    bool kinematic = false;                 ///< as configured in the dynamics world
    btTransform from, target;               ///< kinematic: pose before and after this step
    engine::Vec3 seenPosition;              ///< dynamic: the object's pose after the last write-back
    engine::Quat seenRotation;
    bool badPoseReported = false;           ///< the object's pose was not finite (logged once)
};

struct BulletPhysics::JointEntry {
    engine::Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    std::uint64_t bodyA = 0, bodyB = 0;  ///< the bodies the link was made between
    bool stale = false;                  ///< settings changed: make the link again
};

/// A trigger contact that began, delivered after the step.
struct BulletPhysics::Contact {
    engine::Ref<engine::Collider> first, second;
};

}  // namespace backends
