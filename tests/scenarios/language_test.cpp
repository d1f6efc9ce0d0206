// Languages in the real game: every text the player reads follows the language (or is a number
// or a text the game's rules set), the shipped table is complete, and the settings panel's
// language button switches every shown text and the flag at once.
#include <gtest/gtest.h>

#include "test_world.h"

#include "content/builtin_texts.h"
#include "content/language_flags.h"
#include "content/splash_scene.h"
#include "game_run.h"
#include "engine_api/localization.h"
#include "engine_api/ui.h"
#include "shell/loadingscreen.h"

namespace scenario {
namespace {

// Texts that the game's rules write while it runs, in the first language: the goal ("60kg"),
// the level line and the verdict banner.
// Weights in kg are the rules' texts too: the bar's ends, the goal and the reading beside it.
const std::set<std::string> kRuleTexts{"weighttxt", "levelno",     "cheers",  "barmin",   "barmax",
                                       "goalmarkertext", "startgoalkg", "goalkg", "readingkg"};

bool hasLetters(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || std::isalpha(u);
    });
}

// Every text of the world, with the text it shows and whether a language observer sits with it.
struct Shown {
    std::string object, text;
    bool observed;
};
std::vector<Shown> everyText(engine::World& w) {
    std::vector<Shown> out;
    for (engine::Object* o : w.allObjects()) {
        const bool observed = !o->getComponents<engine::LanguageObserver>().empty();
        if (auto* t = o->getComponent<engine::ui::Text>()) out.push_back({o->name(), t->text(), observed});
        if (auto* t = o->getComponent<engine::ui::Text3D>()) out.push_back({o->name(), t->text(), observed});
    }
    return out;
}

void expectEveryTextFollowsTheLanguage(engine::World& w, const char* scene) {
    engine::Localization* loc = w.service<engine::Localization>();
    ASSERT_NE(loc, nullptr);
    int observed = 0;
    for (const Shown& s : everyText(w)) {
        if (s.observed) {
            ++observed;
            continue;
        }
        EXPECT_TRUE(kRuleTexts.contains(s.object) || !hasLetters(s.text))
            << scene << ": \"" << s.text << "\" on " << s.object << " does not follow the language";
    }
    EXPECT_GT(observed, 0) << scene;
    for (engine::Object* o : w.allObjects())
        for (engine::LanguageObserver* obs : o->getComponents<engine::LanguageObserver>())
            if (!obs->key.empty()) {
                EXPECT_TRUE(loc->table().has(obs->key)) << obs->key << " on " << o->name();
            }
}

// The object of that name, shown or not.
engine::Object& object(GameRun& run, const char* name) {
    for (engine::Object* o : run.world().allObjects())
        if (o->name() == name) return *o;
    ADD_FAILURE() << "no " << name;
    return *run.world().allObjects().front();
}

std::string textOf(GameRun& run, const char* name) {
    auto* t = object(run, name).getComponent<engine::ui::Text>();
    return t ? t->text() : "";
}

}  // namespace

TEST(Languages, TheShippedTableHasSixLanguagesWithEveryText) {
    testworld::TestWorld w(testworld::Setup{});
    const engine::TextTable t = engine::TextTable::load(content::builtInTexts(), "built-in texts", w->log());
    EXPECT_TRUE(w->trace().linesOf("log").empty()) << "the shipped table has no problem";
    std::vector<std::string> codes;
    for (const auto& l : t.languages()) codes.push_back(l.code);
    // The order is what a stored "LanguageIndex" means: a player's 4 stays Portuguese.
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "es", "fr", "de", "pt-PT", "ru"}));
    EXPECT_EQ(*t.find("share.friends", 4), "PARTILHAR COM AMIGOS");
    // Words are translated: only the names, the unit, the close mark and words every language
    // shares are alike.
    const std::set<std::string> shared{"app.title", "app.studio", "scale.unit", "settings.menu", "complete.level",
                                       "settings.vibration", "hud.weight", "promo.close"};
    for (std::size_t i = 1; i < codes.size(); ++i)
        for (const std::string& key : t.keys())
            if (!shared.contains(key)) {
                EXPECT_NE(*t.find(key, static_cast<int>(i)), *t.find(key, 0)) << codes[i] << " " << key;
            }
    EXPECT_EQ(content::defaultText("start.tap"), "TAP TO PLAY");
}

