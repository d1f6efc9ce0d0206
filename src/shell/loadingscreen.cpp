// LOADINGSCREEN: one persistent loader; asynchronous loads with a progress bar.
#include "shell/loadingscreen.h"

#include <algorithm>

#include "engine_api/object.h"
#include "shell/shell_rules.h"

namespace {
// The bar is full from this reported progress on.
constexpr float kFullAt = 0.8f;
constexpr double kPanelAfterLoad = 0.5;
}  // namespace

void LOADINGSCREEN::awake() {
    if (Instance) {
        // A second loader (the loader scene entered again): it goes, the first one stays.
        // Switched off as well, so that it never starts a load of its own before it is removed.
        duplicate_ = true;
        world().destroy(object());
        setEnabled(false);
        return;
    }
    Instance = this;
    world().dontDestroyOnLoad(object());
    if (!world().prefs().hasKey(shell::kLevelKey)) world().prefs().setInt(shell::kLevelKey, 0);
}

void LOADINGSCREEN::start() {
    if (duplicate_) return;
    startRoutine(loadasync(shell::kGameScene));
}

void LOADINGSCREEN::loadscene(int index) { startRoutine(loadasync(index)); }

engine::Routine LOADINGSCREEN::loadasync(int index) {
    std::shared_ptr<engine::AsyncLoad> operation = world().loadSceneAsync(index);
    // Refused: a load is under way (a double tap on NEXT); its routine owns the panel and the bar.
    if (operation->refused) co_return;
    if (engine::Object* panel = loadingpanel.get()) panel->setActive(true);
    while (!operation->isDone) {
        if (engine::ui::Image* bar = loadingbar.get()) bar->setFillAmount(std::clamp(operation->progress / kFullAt, 0.0f, 1.0f));
        co_await engine::NextFrame();
    }
    co_await engine::WaitSeconds(kPanelAfterLoad);
    if (engine::Object* panel = loadingpanel.get()) panel->setActive(false);
}
