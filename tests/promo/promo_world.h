// The promotion layer in a headless world, as the splash builds it: the studio object (facade,
// ad controller, in-house ads, remote settings) and the kept promotion canvas, over the real
// HTTP client, the picture decoder, the trace URL opener and the simulated ad network.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/googleadmobcontroller.h"
#include "ads/orbelbridge.h"
#include "app/app_settings.h"
#include "app/game_world.h"
#include "app/studio_services.h"
#include "content/promo_names.h"
#include "content/promo_screens.h"
#include "backends/sqlite/sqlite_prefs.h"
#include "engine/memory_prefs.h"
#include "engine_api/engine.h"
#include "engine_api/ui.h"
#include "promo/orbelinhouseads.h"
#include "promo/orbelsettings.h"
#include "promo/orbelui.h"
#include "temp_folder.h"
#include "test_world.h"

namespace promotest {

using nlohmann::json;

/// Taps buttons by name in the next frame, as a player would.
class TapSource final : public engine::InputSource {
public:
    void poll(engine::Input& input, const engine::Time&) override {
        for (std::string& name : pending_) input.tapButton(std::move(name));
        pending_.clear();
        for (engine::Vec2 p : screenTaps_) input.tapScreen(p);
        screenTaps_.clear();
        if (back_) input.pressBack();
        back_ = false;
    }
    void tap(std::string name) { pending_.push_back(std::move(name)); }
    void tapAt(engine::Vec2 screen) { screenTaps_.push_back(screen); }
    void back() { back_ = true; }

private:
    std::vector<std::string> pending_;
    std::vector<engine::Vec2> screenTaps_;
    bool back_ = false;
};

class PromoWorld : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60.0;

    void TearDown() override { headless.reset(); }

    /// Makes the world. `settings` overrides the application's settings (e.g. the studio
    /// addresses); `deterministic` makes each frame wait for the HTTP replies of the requests made
    /// before it, so that every reply lands in the frame after its request.
    void start(const json& settings, bool deterministic = true, bool withSettingsFetch = true) {
        engine::Settings s = app::loadSettings(std::nullopt, "");
        s.overlay(settings, "test");
        engine::WorldOptions options;
        options.development = true;
        headless.open({.options = options, .settings = std::move(s)});
        headless.owner().enableStudio(json::object(), deterministic);
        auto taps = std::make_unique<TapSource>();
        taps_ = taps.get();
        world().setInputSource(std::move(taps));
        world().registerScene(0, "promo", [withSettingsFetch](engine::World& w) {
            engine::Object& studio = w.createObject("Studio");
            w.dontDestroyOnLoad(studio);
            studio.addComponent<OrbelBridge>();
            studio.addComponent<GoogleAdMobController>();
            studio.addComponent<OrbelInHouseAds>();
            if (withSettingsFetch) studio.addComponent<OrbelSettings>(w.settings());
            content::buildPromotionCanvas(w);
        });
        world().loadSceneNow(0);
    }

    engine::World& world() { return headless.world(); }
    OrbelInHouseAds& ads() { return *OrbelInHouseAds::instance.get(); }
    OrbelUI& ui() { return *OrbelUI::instance.get(); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world().step(kStep);
    }
    /// Taps the button of that name in the next frame and runs that frame.
    void tap(const char* name) {
        taps_->tap(name);
        step();
    }
    /// A tap on the screen at the centre of `o` in the next frame, and that frame: it reaches
    /// whatever is drawn on top there.
    void tapOnScreen(const engine::Object& o) {
        taps_->tapAt(engine::ui::screenRect(o, {540, 960}).center());
        step();
    }
    /// The platform's back action in the next frame, and that frame.
    void back() {
        taps_->back();
        step();
    }
    void runFor(double seconds) { step(static_cast<int>(seconds / kStep + 0.5)); }
    /// Steps frames until `done` holds, for at most `bound` of real time; returns whether it
    /// holds. For replies a loaded machine may bring later than the frames' own wait: once a
    /// reply has been slow, frames stop waiting until every running request has ended.
    bool stepUntil(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60)) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!done() && std::chrono::steady_clock::now() < until) step();
        return done();
    }

    /// Lines of kind `ev` in the trace.
    std::vector<json> lines(const std::string& ev) { return world().trace().linesOf(ev); }
    /// The GET requests sent, in order.
    std::vector<std::string> picturesAsked() {
        std::vector<std::string> urls;
        for (const json& l : lines("http"))
            if (l["method"] == "GET" && l["outcome"] == "sent") urls.push_back(l["url"]);
        return urls;
    }
    std::vector<std::string> urlsOpened() {
        std::vector<std::string> urls;
        for (const json& l : lines("url")) urls.push_back(l["url"]);
        return urls;
    }
    std::vector<std::string> toasts() {
        std::vector<std::string> texts;
        for (const json& l : lines("toast")) texts.push_back(l["text"]);
        return texts;
    }
    /// Announces a settings outcome for `record` as the settings component would.
    void announce(const OrbelBasicGameSettingsData& record, const std::string& msg = "Success") {
        OrbelSettings::basicSettings = record;
        OrbelSettings::GameSettingsFetchNotifies.notify(msg);
    }
    engine::Object* object(const char* name) { return world().find(name); }
    bool shown(const char* name) {
        engine::Object* o = world().find(name);
        return o && o->activeInHierarchy();
    }

    testsupport::TempFolder folder{"weighin-promo"};
    testworld::TestGame headless;
    TapSource* taps_ = nullptr;  // owned by the world while it is the input source
};

/// A record that allows ads and names these pictures.
inline OrbelBasicGameSettingsData promoRecord(const std::string& bigAd, const std::string& smallAd,
                                              const std::string& moregamesAd) {
    OrbelBasicGameSettingsData r;
    r.adsVisibility = 1;
    r.packageName = "com.orbel.weighinrun";
    r.bigAd = bigAd;
    r.smallAd = smallAd;
    r.moregamesAd = moregamesAd;
    return r;
}

/// A plain picture for tests that do not download.
inline engine::ui::SpriteHandle plainSprite(int w, int h) {
    return engine::Sprite::whole(engine::Texture::filled(w, h, {200, 40, 40, 255}));
}

}  // namespace promotest
