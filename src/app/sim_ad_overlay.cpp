// The ad overlay: UI objects over every other canvas, updated from the network's screen view.
// Texts change only when what they say changes, so the trace stays readable.
#include "app/sim_ad_overlay.h"

#include <cmath>
#include <string>

#include "backends/ads_sim/sim_network.h"
#include "engine_api/engine.h"
#include "engine_api/ui.h"

namespace app {

namespace {

namespace ui = engine::ui;
// Both the size the canvas is created with and the canvas size updateBanner falls back on when no
// usable scale can be had.
constexpr engine::Vec2 kReference{1080, 1920};

void setTextIfChanged(ui::Text& t, const std::string& s) {
    if (t.text() != s) t.setText(s);
}

// Compares with the object's own flag first, so update can call this every frame and setActive
// runs only on a real change.
void show(engine::Object& o, bool on) {
    if (o.activeSelf() != on) o.setActive(on);
}

// Pulls rather than listens: each update takes the network's view and makes the three parts match
// it, while taps go straight back to the network and show up in a later view. It has to sit on the
// canvas's own object, because updateBanner looks the canvas up there and the parts it switches
// off are children of that object.
class SimAdOverlay : public engine::Component {
public:
    explicit SimAdOverlay(ads_sim::SimAdNetwork& network) : network_(network) {}

    // Filled in by installSimAdOverlay. The update methods test each one before use, so a part
    // that is missing is skipped.
    engine::Ref<ui::RectTransform> banner;
    engine::Ref<ui::Text> bannerText;
    engine::Ref<engine::Object> fullScreen;
    engine::Ref<ui::Text> fullScreenTitle;
    engine::Ref<ui::Text> countdown;
    engine::Ref<engine::Object> inspector;
    engine::Ref<ui::Text> inspectorText;
    // Id of the banner last drawn, which a tap is reported for; 0 until one has been drawn.
    int bannerAd = 0;

    // Shared by the X of the full-screen ad and the X of the inspector; the call doesn't say which
    // was tapped.
    void closeTapped() { network_.closeTapped(); }
    void bannerTapped() {
        if (bannerAd != 0) network_.bannerTapped(bannerAd);
    }

protected:
    void update() override {
        // One view serves all three parts, so they agree with each other within a frame.
        const ads_sim::ScreenView view = network_.view();
        updateBanner(view);
        updateFullScreen(view);
        updateInspector(view);
    }

private:
    void updateBanner(const ads_sim::ScreenView& view) {
        ui::RectTransform* rect = banner.get();
        if (!rect) return;
        // The size checks also protect the divisions below from a zero screen.
        const bool on = !view.banners.empty() && view.screenWidth > 0 && view.screenHeight > 0;
        show(rect->object(), on);
        if (!on) return;
        // There is a single strip, so with several banners only the last in the list is shown and
        // can be tapped.
        const ads_sim::BannerOnScreen& b = view.banners.back();
        bannerAd = b.adId;
        // The network's screen maps onto the whole canvas, which is taller than the reference
        // on screens narrower than 9:16 (the canvas keeps the reference's width).
        engine::Vec2 canvasSize = kReference;
        const auto* canvas = getComponent<ui::Canvas>();
        if (const auto* uiSystem = world().service<ui::UiSystem>(); canvas && uiSystem) {
            const engine::Vec2 screen = uiSystem->screenSize();
            const float scale = canvas->scaleFor(uiSystem->scaleBasis());
            // A 540x1200 screen at scale 0.5 gives a canvas of 1080x2400.
            if (scale > 0 && screen.x > 0 && screen.y > 0) canvasSize = {screen.x / scale, screen.y / scale};
        }
        // Canvas units per network unit: a canvas 1080 wide over a network screen 360 wide gives
        // 3, so a banner 320 wide is drawn 960 wide.
        const float sx = canvasSize.x / static_cast<float>(view.screenWidth);
        const float sy = canvasSize.y / static_cast<float>(view.screenHeight);
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->pivot = {0, 0};
        rect->object().setLocalPosition({static_cast<float>(b.x) * sx, static_cast<float>(b.y) * sy, 0});
        rect->sizeDelta = {static_cast<float>(b.width) * sx, static_cast<float>(b.height) * sy};
        if (auto* t = bannerText.get()) setTextIfChanged(*t, b.overlayOpen ? "Test Ad - opened (tap X)" : "Test Ad");
    }

