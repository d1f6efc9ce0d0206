// The five language observers: pictures by language index (keeping the picture when the array
// lacks the language), texts of 3D and UI texts, and UITextObserver's choice of text.
#include <gtest/gtest.h>

#include "test_world.h"

#include "engine/memory_prefs.h"
#include "engine_api/engine.h"
#include "engine_api/localization.h"
#include "engine_api/sprite_renderer.h"
#include "engine_api/ui.h"
#include "shell/imageobserver.h"
#include "shell/spriteeobserver.h"
#include "shell/textobserver.h"
#include "shell/uitextobserver.h"
#include "shell/uitextobserver3d.h"

namespace {

using engine::Object;

// The order here is the language index used by the tests: 0 is English, 1 Spanish, 2 French. A
// language can also be chosen by its code, as in setLanguage("fr").
const char* kTable = R"({"languages": [
  {"code": "en", "name": "English", "texts": {"title": "PLAY"}},
  {"code": "es", "name": "Español", "texts": {"title": "JUGAR"}},
  {"code": "fr", "name": "Français", "texts": {"title": "JOUER"}}
]})";

// A world with its localization. The stored index goes into the prefs before the world opens, and
// the localization is built before a test loads its scene, so observers start in the stored
// language.
struct Fixture {
    testworld::TestWorld world;
    std::unique_ptr<engine::Localization> loc;
    explicit Fixture(std::optional<int> storedIndex = std::nullopt) {
        auto prefs = std::make_unique<engine::MemoryPrefs>();
        // Without an index nothing is written at all, which keeps "nothing stored" apart from a
        // stored 0.
        if (storedIndex) prefs->setInt(engine::Localization::kLanguageIndexKey, *storedIndex);
        world.open({.prefs = std::move(prefs)});
        loc = std::make_unique<engine::Localization>(*world, engine::TextTable::load(kTable, "t", world->log()));
    }
    ~Fixture() {
        // The observers must go while the localization still exists. Left to member destruction,
        // which runs in reverse order, `loc` would go first and the scene's objects only later
        // with the world.
        testworld::destroyRootObjects(*world);
        loc.reset();
    }
    // Builds as a scene does (fields set before the hooks run), through a one-object scene load.
    template <class Build>
    void scene(Build build) {
        // The builder is kept as a copy, but a test's [&] lambda still refers to that test's
        // locals. It runs during the load below, so the pointers it fills are ready when scene()
        // returns.
        world->registerScene(0, "s", [build](engine::World& w) { build(w); });
        world->loadSceneNow(0);
    }
};

// The 2x2 pixels are all alike; only the name tells one picture from another in the checks.
std::shared_ptr<engine::Sprite> picture(const char* name) {
    auto s = engine::Sprite::whole(engine::Texture::create(2, 2, std::vector<engine::Rgba8>(4)));
    s->setName(name);
    return s;
}

// Position is the language index, so index 2 (French) lies past the end of this array of two.
const std::vector<std::shared_ptr<engine::Sprite>> kFlags{picture("en"), picture("es")};  // no French one

// An empty handle gives "none", so a missing picture fails a comparison instead of dereferencing
// null.
std::string shown(const engine::ui::SpriteHandle& s) { return s ? s->name() : "none"; }

}  // namespace

