// GAMEMANAGER: level intro, weight changes with the body and bar animation, the burst, the
// haptic pulse and the weigh-in decision.
#include "game/gamemanager.h"

#include <cmath>

#include "game/camfollow.h"
#include "game/game_rules.h"
#include "game/mainmanager.h"
#include "game/player.h"
#include "game/specialfood.h"
#include "game/weightmachine.h"
#include "engine_api/animation.h"
#include "engine_api/tween.h"
#include "engine_api/ui_tweens.h"
#include "engine_api/world.h"
#include "shell/haptictouchmanager.h"
#include "shell/uimanager.h"

namespace {

constexpr float kPulsePeriod = 0.2f;
// Index of a blend shape on the skin, whereas kWeightLayer is an animator layer; the two are equal
// by coincidence of numbering and must be changed separately.
constexpr int kBodyShape = 1;
constexpr int kWeightLayer = 1;

void show(const engine::Ref<engine::Object>& o, bool on) {
    if (engine::Object* p = o.get()) p->setActive(on);
}

engine::ui::Slider* weightBar() {
    UIMANAGER* ui = UIMANAGER::inst.get();
    return ui ? ui->sl.get() : nullptr;
}

}  // namespace

void GAMEMANAGER::awake() { inst = this; }

// Looks up the level's objects, queues the intro camera moves and then gives the character its
// starting weight. A missing object is logged and the steps that need it are skipped.
void GAMEMANAGER::start() {
    camfollow* rig = camfollow::inst.get();
    cam = rig ? &rig->object() : nullptr;
    PLAYER = world().findObjectOfType<::PLAYER>();
    ::PLAYER* p = PLAYER.get();
    if (cam == nullptr || p == nullptr) world().log().error("GAMEMANAGER: the level has no camera rig or no character");

    engine::SkinnedMeshRenderer* skin = p ? p->myskin.get() : nullptr;
    // Provisional value read from the body; setrandomsizeonstart replaces it at the end of this
    // method when there is a skin.
    TOTALWEIGHT = skin ? skin->getBlendShapeWeight(kBodyShape) : 0;
    if (engine::ui::Slider* bar = weightBar()) bar->setValue(TOTALWEIGHT);

    UIMANAGER* ui = UIMANAGER::inst.get();
    if (ui) show(ui->weightgoal, true);

    weightmachine = world().findWithTag("WEIGHT");
    engine::Object* machine = weightmachine.get();
    if (machine == nullptr) world().log().error("GAMEMANAGER: no object tagged WEIGHT");

    if (engine::Object* rig_ = cam.get(); rig_ && machine && rig) {
        const float zw = machine->position().z;
        // The zero-length moves put the rig in front of the scale at once, and the delayed ones
        // carry it to the start of the track. With the machine at z 150 the rig starts at z 148.7,
        // waits 3 seconds and arrives at offset.z after 5.
        engine::tween::move(*rig_, {0, 1.2f, zw - 1.3f}, 0);
        engine::tween::rotateLocal(*rig_, {0, 0, 0}, 0);
        engine::tween::rotateLocal(*rig_, {15, 0, 0}, 2).setDelay(3).setEase(engine::Ease::InOutCubic);
        // The callbacks run seconds later, so they capture Refs and test them, as the objects may
        // be gone by then.
        engine::Ref<UIMANAGER> uiRef(ui);
        engine::tween::move(*rig_, {0, 1.8f, rig->offset.z}, 2)
            .setDelay(3)
            .setEase(engine::Ease::InOutCubic)
            .setOnStart([uiRef] {
                if (UIMANAGER* u = uiRef.get()) show(u->weightgoal, false);
            })
            .setOnComplete([uiRef, machineRef = engine::Ref<engine::Object>(machine)] {
                if (UIMANAGER* u = uiRef.get()) show(u->startpanel, true);
                if (engine::Object* m = machineRef.get())
                    if (Weightmachine* wm = m->world().findObjectOfType<Weightmachine>()) wm->reset();
            });
    }
    setrandomsizeonstart();
}

void GAMEMANAGER::setrandomsizeonstart() {
    ::PLAYER* p = PLAYER.get();
    engine::SkinnedMeshRenderer* skin = p ? p->myskin.get() : nullptr;
    if (skin == nullptr) return;
    // Gives a multiple of ten from 20 to at most 100, for example a draw of 7 gives 70, so the
    // start is always inside the accepted weight range.
    skin->setBlendShapeWeight(kBodyShape, 10.0f * static_cast<float>(world().random().range(2, 10)));
    TOTALWEIGHT = skin->getBlendShapeWeight(kBodyShape);
    if (engine::ui::Slider* bar = weightBar()) bar->setValue(TOTALWEIGHT);
}

// The timer starts at 0, so the first frame with vibrate on pulses at once. It is reset rather
// than accumulated, which limits a long frame to one pulse.
void GAMEMANAGER::update() {
    if (!vibrate) return;
    mytimer -= world().time().deltaTime;
    if (mytimer <= 0) {
        HapticTouchManager::MediumHapticTouch();
        mytimer = kPulsePeriod;
    }
}

