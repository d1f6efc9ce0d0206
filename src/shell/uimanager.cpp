// UIMANAGER: the transitions between the screens of a level and the two player settings.
#include "shell/uimanager.h"

#include <string>

#include "game/camfollow.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "game/player.h"
#include "engine_api/camera.h"
#include "engine_api/localization.h"
#include "engine_api/particles.h"
#include "engine_api/tween.h"
#include "engine_api/ui_tweens.h"
#include "engine_api/world.h"
#include "shell/haptictouchmanager.h"
#include "shell/loadingscreen.h"
#include "shell/shell_rules.h"

namespace {

// Switches the screens of a level on and off and applies the sound and vibration settings to the
// audio sources and the two buttons. `start` writes the goal weight, `starttoplay` turns the run
// on, `showLC` or `showLF` brings up the end screen, and `NEXT` or `retry` turns the run flag off
// and loads a scene. The level count and the sound setting are kept in the prefs, so they outlast
// the scene. References are looked up at each use and skipped when null, so a missing object costs
// only its own effect.
void show(const engine::Ref<engine::Object>& o, bool on) {
    if (engine::Object* p = o.get()) p->setActive(on);
}

void showFirstChild(const engine::Ref<engine::Object>& o, bool on) {
    if (engine::Object* p = o.get())
        if (engine::Object* c = p->child(0)) c->setActive(on);
}

}  // namespace

void UIMANAGER::awake() { inst = this; }

void UIMANAGER::start() {
    if (Mainmanager* mm = Mainmanager::inst.get()) {
        if (engine::ui::Text* t = weighttxt.get()) t->setText(std::to_string(mm->weightrequired) + "kg");
    } else {
        world().log().error("UIMANAGER: no Mainmanager in the scene");
    }
    // The stored value is inverted: 0 is sound on, 1 is sound off. The key is written only when
    // absent, so a player's earlier choice survives.
    if (!world().prefs().hasKey(shell::kSoundKey)) world().prefs().setInt(shell::kSoundKey, 0);
    checksoundandvibration();
}

// Reads both settings afresh, so `start` and either switch can call it after a change. A stored 1
// gives volume 0 on both sources and shows the "off" picture.
void UIMANAGER::checksoundandvibration() {
    const int sound = world().prefs().getInt(shell::kSoundKey, 0);
    const float volume = sound == 0 ? 1.0f : 0.0f;
    if (Mainmanager* mm = Mainmanager::inst.get()) {
        if (engine::AudioSource* as = mm->AS.get()) as->setVolume(volume);
        if (engine::AudioSource* music = mm->musicaudiosource.get()) music->setVolume(volume);
    }
    showFirstChild(soundbutton, sound != 0);
    showFirstChild(vibrationbutton, !HapticTouchManager::IsHaptic());
}

void UIMANAGER::starttoplay() {
    show(startpanel, false);
    if (GAMEMANAGER* gm = GAMEMANAGER::inst.get()) gm->GAMERUNNING = true;
    show(Hud, true);
    if (engine::Camera* camera = engine::Camera::main(world()))
        engine::tween::rotateLocal(camera->object(), {18, 0, 0}, 0.5f).setEase(engine::Ease::Linear);
    if (Mainmanager* mm = Mainmanager::inst.get()) mm->playbgmusic();
    requestAds();
    showBanner();
}

void UIMANAGER::showLC() {
    if (engine::Object* offer = spclitem.get(); offer && offer->activeInHierarchy()) offer->setActive(false);
    engine::Prefs& prefs = world().prefs();
    // An absent key counts as 0, so the first completion stores 1 and the screen reads "Level 1".
    // Each call adds a level, so call this once per completion.
    const int level = prefs.getInt(shell::kLevelKey, 0) + 1;
    prefs.setInt(shell::kLevelKey, level);
    if (engine::Object* screen = levelcomplete.get())
        if (auto* image = screen->getComponent<engine::ui::Image>()) engine::tween::opacity(*image, 0.1f, 2.0f);
    show(levelcomplete, true);
    show(Hud, false);
    // "Level " and the count; the word follows the player's language where the package is there.
    const std::string count = std::to_string(prefs.getInt(shell::kLevelKey, 0));
    engine::Localization* loc = world().service<engine::Localization>();
    if (engine::ui::Text* t = levelno.get()) t->setText(loc ? loc->format("complete.level", count) : "Level " + count);
    showInterstitial();
}