TEST(Languages, EachLanguageHasItsFlagTheRightWayUp) {
    const auto flags = content::languageFlags({"de", "ru", "fr", "xx", "pt-PT"});
    ASSERT_EQ(flags.size(), 5u);
    // Textures list the bottom row first: the colour at a height, from the top, and at a side.
    auto at = [](const engine::ui::SpriteHandle& f, int fromTop, int x) {
        const auto& px = f->texture()->pixels();
        return px[static_cast<std::size_t>((content::kFlagHeight - 1 - fromTop) * content::kFlagWidth + x)];
    };
    const int mid = content::kFlagWidth / 2, bottom = content::kFlagHeight - 1;
    EXPECT_LT(at(flags[0], 0, mid).r, 60) << "German: black on top";
    EXPECT_GT(at(flags[0], bottom, mid).g, 150) << "gold at the bottom";
    EXPECT_GT(at(flags[1], 0, mid).r, 200) << "Russian: white on top";
    EXPECT_LT(at(flags[1], bottom, mid).b, 100) << "red at the bottom";
    EXPECT_GT(at(flags[2], 5, 0).b, 120) << "French: blue at the left";
    EXPECT_LT(at(flags[2], 5, content::kFlagWidth - 1).b, 100) << "red at the right";
    EXPECT_EQ(at(flags[3], 0, 0).b, at(flags[3], bottom, content::kFlagWidth - 1).b) << "an unknown one: plain";
    // Portugal's, as the Portuguese texts are written: green at the hoist, red at the fly, no blue.
    const auto green = at(flags[4], 2, 2), red = at(flags[4], bottom - 2, content::kFlagWidth - 3);
    EXPECT_TRUE(green.g > 80 && green.r < 40 && green.b < 40) << "Portuguese: green at the left";
    EXPECT_TRUE(red.r > 200 && red.g < 40 && red.b < 40) << "red at the right";
    int blue = 0;
    for (int y = 0; y < content::kFlagHeight; ++y)
        for (int x = 0; x < content::kFlagWidth; ++x) {
            const auto p = at(flags[4], y, x);
            blue += p.b > p.r && p.b > p.g;
        }
    EXPECT_EQ(blue, 0) << "no blue disc as on Brazil's flag";
}

TEST(Languages, EveryTextOfEveryScreenFollowsTheLanguage) {
    GameRun run;
    ASSERT_TRUE(run.runUntil([] { return UIMANAGER::inst.get() != nullptr; }, 5));
    expectEveryTextFollowsTheLanguage(run.world(), "loader and game");

    testworld::Setup setup;
    setup.settings = app::loadSettings(std::nullopt, "");
    testworld::TestGame splash(std::move(setup));
    content::registerSplashScene(splash.world());
    splash.world().loadSceneNow(content::kSplashScene);
    expectEveryTextFollowsTheLanguage(splash.world(), "splash");
}

TEST(Languages, TheSettingsButtonSwitchesEveryShownTextAndTheFlagAtOnce) {
    GameRun run({.autopilot = {{"reaction", 3.0}}});
    ASSERT_TRUE(run.runUntil(
        [] {
            return UIMANAGER::inst && LOADINGSCREEN::Instance && !GameRun::up(LOADINGSCREEN::Instance->loadingpanel);
        },
        2));
    EXPECT_EQ(textOf(run, "goaltitle"), "TARGET WEIGHT");
    engine::Object& flag = *object(run, "language").find("flag");
    auto flagName = [&flag] {
        auto* img = flag.getComponent<engine::ui::Image>();
        return img && img->sprite ? img->sprite->name() : std::string("none");
    };
    EXPECT_EQ(flagName(), "flag_en");
    run.tapOn(object(run, "settings"));
    run.runFor(1.0);
    ASSERT_TRUE(UIMANAGER::inst->settingsopened);

    const double tapped = run.now();
    run.tapOn(object(run, "language"));
    run.step(2);
    EXPECT_EQ(run.world().prefs().getInt(engine::Localization::kLanguageIndexKey, -1), 1);
    EXPECT_EQ(textOf(run, "goaltitle"), "PESO OBJETIVO") << "the shown panel follows at once";
    EXPECT_EQ(flagName(), "flag_es");
    EXPECT_FALSE(run.lines("text", {{"obj", "Text"}, {"text", "MENÚ"}}, tapped).empty());
    EXPECT_FALSE(run.lines("text", {{"obj", "Text"}, {"text", "ESPAÑOL"}}, tapped).empty());

    // Round the list: French, German, Portuguese, Russian, then English again.
    for (const char* title : {"POIDS CIBLE", "ZIELGEWICHT", "META DE PESO", "ЦЕЛЕВОЙ ВЕС", "TARGET WEIGHT"}) {
        run.tapOn(object(run, "language"));
        run.step(2);
        EXPECT_EQ(textOf(run, "goaltitle"), title);
    }
    EXPECT_EQ(flagName(), "flag_en");
    // A panel shown later comes up in the language of the moment.
    run.tapOn(object(run, "language"));
    run.tapOn(object(run, "settings"));
    ASSERT_TRUE(run.runUntil([] { return GameRun::screen(&UIMANAGER::startpanel); }, 10));
    EXPECT_EQ(textOf(run, "taptoplay"), "TOCA PARA JUGAR");
}

TEST(Languages, ALevelPlayedInSpanishEndsOnTheSpanishScreenWithTheRulesOwnTexts) {
    GameRun run({.prefs = {{"LanguageIndex", 1}}});
    ASSERT_TRUE(run.playLevels(1));
    EXPECT_EQ(textOf(run, "completetitle"), "¡NIVEL SUPERADO!");
    EXPECT_EQ(textOf(run, "levelno"), "Nivel 1");
    // The verdict and the goal keep the words the rules give them.
    const auto verdicts = run.lines("text", {{"obj", "cheers"}});
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_TRUE(verdicts[0]["text"].get<std::string>().find("BODY") != std::string::npos ||
                verdicts[0]["text"] == "GOOD FIT" || verdicts[0]["text"] == "ACCEPTABLE RESULT" ||
                verdicts[0]["text"].get<std::string>().find("MISS") != std::string::npos)
        << verdicts[0];
    EXPECT_TRUE(textOf(run, "weighttxt").ends_with("kg"));
}

}  // namespace scenario
