// camfollow: the camera rig eases towards the runner after all per-frame work.
#include "game/camfollow.h"

#include <algorithm>

#include "game/gamemanager.h"
#include "game/playercontroller.h"
#include "engine_api/world.h"

// Publishes the rig through inst, looks the runner up once at start, then eases the rig towards it
// frame by frame.
void camfollow::awake() { inst = this; }

void camfollow::start() {
    if (PlayerController* runner = world().findObjectOfType<PlayerController>())
        target = &runner->object();
    else
        world().log().error("camfollow: no PlayerController in the scene");
}

void camfollow::lateUpdate() {
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    engine::Object* runner = target.get();
    // While the run flag is off the rig is left alone, so GAMEMANAGER's intro and weigh-in tweens
    // can move it.
    if (gm == nullptr || !gm->GAMERUNNING || runner == nullptr) return;
    engine::Object* character = runner->child(0);
    const float x = (character ? character->position().x : runner->position().x) + offset.x;
    const engine::Vec3 desired{x, offset.y, runner->position().z + offset.z};
    // The clamp prevents overshoot: at 0.12 with 10 units to go, the rig moves 1.2.
    const float k = std::clamp(smoothspeed, 0.0f, 1.0f);
    const engine::Vec3 position = object().position();
    object().setPosition(position + (desired - position) * k);
}
