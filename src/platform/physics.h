// The physics service: the simulation behind the engine's collider, rigid body and joint
// components (Bullet in the backends).
#pragma once

#include <optional>

namespace engine {

struct Vec3;
class Collider;
class Rigidbody;
class Joint;

/// The simulation behind the physics components, found through `World::service<Physics>()`.
///
/// What a backend must do:
/// - Provide itself to its World and step once in the Physics phase of every frame with the
///   frame time (`World::time().deltaTime`); a frame time of 0 moves nothing but still detects
///   contacts. It discovers the components that are already active and enabled when it starts.
/// - Colliders: a collider belongs to the rigid body on its own object, if there is one. A
///   collider without one is static: it joins at the next step after it is enabled, taking its
///   object's world pose (position, rotation, scale) then, so an object may be placed in the
///   same frame it is made; later moves are read only when its shape changes or
///   `Collider::syncTransform()` is called. Give an object a kinematic Rigidbody to move its
///   colliders every frame.
/// - Kinematic bodies follow their objects: their world pose is read before every step.
///   Dynamic bodies are moved by the simulation and write their world pose back to their
///   objects after every step, parents before children; moving a dynamic body's object from
///   code teleports the body there, keeping its velocity.
/// - Solid colliders of dynamic bodies collide with solid colliders, other bodies and the
///   ground; triggers never push anything.
/// - Trigger contacts: when two colliders start to overlap, at least one of them is a trigger
///   and at least one of them belongs to a rigid body (kinematic or dynamic), the contact is
///   reported once, after the step: `World::sendTriggerEnter` on the object of the collider
///   that joined first, with the other collider, then the other way round. A pair that keeps
///   overlapping is not reported again; one that separates and meets again is. Disabled
///   colliders and colliders of inactive objects take part in nothing. Handlers may create and
///   destroy objects; a pair whose collider died before its turn is skipped.
class Physics {
public:
    virtual ~Physics() = default;

    /// Acceleration of gravity in metres per second squared; (0, −9.81, 0) at start.
    virtual Vec3 gravity() const = 0;
    virtual void setGravity(Vec3 g) = 0;
    /// An endless solid floor at height `y` for dynamic bodies; on, at height 0, at start.
    virtual void setGroundPlane(bool enabled, float y = 0) = 0;
    /// Whether the floor is on, and its height.
    virtual bool hasGroundPlane() const = 0;
    virtual float groundHeight() const = 0;
    /// Advances the simulation by `seconds`, then delivers the trigger contacts that began.
    /// The frame loop calls it; tests and tools may call it directly.
    virtual void step(float seconds) = 0;

    // --- for the components below; game code does not call these ---
    /// A collider became active and enabled.
    virtual void addCollider(Collider& c) = 0;
    /// A collider stopped being active and enabled, or is being destroyed. Unknown ones are ignored.
    virtual void removeCollider(Collider& c) = 0;
    /// A collider's shape, trigger flag or placement changed; its pose is read again.
    virtual void updateCollider(Collider& c) = 0;
    /// A rigid body became active and enabled.
    virtual void addRigidbody(Rigidbody& b) = 0;
    /// A rigid body stopped being active and enabled, or is being destroyed.
    virtual void removeRigidbody(Rigidbody& b) = 0;
    /// A rigid body's mass, kinematic switch, gravity switch or damping changed.
    virtual void updateRigidbody(Rigidbody& b) = 0;
    /// The simulated velocity of a body the backend knows; empty for an unknown one.
    virtual std::optional<Vec3> bodyVelocity(const Rigidbody& b) const = 0;
    /// Sets the velocity of a body the backend knows (and wakes it).
    virtual void setBodyVelocity(Rigidbody& b, Vec3 v) = 0;
    /// A joint became active and enabled, or its settings changed.
    virtual void addJoint(Joint& j) = 0;
    /// A joint stopped being active and enabled, or is being destroyed.
    virtual void removeJoint(Joint& j) = 0;
};

}  // namespace engine
