// The language-dependent picture of the settings panel: a flag per language, drawn from pixels.
#pragma once

#include <string>
#include <vector>

#include "engine_api/ui_graphics.h"

namespace content {

/// Width and height of a flag picture, in pixels.
constexpr int kFlagWidth = 60;
constexpr int kFlagHeight = 40;

/// One flag picture per language code, in the order given ("en", "es", "fr", "de", "pt-PT", "ru"
/// have theirs; any other code gets a plain grey one).
std::vector<engine::ui::SpriteHandle> languageFlags(const std::vector<std::string>& codes);

}  // namespace content
