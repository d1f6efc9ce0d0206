// The localization package: the table's checks and fallback, the stored language index, and when
// the observers are called (enable, a switch, after a scene load, never during one).
#include <climits>
#include <stdexcept>

#include "engine_api/localization.h"
#include "world_fixture.h"

using namespace engine;

namespace {

// The order sets the indexes used below: English 0, Spanish 1, German 2. Spanish leaves out "stop"
// on purpose, so that key falls back to the English "STOP".
const char* kTable = R"({"languages": [
  {"code": "en", "name": "English", "texts": {"go": "GO", "stop": "STOP", "hello": "Hello {0}!"}},
  {"code": "es", "name": "Español", "texts": {"go": "VAMOS", "hello": "¡Hola {0}!"}},
  {"code": "de", "name": "Deutsch", "texts": {"go": "LOS", "stop": "HALT", "hello": "Hallo {0}!"}}
]})";

// An observer that writes each call into a journal as "label:text".
class Watcher : public LanguageObserver {
public:
    Watcher(std::vector<std::string>* journal, std::string label) : journal_(journal), label_(std::move(label)) {}
    void OnLanguageChanged(const std::string& val) override {
        // Kept apart from the journal, so a test can still ask what an observer shows after the
        // journal has been cleared.
        last = val;
        journal_->push_back(label_ + ":" + val);
    }
    std::string last;

private:
    std::vector<std::string>* journal_;
    std::string label_;
};

// A world with the localization package on it. The world is declared first because members are
// built in that order and the package's initializer already uses the world and its log.
struct Package {
    testworld::TestWorld world = enginetest::makeWorld();
    std::unique_ptr<Localization> loc =
        std::make_unique<Localization>(*world, TextTable::load(kTable, "test texts", world->log()));
    ~Package() {
        // Objects leave before the package, as in the game.
        testworld::destroyRootObjects(*world);
        // Reset by hand while the world is still alive, after the objects with their observers are
        // gone.
        loc.reset();
    }
};

// Makes an object with a watcher and calls it once with its real key. The journal is cleared on
// the way, earlier entries of other watchers included, so it then holds just this call, such as
// "a:GO".
Watcher& watcher(World& w, std::vector<std::string>& j, const std::string& label, const std::string& key,
                 Object* parent = nullptr) {
    Object& o = w.createObject(label, parent);
    auto& obs = o.addComponent<Watcher>(&j, label);
    obs.key = key;
    // The key is set after the component is attached, as a scene file sets its fields: apply again.
    j.clear();
    // Null-checked because observers may also live in a world that has no localization package.
    if (w.service<Localization>()) w.service<Localization>()->apply(obs);
    return obs;
}

}  // namespace

TEST(Localization, TableIsCheckedAndAMissingTextFallsBackToTheFirstLanguage) {
    std::vector<std::string> problems;
    const TextTable t = TextTable::fromJson(nlohmann::json::parse(R"({"languages": [
        {"code": "en", "name": "English", "texts": {"a": "A", "b": "B"}},
        {"code": "fr", "name": "Français", "texts": {"a": "À", "extra": "?", "n": 3}},
        {"code": "EN", "name": "again", "texts": {}},
        {"name": "no code", "texts": {}},
        {"code": "ru", "name": "Русский", "texts": {"a": "А", "b": "Б"}}
    ]})"), problems);
    // Of the five entries three are kept: "EN" repeats "en" apart from its case, and one has no
    // code. Russian therefore moves from place 4 in the source to index 2.
    ASSERT_EQ(t.languages().size(), 3u);
    EXPECT_EQ(t.languages()[2].code, "ru");
    EXPECT_EQ(*t.find("a", 1), "À");
    EXPECT_EQ(*t.find("b", 1), "B") << "missing in French: the English text";
    EXPECT_EQ(*t.find("b", 2), "Б");
    EXPECT_EQ(t.find("extra", 1), nullptr) << "a key the first language lacks is not used";
    EXPECT_EQ(t.find("a", 3), nullptr);
    EXPECT_EQ(t.find("a", -1), nullptr);
    EXPECT_EQ(t.indexOf("RU"), 2);
    EXPECT_EQ(t.indexOf("xx"), -1);
    // One line per problem: the missing text, the extra key, the number, the twice-given code,
    // the language without a code.
    EXPECT_EQ(problems.size(), 5u);
    int missing = 0;
    // Adds 1 for each exact match, so the check below also fails if the same problem is reported
    // twice.
    for (const auto& p : problems) missing += p == "texts: languages[1].texts.b: missing in \"fr\"; the \"en\" text is used";
    EXPECT_EQ(missing, 1);

    // Here no usable first language is left: an empty list, an array in place of the object, and a
    // language with nothing but a code. That is an exception rather than a line in the problem
    // list.
    for (const char* bad : {R"({"languages": []})", R"([1, 2])", R"({"languages": [{"code": "en"}]})"}) {
        std::vector<std::string> ignored;
        EXPECT_THROW(TextTable::fromJson(nlohmann::json::parse(bad), ignored), std::invalid_argument) << bad;
    }
    auto w = enginetest::makeWorld();
    // Text that is not JSON at all ends in the same exception type, so a caller of load has one
    // type to catch.
    EXPECT_THROW(TextTable::load("{not json", "f.json", w->log()), std::invalid_argument);
}

