// Scenarios: parsing with clear errors, and scripted taps, drags and focus changes.
#include "engine_api/scenario.h"
#include "world_fixture.h"

using namespace engine;

TEST(Scenario, ParsesEveryPart) {
    auto s = Scenario::fromJson(nlohmann::json::parse(R"({
        "seed": 7, "dt": 0.02, "prefs": {"LEVEL": 3, "name": "x", "vol": 0.5},
        "taps": [{"at": 2, "button": "NEXT"}, {"at": 1, "button": "starttoplay"}, {"at": 3, "x": 10, "y": 20}],
        "drags": [{"at": 1.5, "duration": 1, "dx": 120}],
        "focus": [{"at": 4, "focused": false}], "pause": [{"at": 5, "paused": true}],
        "studio": "http://127.0.0.1:1", "language": "es", "ads": {"fill": 1}, "autopilot": {"aim": "missed"}})"));
    // The optional fields are dereferenced directly, so the JSON above has to keep giving both
    // seed and dt.
    EXPECT_EQ(*s.seed, 7u);
    EXPECT_DOUBLE_EQ(*s.dt, 0.02);
    ASSERT_EQ(s.taps.size(), 3u);
    // The taps are written in the order 2, 1, 3 and come out as 1, 2, 3, so index 0 is the second
    // one in the JSON.
    EXPECT_EQ(s.taps[0].button, "starttoplay");  // sorted by time
    // The tap at 3 gives x and y in place of a button name, and a position is what fills the
    // optional screen field.
    EXPECT_TRUE(s.taps[2].screen.has_value());
    EXPECT_EQ(s.ads["fill"], 1);
    EXPECT_EQ(s.language, "es");
    MemoryPrefs store;
    Prefs& p = store;
    // Each JSON value is stored under its own type: 3 as an int, "x" as a string and 0.5 as a
    // float, so the matching getter finds it.
    s.applyPrefs(p);
    EXPECT_EQ(p.getInt("LEVEL"), 3);
    EXPECT_EQ(p.getString("name"), "x");
    EXPECT_FLOAT_EQ(p.getFloat("vol"), 0.5f);
}

