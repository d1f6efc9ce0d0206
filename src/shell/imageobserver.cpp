// ImageObserver: the picture of the current language index on a UI image.
#include "shell/imageobserver.h"

#include "engine_api/component.h"
#include "engine_api/world.h"

void ImageObserver::OnLanguageChanged(const std::string& val) {
    (void)val;
    engine::Localization* loc = world().service<engine::Localization>();
    engine::ui::Image* image = targetImg.get();
    if (!loc || !image) return;
    const int index = loc->currentLanguageIndex();
    if (index < static_cast<int>(sourceSprites.size())) image->sprite = sourceSprites[static_cast<std::size_t>(index)];
}
