// The menu advertisement: the ImageLoader on its own canvas kept across scene loads, with its
// progress bar, percentage text and close-button picture, and the request the settings make.
#pragma once

#include "engine_api/world.h"

namespace content {

/// Builds the menu-ad object. With the setting "menuAd.value" not empty it also asks for the
/// menu ad of "menuAd.value" and "menuAd.imageUrl" when the scene starts.
void buildMenuAd(engine::World& world);

}  // namespace content
