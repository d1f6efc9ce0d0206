// UIMANAGER: the screen controller of the game scene: the start panel, HUD, verdict banner,
// special-item offer, level-complete and level-fail screens, and the settings panel.
#pragma once

#include <string>

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/ui_controls.h"
#include "engine_api/ui_graphics.h"

/// One per game scene, reachable through `inst`. Every reference is set by the scene; the
/// buttons are bound to the handlers of the same name (starttoplay, NEXT, retry, nothanks,
/// breakit, settings, soundonoff, vibrationonof).
class UIMANAGER : public engine::Component {
public:
    /// The instance of the loaded game scene.
    static inline engine::Ref<UIMANAGER> inst;

    /// Scene: the tap-to-start panel (hidden in the scene; shown when the intro ends).
    engine::Ref<engine::Object> startpanel;
    /// Scene: the in-run HUD (hidden in the scene).
    engine::Ref<engine::Object> Hud;
    /// Scene: the level-complete screen (hidden); its own Image is faded to 0.1 opacity.
    engine::Ref<engine::Object> levelcomplete;
    /// Scene: the level-fail screen (hidden), with the retry button.
    engine::Ref<engine::Object> levelfail;
    /// Scene: the picture shown with the character's close-up camera at the dance (hidden).
    engine::Ref<engine::Object> rawimage;
    /// Scene: the weight-goal display shown during the intro (hidden).
    engine::Ref<engine::Object> weightgoal;
    /// Scene: the verdict banner (hidden).
    engine::Ref<engine::Object> cheerup;
    /// Scene: the special-item offer with the breakit and nothanks buttons (hidden).
    engine::Ref<engine::Object> spclitem;
    /// Scene: the settings panel, scaled to 0 on y when closed; its first two children are
    /// scaled separately (to 0 when closed).
    engine::Ref<engine::Object> settingspanel;
    /// Scene: the sound switch; its first child is the "off" picture.
    engine::Ref<engine::Object> soundbutton;
    /// Scene: the vibration switch; its first child is the "off" picture.
    engine::Ref<engine::Object> vibrationbutton;
    /// Scene: the required weight, written as for example "60kg".
    engine::Ref<engine::ui::Text> weighttxt;
    /// Scene: "Level " and the level count on the level-complete screen.
    engine::Ref<engine::ui::Text> levelno;
    /// Scene: the text of the verdict banner.
    engine::Ref<engine::ui::Text> cheers;
    /// Scene: the label of the level-fail screen; nothing writes it.
    engine::Ref<engine::ui::Text> lftext;
    /// Scene: the HUD weight bar, range 0 to 140; driven by GAMEMANAGER.
    engine::Ref<engine::ui::Slider> sl;
    /// True while the settings panel is open or opening.
    bool settingsopened = false;

    /// Start button: starts the run.
    void starttoplay();
    /// Level-complete screen; advances "LEVEL"; interstitial.
    void showLC();
    /// Level-fail screen; interstitial.
    void showLF();
    /// The end-of-level celebration.
    void playerdance();
    /// Shows the verdict banner with `txt`.
    void cheering(std::string txt);
    /// Decline button of the special-item offer: completes the level at once.
    void nothanks();
    /// Accept button of the special-item offer: asks for the rewarded ad.
    void breakit();
    /// Next-level button: loads the game scene again through the loader.
    void NEXT();
    /// Retry button: reloads the current scene at once.
    void retry();
    /// Settings button: opens the panel if closed, closes it if open.
    void settings();
    /// Sound switch.
    void soundonoff();
    /// Vibration switch.
    void vibrationonof();

protected:
    void awake() override;
    void start() override;

private:
    void checksoundandvibration();
    void onopensettings(int i);

    // What the screens ask of the ad layer (uimanager_ads.cpp).
    void requestAds();
    void showBanner();
    void showInterstitial();
    void showRewardedBreakIt();
};
