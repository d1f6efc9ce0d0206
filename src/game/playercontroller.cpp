// PlayerController: forward motion, the running animation and drag steering of the runner.
#include "game/playercontroller.h"

#include <algorithm>
#include <cmath>

#include "game/game_rules.h"
#include "game/gamemanager.h"
#include "engine_api/world.h"

// Moves the runner in two layers: the carrier advances along z, and the character inside it eases
// sideways towards a target built up from the drag. Both happen only while GAMERUNNING is set, and
// steering also needs the button held.
void PlayerController::awake() {
    CHARACTER = object().child(0);
    if (engine::Object* c = CHARACTER.get()) ANIM = c->getComponent<engine::Animator>();
}

void PlayerController::update() {
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    if (gm == nullptr || !gm->GAMERUNNING) return;
    const float dt = world().time().deltaTime;

    const engine::Vec3 p = object().position();
    // At 1/60 s and Speed 20, t is 0.167 and the step 3.33; frames longer than 0.1 s are capped at
    // one full Speed.
    const float t = std::clamp(10.0f * dt, 0.0f, 1.0f);
    object().setPosition(engine::Vec3::lerp(p, p + engine::Vec3{0, 0, Speed}, t));

    if (!gm->onhoverboard)
        if (engine::Animator* anim = ANIM.get()) anim->setInteger("action", 1);

    if (!world().input().getMouseButton(0)) return;
    const float m = world().input().getAxis("Mouse X") * game::kSteerFactor * game::kDegreesToRadians;
    mousex = m;
    // The target accumulates across frames and is kept between drags; the character closes a
    // quarter of the gap per frame at 1/60 s.
    direction.x = std::clamp(direction.x + m, -game::kSteerLimit, game::kSteerLimit);
    direction.y = 0;
    direction.z = 0;
    if (engine::Object* c = CHARACTER.get()) {
        const engine::Vec3 q = c->localPosition();
        const float s = std::clamp(15.0f * dt, 0.0f, 1.0f);
        c->setLocalPosition(q + (direction - q) * s);
    }
}

// For [-60, 60], 350 becomes -10 and is returned; 100 becomes -260, still outside, so the bound
// nearer around the circle, 60, is returned. Ranges matching neither sign case get a plain clamp.
float PlayerController::ClampAngle(float angle, float min, float max) {
    auto outside = [&](float a) { return a < min || a > max; };
    auto nearerBound = [&](float a) {
        auto delta = [a](float b) {
            float r = (b - a) - std::floor((b - a) / 360.0f) * 360.0f;
            r = std::clamp(r, 0.0f, 360.0f);
            return r > 180.0f ? r - 360.0f : r;
        };
        return std::fabs(delta(min)) < std::fabs(delta(max)) ? min : max;
    };
    if (min < 0 && max > 0 && outside(angle)) {
        angle -= 360;
        if (outside(angle)) return nearerBound(angle);
    } else if (min > 0 && outside(angle)) {
        angle += 360;
        if (outside(angle)) return nearerBound(angle);
    }
    return std::clamp(angle, min, max);
}
