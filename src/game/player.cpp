// PLAYER: power-up routines, the ragdoll and the finish sequence onto the weight machine.
#include "game/player.h"

#include <functional>

#include "game/camfollow.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "game/weightmachine.h"
#include "engine_api/tween.h"
#include "engine_api/world.h"
#include "shell/haptictouchmanager.h"
#include "shell/uimanager.h"

namespace {

// Carries the character from pickups to the scale. A pickup starts a timed routine that shows
// props and sets the "action" integer. Contact with the finish trigger stops the run and tweens
// character, camera and runner to the machine, and the end of the runner's tween starts the
// weighing. The ragdoll path hands the collected bodies to physics and, through isragdolled, shuts
// out the finish.
constexpr double kPowerUpSeconds = 2.5;

void show(const engine::Ref<engine::Object>& o, bool on) {
    if (engine::Object* p = o.get()) p->setActive(on);
}

// The object and its active descendants, parents before children.
void collectBodies(engine::Object& o, std::vector<engine::Ref<engine::Object>>& out) {
    // An inactive object ends the descent, so active flags set below it make no difference and its
    // bodies never join the ragdoll.
    if (!o.activeInHierarchy()) return;
    if (o.getComponent<engine::Rigidbody>()) out.emplace_back(&o);
    for (engine::Object* c : o.children()) collectBodies(*c, out);
}

}  // namespace

void PLAYER::start() {
    anim = getComponent<engine::Animator>();
    collectBodies(object(), rbs);
}

void PLAYER::setAction(int value) {
    if (engine::Animator* a = anim.get()) a->setInteger("action", value);
}

void PLAYER::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("FINISHTRIGGER") || isragdolled) return;
    finish();
}

void PLAYER::finish() {
    HapticTouchManager::HapticSuccess();
    if (Mainmanager* mm = Mainmanager::inst.get()) mm->stopbgmusic();
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    // PlayerController::update returns while this flag is false, so it no longer pushes the runner
    // forward against the tween below.
    if (gm) gm->GAMERUNNING = false;
    if (UIMANAGER* ui = UIMANAGER::inst.get()) show(ui->Hud, false);

    engine::Object* machine = gm ? gm->weightmachine.get() : nullptr;
    engine::Object* runner = object().parent();
    if (machine == nullptr || runner == nullptr) {
        world().log().error("PLAYER: finish without a weight machine or a runner");
        return;
    }
    const engine::Vec3 w = machine->position();
    // The character returns to the runner's origin, which removes its steering offset, so placing
    // the runner also places the character.
    engine::tween::moveLocal(object(), {0, 0, 0}, 0.8f);
    if (camfollow* rig = camfollow::inst.get()) {
        engine::tween::rotate(rig->object(), {-10, 44, 0}, 1).setEase(engine::Ease::InOutCubic);
        engine::tween::moveLocal(rig->object(), {-1.5f, 1, w.z + 0.2f - 1.5f}, 2);
    }
    setAction(1);
    show(hoverboard, false);
    show(dumbell1, false);
    show(dumbell2, false);

    engine::Ref<PLAYER> self(this);
    // The runner stops 0.25 short of the machine in z: a machine at z 66 gives 65.75. The callback
    // holds a Ref and checks it, because the character may be gone after the 2 s.
    engine::tween::moveLocal(*runner, {w.x, w.y, w.z - 0.25f}, 2).setOnComplete([self] {
        PLAYER* p = self.get();
        if (p == nullptr) return;
        p->setAction(7);
        if (Weightmachine* wm = p->world().findObjectOfType<Weightmachine>()) wm->checkweight();
    });
}

void PLAYER::activehoverboard() {
    // A routine left running would finish its own 2.5 s and reset the pose during the new
    // power-up. Stopping it also skips its closing lines, so the props are hidden here instead.
    stopAllRoutines();
    show(hoverboard, false);
    show(dumbell1, false);
    show(dumbell2, false);
    startRoutine(Hboard());
}

void PLAYER::activedumbells() {
    stopAllRoutines();
    show(hoverboard, false);
    show(dumbell1, false);
    show(dumbell2, false);
    startRoutine(dumbells());
}

engine::Routine PLAYER::Hboard() {
    show(dumbell1, false);
    show(dumbell2, false);
    show(hoverboard, true);
    setAction(3);
    co_await engine::WaitSeconds(kPowerUpSeconds);
    setAction(1);
    if (GAMEMANAGER* gm = GAMEMANAGER::inst.get()) gm->onhoverboard = false;
    show(hoverboard, false);
}

engine::Routine PLAYER::dumbells() {
    show(hoverboard, false);
    show(dumbell1, true);
    show(dumbell2, true);
    setAction(2);
    co_await engine::WaitSeconds(kPowerUpSeconds);
    setAction(1);
    // Both power-ups clear this flag. While it is false, PlayerController writes action 1 on each
    // running frame, which would overwrite poses 2 and 3.
    if (GAMEMANAGER* gm = GAMEMANAGER::inst.get()) gm->onhoverboard = false;
    show(dumbell1, false);
    show(dumbell2, false);
}

void PLAYER::activeragdol() {
    isragdolled = true;
    // The animator goes off first, since it would otherwise keep posing the bones that physics is
    // about to move.
    if (engine::Animator* a = anim.get()) a->setEnabled(false);
    for (const auto& bone : rbs)
        if (engine::Object* o = bone.get())
            if (auto* body = o->getComponent<engine::Rigidbody>()) body->setKinematic(false);
    if (Mainmanager* mm = Mainmanager::inst.get()) mm->playlfsound();
}
