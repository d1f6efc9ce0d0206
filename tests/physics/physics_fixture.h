// A headless world with the Bullet physics service, and a component that writes down every
// trigger contact its object is told about.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/physics/bullet_physics.h"
#include "engine_api/engine.h"
#include "engine_api/physics.h"
#include "test_world.h"

namespace physics_test {

/// One delivered contact: who was told, about which collider's object, and in which frame.
struct Seen {
    std::string receiver;
    std::string other;
    std::string otherTag;
    std::int64_t frame = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
};

/// Writes every onTriggerEnter of its object into a shared list.
class ContactRecorder : public engine::Component {
public:
    explicit ContactRecorder(std::vector<Seen>& log) : log_(log) {}
    void onTriggerEnter(engine::Collider& other) override {
        log_.push_back({object().name(), other.object().name(), other.object().tag(), world().time().frameCount});
    }

private:
    std::vector<Seen>& log_;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.receiver << " <- " << s.other << " [" << s.otherTag << "] f" << s.frame;
}

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60.0;

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kStep);
    }

    /// An object at `position` with a collider (and a recorder writing into `seen`).
    engine::Object& withCollider(const std::string& name, engine::Vec3 position, engine::ColliderShape shape,
                                 bool trigger, const std::string& tag = "Untagged") {
        engine::Object& o = world.createObject(name);
        o.setTag(tag);
        o.setPosition(position);
        o.addComponent<engine::Collider>(shape, trigger);
        o.addComponent<ContactRecorder>(seen);
        return o;
    }

    /// Contacts told to the object named `receiver`.
    std::vector<Seen> toldTo(const std::string& receiver) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.receiver == receiver) out.push_back(s);
        return out;
    }

    std::vector<Seen> seen;  // outlives the world, whose recorders write into it
    testworld::TestWorld test_{testworld::Setup{.keepTrace = false}};
    engine::World& world = *test_;
    std::unique_ptr<backends::BulletPhysics> physics = std::make_unique<backends::BulletPhysics>(world);
};

}  // namespace physics_test