// Leaves the level count alone, so a retry starts with the same stored number.
void UIMANAGER::showLF() {
    show(levelfail, true);
    if (engine::Object* hud = Hud.get(); hud && hud->activeInHierarchy()) hud->setActive(false);
    showInterstitial();
}

// The effect, the sound and the picture come before the character check, so they still appear when
// no character is found; only the close-up camera and the dance are lost.
void UIMANAGER::playerdance() {
    if (camfollow* rig = camfollow::inst.get()) {
        if (engine::Object* effect = rig->object().child(0)) {
            effect->setActive(true);
            if (auto* ps = effect->getComponent<engine::ParticleSystem>()) ps->play();
        }
    }
    if (Mainmanager* mm = Mainmanager::inst.get()) mm->playlcsound();
    show(rawimage, true);
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    PLAYER* p = gm ? gm->PLAYER.get() : nullptr;
    if (p == nullptr) {
        world().log().error("UIMANAGER: no character to dance");
        return;
    }
    show(p->isragdolled ? p->levelfailcamera : p->mycamera, true);
    if (engine::Animator* anim = p->anim.get()) anim->setInteger("action", world().random().range(8, 12));
}

void UIMANAGER::cheering(std::string txt) {
    show(cheerup, true);
    if (engine::ui::Text* t = cheers.get()) t->setText(std::move(txt));
}

// Declining still counts the level as completed. The offer is hidden first, so `showLC` finds it
// inactive.
void UIMANAGER::nothanks() {
    if (Mainmanager* mm = Mainmanager::inst.get()) mm->playbutton();
    show(spclitem, false);
    showLC();
    playerdance();
}

void UIMANAGER::breakit() { showRewardedBreakIt(); }

void UIMANAGER::NEXT() {
    if (Mainmanager* mm = Mainmanager::inst.get()) mm->playbutton();
    if (GAMEMANAGER* gm = GAMEMANAGER::inst.get()) gm->GAMERUNNING = false;
    LOADINGSCREEN* loader = LOADINGSCREEN::Instance.get();
    if (loader == nullptr) {
        // Started without the loader scene (a test scene, a tool): load directly.
        world().log().error("UIMANAGER: no loader; loading the game scene directly");
        world().loadScene(shell::kGameScene);
        return;
    }
    // The routine is started on the loader because this component belongs to the scene that is
    // being replaced.
    loader->startRoutine(loader->loadasync(shell::kGameScene));
}

void UIMANAGER::retry() {
    if (Mainmanager* mm = Mainmanager::inst.get()) mm->playbutton();
    if (GAMEMANAGER* gm = GAMEMANAGER::inst.get()) gm->GAMERUNNING = false;
    world().loadScene(world().activeSceneIndex());
}

void UIMANAGER::settings() { onopensettings(settingsopened ? 1 : 0); }

// `i` is the present state, not the wanted one: 0 (closed) opens the panel, 1 (open) closes it,
// and other values are ignored.
void UIMANAGER::onopensettings(int i) {
    engine::Object* panel = settingspanel.get();
    if (i != 0 && i != 1) return;
    const bool open = i == 0;
    // Set before the animation ends, so a second press while the panel is still moving asks for
    // the opposite.
    settingsopened = open;
    if (panel == nullptr) return;
    // The completion handler holds a reference instead of the raw pointer, since the panel may be
    // gone by the time the tween ends.
    engine::Ref<engine::Object> panelRef(panel);
    const float target = open ? 1.0f : 0.0f;
    engine::tween::scaleY(*panel, target, open ? 0.5f : 0.3f)
        .setUnscaled()
        .setOnComplete([panelRef, target] {
            engine::Object* p = panelRef.get();
            if (p == nullptr) return;
            // The children start only after the panel has finished: opening takes 0.5 s and then
            // 0.3 s, closing 0.3 s and then 0.3 s.
            for (std::size_t k = 0; k < 2; ++k)
                if (engine::Object* c = p->child(k)) engine::tween::scale(*c, {target, target, target}, 0.3f).setUnscaled();
        });
}

void UIMANAGER::soundonoff() {
    engine::Prefs& prefs = world().prefs();
    prefs.setInt(shell::kSoundKey, prefs.getInt(shell::kSoundKey, 0) == 0 ? 1 : 0);
    checksoundandvibration();
}

void UIMANAGER::vibrationonof() {
    HapticTouchManager::IsHaptic(!HapticTouchManager::IsHaptic());
    checksoundandvibration();
}