TEST(Localization, StoredIndexThatIsNotALanguageReadsAsTheFirst) {
    // Each store function writes one kind of value into the preferences. Only a stored integer
    // within the table counts: the text "1" and the float 1.0 both read as language 0.
    struct Case {
        const char* what;
        std::function<void(Prefs&)> store;
        int expected;
    };
    const std::vector<Case> cases{
        {"nothing stored", [](Prefs&) {}, 0},
        {"a valid index", [](Prefs& p) { p.setInt(Localization::kLanguageIndexKey, 2); }, 2},
        {"past the last language", [](Prefs& p) { p.setInt(Localization::kLanguageIndexKey, 3); }, 0},
        {"negative", [](Prefs& p) { p.setInt(Localization::kLanguageIndexKey, -1); }, 0},
        {"the smallest int", [](Prefs& p) { p.setInt(Localization::kLanguageIndexKey, INT_MIN); }, 0},
        {"a word", [](Prefs& p) { p.setString(Localization::kLanguageIndexKey, "spanish"); }, 0},
        {"a number as text", [](Prefs& p) { p.setString(Localization::kLanguageIndexKey, "1"); }, 0},
        {"a float", [](Prefs& p) { p.setFloat(Localization::kLanguageIndexKey, 1.0f); }, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> j;  // outlives the package's world, whose teardown still calls hooks
        Package pk;
        // Stored after the package was built, so the case passes only if construction has not
        // already fixed the index.
        c.store(pk.world->prefs());
        EXPECT_EQ(pk.loc->currentLanguageIndex(), c.expected) << c.what;
        Watcher& w = watcher(*pk.world, j, "w", "go");
        EXPECT_EQ(w.last, c.expected == 2 ? "LOS" : "GO") << c.what;
        // A second read of the same bad value, which must not add another line to the log counted
        // below.
        pk.loc->currentLanguageIndex();
        int lines = 0;
        for (const auto& l : pk.world->trace().linesOf("log"))
            lines += l.value("msg", "").find("LanguageIndex") != std::string::npos;
        // One line for each value that had to be replaced. The valid index and the empty store are
        // both ordinary and stay silent.
        EXPECT_EQ(lines, c.expected == 0 && std::string(c.what) != "nothing stored" ? 1 : 0) << c.what;
        // Setting a language repairs the stored value.
        EXPECT_TRUE(pk.loc->setLanguage(1));
        // The fallback of -5 is no valid answer, so a value that is missing or still of the wrong
        // type cannot pass for the stored 1.
        EXPECT_EQ(pk.world->prefs().getInt(Localization::kLanguageIndexKey, -5), 1) << c.what;
    }
}

TEST(Localization, SwitchCallsEveryEnabledObserverAndADisabledOneWhenEnabledAgain) {
    std::vector<std::string> j;  // outlives the package's world, whose teardown still calls hooks
    Package pk;
    Watcher& a = watcher(*pk.world, j, "a", "go");
    Watcher& b = watcher(*pk.world, j, "b", "stop");
    Watcher& c = watcher(*pk.world, j, "c", "go");
    EXPECT_EQ(pk.loc->observerCount(), 3u);
    c.object().setActive(false);
    EXPECT_EQ(pk.loc->observerCount(), 2u) << "a disabled observer leaves";
    j.clear();
    // Cleared so that the "language" and "prefs" lines counted below belong to this one switch.
    pk.world->trace().clear();
    EXPECT_TRUE(pk.loc->setLanguage("ES"));
    EXPECT_EQ(j, (std::vector<std::string>{"a:VAMOS", "b:STOP"})) << "joining order; Spanish lacks stop";
    const auto lang = pk.world->trace().linesOf("language");
    ASSERT_EQ(lang.size(), 1u);
    EXPECT_EQ(lang[0]["code"], "es");
    EXPECT_EQ(lang[0]["index"], 1);
    EXPECT_EQ(pk.world->trace().linesOf("prefs").size(), 1u) << "one stored value per switch";
    // The inactive observer still holds the English text from before the switch. It catches up on
    // its next enable, not at the switch.
    EXPECT_EQ(c.last, "GO");
    j.clear();
    c.object().setActive(true);
    EXPECT_EQ(j, (std::vector<std::string>{"c:VAMOS"})) << "called on its enable";

    // Refused switches change nothing.
    j.clear();
    // 3 is one past the last language and -1 is below the first. Both are refused rather than
    // wrapped or clamped, unlike the button's cycle further down.
    EXPECT_FALSE(pk.loc->setLanguage(3));
    EXPECT_FALSE(pk.loc->setLanguage(-1));
    EXPECT_FALSE(pk.loc->setLanguage("xx"));
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(pk.loc->currentLanguageIndex(), 1);
    // The button's cycle wraps.
    pk.loc->nextLanguage();
    EXPECT_EQ(pk.loc->currentLanguage().code, "de");
    // From German at index 2 the next step goes back to 0, and the observers follow to the English
    // texts.
    pk.loc->nextLanguage();
    EXPECT_EQ(pk.loc->currentLanguageIndex(), 0);
    EXPECT_EQ(a.last, "GO");
    EXPECT_EQ(b.last, "STOP");

    // A destroyed observer is simply gone.
    pk.world->destroyImmediate(b.object());
    j.clear();
    pk.loc->setLanguage(2);
    // The watcher c left the list when it was disabled and joined again on its enable, so it is
    // called like the others. The reference b is dead by now and only the journal is consulted.
    EXPECT_EQ(j, (std::vector<std::string>{"a:LOS", "c:LOS"}));
}

TEST(Localization, SceneLoadCallsObserversOnceAfterEveryHookNeverDuringTheLoad) {
    std::vector<std::string> j;  // outlives the package's world, whose teardown still calls hooks
    Package pk;
    World& w = *pk.world;
    pk.loc->setLanguage(2);
    // Used for both scenes. Each object carries a watcher and a recorder that write to one
    // journal, so the order of the language calls among the hooks can be read off directly.
    auto build = [&j](World& world) {
        Object& a = world.createObject("a");
        a.addComponent<Watcher>(&j, "a").key = "go";
        a.addComponent<enginetest::Recorder>(&j, "a");
        Object& b = world.createObject("b");
        b.addComponent<Watcher>(&j, "b").key = "stop";
        b.addComponent<enginetest::Recorder>(&j, "b");
    };
    w.registerScene(0, "one", build);
    w.registerScene(1, "two", build);
    // A kept observer (a loader's text) also follows every load.
    Object& kept = w.createObject("kept");
    kept.addComponent<Watcher>(&j, "kept").key = "go";
    w.dontDestroyOnLoad(kept);
    j.clear();
    w.loadSceneNow(0);
    // The kept observer joined before the load and is called first. The scene's own follow, each
    // once, and not before the last enable, so no observer runs while another object is still
    // waking.
    EXPECT_EQ(j, (std::vector<std::string>{"a:awake", "b:awake", "a:enable", "b:enable", "kept:LOS", "a:LOS",
                                            "b:HALT"}));
    EXPECT_FALSE(w.loadingScene());

    // Through the frame's load of another scene: the old observers go quietly, the new ones are
    // called once, after their hooks.
    j.clear();
    w.loadScene(1);
    w.step(enginetest::kStep);
    // Takes out the hooks that the frame itself brings. What remains is the teardown of the old
    // scene, the building of the new one and the language calls.
    std::erase_if(j, [](const std::string& e) {
        return e.ends_with(":start") || e.ends_with(":update") || e.ends_with(":late");
    });
    EXPECT_EQ(j, (std::vector<std::string>{"a:disable", "a:destroy", "b:disable", "b:destroy", "a:awake", "b:awake",
                                            "a:enable", "b:enable", "kept:LOS", "a:LOS", "b:HALT"}));
}

TEST(Localization, SwitchDuringAnAsynchronousLoadReachesTheOldSceneAndThenTheNewOne) {
    std::vector<std::string> j;  // outlives the package's world, whose teardown still calls hooks
    Package pk;
    World& w = *pk.world;
    auto build = [&j](World& world) { world.createObject("o").addComponent<Watcher>(&j, "o").key = "go"; };
    w.registerScene(0, "s", build);
    w.loadSceneNow(0);
    auto load = w.loadSceneAsync(0);
    w.step(enginetest::kStep);
    // The switch below must fall in the middle of the load. If one step were enough to finish it,
    // the rest would test an ordinary switch, so the test stops here.
    ASSERT_FALSE(load->isDone);
    j.clear();
    pk.loc->setLanguage(1);
    EXPECT_EQ(j, (std::vector<std::string>{"o:VAMOS"})) << "the scene still on screen follows at once";
    j.clear();
    while (!load->isDone) w.step(enginetest::kStep);
    EXPECT_EQ(j, (std::vector<std::string>{"o:VAMOS"})) << "the new scene starts in the new language";
}

TEST(Localization, UnknownKeyShowsTheKeyAndIsLoggedOnceAndFormatFillsTheNumber) {
    std::vector<std::string> j;  // outlives the package's world, whose teardown still calls hooks
    Package pk;
    Watcher& w = watcher(*pk.world, j, "w", "no.such.key");
    EXPECT_EQ(w.last, "no.such.key");
    // Each switch looks the unknown key up again, which gives three lookups in all with the one in
    // the helper, yet only one log line is allowed.
    pk.loc->setLanguage(1);
    pk.loc->setLanguage(2);
    int lines = 0;
    for (const auto& l : pk.world->trace().linesOf("log")) lines += l.value("msg", "").find("no.such.key") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // The argument takes the place of {0} in the text of the current language: "Hallo {0}!" with
    // "7" gives "Hallo 7!".
    EXPECT_EQ(pk.loc->format("hello", "7"), "Hallo 7!");
    pk.loc->setLanguage(1);
    EXPECT_EQ(pk.loc->format("hello", "7"), "¡Hola 7!");
}

TEST(Localization, AFailingObserverIsLoggedWhateverItThrowsAndTheOthersAreStillCalled) {
    class Failing : public LanguageObserver {
    public:
        bool standard = true;
        void OnLanguageChanged(const std::string&) override {
            if (standard) throw std::runtime_error("no such sprite");
            throw 42;
        }
    };
    for (bool standard : {true, false}) {
        SCOPED_TRACE(standard ? "std::exception" : "throw 42");
        std::vector<std::string> j;
        Package pk;
        Object& o = pk.world->createObject("flag");
        o.addComponent<Failing>().standard = standard;
        // Joins after the failing observer and so is called after it. Its entry in the journal
        // proves that the round went on past the throw.
        Watcher& after = watcher(*pk.world, j, "after", "go");
        j.clear();
        EXPECT_NO_THROW(pk.loc->setLanguage("ES"));
        EXPECT_EQ(j, (std::vector<std::string>{"after:VAMOS"})) << "the observer after the failing one is called";
        EXPECT_TRUE(testworld::loggedError(*pk.world, std::string("localization: the observer on flag failed: ") +
                                                          (standard ? "no such sprite" : "unknown exception")));
        EXPECT_EQ(after.last, "VAMOS");
    }
}

TEST(Localization, WithoutAPackageObserversDoNothing) {
    std::vector<std::string> j;
    auto w = enginetest::makeWorld();
    Object& o = w->createObject("o");
    // The watcher is enabled here and again by the two calls below. With no package in the world
    // neither enable leads to a call, so the journal stays empty.
    o.addComponent<Watcher>(&j, "o").key = "go";
    o.setActive(false);
    o.setActive(true);
    EXPECT_TRUE(j.empty());
}
