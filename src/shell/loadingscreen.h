// LOADINGSCREEN: the loader that survives every scene change: it creates the stored level number
// and loads the game scene with a progress bar, at start-up and for every next level.
#pragma once

#include <memory>

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/routine.h"
#include "engine_api/ui_graphics.h"
#include "engine_api/world.h"

class UIMANAGER;

/// In the loader scene (build index 1). Its object (with the panel and bar under it) is kept
/// across scene loads; a second loader removes itself.
class LOADINGSCREEN : public engine::Component {
public:
    /// The one loader (null once it is gone).
    static inline engine::Ref<LOADINGSCREEN> Instance;

    /// Scene: the loading panel, hidden in the scene; shown during a load.
    engine::Ref<engine::Object> loadingpanel;
    /// Scene: a filled Image; its fill amount (0..1) shows progress.
    engine::Ref<engine::ui::Image> loadingbar;

    /// Loads the scene `index` with the loading panel (no caller in the game).
    void loadscene(int index);

protected:
    void awake() override;
    void start() override;

private:
    friend class UIMANAGER;  // NEXT starts loadasync on the loader
    engine::Routine loadasync(int index);

    std::shared_ptr<engine::AsyncLoad> currentLoadingOperation;
    bool isLoading = false;
    bool duplicate_ = false;
};
