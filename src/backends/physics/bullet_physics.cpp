// The Bullet physics service: set-up and tear-down, and how colliders, bodies and joints join
// and leave the two Bullet worlds.
#include "backends/physics/bullet_physics.h"

#include <algorithm>
#include <cmath>

#include "backends/physics/bullet_entries.h"

namespace backends {

namespace {
// Trigger world groups. The broadphase only ever pairs colliders that could make a contact: at
// least one belongs to a body and at least one is a trigger. Static colliders never pair with
// each other, so a track full of pickups costs nothing until something moves among them.
constexpr int kStaticSolid = 1 << 0;
constexpr int kStaticTrigger = 1 << 1;
constexpr int kBodySolid = 1 << 2;
constexpr int kBodyTrigger = 1 << 3;

int triggerGroup(bool hasBody, bool isTrigger) {
    if (hasBody) return isTrigger ? kBodyTrigger : kBodySolid;
    return isTrigger ? kStaticTrigger : kStaticSolid;
}

int triggerMask(int group) {
    switch (group) {
    case kStaticSolid: return kBodyTrigger;
    case kStaticTrigger: return kBodySolid | kBodyTrigger;
    case kBodySolid: return kStaticTrigger | kBodyTrigger;
    default: return kStaticSolid | kStaticTrigger | kBodySolid | kBodyTrigger;
    }
}

// Dynamics world groups: dynamic bodies meet everything; fixed things (static colliders,
// kinematic bodies, the ground) meet only dynamic bodies.
constexpr int kDynamicGroup = 1 << 0;
constexpr int kFixedGroup = 1 << 1;

constexpr float kMinMass = 0.001f;

float damping(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Bullet's pools of contact manifolds and pair algorithms, sized for the game: a level touches a
// few dozen pairs at once (the ragdoll's limbs on the ground, the runner among the food), and a
// pool that runs out falls back to the heap. Bullet's default of 4,096 each takes and touches
// about 4.4 MB per world.
constexpr int kManifoldPool = 64;
constexpr int kAlgorithmPool = 64;

btDefaultCollisionConstructionInfo poolsForTheGame() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
    return info;
}

}  // namespace

BulletPhysics::BulletPhysics(engine::World& world) : world_(world) {
    auto dynamicsConfig = std::make_unique<btDefaultCollisionConfiguration>(poolsForTheGame());
    // Several contact points per step between a shape and the ground, so that a falling box
    // lands flat instead of tipping over its one first point.
    dynamicsConfig->setPlaneConvexMultipointIterations();
    dynamicsConfig_ = std::move(dynamicsConfig);
    dynamicsDispatcher_ = std::make_unique<btCollisionDispatcher>(dynamicsConfig_.get());
    dynamicsBroadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dynamicsDispatcher_.get(), dynamicsBroadphase_.get(),
                                                          solver_.get(), dynamicsConfig_.get());
    dynamics_->setGravity(toBt(gravity_));

    triggerConfig_ = std::make_unique<btDefaultCollisionConfiguration>(poolsForTheGame());
    triggerDispatcher_ = std::make_unique<btCollisionDispatcher>(triggerConfig_.get());
    auto triggerBroadphase = std::make_unique<btDbvtBroadphase>();
    // By default the tree of resting proxies is rebalanced by 1 % of its leaves every frame,
    // which makes a frame's cost grow with the number of pickups. Pickups do not move: the
    // tree is rebuilt instead when it has grown by much (see rebalanceResting).
    triggerBroadphase->m_fupdates = 0;
    triggerBroadphase_ = std::move(triggerBroadphase);
    triggers_ = std::make_unique<btCollisionWorld>(triggerDispatcher_.get(), triggerBroadphase_.get(),
                                                   triggerConfig_.get());

    setGroundPlane(true, 0);
    world_.provide<engine::Physics>(this);
    systemId_ = world_.addSystem(engine::FramePhase::Physics, [this] { step(world_.time().deltaTime); }, "physics");
    discover();
}

BulletPhysics::~BulletPhysics() {
    world_.removeSystem(systemId_);
    if (world_.service<engine::Physics>() == this) world_.provide<engine::Physics>(nullptr);
    for (auto& j : joints_)
        if (j->constraint) dynamics_->removeConstraint(j->constraint.get());
    joints_.clear();
    for (auto& [collider, e] : colliders_) removeCollisionObjects(*e);
    for (auto& b : bodies_)
        if (b->inWorld) dynamics_->removeRigidBody(b->body.get());
    bodies_.clear();
    colliders_.clear();
    if (ground_) dynamics_->removeRigidBody(ground_.get());
}