// Runs twice. With nothing stored the pictures go en, en (French asked for), es; with index 1
// stored they go es, es, en.
TEST(LanguageObservers, PictureObserversShowTheLanguagesPictureAndKeepTheirsWhenTheArrayLacksIt) {
    for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{1}}) {
        Fixture f(stored);
        ImageObserver* image = nullptr;
        SpriteeObserver* sprite = nullptr;
        f.scene([&](engine::World& w) {
            auto& canvas = engine::ui::createCanvas(w, "c");
            auto& img = engine::ui::createPanel(w, "flag", canvas.object(), engine::ui::RectLayout::stretch());
            image = &img.object().addComponent<ImageObserver>();
            image->targetImg = &img;
            image->sourceSprites.assign(kFlags.begin(), kFlags.end());
            Object& o = w.createObject("sign");
            auto& renderer = o.addComponent<engine::SpriteRenderer>();
            sprite = &o.addComponent<SpriteeObserver>();
            sprite->targetImg = &renderer;
            sprite->sourceSprites.assign(kFlags.begin(), kFlags.end());
        });
        const std::string first = stored ? "es" : "en";
        EXPECT_EQ(shown(image->targetImg->sprite), first) << "nothing stored shows the first picture";
        EXPECT_EQ(shown(sprite->targetImg->sprite), first);
        f.loc->setLanguage(2);
        EXPECT_EQ(shown(image->targetImg->sprite), first) << "no French picture: the one shown stays";
        EXPECT_EQ(shown(sprite->targetImg->sprite), first);
        // Only the image's object is switched off, so the next language change separates an
        // enabled observer from a disabled one.
        image->object().setActive(false);
        // Picks the language whose picture is not showing yet; otherwise following and waiting
        // would look the same.
        f.loc->setLanguage(stored ? 0 : 1);
        const std::string other = stored ? "en" : "es";
        EXPECT_EQ(shown(sprite->targetImg->sprite), other) << "enabled: follows at once";
        EXPECT_EQ(shown(image->targetImg->sprite), first) << "disabled: waits";
        image->object().setActive(true);
        EXPECT_EQ(shown(image->targetImg->sprite), other) << "follows when enabled again";
    }
}

// Starts in Spanish from stored index 1, so the "PLAY" given to the UI texts must already be
// replaced once the scene has loaded.
TEST(LanguageObservers, TextObserversWriteTheirTextAndUITextObserverPrefersTheUIText) {
    Fixture f(1);
    engine::ui::Text* uiOnly = nullptr;
    engine::ui::Text* uiBoth = nullptr;
    engine::ui::Text3D *both3d = nullptr, *only3d = nullptr, *sign = nullptr, *label = nullptr;
    UITextObserver* both = nullptr;
    f.scene([&](engine::World& w) {
        auto& canvas = engine::ui::createCanvas(w, "c");
        uiOnly = &engine::ui::createText(w, "ui", canvas.object(), engine::ui::RectLayout::stretch(), "PLAY");
        uiOnly->object().addComponent<UITextObserver>().key = "title";
        uiBoth = &engine::ui::createText(w, "both", canvas.object(), engine::ui::RectLayout::stretch(), "PLAY");
        both3d = &uiBoth->object().addComponent<engine::ui::Text3D>();
        // "3D" matches no translation, so any write to this text by the observer would show.
        both3d->setText("3D");
        // textHolder is left unset here, unlike for the TextObserver and UITextObserver3D below,
        // which are handed theirs.
        both = &uiBoth->object().addComponent<UITextObserver>();
        both->key = "title";
        Object& o3 = w.createObject("only3d");
        only3d = &o3.addComponent<engine::ui::Text3D>();
        o3.addComponent<UITextObserver>().key = "title";
        Object& s = w.createObject("sign");
        sign = &s.addComponent<engine::ui::Text3D>();
        auto& to = s.addComponent<TextObserver>();
        to.key = "title";
        to.textHolder = sign;
        Object& l = w.createObject("label");
        label = &l.addComponent<engine::ui::Text3D>();
        auto& t3 = l.addComponent<UITextObserver3D>();
        t3.key = "title";
        t3.textHolder = label;
    });
    EXPECT_EQ(uiOnly->text(), "JUGAR");
    EXPECT_EQ(uiBoth->text(), "JUGAR");
    EXPECT_EQ(both3d->text(), "3D") << "only the UI text is written";
    EXPECT_EQ(both->textHolder.get(), uiBoth) << "the observer finds its UI text itself";
    EXPECT_EQ(only3d->text(), "JUGAR");
    EXPECT_EQ(sign->text(), "JUGAR");
    EXPECT_EQ(label->text(), "JUGAR");
    f.loc->setLanguage("fr");
    for (const std::string& t : {uiOnly->text(), uiBoth->text(), only3d->text(), sign->text(), label->text()})
        EXPECT_EQ(t, "JOUER");
    EXPECT_EQ(both3d->text(), "3D");
    // The texts set after the scene was built are traced, as the player sees them change.
    int traced = 0;
    // Each comparison adds 0 or 1. The five are ui, both, only3d, sign and label; the Spanish
    // texts do not match, and the untouched "3D" text adds nothing.
    for (const auto& l : f.world->trace().linesOf("text")) traced += l["text"] == "JOUER";
    EXPECT_EQ(traced, 5);
}
