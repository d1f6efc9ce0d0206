// Device-free services: notifications, random, settings, prefs tracing and the trace format.
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "world_fixture.h"

using namespace engine;

// Changing the listener list from inside a call must act at once for leaving and later for
// joining. The first notify therefore reaches "first" and "self": "second" has been removed before
// its turn, and the newly joined "late" waits for the next notify.
TEST(Notification, CallsInJoiningOrderAndListenersMayLeaveDuringACall) {
    Notification n;
    std::vector<std::string> calls;
    // Declared before the first listener because that lambda captures it by reference; the real id
    // is stored when the second listener joins, still ahead of the first notify.
    Notification::ListenerId second = 0;
    n.join([&](const std::string& s) {
        calls.push_back("first:" + s);
        n.leave(second);  // the second must not be called any more
        n.join([&](const std::string& t) { calls.push_back("late:" + t); });
    });
    second = n.join([&](const std::string& s) { calls.push_back("second:" + s); });
    Notification::ListenerId self = 0;
    self = n.join([&](const std::string& s) {
        calls.push_back("self:" + s);
        // The id is known only once join has returned, so the lambda reads it through a reference
        // at call time.
        n.leave(self);
    });
    n.notify("Success");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:Success", "self:Success"}));
    calls.clear();
    n.notify("again");
    // The first listener runs again here, leaves an id that is already gone and joins one more
    // "late". Just the two leading entries are compared, so the check says nothing about that
    // newest listener.
    EXPECT_EQ(calls[0], "first:again");
    EXPECT_EQ(calls[1], "late:again");
}

