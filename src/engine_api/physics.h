// Physics: colliders (box, sphere, capsule; solid or trigger), rigid bodies with a kinematic
// switch and joints between bodies. The service that steps them and reports trigger contacts is
// platform/physics.h.
#pragma once

#include <optional>

#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/world.h"
#include "platform/physics.h"

namespace engine {

/// The kinds of collider shape, in the collider's local frame (scaled by the object's scale).
enum class ColliderShape {
    Box,      ///< a box of `size` edge lengths
    Sphere,   ///< a ball of `radius`
    Capsule,  ///< a capsule along local y: `height` from end to end, caps of `radius`
};

/// A collision shape on an object. Solid colliders stop dynamic bodies; triggers only report
/// contacts. The setters take effect at once (for a static collider, at the next step). A
/// negative size counts as its absolute value; a shape is never thinner than a tenth of a
/// millimetre (also for sizes that are not finite) nor larger than 100 km; a centre that is
/// not finite counts as 0.
class Collider final : public Component {
public:
    Collider() = default;
    /// A collider of `shape`, solid or a trigger.
    explicit Collider(ColliderShape shape, bool isTrigger = false) : shape_(shape), isTrigger_(isTrigger) {}

    /// The kind of shape.
    ColliderShape shape() const { return shape_; }
    Collider& setShape(ColliderShape s) { shape_ = s; return changed(); }
    /// True for a trigger: it reports contacts and never pushes.
    bool isTrigger() const { return isTrigger_; }
    Collider& setTrigger(bool on) { isTrigger_ = on; return changed(); }
    /// The shape's centre in the object's local coordinates; (0, 0, 0) by default.
    Vec3 center() const { return center_; }
    Collider& setCenter(Vec3 c) { center_ = c; return changed(); }
    /// Box edge lengths in local units; (1, 1, 1) by default.
    Vec3 size() const { return size_; }
    Collider& setSize(Vec3 s) { size_ = s; return changed(); }
    /// Sphere and capsule radius in local units; 0.5 by default.
    float radius() const { return radius_; }
    Collider& setRadius(float r) { radius_ = r; return changed(); }
    /// Capsule length from end to end along local y, caps included; 2 by default.
    float height() const { return height_; }
    Collider& setHeight(float h) { height_ = h; return changed(); }

    /// Reads the object's world pose again (for a static collider whose object was moved).
    void syncTransform() { changed(); }
    /// The active and enabled rigid body on this collider's object, or null.
    Rigidbody* attachedRigidbody() const;

private:
    void onEnable() override {
        if (Physics* p = world().service<Physics>()) p->addCollider(*this);
    }
    void onDisable() override {
        if (Physics* p = world().service<Physics>()) p->removeCollider(*this);
    }
    void onDestroy() override { onDisable(); }
    Collider& changed() {
        if (isActiveAndEnabled())
            if (Physics* p = world().service<Physics>()) p->updateCollider(*this);
        return *this;
    }

    ColliderShape shape_ = ColliderShape::Box;
    bool isTrigger_ = false;
    Vec3 center_;
    Vec3 size_{1, 1, 1};
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

/// Makes an object a rigid body: dynamic (moved by gravity, contacts and joints, writing its
/// pose back to the object) or kinematic (following the object's transform and pushing dynamic
/// bodies). Its shape is made of the solid colliders on its own object; its centre of mass is
/// the object's origin. One per object.
class Rigidbody final : public Component {
public:
    /// Mass in kilograms; 1 by default, never below 0.001.
    float mass() const { return mass_; }
    Rigidbody& setMass(float kg) { mass_ = kg; return changed(); }
    /// Kinematic bodies follow their object; switching it off at run time lets the body fall,
    /// from rest, from where its object is.
    bool isKinematic() const { return isKinematic_; }
    Rigidbody& setKinematic(bool on) { isKinematic_ = on; return changed(); }
    /// Whether gravity pulls the body (dynamic bodies only); true by default.
    bool useGravity() const { return useGravity_; }
    Rigidbody& setUseGravity(bool on) { useGravity_ = on; return changed(); }
    /// Linear and angular damping from 0 (none) to 1; 0 and 0.05 by default.
    float drag() const { return drag_; }
    Rigidbody& setDrag(float d) { drag_ = d; return changed(); }
    float angularDrag() const { return angularDrag_; }
    Rigidbody& setAngularDrag(float d) { angularDrag_ = d; return changed(); }

    /// World velocity in metres per second: the simulation's while the body takes part in it,
    /// otherwise the last value set.
    Vec3 velocity() const {
        if (isActiveAndEnabled())
            if (Physics* p = world().service<Physics>())
                if (auto v = p->bodyVelocity(*this)) return *v;
        return velocity_;
    }
    /// Sets the velocity (a dynamic body keeps it until forces change it).
    void setVelocity(Vec3 v) {
        velocity_ = v;
        if (isActiveAndEnabled())
            if (Physics* p = world().service<Physics>()) p->setBodyVelocity(*this, v);
    }

private:
    void onEnable() override {
        if (Physics* p = world().service<Physics>()) p->addRigidbody(*this);
    }
    void onDisable() override {
        if (Physics* p = world().service<Physics>()) p->removeRigidbody(*this);
    }
    void onDestroy() override { onDisable(); }
    Rigidbody& changed() {
        if (isActiveAndEnabled())
            if (Physics* p = world().service<Physics>()) p->updateRigidbody(*this);
        return *this;
    }

    float mass_ = 1;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    Vec3 velocity_;
};

/// Links the rigid body on this object to another body at a point, as a ball joint with an
/// optional cone limit: the bones of a ragdoll, so that it falls as one body. It holds only
/// while both bodies are active and enabled; the link is made where the bodies are at that
/// moment. Bodies linked by a joint do not collide with each other.
class Joint final : public Component {
public:
    /// The body this one hangs from (for a bone: its parent bone).
    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    Joint& setConnectedBody(Rigidbody* b) { connectedBody_ = b; return changed(); }
    /// Where the joint sits, in this object's local coordinates; its origin by default.
    Vec3 anchor() const { return anchor_; }
    Joint& setAnchor(Vec3 a) { anchor_ = a; return changed(); }
    /// The joint's twist axis in this object's local coordinates; local y by default.
    Vec3 axis() const { return axis_; }
    Joint& setAxis(Vec3 a) { axis_ = a; return changed(); }
    /// Largest swing away from the axis and twist about it, in degrees; 0 leaves it free.
    float swingLimit() const { return swingLimit_; }
    Joint& setSwingLimit(float degrees) { swingLimit_ = degrees; return changed(); }
    float twistLimit() const { return twistLimit_; }
    Joint& setTwistLimit(float degrees) { twistLimit_ = degrees; return changed(); }

private:
    void onEnable() override {
        if (Physics* p = world().service<Physics>()) p->addJoint(*this);
    }
    void onDisable() override {
        if (Physics* p = world().service<Physics>()) p->removeJoint(*this);
    }
    void onDestroy() override { onDisable(); }
    Joint& changed() {
        if (isActiveAndEnabled())
            if (Physics* p = world().service<Physics>()) p->addJoint(*this);
        return *this;
    }

    Ref<Rigidbody> connectedBody_;
    Vec3 anchor_;
    Vec3 axis_{0, 1, 0};
    float swingLimit_ = 0;
    float twistLimit_ = 0;
};

inline Rigidbody* Collider::attachedRigidbody() const {
    Rigidbody* b = getComponent<Rigidbody>();
    return b && b->isActiveAndEnabled() ? b : nullptr;
}

}  // namespace engine