void BulletPhysics::discover() {
    // Components enabled before the service existed join now, colliders first so that each body
    // finds its shapes.
    for (engine::Collider* c : world_.findObjectsOfType<engine::Collider>())
        if (c->isActiveAndEnabled()) addCollider(*c);
    for (engine::Rigidbody* b : world_.findObjectsOfType<engine::Rigidbody>())
        if (b->isActiveAndEnabled()) addRigidbody(*b);
    for (engine::Joint* j : world_.findObjectsOfType<engine::Joint>())
        if (j->isActiveAndEnabled()) addJoint(*j);
}

void BulletPhysics::setGravity(engine::Vec3 g) {
    gravity_ = g;
    dynamics_->setGravity(toBt(g));
}

void BulletPhysics::setGroundPlane(bool enabled, float y) {
    if (ground_) dynamics_->removeRigidBody(ground_.get());
    ground_.reset();
    groundShape_.reset();
    groundEnabled_ = enabled;
    groundY_ = std::isfinite(y) ? y : 0.0f;
    if (!enabled) return;
    groundShape_ = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), groundY_);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, groundShape_.get());
    ground_ = std::make_unique<btRigidBody>(info);
    dynamics_->addRigidBody(ground_.get(), kFixedGroup, kDynamicGroup);
}

std::size_t BulletPhysics::linkedJointCount() const {
    return static_cast<std::size_t>(
        std::count_if(joints_.begin(), joints_.end(), [](const auto& j) { return j->constraint != nullptr; }));
}

// ---------------------------------------------------------------- colliders

BulletPhysics::BodyEntry* BulletPhysics::findBody(const engine::Rigidbody* b) const {
    if (!b) return nullptr;
    for (auto& e : bodies_)
        if (e->rigidbody == b) return e.get();
    return nullptr;
}

void BulletPhysics::addCollider(engine::Collider& c) {
    if (colliders_.contains(&c)) {
        updateCollider(c);
        return;
    }
    auto owned = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *owned;
    e.collider = &c;
    e.id = nextId_++;
    e.built = buildShape(c);
    colliders_.emplace(&c, std::move(owned));
    attach(e, findBody(c.object().getComponent<engine::Rigidbody>()));
    insertCollisionObjects(e);
    if (e.body) configureBody(*e.body);
}

void BulletPhysics::removeCollider(engine::Collider& c) {
    auto it = colliders_.find(&c);
    if (it == colliders_.end()) return;
    ColliderEntry& e = *it->second;
    removeCollisionObjects(e);
    BodyEntry* body = e.body;
    attach(e, nullptr);
    if (body) configureBody(*body);  // drops the shape from the body before the shape goes
    colliders_.erase(it);
}

void BulletPhysics::updateCollider(engine::Collider& c) {
    auto it = colliders_.find(&c);
    if (it == colliders_.end()) {
        addCollider(c);
        return;
    }
    rebuildCollider(*it->second);
}

void BulletPhysics::rebuildCollider(ColliderEntry& e) {
    removeCollisionObjects(e);
    BuiltShape old = std::move(e.built);  // the body's compound may still point at it
    e.built = buildShape(*e.collider);
    insertCollisionObjects(e);
    if (e.body) configureBody(*e.body);
}

void BulletPhysics::attach(ColliderEntry& e, BodyEntry* body) {
    if (e.body == body) return;
    if (e.body) std::erase(e.body->colliders, &e);
    e.body = body;
    if (body) {
        auto at = std::find_if(body->colliders.begin(), body->colliders.end(),
                               [&](const ColliderEntry* other) { return other->id > e.id; });
        body->colliders.insert(at, &e);
    }
}