    void updateFullScreen(const ads_sim::ScreenView& view) {
        engine::Object* panel = fullScreen.get();
        if (!panel) return;
        // Comes before the early return, so the panel is also hidden once the ad is gone.
        show(*panel, view.fullScreen.has_value());
        if (!view.fullScreen) return;
        const auto& ad = *view.fullScreen;
        if (auto* t = fullScreenTitle.get()) setTextIfChanged(*t, std::string("Test Ad\n") + ads_sim::formatName(ad.format));
        if (auto* t = countdown.get()) {
            const bool rewarded = ad.format == ads_sim::Format::Rewarded || ad.format == ads_sim::Format::RewardedInterstitial;
            std::string line;
            // Other formats keep the empty line, which clears what an earlier rewarded ad left
            // here. Rounding up turns 4.2 into "5 s" and changes the text once a second, not every
            // frame.
            if (rewarded)
                line = ad.rewardEarned ? "Reward earned" : "Reward in " + std::to_string(static_cast<int>(std::ceil(ad.countdownLeft))) + " s";
            setTextIfChanged(*t, line);
        }
    }

    void updateInspector(const ads_sim::ScreenView& view) {
        engine::Object* panel = inspector.get();
        if (!panel) return;
        show(*panel, view.inspectorOpen);
        if (!view.inspectorOpen) return;
        // Rebuilt on every frame while the inspector is open, and compared as a whole before it is
        // set.
        std::string lines = "Ad inspector\n";
        for (const auto& a : view.ads)
            lines += std::string(ads_sim::formatName(a.format)) + " #" + std::to_string(a.adId) + ": " + a.state + "\n";
        if (auto* t = inspectorText.get()) setTextIfChanged(*t, lines);
    }

    ads_sim::SimAdNetwork& network_;
};

}  // namespace

// Builds the parts hidden and leaves showing them to the component's update. The button listeners
// hold a reference to the component, which lives on the root above those buttons.
void installSimAdOverlay(engine::World& w, ads_sim::SimAdNetwork& network) {
    ui::Canvas& canvas = ui::createCanvas(w, "ad overlay", kReference);
    canvas.sortingOrder = 100;  // over every screen of the game
    engine::Object& root = canvas.object();
    w.dontDestroyOnLoad(root);
    auto& overlay = root.addComponent<SimAdOverlay>(network);

    // Position and size are only a start, since updateBanner overwrites them. The button's own
    // label stays empty because the text is a separate child that the overlay keeps hold of.
    ui::Button& banner = ui::createButton(w, "test banner", root, ui::RectLayout::at({0, 0}, {}, {1080, 150}), "",
                                          {0.95f, 0.95f, 0.95f, 1});
    overlay.banner = banner.object().getComponent<ui::RectTransform>();
    overlay.bannerText = &ui::createText(w, "test banner text", banner.object(), ui::RectLayout::stretch(), "Test Ad", 44);
    overlay.bannerText->setColor({0.2f, 0.2f, 0.2f, 1});
    banner.onClick.addListener([&overlay] { overlay.bannerTapped(); });
    banner.object().setActive(false);

    engine::Object& full = ui::createPanel(w, "test ad", root, ui::RectLayout::stretch(), {0.08f, 0.08f, 0.12f, 0.97f}).object();
    overlay.fullScreen = &full;
    overlay.fullScreenTitle = &ui::createText(w, "test ad title", full, ui::RectLayout::at({0.5f, 0.4f}, {}, {1000, 300}), "Test Ad", 90);
    overlay.countdown = &ui::createText(w, "test ad countdown", full, ui::RectLayout::at({0.5f, 0.6f}, {}, {1000, 120}), "", 60);
    // Anchored to the corner at x = 1, y = 0; the offset moves it 40 units inwards on both axes.
    ui::Button& close = ui::createButton(w, "test ad close", full, ui::RectLayout::at({1, 0}, {-40, 40}, {120, 120}), "X",
                                         {0.9f, 0.9f, 0.9f, 1});
    close.onClick.addListener([&overlay] { overlay.closeTapped(); });
    full.setActive(false);

    // Centred, leaving 60 units at each side and, at the reference height, 260 above and below.
    engine::Object& insp = ui::createPanel(w, "ad inspector", root, ui::RectLayout::at({0.5f, 0.5f}, {}, {960, 1400}),
                                           {1, 1, 1, 0.95f}).object();
    overlay.inspector = &insp;
    overlay.inspectorText = &ui::createText(w, "ad inspector text", insp, ui::RectLayout::stretch(), "", 40,
                                            ui::TextAnchor::UpperLeft);
    overlay.inspectorText->setColor({0.1f, 0.1f, 0.1f, 1});
    ui::Button& closeInspector = ui::createButton(w, "ad inspector close", insp, ui::RectLayout::at({1, 0}, {-20, 20}, {100, 100}),
                                                  "X", {0.8f, 0.8f, 0.8f, 1});
    closeInspector.onClick.addListener([&overlay] { overlay.closeTapped(); });
    insp.setActive(false);
}

}  // namespace app
