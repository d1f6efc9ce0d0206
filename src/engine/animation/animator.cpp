// Animator: parameters, triggers and layer weights, traced when they change, and the pose
// function called in the late update.
#include <algorithm>
#include <cmath>

#include "engine_api/animation.h"
#include "engine_api/world.h"

namespace engine {

// Keeps named integers, pending triggers and layer weights, and each late update passes the
// animator itself, with the frame's time step, to a pose function if one is set. A trigger stays
// pending until consumeTrigger or resetTrigger erases it. The layer count is held between 1 and
// 64, so layer 0 exists even when 0 is asked for; it starts at full weight and the others at 0.
Animator::Animator(int layerCount) : layerWeights_(static_cast<std::size_t>(std::clamp(layerCount, 1, 64)), 0.0f) {
    layerWeights_[0] = 1;
}

void Animator::setInteger(const std::string& name, int value) {
    // try_emplace leaves an existing value alone, so a first set is traced even when it is 0,
    // which getInteger already answered; later sets are traced only on a change.
    auto [it, added] = integers_.try_emplace(name, value);
    if (!added) {
        if (it->second == value) return;
        it->second = value;
    }
    // Values a scene or copy is built with are configuration, not something the player sees happen.
    if (!world().building()) world().trace().emit("anim", {{"obj", this->name()}, {"param", name}, {"value", value}});
}

int Animator::getInteger(const std::string& name) const {
    auto it = integers_.find(name);
    return it == integers_.end() ? 0 : it->second;
}

void Animator::setTrigger(const std::string& name) {
    triggers_.insert(name);
    if (!world().building()) world().trace().emit("anim", {{"obj", this->name()}, {"trigger", name}});
}

void Animator::resetTrigger(const std::string& name) { triggers_.erase(name); }

// Triggers are a set of names: one set twice before this call answers true once, then false.
bool Animator::consumeTrigger(const std::string& name) { return triggers_.erase(name) > 0; }

void Animator::setLayerWeight(int index, float weight) {
    if (index < 0 || index >= layerCount()) {
        world().log().error("Animator on " + name() + ": layer " + std::to_string(index) + " does not exist (" +
                            std::to_string(layerCount()) + " layers)");
        return;
    }
    if (!std::isfinite(weight)) {
        world().log().error("Animator on " + name() + ": layer weight is not a number");
        return;
    }
    layerWeights_[static_cast<std::size_t>(index)] = clamp01(weight);
}

float Animator::getLayerWeight(int index) const {
    if (index < 0 || index >= layerCount()) return 0;
    return layerWeights_[static_cast<std::size_t>(index)];
}

void Animator::lateUpdate() {
    if (pose_) pose_(*this, world().time().deltaTime);
}

}  // namespace engine