// Takes the requested total, not a change. NaN fails both comparisons and so changes nothing.
void GAMEMANAGER::changesize(float size) {
    ::PLAYER* p = PLAYER.get();
    if (size >= 0 && size <= game::kMaxWeight) {
        // Puts the body at the weight being left, in case an earlier bar animation was still under
        // way.
        if (p)
            if (engine::SkinnedMeshRenderer* skin = p->myskin.get()) skin->setBlendShapeWeight(kBodyShape, TOTALWEIGHT);
        TOTALWEIGHT = size;
        if (p) {
            // Maps the weight range to a layer weight of 0 to 1, so 70 gives 0.5.
            if (engine::Animator* anim = p->anim.get()) anim->setLayerWeight(kWeightLayer, size / game::kMaxWeight);
            if (engine::ParticleSystem* effect = p->pe.get()) effect->play();
        }
        // Must follow the assignment of TOTALWEIGHT, which SIZE reads as its goal.
        SIZE();
    } else if (size > game::kMaxWeight) {
        if (Mainmanager* mm = Mainmanager::inst.get()) mm->stopbgmusic();
        // Ends steering and stops camfollow. TOTALWEIGHT keeps its last accepted value, because
        // the bursting one is not stored.
        GAMERUNNING = false;
        if (p) p->activeragdol();
        if (UIMANAGER* ui = UIMANAGER::inst.get()) ui->invoke(&UIMANAGER::showLF, 1.0f);
    }
    // Below 0 (or not a number): ignored, the weight stays as it was.
}

void GAMEMANAGER::SIZE() {
    engine::ui::Slider* bar = weightBar();
    // The bar's value drives the body, so without a bar neither is animated, although TOTALWEIGHT
    // has already changed.
    if (bar == nullptr) return;
    const float w = TOTALWEIGHT;
    const bool overshoot = w > 10;
    engine::Ref<engine::ui::Slider> barRef(bar);
    engine::Ref<GAMEMANAGER> self(this);
    // On every step the body follows the bar, whose range clamps the value.
    auto follow = [barRef, self] {
        GAMEMANAGER* gm = self.get();
        engine::ui::Slider* b = barRef.get();
        ::PLAYER* p = gm ? gm->PLAYER.get() : nullptr;
        if (b && p)
            if (engine::SkinnedMeshRenderer* skin = p->myskin.get()) skin->setBlendShapeWeight(kBodyShape, b->value());
    };
    // Above 10 the first leg swings 15 past the weight, so 70 sends the bar to 85; at 10 or less
    // it goes straight to the weight.
    engine::tween::sliderValue(*bar, overshoot ? w + 15 : w, 0.1f)
        .setEase(engine::Ease::Linear)
        .setOnUpdate(follow)
        .setOnComplete([barRef, self, overshoot, follow] {
            GAMEMANAGER* gm = self.get();
            engine::ui::Slider* b = barRef.get();
            if (gm == nullptr || b == nullptr) return;
            const float settle = overshoot ? gm->TOTALWEIGHT - 15 : gm->TOTALWEIGHT;
            engine::tween::sliderValue(*b, settle, 0.1f).setEase(engine::Ease::Linear).setOnUpdate(follow);
        });
}

// Starts the camera move and the turn together, and decides the outcome when the move completes
// one second later.
void GAMEMANAGER::checkweight() {
    engine::Object* rig = cam.get();
    engine::Object* machine = weightmachine.get();
    if (rig == nullptr || machine == nullptr) {
        world().log().error("GAMEMANAGER: weigh-in without a camera rig or weight machine");
        return;
    }
    const float zw = machine->position().z;
    engine::Ref<GAMEMANAGER> self(this);
    engine::tween::move(*rig, {1.355f, 1, zw - 1.1f}, 1).setOnComplete([self] {
        GAMEMANAGER* gm = self.get();
        if (gm == nullptr) return;
        UIMANAGER* ui = UIMANAGER::inst.get();
        if (ui) show(ui->cheerup, false);
        Mainmanager* mm = Mainmanager::inst.get();
        const float required = mm ? static_cast<float>(mm->weightrequired) : 0.0f;
        // Compares in scale kilograms. Weight 50 reads 70, which against a required 60 is 10 off
        // and opens the glass; weight 140 reads 160, which is 100 off and shows the special item
        // panel. Exactly 80 counts as a miss.
        const float d = std::fabs(gm->TOTALWEIGHT + game::kScaleOffset - required);
        if (d < game::kMissDistance) {
            if (specialfood* display = specialfood::inst.get()) display->openglass();
        } else if (ui) {
            show(ui->spclitem, true);
        }
    });
    engine::tween::rotate(*rig, {0, 0, 0}, 1);
    // Shown as the camera sets off, not on arrival, because it is outside the completion callback.
    if (Weightmachine* wm = world().findObjectOfType<Weightmachine>()) show(wm->PE, true);
}