// Two generators with the same seed are drawn in lockstep, so each pair of draws must agree. The
// range 2 to 10 includes both ends, which makes 9 distinct values, and 2000 draws are ample to
// meet them all.
TEST(Random, WholeNumbersCoverTheInclusiveRangeAndRepeatWithTheSeed) {
    Random a(42), b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = a.range(2, 10);
        EXPECT_EQ(v, b.range(2, 10));
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 10);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 9u);
    // Only one generator is drawn from here on, so the two are no longer in step. A range whose
    // ends are equal must give that value.
    EXPECT_EQ(a.range(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        // Float arguments pick the real-valued range, where the upper end is allowed too.
        float f = a.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
}

// The defaults given to the constructor fix which keys exist and what type each has; overlay may
// change values but neither of those.
TEST(Settings, FileOverridesKnownKeysAndRejectsUnknownOrMistyped) {
    Settings s(nlohmann::json{{"studio.baseUrl", "http://x"}, {"net.timeoutSeconds", 10}, {"input.sensitivity", 0.1}});
    // The whole number 1 is accepted for a key whose default is 0.1. The reverse does not hold:
    // 2.5 is refused below for a key whose default is the whole number 10.
    s.overlay({{"studio.baseUrl", "http://y"}, {"input.sensitivity", 1}}, "f.json");
    EXPECT_EQ(s.getString("studio.baseUrl"), "http://y");
    EXPECT_DOUBLE_EQ(s.getDouble("input.sensitivity"), 1.0);
    struct Bad {
        nlohmann::json values;
        std::string mentions;
    };
    // In turn: a key that differs in the case of one letter, text for a number, a fraction for a
    // whole number, and an array where an object is needed. The error text has to contain the
    // second member, so a user can find the bad entry.
    for (const Bad& b : {Bad{{{"studio.baseurl", "x"}}, "studio.baseurl"}, Bad{{{"net.timeoutSeconds", "ten"}}, "net.timeoutSeconds"},
                         Bad{{{"net.timeoutSeconds", 2.5}}, "net.timeoutSeconds"}, Bad{nlohmann::json::array(), "object"}}) {
        try {
            s.overlay(b.values, "f.json");
            // Reached when overlay did not throw. It records the failure without leaving the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted " << b.values.dump();
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(b.mentions), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(s.getString("studio.baseUrl"), "http://y");  // a refused file changes nothing
    EXPECT_THROW(s.addDefaults({{"studio.baseUrl", "again"}}), SettingsError);
}

// Five steps of 0.1 put the clock at 0.5 and the frame count at 5, which the first written line
// must show.
TEST(Trace, LinesStartWithClockFrameAndKind) {
    auto w = enginetest::makeWorld();
    std::string path = ::testing::TempDir() + "/trace_test.jsonl";
    ASSERT_TRUE(w->trace().openFile(path));
    w->runFor(0.5, 0.1);
    w->prefs().setInt("LEVEL", 1);
    w->log().info("hello");
    // Lines already held must stay readable after keeping them is switched off.
    w->trace().keepInMemory(false);
    auto lines = w->trace().lines();
    ASSERT_EQ(lines.size(), 2u);
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    // The raw text is compared, so this also fixes the key order: time, frame, kind, then the
    // event's own fields.
    EXPECT_EQ(first, R"({"t":0.5,"f":5,"ev":"prefs","key":"LEVEL","value":1})");
    EXPECT_EQ(lines[1]["ev"], "log");
    EXPECT_EQ(lines[1]["level"], "info");
    EXPECT_EQ(lines[1]["msg"], "hello");
}

TEST(Trace, PlainFieldsWriteTheSameLineAsJsonFields) {
    auto w = enginetest::makeWorld();
    const std::string text = "a \"quoted\" text";
    // Larger than 32 bits can hold (the limit is 4294967295), so a narrowing on either path would
    // show.
    const std::size_t bytes = 1234567890123u;
    w->trace().emit("plain", {{"int", -3}, {"float", 0.3f}, {"double", 2.5}, {"on", false}, {"text", text},
                              {"literal", "sent"}, {"none", nullptr}, {"bytes", bytes}});
    w->trace().emit("json", Trace::Fields{{"int", -3}, {"float", 0.3f}, {"double", 2.5}, {"on", false},
                                          {"text", text}, {"literal", "sent"}, {"none", nullptr}, {"bytes", bytes}});
    auto lines = w->trace().lines();
    ASSERT_EQ(lines.size(), 2u);
    // The kind is the one intended difference. No step runs between the two calls, so time and
    // frame agree and the rest must match character for character.
    lines[0].erase("ev");
    lines[1].erase("ev");
    EXPECT_EQ(lines[0].dump(), lines[1].dump());
    EXPECT_EQ(lines[0]["text"], text);
    EXPECT_TRUE(lines[0]["none"].is_null());
}

// A missing key and a value of another type both give the caller's default. Reading with the wrong
// type must not convert or remove what is stored: the text "true" is still there after the int
// read.
TEST(Prefs, ValuesOfAnotherTypeReadAsTheDefault) {
    auto w = enginetest::makeWorld();
    Prefs& p = w->prefs();
    EXPECT_EQ(p.getInt("IsHaptic", 1), 1);
    p.setString("IsWhatAppShare0", "true");
    EXPECT_EQ(p.getInt("IsWhatAppShare0", 7), 7);
    EXPECT_EQ(p.getString("IsWhatAppShare0"), "true");
    p.setFloat("vol", 0.5f);
    EXPECT_FLOAT_EQ(p.getFloat("vol"), 0.5f);
    EXPECT_TRUE(p.hasKey("vol"));
    p.deleteKey("vol");
    EXPECT_FALSE(p.hasKey("vol"));
}

// A development line logged while the mode is off is dropped, not held back, so switching the mode
// on later yields one line and not two.
TEST(Log, DevelopmentLinesOnlyInDevelopmentRuns) {
    auto w = enginetest::makeWorld();
    w->log().dev("hidden");
    w->log().setDevelopment(true);
    w->log().dev("shown");
    auto lines = w->trace().linesOf("log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["msg"], "shown");
}
