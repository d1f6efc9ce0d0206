// BurstShow: makes the burst read as a burst. When the body goes past its limit and falls as a
// ragdoll, a pop of the character's colour bursts from it and the camera shakes briefly; the
// fail's own timing (the level-fail screen a second later) is not touched.
#pragma once

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/particles.h"
#include "engine_api/ref.h"
#include "engine_api/routine.h"

/// On the character, with the level's GAMEMANAGER in the scene. It watches the player's ragdoll
/// flag, so it needs no call from the rules that burst the body.
class BurstShow : public engine::Component {
public:
    /// The pop: a one-shot burst of particles.
    engine::Ref<engine::ParticleSystem> pop;
    /// The camera that shakes (its local position moves and comes back).
    engine::Ref<engine::Object> camera;
    /// How long the shake lasts and how far it moves the camera at first, in seconds and units.
    float shakeSeconds = 0.4f;
    float shakeDistance = 0.12f;

protected:
    void update() override;

private:
    engine::Routine shake();
    bool shown_ = false;
};
