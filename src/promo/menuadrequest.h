// MenuAdRequest: the caller of the menu ad. When it starts it asks its ImageLoader for the menu
// ad the scene configured, and shows the progress bar only while the picture downloads.
#pragma once

#include <string>

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "promo/imageloader.h"

/// Asks `loader` once, at start, for a menu ad with `menuAdVal` and `imageToLoad`.
class MenuAdRequest : public engine::Component {
public:
    /// Scene: the loader asked.
    engine::Ref<ImageLoader> loader;
    /// The request's value: "1" when a menu ad is wanted.
    std::string menuAdVal;
    /// The picture's address.
    std::string imageToLoad;
    /// Scene: the progress objects, shown while the picture downloads and hidden otherwise.
    engine::Ref<engine::Object> progressLayer;

protected:
    void start() override;
    void lateUpdate() override;
};
