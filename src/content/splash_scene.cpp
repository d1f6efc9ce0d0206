// The splash scene builder. The studio object is made first and kept across loads, so its
// listeners (facade, controller and in-house ads) have joined the settings notification before
// the first fetch can end; the promotion canvas is kept too, so the splash can show the big
// picture and every later scene the toast.
#include "content/splash_scene.h"

#include "ads/googleadmobcontroller.h"
#include "ads/orbelbridge.h"
#include "content/menu_ad.h"
#include "engine_api/engine.h"
#include "engine_api/ui.h"
#include "promo/cover_pause.h"
#include "promo/orbelgames.h"
#include "content/promo_screens.h"
#include "content/screen_kit.h"
#include "promo/orbelinhouseads.h"
#include "promo/orbelsettings.h"
#include "shell/splashscreen.h"
#include "social/orbelshare.h"

namespace content {

namespace {

namespace ui = engine::ui;

void buildStudioLayer(engine::World& w) {
    engine::Object& studio = w.createObject("Studio");
    w.dontDestroyOnLoad(studio);
    studio.addComponent<OrbelBridge>();
    studio.addComponent<GoogleAdMobController>();
    studio.addComponent<OrbelInHouseAds>();
    studio.addComponent<OrbelSettings>(w.settings());
    studio.addComponent<OrbelGames>(w.settings());  // after OrbelSettings: it posts to the server named there
    studio.addComponent<OrbelShare>();
    studio.addComponent<CoverPause>();
    buildPromotionCanvas(w);
}

void buildSplash(engine::World& w) {
    ui::Canvas& canvas = ui::createCanvas(w, "splash");
    engine::Object& root = canvas.object();
    engine::Object& panel = ui::createPanel(w, "splashpanel", root, ui::RectLayout::stretch(), {0.98f, 0.55f, 0.2f, 1}).object();
    localLabel(w, "title", panel, ui::RectLayout::at({0.5f, 0.4f}, {}, {1000, 200}), "app.title", 120);
    localLabel(w, "studio", panel, ui::RectLayout::at({0.5f, 0.9f}, {}, {800, 80}), "app.studio", 48,
               {1, 0.95f, 0.85f, 1});
    root.addComponent<SplashScreen>();
}

}  // namespace

void registerSplashScene(engine::World& world) {
    world.registerScene(kSplashScene, "splash", [](engine::World& w) {
        buildStudioLayer(w);
        buildSplash(w);
        buildMenuAd(w);
    });
}

}  // namespace content
