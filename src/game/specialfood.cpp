// specialfood: the glass and counter animation of one step, and the unlock show on the third.
#include "game/specialfood.h"

#include <string>

#include "game/game_rules.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "engine_api/tween.h"
#include "engine_api/world.h"
#include "shell/haptictouchmanager.h"
#include "shell/uimanager.h"

namespace {

// Advances the stored step count and plays it out on the display. Two tweens with the same delay
// and length run side by side: one counts the percentage, the other raises the glass. The end of
// the glass tween picks the continuation: an ordinary step goes on to the level-complete screen,
// while the last one first plays the sound, counts the unlock and moves the display item out and
// back. The step count in the prefs is what the callbacks consult, so it is written before either
// tween starts.
constexpr int kPercentPerStep = 33;
constexpr float kStepSeconds = 1.5f;
constexpr float kStepDelay = 0.3f;
constexpr float kPopOut = 0.7f;

// The calls are scheduled on UIMANAGER, so they do not depend on the display object that asked for
// them.
void levelCompleteAfterASecond() {
    if (UIMANAGER* ui = UIMANAGER::inst.get()) {
        ui->invoke(&UIMANAGER::showLC, 1.0f);
        ui->invoke(&UIMANAGER::playerdance, 1.0f);
    }
}

}  // namespace

void specialfood::awake() {
    inst = this;
    engine::Prefs& prefs = world().prefs();
    if (!prefs.hasKey(game::kSpecialFoodStepsKey)) prefs.setInt(game::kSpecialFoodStepsKey, 0);
    if (!prefs.hasKey(game::kSpecialFoodsUnlockedKey)) prefs.setInt(game::kSpecialFoodsUnlockedKey, 0);
    // A finished count is cleared at the next creation, not at the unlock, because glassstopped
    // and lasttext still have to read it in the scene that reached it. Clearing it here also comes
    // before start reads it.
    if (prefs.getInt(game::kSpecialFoodStepsKey, 0) == game::kStepsToUnlock)
        prefs.setInt(game::kSpecialFoodStepsKey, 0);
}

void specialfood::start() {
    const int steps = world().prefs().getInt(game::kSpecialFoodStepsKey, 0);
    if (engine::Object* g = glass.get()) {
        engine::Vec3 local = g->localPosition();
        local.y = g->position().y + static_cast<float>(kPercentPerStep * steps);
        g->setLocalPosition(local);
    }
    if (engine::ui::Text3D* t = tt.get()) t->setText(std::to_string(kPercentPerStep * steps) + "%");
    // The next count-up begins here: two stored steps give 66.
    startvalue = kPercentPerStep * steps;
}

void specialfood::openglass() {
    engine::Prefs& prefs = world().prefs();
    // Once the last step is stored, a further call neither saves nor animates anything.
    if (prefs.getInt(game::kSpecialFoodStepsKey, 0) >= game::kStepsToUnlock) return;
    const int s = prefs.getInt(game::kSpecialFoodStepsKey, 0) + 1;
    prefs.setInt(game::kSpecialFoodStepsKey, s);
    endvalue = kPercentPerStep * s;

    engine::Ref<specialfood> self(this);
    // startvalue is itself the animated number: going from one step to two it runs from 33 to 66,
    // and Updatetext prints it on each update. The Ref checks cover a display destroyed during the
    // tween.
    world()
        .tweens()
        .value(engine::Ref<engine::Tracked>(this), std::function<int()>([self] { return self ? self->startvalue : 0; }),
               std::function<void(int)>([self](int v) {
                   if (self) self->startvalue = v;
               }),
               endvalue, kStepSeconds)
        .setDelay(kStepDelay)
        .setEase(engine::Ease::InOutCubic)
        .setOnUpdate([self] {
            if (self) self->Updatetext();
        })
        .setOnComplete([self] {
            if (!self) return;
            self->Updatetext();
            self->lasttext();
        });

    if (GAMEMANAGER* gm = GAMEMANAGER::inst.get()) gm->vibrate = true;

    engine::Object* g = glass.get();
    // Without a glass no tween would ever call glassstopped, so it is called directly to end the
    // vibration and carry the level on.
    if (g == nullptr) {
        world().log().error("specialfood: no glass");
        glassstopped();
        return;
    }
    engine::tween::moveLocalY(*g, g->position().y + static_cast<float>(kPercentPerStep * s), kStepSeconds)
        .setDelay(kStepDelay)
        .setEase(engine::Ease::InOutCubic)
        .setOnComplete([self] {
            if (self) self->glassstopped();
        });
}

void specialfood::glassstopped() {
    if (GAMEMANAGER* gm = GAMEMANAGER::inst.get()) gm->vibrate = false;
    engine::Prefs& prefs = world().prefs();
    if (prefs.getInt(game::kSpecialFoodStepsKey, 0) != game::kStepsToUnlock) {
        levelCompleteAfterASecond();
        return;
    }
    Mainmanager* mm = Mainmanager::inst.get();
    if (mm)
        if (engine::AudioSource* as = mm->AS.get(); as && mm->unlockfood) as->playOneShot(mm->unlockfood);
    prefs.setInt(game::kSpecialFoodsUnlockedKey, prefs.getInt(game::kSpecialFoodsUnlockedKey, 0) + 1);
    HapticTouchManager::HapticSuccess();
    const int foods = mm ? static_cast<int>(mm->spclfood.size()) : 0;
    // The count may pass the number of foods by two before it wraps: with 5 foods, 6 and 7 are
    // kept and 8 becomes 0.
    if (prefs.getInt(game::kSpecialFoodsUnlockedKey, 0) > foods + 2) prefs.setInt(game::kSpecialFoodsUnlockedKey, 0);

    engine::Object* holder = mm ? mm->SF.get() : nullptr;
    // The unlock is already counted at this point; only the show is skipped, and the level still
    // completes.
    if (holder == nullptr) {
        world().log().error("specialfood: no display item to show");
        levelCompleteAfterASecond();
        return;
    }
    engine::Ref<specialfood> self(this);
    engine::tween::moveLocalZ(*holder, holder->position().z - kPopOut, 0.5f).setOnComplete([self] {
        if (self) self->unlockshow();
    });
}

void specialfood::unlockshow() {
    Mainmanager* mm = Mainmanager::inst.get();
    engine::Object* holder = mm ? mm->SF.get() : nullptr;
    // The holder is looked up again because half a second has passed since the move out began.
    if (holder == nullptr) {
        levelCompleteAfterASecond();
        return;
    }
    engine::tween::rotateLocal(*holder, holder->localEulerAngles(), 0.8f, engine::RotationPath{{0, 1, 0}, 1})
        .setEase(engine::Ease::InOutCubic);
    // The 1.3 s delay lets the 0.8 s rotation finish and leaves a 0.5 s pause. The item is back
    // after 1.8 s, and the level-complete calls follow one second later.
    engine::tween::moveLocalZ(*holder, holder->position().z + kPopOut, 0.5f)
        .setDelay(1.3f)
        .setOnComplete([] { levelCompleteAfterASecond(); });
}

void specialfood::Updatetext() {
    if (engine::ui::Text3D* t = tt.get()) t->setText(std::to_string(startvalue) + "%");
}

void specialfood::lasttext() {
    // Three steps of 33 only reach 99, so the last text is set by hand. It must run after
    // Updatetext, which would write 99% over it.
    if (world().prefs().getInt(game::kSpecialFoodStepsKey, 0) == game::kStepsToUnlock)
        if (engine::ui::Text3D* t = tt.get()) t->setText("100%");
}
