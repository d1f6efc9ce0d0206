// SpriteeObserver: the picture of the current language index on a sprite renderer.
#include "shell/spriteeobserver.h"

#include "engine_api/world.h"

void SpriteeObserver::OnLanguageChanged(const std::string& val) {
    (void)val;
    engine::Localization* loc = world().service<engine::Localization>();
    engine::SpriteRenderer* renderer = targetImg.get();
    if (!loc || !renderer) return;
    const int index = loc->currentLanguageIndex();
    if (index < static_cast<int>(sourceSprites.size())) renderer->sprite = sourceSprites[static_cast<std::size_t>(index)];
}
