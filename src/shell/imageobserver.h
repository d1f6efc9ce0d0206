// ImageObserver: a UI image that shows the picture of the current language.
#pragma once

#include <string>
#include <vector>

#include "engine_api/localization.h"
#include "engine_api/ref.h"
#include "engine_api/ui_graphics.h"

/// On a UI image whose picture depends on the language (a title, a flag).
class ImageObserver : public engine::LanguageObserver {
public:
    /// Content: the image that shows the picture.
    engine::Ref<engine::ui::Image> targetImg;
    /// Content: one picture per language, in the package's language order.
    std::vector<engine::ui::SpriteHandle> sourceSprites;

    /// `targetImg` shows the picture of the current language; without an entry for it the
    /// image keeps the picture it shows. The text is not used.
    void OnLanguageChanged(const std::string& val) override;
};
