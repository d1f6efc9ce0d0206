// SplashScreen: holds the splash on screen, gives the big promotional picture and then an app-open
// ad their chance to show, and loads the loader scene.
#pragma once

#include "engine_api/component.h"
#include "engine_api/routine.h"

/// In the splash scene (build index 0). No fields: it acts once, when first activated.
class SplashScreen : public engine::Component {
protected:
    void start() override;

private:
    /// 3 s, the big ad, 0.5 s, as long as the big ad is open, the app-open ad if one is ready,
    /// 0.65 s, then the loader scene.
    engine::Routine StartGame();
};
