// One physics step: read the objects, simulate, find the trigger contacts that began, write the
// dynamic bodies back to their objects, then deliver the contacts.
#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "backends/physics/bullet_entries.h"

namespace backends {

namespace {
constexpr float kTeleportDistance = 1e-5f;  // a dynamic body's object moved by code, not by us
constexpr float kTeleportTurn = 1e-6f;
constexpr int kRebuildSlack = 64;  // growth of the resting tree smaller than this never rebuilds it
constexpr int kRebuildBottomUpLeaves = 8;  // a rebuild pairs groups this small bottom-up
constexpr unsigned kBatchOrderSeed = 20240601;  // any fixed value: runs stay repeatable

int depthOf(const engine::Object& o) {
    int d = 0;
    for (const engine::Object* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

struct Touch {
    std::uint64_t low, high;
    const engine::Collider* first;
    const engine::Collider* second;
};
}  // namespace

void BulletPhysics::step(float seconds) {
    if (stepping_) {
        world_.log().error("physics step asked for while a physics step runs; ignored");
        return;
    }
    stepping_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{stepping_};

    readObjects();
    std::vector<Contact> began;
    const int substeps = std::isfinite(seconds) && seconds > 0
                             ? std::max(1, static_cast<int>(std::ceil(seconds / kMaxSubstep - 1e-4f)))
                             : 0;
    if (substeps == 0) {
        placeKinematic(1);
        placeMovingDetectors();
        detectContacts(began);
    }
    const float dt = substeps > 0 ? seconds / static_cast<float>(substeps) : 0.0f;
    for (int i = 1; i <= substeps; ++i) {
        placeKinematic(static_cast<float>(i) / static_cast<float>(substeps));
        dynamics_->stepSimulation(dt, 0, dt);
        placeMovingDetectors();
        detectContacts(began);
    }
    writeBack();
    // Every Bullet loop is over: handlers may now add, change and destroy anything.
    deliver(began);
}

void BulletPhysics::readObjects() {
    // Static colliders join in a batch, in a fixed shuffled order: Bullet's tree never
    // rebalances while it grows, so pickups inserted in track order would make a chain that
    // every later insertion walks down. In random order it stays shallow.
    std::vector<ColliderEntry*> pending;
    for (const engine::Collider* c : pendingStatics_)
        if (auto it = colliders_.find(c); it != colliders_.end()) pending.push_back(it->second.get());
    pendingStatics_.clear();
    std::sort(pending.begin(), pending.end(), [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    std::minstd_rand order(kBatchOrderSeed);
    std::shuffle(pending.begin(), pending.end(), order);
    for (ColliderEntry* e : pending) placeStatic(*e);

    for (auto& b : bodies_) {
        engine::Object& o = b->rigidbody->object();
        const engine::Vec3 scale = o.lossyScale();
        std::vector<ColliderEntry*> rescaled;
        for (ColliderEntry* c : b->colliders)
            if (c->built.scale != scale) rescaled.push_back(c);
        for (ColliderEntry* c : rescaled) rebuildCollider(*c);

        const std::optional<btTransform> read = worldPose(o);
        if (!read) {
            if (!b->badPoseReported)
                world_.log().error("physics: " + o.name() + " has no valid pose; its body stays where it was");
            b->badPoseReported = true;
            b->from = b->target = b->body->getWorldTransform();
            continue;
        }
        b->badPoseReported = false;
        const btTransform& pose = *read;
        const engine::Vec3 position = o.position();
        const engine::Quat rotation = o.rotation();
        if (b->kinematic) {
            b->from = b->body->getWorldTransform();
            b->target = pose;
        } else if ((position - b->seenPosition).length() > kTeleportDistance ||
                   1.0f - std::fabs(engine::Quat::dot(rotation, b->seenRotation)) > kTeleportTurn) {
            b->body->setWorldTransform(pose);
            b->body->setInterpolationWorldTransform(pose);
            b->body->activate(true);
            b->seenPosition = position;
            b->seenRotation = rotation;
        }
    }
}

void BulletPhysics::placeKinematic(float t) {
    for (auto& b : bodies_) {
        if (!b->kinematic) continue;
        if (t >= 1) {
            b->body->setWorldTransform(b->target);
            continue;
        }
        btTransform pose;
        pose.setOrigin(b->from.getOrigin().lerp(b->target.getOrigin(), t));
        pose.setRotation(b->from.getRotation().slerp(b->target.getRotation(), t));
        b->body->setWorldTransform(pose);
    }
}

void BulletPhysics::placeMovingDetectors() {
    for (auto& b : bodies_) {
        const btTransform& pose = b->body->getWorldTransform();
        for (ColliderEntry* c : b->colliders) {
            c->detector->setWorldTransform(pose * c->built.offset);
            triggers_->updateSingleAabb(c->detector.get());
        }
    }
}

void BulletPhysics::rebalanceResting() {
    // Proxies that stop moving join the tree of resting ones one by one; pickups laid out along
    // a line that way make a chain, not a tree. Rebuild it whole once it has grown by an eighth
    // since the last rebuild (or since it was smallest after one): after a level is laid out,
    // rarely otherwise. Taking a leaf out puts its sibling in its parent's place and refits the
    // bounds above, so eating pickups never deepens or loosens the tree and never rebuilds it.
    btDbvt& resting = static_cast<btDbvtBroadphase&>(*triggerBroadphase_).m_sets[1];
    const int leaves = resting.m_leaves;
    restingLeavesLow_ = std::min(restingLeavesLow_, leaves);
    if (leaves - restingLeavesLow_ <= std::max(kRebuildSlack, restingLeavesLow_ / 8)) return;
    // Split top-down down to a handful of leaves: Bullet's default pairs up to 128 leaves
    // bottom-up by trying every pair, which takes 9 ms for 1,000 pickups and 38 ms for 10,000,
    // against 0.2 ms and 2.5 ms this way, for a tree that answers the runner's queries as fast.
    resting.optimizeTopDown(kRebuildBottomUpLeaves);
    restingLeavesLow_ = leaves;
}

void BulletPhysics::detectContacts(std::vector<Contact>& began) {
    // Only the pairs the broadphase keeps (overlapping bounds of colliders that may meet) reach
    // the exact test, so static triggers far from anything that moves cost nothing here.
    triggers_->computeOverlappingPairs();
    rebalanceResting();
    triggerDispatcher_->dispatchAllCollisionPairs(triggerBroadphase_->getOverlappingPairCache(),
                                                  triggers_->getDispatchInfo(), triggerDispatcher_.get());

    std::vector<Touch> now;
    const int manifolds = triggerDispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = triggerDispatcher_->getManifoldByIndexInternal(i);
        bool overlapping = false;
        for (int k = 0; k < m->getNumContacts() && !overlapping; ++k)
            overlapping = m->getContactPoint(k).getDistance() < 0;
        if (!overlapping) continue;
        const auto* a = static_cast<const ColliderEntry*>(m->getBody0()->getUserPointer());
        const auto* b = static_cast<const ColliderEntry*>(m->getBody1()->getUserPointer());
        if (!a || !b || a == b) continue;
        if (!a->body && !b->body) continue;
        if (!a->collider->isTrigger() && !b->collider->isTrigger()) continue;
        if (a->id > b->id) std::swap(a, b);
        now.push_back({a->id, b->id, a->collider, b->collider});
    }
    auto byIds = [](const Touch& x, const Touch& y) { return std::tie(x.low, x.high) < std::tie(y.low, y.high); };
    std::sort(now.begin(), now.end(), byIds);
    now.erase(std::unique(now.begin(), now.end(),
                          [](const Touch& x, const Touch& y) { return x.low == y.low && x.high == y.high; }),
              now.end());

    std::vector<std::pair<std::uint64_t, std::uint64_t>> keys;
    keys.reserve(now.size());
    for (const Touch& t : now) {
        const std::pair key{t.low, t.high};
        if (!std::binary_search(touching_.begin(), touching_.end(), key))
            began.push_back({const_cast<engine::Collider*>(t.first), const_cast<engine::Collider*>(t.second)});
        keys.push_back(key);
    }
    touching_ = std::move(keys);
}

void BulletPhysics::writeBack() {
    std::vector<std::pair<int, BodyEntry*>> moved;
    for (auto& b : bodies_)
        if (!b->kinematic && b->body->isActive()) moved.emplace_back(depthOf(b->rigidbody->object()), b.get());
    // Parents first: a child's world pose is only right once its parent has been placed.
    std::stable_sort(moved.begin(), moved.end(), [](const auto& x, const auto& y) { return x.first < y.first; });

    for (auto& [depth, b] : moved) {
        engine::Object& o = b->rigidbody->object();
        const btTransform& pose = b->body->getWorldTransform();
        const engine::Vec3 position = fromBt(pose.getOrigin());
        const engine::Quat rotation = fromBt(pose.getRotation()).normalized();
        if (!isFinite(position) || !isFinite(rotation)) {
            world_.log().error("physics: the body of " + o.name() + " left the simulation's range; put back");
            const btTransform back(toBt(b->seenRotation), toBt(b->seenPosition));
            b->body->setWorldTransform(back);
            b->body->setInterpolationWorldTransform(back);
            b->body->setLinearVelocity(btVector3(0, 0, 0));
            b->body->setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        o.setPosition(position);
        o.setRotation(rotation);
        b->seenPosition = o.position();
        b->seenRotation = o.rotation();
    }
}

void BulletPhysics::deliver(const std::vector<Contact>& began) {
    for (const Contact& c : began) {
        if (!c.first || !c.second) continue;
        world_.sendTriggerEnter(c.first->object(), c.second);
        if (!c.first || !c.second) continue;
        world_.sendTriggerEnter(c.second->object(), c.first);
    }
}

}  // namespace backends
