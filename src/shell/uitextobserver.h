// UITextObserver: the text on its own object, a UI text or else a 3D text, in the current language.
#pragma once

#include <string>

#include "engine_api/localization.h"
#include "engine_api/ref.h"
#include "engine_api/ui_graphics.h"

/// On an object with a UI text or a 3D text; it finds the text itself at every call.
class UITextObserver : public engine::LanguageObserver {
public:
    /// The UI text on this object, looked up at every call (replacing what the scene set).
    engine::Ref<engine::ui::Text> textHolder;

    /// `textHolder` = the UI text on this object; its text = `val`. Without one, the 3D text on
    /// this object gets `val`; an object with both gets it in the UI text only.
    void OnLanguageChanged(const std::string& val) override;
};
