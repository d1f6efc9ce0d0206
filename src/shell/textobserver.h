// TextObserver: a 3D text that shows its key's text in the current language.
#pragma once

#include <string>

#include "engine_api/localization.h"
#include "engine_api/ref.h"
#include "engine_api/ui_graphics.h"

/// On a 3D text of the scene (a sign, a label on a prop).
class TextObserver : public engine::LanguageObserver {
public:
    /// Content: the 3D text written.
    engine::Ref<engine::ui::Text3D> textHolder;

    /// The text of `textHolder` = `val`.
    void OnLanguageChanged(const std::string& val) override;
};
