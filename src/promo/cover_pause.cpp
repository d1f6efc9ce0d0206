// The cover check and the time scale it holds: one frame sees the cover, the next stands still.
#include "promo/cover_pause.h"

#include "ads/googleadmobcontroller.h"
#include "engine_api/object.h"
#include "engine_api/world.h"

// Checks for a cover every frame but acts only when the answer changes, so the time scale is saved
// once as a cover appears and put back once when it goes or the component is disabled.
bool CoverPause::covered() {
    if (GoogleAdMobController* ads = GoogleAdMobController::instance.get()) {
        if (ads->isAdCoveringGame()) return true;
    }
    if (!exit_) exit_ = world().findObjectOfType<ExitAdScreen>();
    const ExitAdScreen* exit = exit_.get();
    return exit != nullptr && exit->panel && exit->panel->activeSelf();
}

void CoverPause::update() {
    engine::Time& time = world().time();
    const bool cover = covered();
    if (cover && !holding_) {
        // Saved only on entry: saving again while holding would store 0, and release would leave
        // the clock stopped.
        scaleBefore_ = time.timeScale;
        time.timeScale = 0;
        holding_ = true;
    } else if (!cover && holding_) {
        release();
    }
}

void CoverPause::release() {
    world().time().timeScale = scaleBefore_;
    holding_ = false;
}

void CoverPause::onDisable() {
    if (holding_) release();
}