TEST(Scenario, MenuAdAsksForAPictureWithTheValueGivenOrOne) {
    EXPECT_FALSE(Scenario::fromJson(nlohmann::json::object()).menuAd) << "no menu ad unless asked for";
    auto s = Scenario::fromJson(nlohmann::json::parse(R"({"menuAd": {"image": "http://127.0.0.1:1/menu.jpg"}})"));
    ASSERT_TRUE(s.menuAd);
    // With menuAd present but no value in it, the value defaults to "1"; in the opposite case
    // below a missing image becomes an empty string.
    EXPECT_EQ(s.menuAd->value, "1");
    EXPECT_EQ(s.menuAd->image, "http://127.0.0.1:1/menu.jpg");
    s = Scenario::fromJson(nlohmann::json::parse(R"({"menuAd": {"value": "no"}})"));
    ASSERT_TRUE(s.menuAd);
    EXPECT_EQ(s.menuAd->value, "no") << "the loader itself reads the value";
    EXPECT_EQ(s.menuAd->image, "");
}

TEST(Scenario, BadFieldsAreNamed) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each case breaks one thing: an unknown key, a number out of range, a missing field, a wrong
    // type, an empty string or a root that is not an object. The second string has to appear in
    // the error, so an entry of a list is named by its index, as in taps[0].
    for (Case c : {Case{R"({"sede": 1})", "sede"}, Case{R"({"dt": 0})", "dt"}, Case{R"({"taps": [{"button": "x"}]})", "taps[0]"},
                   Case{R"({"taps": [{"at": 1}]})", "button"}, Case{R"({"drags": [{"at": 1, "duration": 1}]})", "dx"},
                   Case{R"({"prefs": {"LEVEL": [1]}})", "LEVEL"}, Case{R"({"focus": [{"at": -1, "focused": true}]})", "at"},
                   Case{R"({"language": 1})", "language"}, Case{R"({"language": ""})", "language"},
                   Case{R"({"menuAd": "1"})", "menuAd"}, Case{R"({"menuAd": {"value": 1}})", "value"},
                   Case{R"({"menuAd": {"picture": "x"}})", "picture"}, Case{R"([])", "object"}}) {
        try {
            Scenario::fromJson(nlohmann::json::parse(c.json));
            // Reached only when fromJson did not throw. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    // A file that can't be read ends in the same exception type as bad content, so callers need
    // one catch.
    EXPECT_THROW(Scenario::fromFile("/nonexistent/scenario.json"), ScenarioError);
}

TEST(Scenario, ScriptedInputPlaysTapsDragsAndFocusOnTheGameClock) {
    auto w = enginetest::makeWorld();
    w->input().setSensitivity(0.1f);
    auto s = Scenario::fromJson(nlohmann::json::parse(R"({
        "taps": [{"at": 0.5, "button": "starttoplay"}],
        "drags": [{"at": 1.0, "duration": 1.0, "dx": 200}],
        "focus": [{"at": 2.5, "focused": false}]})"));
    w->setInputSource(std::make_unique<ScriptedInput>(s));
    // Input is sampled in update because taps and axis motion belong to a single frame; the
    // component adds them up over the run.
    struct Watch : Component {
        std::vector<std::string> taps;
        float motion = 0;
        int heldFrames = 0;
        bool lostFocus = false;
        void update() override {
            const Input& in = world().input();
            for (auto& t : in.buttonTaps()) taps.push_back(t);
            motion += in.getAxis("Mouse X");
            // getMouseButton is true or false, so the sum counts the frames in which the pointer
            // was down.
            heldFrames += in.getMouseButton(0);
        }
        void onApplicationFocus(bool f) override { lostFocus = !f; }
    };
    auto& watch = w->createObject("w").addComponent<Watch>();
    // Three seconds take the run past the last event, the focus change at 2.5.
    w->runFor(3.0, 0.1);
    EXPECT_EQ(watch.taps, (std::vector<std::string>{"starttoplay"}));
    EXPECT_NEAR(watch.motion, 20.0f, 1e-3f);  // 200 pixels at 0.1 per pixel
    // A drag of 1.0 s at 0.1 s a frame is held for about 10 frames; one either way allows for
    // rounding at its two ends.
    EXPECT_GE(watch.heldFrames, 9);
    EXPECT_LE(watch.heldFrames, 11);
    EXPECT_TRUE(watch.lostFocus);
}

TEST(Scenario, BackActionsPositionedDragsAndOrientationTurns) {
    auto s = Scenario::fromJson(nlohmann::json::parse(R"({
        "back": [{"at": 1.0}, {"at": 0.5}],
        "drags": [{"at": 0.2, "duration": 0.4, "dx": -100, "x": 300, "y": 40}],
        "orientation": [{"at": 1.5, "orientation": "PortraitUpsideDown"}, {"at": 1.0, "orientation": "LandscapeLeft"}]})"));
    // Back actions are sorted by time too: 1.0 and 0.5 become 0.5 and 1.0.
    EXPECT_EQ(s.back, (std::vector<double>{0.5, 1.0}));
    // The start point is optional and is set here because this drag gives x and y.
    ASSERT_TRUE(s.drags[0].from.has_value());
    ASSERT_EQ(s.orientation.size(), 2u);
    EXPECT_EQ(s.orientation[0].orientation, ScreenOrientation::LandscapeLeft);  // sorted by time

    // A plain name is held from the start; a bad name is refused, naming the field.
    EXPECT_EQ(Scenario::fromJson(nlohmann::json::parse(R"({"orientation": "LandscapeRight"})")).orientation[0].at, 0);
    // In turn: a name that is no orientation, a turn without its orientation, and a back entry
    // that is a number and not an object.
    for (const char* bad : {R"({"orientation": "Sideways"})", R"({"orientation": [{"at": 1}]})", R"({"back": [1]})"})
        EXPECT_THROW(Scenario::fromJson(nlohmann::json::parse(bad)), ScenarioError) << bad;

    // Turning swaps the size only when the shape does not fit the orientation.
    Screen screen;  // 540 × 960, portrait
    // Keeps the place in the sorted turns from one call to the next, so a turn already applied is
    // not applied again. It starts at 0 and must be passed on unchanged.
    std::size_t next = 0;
    // The result tells whether a turn was applied: at 0.9 the first one, due at 1.0, is still
    // ahead.
    EXPECT_FALSE(s.applyTurns(screen, 0.9, next));
    // A turn is due at exactly its own time. The 540 × 960 screen does not fit landscape, so the
    // sides swap and the width becomes 960.
    EXPECT_TRUE(s.applyTurns(screen, 1.0, next));
    EXPECT_EQ(screen.width(), 960);
    EXPECT_EQ(screen.orientation(), ScreenOrientation::LandscapeLeft);
    // 960 × 540 does not fit an upright shape, so the sides swap back and 960 is the height again.
    EXPECT_TRUE(s.applyTurns(screen, 2.0, next));
    EXPECT_EQ(screen.height(), 960);
    EXPECT_FALSE(screen.isPortrait()) << "upside down counts as not portrait";

    auto w = enginetest::makeWorld();
    w->setInputSource(std::make_unique<ScriptedInput>(s));
    // Records x only while the pointer is down, so the first entry is where the drag began.
    struct Watch : Component {
        int backs = 0;
        std::vector<float> xs;
        void update() override {
            backs += world().input().backPressed();
            if (world().input().getMouseButton(0)) xs.push_back(world().input().pointerPosition().x);
        }
    };
    auto& watch = w->createObject("w").addComponent<Watch>();
    // 1.2 s covers both back actions, at 0.5 and 1.0, and the whole drag, from 0.2 to 0.6.
    w->runFor(1.2, 0.1);
    EXPECT_EQ(watch.backs, 2);
    // The pointer goes down at the start point, then follows the drag to its end.
    ASSERT_GE(watch.xs.size(), 3u);
    EXPECT_FLOAT_EQ(watch.xs.front(), 300.0f);
    EXPECT_LT(watch.xs.back(), 300.0f);
    // The drag ends at 300 - 100 = 200, and the pointer stays there after the release at 0.6.
    EXPECT_NEAR(w->input().pointerPosition().x, 200.0f, 1e-3f);
}