void BulletPhysics::insertCollisionObjects(ColliderEntry& e) {
    const bool trigger = e.collider->isTrigger();
    e.group = triggerGroup(e.body != nullptr, trigger);
    e.detector = std::make_unique<btCollisionObject>();
    e.detector->setCollisionShape(e.built.shape.get());
    e.detector->setUserPointer(&e);
    e.detector->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                  (e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
    if (!e.body && !trigger) {
        e.fixedSolid = std::make_unique<btCollisionObject>();
        e.fixedSolid->setCollisionShape(e.built.shape.get());
        e.fixedSolid->setUserPointer(&e);
    }
    if (e.body) {
        e.detector->setWorldTransform(e.body->body->getWorldTransform() * e.built.offset);
        triggers_->addCollisionObject(e.detector.get(), e.group, triggerMask(e.group));
        e.inWorlds = true;
    } else {
        pendingStatics_.push_back(e.collider);  // joins at the next step, in a batch
    }
}

void BulletPhysics::removeCollisionObjects(ColliderEntry& e) {
    if (e.inWorlds) {
        triggers_->removeCollisionObject(e.detector.get());
        if (e.fixedSolid) dynamics_->removeCollisionObject(e.fixedSolid.get());
    }
    e.inWorlds = false;
    e.detector.reset();
    e.fixedSolid.reset();
}

void BulletPhysics::placeStatic(ColliderEntry& e) {
    if (e.body || !e.detector) return;
    const std::optional<btTransform> read = worldPose(e.collider->object());
    if (!read) {
        if (!e.badPoseReported)
            world_.log().error("physics: " + e.collider->name() + " has no valid pose; its collider stays out until synced");
        e.badPoseReported = true;
        return;
    }
    e.badPoseReported = false;
    const btTransform pose = *read * e.built.offset;
    e.detector->setWorldTransform(pose);
    if (e.fixedSolid) e.fixedSolid->setWorldTransform(pose);
    if (!e.inWorlds) {
        triggers_->addCollisionObject(e.detector.get(), e.group, triggerMask(e.group));
        if (e.fixedSolid) dynamics_->addCollisionObject(e.fixedSolid.get(), kFixedGroup, kDynamicGroup);
        e.inWorlds = true;
        return;
    }
    triggers_->updateSingleAabb(e.detector.get());
    if (e.fixedSolid) dynamics_->updateSingleAabb(e.fixedSolid.get());
}

// ---------------------------------------------------------------- bodies

void BulletPhysics::addRigidbody(engine::Rigidbody& b) {
    if (findBody(&b)) {
        updateRigidbody(b);
        return;
    }
    const engine::Vec3 velocity = b.velocity();  // the component's own value: not yet known here
    auto owned = std::make_unique<BodyEntry>();
    BodyEntry& e = *owned;
    e.rigidbody = &b;
    e.id = nextId_++;
    e.compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e.compound.get());
    e.body = std::make_unique<btRigidBody>(info);
    e.body->setUserPointer(&e);
    const btTransform pose = worldPose(b.object()).value_or(btTransform::getIdentity());
    e.body->setWorldTransform(pose);
    e.body->setInterpolationWorldTransform(pose);
    e.from = e.target = pose;
    e.seenPosition = b.object().position();
    e.seenRotation = b.object().rotation();
    e.kinematic = b.isKinematic();
    bodies_.push_back(std::move(owned));

    // Colliders already on the object now move with the body.
    for (engine::Collider* c : b.object().getComponents<engine::Collider>()) {
        auto it = colliders_.find(c);
        if (it == colliders_.end() || it->second->body) continue;
        removeCollisionObjects(*it->second);
        attach(*it->second, &e);
        insertCollisionObjects(*it->second);
    }
    configureBody(e);
    e.body->setLinearVelocity(toBt(velocity));
    refreshJoints();
}

void BulletPhysics::removeRigidbody(engine::Rigidbody& b) {
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& e) { return e->rigidbody == &b; });
    if (it == bodies_.end()) return;
    std::unique_ptr<BodyEntry> owned = std::move(*it);
    bodies_.erase(it);
    refreshJoints();  // unlinks every joint that used this body before the body goes
    if (owned->inWorld) dynamics_->removeRigidBody(owned->body.get());
    const std::vector<ColliderEntry*> attached = owned->colliders;
    for (ColliderEntry* c : attached) {
        removeCollisionObjects(*c);
        attach(*c, nullptr);
        insertCollisionObjects(*c);  // static from now on
    }
}

void BulletPhysics::updateRigidbody(engine::Rigidbody& b) {
    if (BodyEntry* e = findBody(&b))
        configureBody(*e);
    else
        addRigidbody(b);
}

