// The menu-ad object: a canvas over every screen holding the loader, the progress bar (hidden
// until a picture downloads) and, once downloaded, the picture itself.
#include "content/menu_ad.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine_api/engine.h"
#include "engine_api/ui.h"
#include "promo/imageloader.h"
#include "promo/menuadrequest.h"

namespace content {

namespace {

namespace ui = engine::ui;

// The close button's picture: a white cross on a dark red disc, transparent around it.
std::shared_ptr<engine::Texture> makeCloseButtonTexture() {
    constexpr int kSize = 64;
    std::vector<engine::Rgba8> pixels(kSize * kSize, engine::Rgba8{0, 0, 0, 0});
    const float centre = (kSize - 1) * 0.5f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = static_cast<float>(x) - centre;
            const float dy = static_cast<float>(y) - centre;
            if (std::sqrt(dx * dx + dy * dy) > centre) continue;
            // Distance from the two diagonals through the centre.
            const bool onCross = std::abs(std::abs(dx) - std::abs(dy)) < 5.0f && std::abs(dx) < centre * 0.55f;
            pixels[static_cast<std::size_t>(y * kSize + x)] =
                onCross ? engine::Rgba8{255, 255, 255, 255} : engine::Rgba8{170, 20, 30, 235};
        }
    }
    auto texture = engine::Texture::create(kSize, kSize, std::move(pixels));
    texture->setName("closebutton");
    texture->setWrap(engine::TextureWrap::Clamp);
    return texture;
}

}  // namespace

void buildMenuAd(engine::World& w) {
    ui::Canvas& canvas = ui::createCanvas(w, "ImageLoader");
    canvas.sortingOrder = 40;  // over the loader and every game screen
    engine::Object& root = canvas.object();
    w.dontDestroyOnLoad(root);

    engine::Object& bar = ui::createPanel(w, "ProgressBar", root, ui::RectLayout::at({0.5f, 0.85f}, {}, {780, 36}),
                                          {0.15f, 0.15f, 0.15f, 0.8f})
                              .object();
    bar.getComponent<ui::Image>()->raycastTarget = false;
    ui::Image& fill = ui::createPanel(w, "fillBar", bar, ui::RectLayout::stretch(), {0.3f, 0.85f, 0.4f, 1});
    fill.type = ui::ImageType::Filled;
    fill.setFillAmount(0);
    fill.raycastTarget = false;
    engine::Object& status = w.createObject("ProgressStatus", &bar);
    auto& percentage = status.addComponent<ui::Text3D>();
    percentage.setFontSize(40);

    auto& loader = root.addComponent<ImageLoader>(w.settings());
    loader.ProgressBar = &bar;
    loader.fillBar = &fill;
    loader.ProgressStatus = &percentage;
    loader.menuAdParent = &root;
    ui::GuiStyle close;
    close.normal.background = engine::Sprite::whole(makeCloseButtonTexture());
    loader.closeBtn = close;

    auto& request = root.addComponent<MenuAdRequest>();
    request.loader = &loader;
    request.progressLayer = &bar;
    const engine::Settings& settings = w.settings();
    if (const std::string value = settings.value(ImageLoader::kMenuAdValueSetting); !value.empty()) {
        request.menuAdVal = value;
        request.imageToLoad = settings.value(ImageLoader::kMenuAdImageUrlSetting);
    } else {
        request.setEnabled(false);  // no menu ad configured: the bar stays hidden and nothing is asked
        bar.setActive(false);
    }
}

}  // namespace content
