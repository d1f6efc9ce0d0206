// The pop and the shake, on game time: a shake is a fixed decaying wobble, not a random one, so
// that a headless run draws the same numbers with or without it.
#include "shell/burst_show.h"

#include <cmath>

#include "engine_api/world.h"
#include "game/gamemanager.h"
#include "game/player.h"

void BurstShow::update() {
    if (shown_) return;
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    PLAYER* player = gm ? gm->PLAYER.get() : nullptr;
    if (player == nullptr || !player->isragdolled) return;
    shown_ = true;
    if (engine::ParticleSystem* p = pop.get()) p->play();
    if (camera) startRoutine(shake());
}

engine::Routine BurstShow::shake() {
    engine::Object* cam = camera.get();
    if (cam == nullptr) co_return;
    const engine::Vec3 rest = cam->localPosition();
    float t = 0;
    while (t < shakeSeconds) {
        const float fade = 1 - t / shakeSeconds;
        const float a = shakeDistance * fade;
        if (engine::Object* c = camera.get())
            c->setLocalPosition(rest + engine::Vec3{a * std::sin(t * 61.0f), a * 0.6f * std::sin(t * 47.0f + 1.3f), 0});
        co_await engine::NextFrame{};
        t += world().time().deltaTime;
    }
    if (engine::Object* c = camera.get()) c->setLocalPosition(rest);
}
