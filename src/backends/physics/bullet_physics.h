// The physics service over Bullet: one dynamics world for rigid bodies and joints, one collision
// world for trigger contacts, stepped in the Physics phase of every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine_api/physics.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionWorld;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionShape;

namespace backends {

/// An engine::Physics over Bullet (the contract is written in platform/physics.h). It provides
/// itself to `world` and adds its step to the world's Physics phase; make it after the World
/// and destroy it before. Trigger detection runs on its own broadphase, so its cost follows
/// the colliders that move and the pairs that overlap, not the number of static triggers.
class BulletPhysics final : public engine::Physics {
public:
    explicit BulletPhysics(engine::World& world);
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    engine::Vec3 gravity() const override { return gravity_; }
    void setGravity(engine::Vec3 g) override;
    void setGroundPlane(bool enabled, float y = 0) override;
    bool hasGroundPlane() const override { return groundEnabled_; }
    float groundHeight() const override { return groundY_; }
    void step(float seconds) override;

    void addCollider(engine::Collider& c) override;
    void removeCollider(engine::Collider& c) override;
    void updateCollider(engine::Collider& c) override;
    void addRigidbody(engine::Rigidbody& b) override;
    void removeRigidbody(engine::Rigidbody& b) override;
    void updateRigidbody(engine::Rigidbody& b) override;
    std::optional<engine::Vec3> bodyVelocity(const engine::Rigidbody& b) const override;
    void setBodyVelocity(engine::Rigidbody& b, engine::Vec3 v) override;
    void addJoint(engine::Joint& j) override;
    void removeJoint(engine::Joint& j) override;

    /// What takes part now (for tests and tools).
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }
    /// Joints whose link is made (both bodies present).
    std::size_t linkedJointCount() const;

    /// Longest simulation step; longer frames are split into equal steps no longer than this.
    static constexpr float kMaxSubstep = 1.0f / 60.0f;

    struct ColliderEntry;
    struct BodyEntry;
    struct JointEntry;
    struct Contact;

private:
    // registration (bullet_physics.cpp)
    BodyEntry* findBody(const engine::Rigidbody* b) const;
    void insertCollisionObjects(ColliderEntry& e);
    void removeCollisionObjects(ColliderEntry& e);
    void attach(ColliderEntry& e, BodyEntry* body);
    void rebuildCollider(ColliderEntry& e);
    void placeStatic(ColliderEntry& e);
    void configureBody(BodyEntry& b);
    void refreshJoints();
    void discover();

    // the step (bullet_step.cpp)
    void readObjects();
    void placeKinematic(float t);
    void placeMovingDetectors();
    void detectContacts(std::vector<Contact>& began);
    void rebalanceResting();
    void writeBack();
    void deliver(const std::vector<Contact>& began);

    engine::World& world_;
    int systemId_ = 0;
    engine::Vec3 gravity_{0, -9.81f, 0};
    bool groundEnabled_ = false;
    float groundY_ = 0;
    bool stepping_ = false;
    int restingLeavesLow_ = 0;  // fewest resting leaves since the tree was last rebuilt
    std::uint64_t nextId_ = 1;

    std::unique_ptr<btCollisionConfiguration> dynamicsConfig_;
    std::unique_ptr<btCollisionDispatcher> dynamicsDispatcher_;
    std::unique_ptr<btBroadphaseInterface> dynamicsBroadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    std::unique_ptr<btCollisionConfiguration> triggerConfig_;
    std::unique_ptr<btCollisionDispatcher> triggerDispatcher_;
    std::unique_ptr<btBroadphaseInterface> triggerBroadphase_;
    std::unique_ptr<btCollisionWorld> triggers_;

    std::unique_ptr<btCollisionShape> groundShape_;
    std::unique_ptr<btRigidBody> ground_;

    std::unordered_map<const engine::Collider*, std::unique_ptr<ColliderEntry>> colliders_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;   // registration order
    std::vector<std::unique_ptr<JointEntry>> joints_;  // registration order
    std::vector<const engine::Collider*> pendingStatics_;  // static colliders to place at the next step
    std::vector<std::pair<std::uint64_t, std::uint64_t>> touching_;  // pairs overlapping now, sorted
};

}  // namespace backends