void BulletPhysics::configureBody(BodyEntry& e) {
    btRigidBody& body = *e.body;
    const engine::Rigidbody& rb = *e.rigidbody;
    if (e.inWorld) dynamics_->removeRigidBody(&body);

    auto compound = std::make_unique<btCompoundShape>(false);
    for (ColliderEntry* c : e.colliders)
        if (!c->collider->isTrigger() && c->built.shape) compound->addChildShape(c->built.offset, c->built.shape.get());
    body.setCollisionShape(compound.get());
    e.compound = std::move(compound);

    const bool kinematic = rb.isKinematic();
    if (e.kinematic && !kinematic) {
        // Set free: start at rest from where the object is now (an animation may have posed it
        // since the last step). A kinematic body's velocity comes from how its object was moved,
        // which for a pose set from code can be any jump; carrying it over would fling the body.
        const btTransform pose = worldPose(rb.object()).value_or(body.getWorldTransform());
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        e.seenPosition = rb.object().position();
        e.seenRotation = rb.object().rotation();
    }
    e.kinematic = kinematic;

    // setMassProps marks a massless body static; a kinematic body must not be, or the world
    // would stop reading its motion.
    const int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        const float mass = std::isfinite(rb.mass()) ? std::max(rb.mass(), kMinMass) : 1.0f;
        btVector3 inertia(0, 0, 0);
        if (e.compound->getNumChildShapes() > 0)
            e.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball of radius 0.5
        body.setMassProps(mass, inertia);
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    body.setDamping(damping(rb.drag()), damping(rb.angularDrag()));
    if (rb.useGravity())
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.updateInertiaTensor();

    if (kinematic)
        dynamics_->addRigidBody(&body, kFixedGroup, kDynamicGroup);
    else
        dynamics_->addRigidBody(&body, kDynamicGroup, kDynamicGroup | kFixedGroup);
    if (!kinematic && !rb.useGravity()) body.setGravity(btVector3(0, 0, 0));
    e.inWorld = true;
    if (!kinematic) body.activate(true);
}

std::optional<engine::Vec3> BulletPhysics::bodyVelocity(const engine::Rigidbody& b) const {
    const BodyEntry* e = findBody(&b);
    if (!e) return std::nullopt;
    return fromBt(e->body->getLinearVelocity());
}

void BulletPhysics::setBodyVelocity(engine::Rigidbody& b, engine::Vec3 v) {
    BodyEntry* e = findBody(&b);
    if (!e || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
    e->body->setLinearVelocity(toBt(v));
    if (!e->kinematic) e->body->activate(true);
}

// ---------------------------------------------------------------- joints

void BulletPhysics::addJoint(engine::Joint& j) {
    auto it = std::find_if(joints_.begin(), joints_.end(), [&](const auto& e) { return e->joint == &j; });
    if (it != joints_.end()) {
        (*it)->stale = true;
    } else {
        auto e = std::make_unique<JointEntry>();
        e->joint = &j;
        joints_.push_back(std::move(e));
    }
    refreshJoints();
}

void BulletPhysics::removeJoint(engine::Joint& j) {
    auto it = std::find_if(joints_.begin(), joints_.end(), [&](const auto& e) { return e->joint == &j; });
    if (it == joints_.end()) return;
    if ((*it)->constraint) dynamics_->removeConstraint((*it)->constraint.get());
    joints_.erase(it);
}

void BulletPhysics::refreshJoints() {
    for (auto& j : joints_) {
        BodyEntry* a = findBody(j->joint->object().getComponent<engine::Rigidbody>());
        BodyEntry* b = findBody(j->joint->connectedBody());
        const bool linkable = a && b && a != b;
        const std::uint64_t idA = a ? a->id : 0, idB = b ? b->id : 0;
        if (j->constraint && (j->stale || !linkable || idA != j->bodyA || idB != j->bodyB)) {
            dynamics_->removeConstraint(j->constraint.get());
            j->constraint.reset();
        }
        j->stale = false;
        if (j->constraint || !linkable) continue;
        j->constraint = buildConstraint(*j->joint, *a->body, *b->body);
        j->bodyA = idA;
        j->bodyB = idB;
        dynamics_->addConstraint(j->constraint.get(), true);
        a->body->activate(true);
        b->body->activate(true);
    }
}

}  // namespace backends
