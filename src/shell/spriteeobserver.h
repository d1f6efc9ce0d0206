// SpriteeObserver: a sprite in the scene that shows the picture of the current language.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine_api/localization.h"
#include "engine_api/ref.h"
#include "engine_api/sprite_renderer.h"

/// On a sprite renderer whose picture depends on the language.
class SpriteeObserver : public engine::LanguageObserver {
public:
    /// Content: the sprite renderer that shows the picture.
    engine::Ref<engine::SpriteRenderer> targetImg;
    /// Content: one picture per language, in the package's language order.
    std::vector<std::shared_ptr<const engine::Sprite>> sourceSprites;

    /// `targetImg` shows the picture of the current language; without an entry for it the
    /// renderer keeps the picture it shows. The text is not used.
    void OnLanguageChanged(const std::string& val) override;
};
