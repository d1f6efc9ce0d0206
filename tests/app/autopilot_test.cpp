// The autopilot's options: the weight each aim steers to (a miss must really read "MISSED" where
// the weight range allows it), the scenario fields it refuses, and the report's special-food words.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/autopilot_options.h"
#include "app/autopilot_report.h"

namespace {

using nlohmann::json;

// Parses small JSON fragments into autopilot options and checks what follows from them: the weight
// to end at, whether the heaviest food is taken, and which fields are refused. The weight cases
// run through one parameterised test, which hands the level and the required kilograms to
// targetWeight. The last test leaves the options aside and checks the words the report picks from
// two unlock counts and the answer to an offer.
struct TargetCase {
    const char* options;  // the scenario's "autopilot" object
    int level;
    int required;  // kg on the scale
    float target;  // TOTALWEIGHT to end at
};

class AutopilotTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(AutopilotTarget, AimsAtTheWeightTheScenarioAsksFor) {
    const TargetCase& c = GetParam();
    const app::AutopilotOptions o = app::AutopilotOptions::fromJson(json::parse(c.options));
    EXPECT_FLOAT_EQ(o.targetWeight(c.level, c.required), c.target) << c.options << " required " << c.required;
}

// In these cases the scale reads the target plus 20, and targets stay within 0 to 140. A miss at
// 60 wants 140 on the scale, so the target is 120. At 100, 80 over would need a target of 160, so
// it goes 80 under: 20 on the scale, target 0. At 90 the two choices are 150 and -10, neither of
// which fits, so 140 is used.
INSTANTIATE_TEST_SUITE_P(
    Aims, AutopilotTarget,
    ::testing::Values(TargetCase{"{}", 0, 60, 40},                                  // the scale reads 60
                      TargetCase{R"({"aim": "miss"})", 0, 60, 120},                 // 140 kg: 80 over
                      TargetCase{R"({"aim": "miss"})", 0, 100, 0},                  // 20 kg: 80 under
                      TargetCase{R"({"aim": "miss"})", 0, 90, 140},                 // no miss fits: heaviest
                      TargetCase{R"({"missLevels": [3]})", 3, 60, 120},             // a listed level misses
                      TargetCase{R"({"missLevels": [3]})", 4, 60, 40},              // the others aim at the goal
                      TargetCase{R"({"offset": 35})", 0, 60, 75},                   // 35 kg over the goal
                      TargetCase{R"({"offset": 200})", 0, 60, 140},                 // kept within the range
                      TargetCase{R"({"offset": -100})", 0, 60, 0},
                      TargetCase{R"({"aim": "burst"})", 0, 60, 140},
                      TargetCase{R"({"aim": "burst", "offset": 10})", 0, 60, 50}));  // the offset wins

TEST(AutopilotTarget, OnlyABurstWithoutOffsetTakesTheHeaviestFood) {
    EXPECT_TRUE(app::AutopilotOptions::fromJson(json::parse(R"({"aim": "burst"})")).heaviest());
    // An offset of 0 still counts as given: its presence decides, not its value.
    EXPECT_FALSE(app::AutopilotOptions::fromJson(json::parse(R"({"aim": "burst", "offset": 0})")).heaviest());
    EXPECT_FALSE(app::AutopilotOptions::fromJson(json::parse(R"({"aim": "miss"})")).heaviest());
}

TEST(AutopilotOptions, RefusesABadFieldByName) {
    struct Case {
        const char* json;
        const char* named;
    };
    for (const Case& c : {Case{R"({"aim": "sideways"})", "autopilot.aim"},
                          Case{R"({"route": [0, 3]})", "autopilot.route"},
                          Case{R"({"reaction": -1})", "autopilot.reaction"},
                          Case{R"({"offer": "maybe"})", "autopilot.offer"},
                          Case{R"({"missLevels": ["one"]})", "autopilot.missLevels"},
                          Case{R"({"speed": 2})", "speed"}, Case{"[1]", "scenario: autopilot: must be an object, not a list"}}) {
        try {
            // A syntax error in a case's own JSON throws a type that is not a std::runtime_error,
            // so it escapes the catch below and fails the test instead of passing for a refusal.
            app::AutopilotOptions::fromJson(json::parse(c.json));
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // A null in the route keeps its place as an empty entry, so the 2 stays at index 1. The
    // "comment" key is accepted, unlike the unknown "speed" above.
    const app::AutopilotOptions o =
        app::AutopilotOptions::fromJson(json::parse(R"({"comment": "x", "route": [null, 2], "offer": "accept"})"));
    ASSERT_EQ(o.route.size(), 2u);
    EXPECT_FALSE(o.route[0]);
    EXPECT_EQ(o.route[1], 2);
    EXPECT_TRUE(o.acceptOffer);
}

TEST(AutopilotReport, NamesWhatBecameOfTheSpecialFoodStep) {
    struct Case {
        int before, after;
        app::OfferAnswer offer;
        const char* words;
    };
    // The counts are looked at along with the answer: the same three trues read "2/3 after the ad"
    // when the count rose from 1 to 2, but "offer accepted, no reward" when it stayed at 0.
    for (const Case& c : {Case{0, 1, {}, "1/3"}, Case{1, 2, {true, true, true}, "2/3 after the ad"},
                          Case{2, 3, {}, "3/3 unlocked"}, Case{0, 0, {true, true, false}, "offer accepted, no ad"},
                          Case{0, 0, {true, true, true}, "offer accepted, no reward"},
                          Case{0, 0, {true, false, false}, "declined"}, Case{1, 1, {}, "none"}})
        EXPECT_EQ(app::specialFoodStep(c.before, c.after, c.offer), c.words) << c.before << " -> " << c.after;
}

}  // namespace
