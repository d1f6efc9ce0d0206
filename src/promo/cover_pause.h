// CoverPause: holds the game still while something covers it, as a phone does when an ad's
// screen comes over the game: a full-screen ad, the banner's click-through page or the exit screen.
#pragma once

#include "engine_api/component.h"
#include "engine_api/ref.h"
#include "promo/exit_ad_screen.h"

/// On an object kept across scene loads. Every frame it looks whether a full-screen ad or the
/// banner's click-through page is on screen or the exit screen is open; while one is, the game clock stands still (time scale 0),
/// so the run, routines, delayed calls and tweens on game time wait, and the time scale in force
/// before comes back when the cover goes. What runs on unscaled time (the settings panel, the ad
/// network's own clock) goes on. This is not the application's pause: the focus and pause hooks
/// are not called, so a share is not judged and no app-open ad is asked for when a cover closes.
class CoverPause : public engine::Component {
public:
    /// True while the game is held still by a cover.
    bool holding() const { return holding_; }

protected:
    void update() override;
    void onDisable() override;

private:
    bool covered();
    void release();

    engine::Ref<ExitAdScreen> exit_;  // the game scene's exit screen, found again after a load
    bool holding_ = false;
    float scaleBefore_ = 1;
};
