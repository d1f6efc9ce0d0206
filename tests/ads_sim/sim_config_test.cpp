// Reading the simulated network's behaviour from a scenario: defaults, per-format overrides,
// scripts, and a clear error for every field it cannot use.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "backends/ads_sim/sim_config.h"

namespace {

using ads_sim::Format;
using ads_sim::PlayerAction;
using ads_sim::SimConfig;
using nlohmann::json;

// One scenario sets nearly every field once, so each expectation traces back to a literal in the
// JSON. Top-level values are the base for each format, and a format object replaces only the
// fields it names: rewarded takes fill 1 over 0.75 but keeps the shared latency of 1.5.
TEST(AdsSimConfig, TopLevelValuesApplyToEveryFormatAndFormatObjectsOverrideThem) {
    const json scenario = json::parse(R"({
    "seed": 42, "fill": 0.75, "latency": 1.5, "player": "closeEarly", "closeEarlyAfter": 0.5,
    "rewarded": {"player": "watchToEnd", "adSeconds": 8, "fill": 1,
                 "loads": [{"code": 2}, "ok", {"code": 7, "message": "Scripted."}],
                 "shows": [{"code": 0, "message": "Broken."}, "ok"]},
    "appOpen": {"latency": 0},
    "adapters": {"AppLovin": false, "com.google.android.gms.ads.MobileAds": {"ready": true, "description": "Ok"}},
    "reward": {"type": "coins", "amount": 25},
    "inspector": {"manual": true, "error": {"code": 1, "message": "Inspector failed."}},
    "screen": {"width": 400, "height": 800}
  })");
    const SimConfig config = SimConfig::fromJson(scenario);
    EXPECT_EQ(config.seed, 42u);
    const auto& interstitial = config.format(Format::Interstitial);
    EXPECT_DOUBLE_EQ(interstitial.fill, 0.75);
    EXPECT_DOUBLE_EQ(interstitial.latency, 1.5);
    EXPECT_EQ(interstitial.player, PlayerAction::CloseEarly);
    EXPECT_DOUBLE_EQ(interstitial.closeEarlyAfter, 0.5);
    // Scripts stay with the format that lists them, so rewarded's loads must not show up here.
    EXPECT_TRUE(interstitial.loads.empty());

    const auto& rewarded = config.format(Format::Rewarded);
    EXPECT_DOUBLE_EQ(rewarded.fill, 1.0);
    EXPECT_DOUBLE_EQ(rewarded.latency, 1.5);
    EXPECT_DOUBLE_EQ(rewarded.adSeconds, 8.0);
    EXPECT_EQ(rewarded.player, PlayerAction::WatchToEnd);
    // The size check is fatal because the lines below index into the list, and a short list would
    // be read out of range.
    ASSERT_EQ(rewarded.loads.size(), 3u);
    // A script entry is an optional error: an object holds one, while "ok" leaves the entry empty.
    ASSERT_TRUE(rewarded.loads[0].has_value());
    EXPECT_EQ(rewarded.loads[0]->code, 2);
    // The scenario gives code 2 without a message, so this text is filled in by the parser; code 7
    // below keeps its own.
    EXPECT_EQ(rewarded.loads[0]->message, "Network error.");
    EXPECT_FALSE(rewarded.loads[1].has_value());
    EXPECT_EQ(rewarded.loads[2]->message, "Scripted.");
    ASSERT_EQ(rewarded.shows.size(), 2u);
    EXPECT_EQ(rewarded.shows[0]->message, "Broken.");

    // Zero is a real override, not a missing value: it must win over the shared 1.5.
    EXPECT_DOUBLE_EQ(config.format(Format::AppOpen).latency, 0.0);
    ASSERT_EQ(config.adapters.size(), 2u);
    // A bare false is the short form for an adapter that is not ready; the other entry uses the
    // object form with a description.
    EXPECT_EQ(config.adapters.at("AppLovin").state, adsdk::AdapterState::NotReady);
    EXPECT_EQ(config.adapters.at("com.google.android.gms.ads.MobileAds").description, "Ok");
    EXPECT_EQ(config.reward.type, "coins");
    EXPECT_DOUBLE_EQ(config.reward.amount, 25.0);
    EXPECT_TRUE(config.inspector.manual);
    ASSERT_TRUE(config.inspector.closeError.has_value());
    EXPECT_EQ(config.inspector.closeError->code, 1);
    EXPECT_EQ(config.screenWidth, 400);
    EXPECT_EQ(config.screenHeight, 800);
}

TEST(AdsSimConfig, AnEmptyObjectGivesTheDefaults) {
    const SimConfig config = SimConfig::fromJson(json::object());
    const SimConfig defaults;
    EXPECT_EQ(config.seed, defaults.seed);
    // Walks the array by index instead of naming formats, so a newly added format is checked too.
    for (std::size_t i = 0; i < ads_sim::kFormatCount; ++i) {
        EXPECT_DOUBLE_EQ(config.formats[i].fill, 1.0);
        EXPECT_EQ(config.formats[i].player, PlayerAction::WatchToEnd);
    }
    // With no "adapters" field the configuration still holds one entry.
    EXPECT_EQ(config.adapters.size(), 1u);
}

TEST(AdsSimConfig, BadFieldsAreRefusedWithTheFieldNamed) {
    struct Case {
        const char* scenario;
        const char* mentions;
    };
    // Each row breaks one rule and names the full path to the field, with list positions counted
    // from 0. The row with closeEarlyAfter 9 sets no adSeconds, so it relies on the default being
    // 9 or less.
    const Case cases[] = {
        {R"([1, 2])", "scenario: ads: must be an object"},
        {R"({"fil": 1})", "ads.fil: unknown field"},
        {R"({"fill": 1.5})", "ads.fill: must be a number from 0"},
        {R"({"fill": "all"})", "ads.fill: must be a number"},
        {R"({"latency": -1})", "ads.latency: must be a number from 0"},
        {R"({"seed": -3})", "ads.seed: must be a whole number"},
        {R"({"seed": 1.5})", "ads.seed: must be a whole number"},
        {R"({"player": "sleep"})", "ads.player: must be \"watchToEnd\", \"closeEarly\" or \"manual\""},
        {R"({"adSeconds": 0})", "ads.adSeconds: must be a number greater than 0"},
        {R"({"closeEarlyAfter": 9})", "ads.closeEarlyAfter: must be less than adSeconds"},
        {R"({"rewarded": {"adSeconds": 2, "closeEarlyAfter": 3}})", "ads.rewarded.closeEarlyAfter: must be less"},
        {R"({"rewarded": []})", "ads.rewarded: must be an object"},
        {R"({"interstitial": {"loads": "fail"}})", "ads.interstitial.loads: must be a list"},
        {R"({"interstitial": {"loads": ["ok", "nope"]}})", "ads.interstitial.loads[1]: must be \"ok\""},
        {R"({"interstitial": {"loads": [{"message": "x"}]}})", "ads.interstitial.loads[0].code: is missing"},
        {R"({"interstitial": {"loads": [{"code": -1}]}})", "ads.interstitial.loads[0].code: must be from 0"},
        {R"({"banner": {"shows": [{"code": 1, "why": 2}]}})", "ads.banner.shows[0].why: unknown field"},
        {R"({"appOpen": {"colour": 1}})", "ads.appOpen.colour: unknown field"},
        {R"({"adapters": {"AppLovin": "yes"}})", "ads.adapters.AppLovin: must be an object"},
        {R"({"adapters": {"AppLovin": {}}})", "ads.adapters.AppLovin.ready: is missing"},
        {R"({"reward": {"amount": "ten"}})", "ads.reward.amount: must be a number"},
        {R"({"inspector": {"manual": 1}})", "ads.inspector.manual: must be true or false"},
        {R"({"screen": {"width": 0}})", "ads.screen.width: must be from 1"},
    };
    for (const Case& c : cases) {
        // Adds the row's JSON to any failure in this pass, since all rows share the same lines.
        SCOPED_TRACE(c.scenario);
        try {
            // Malformed JSON in a row throws the library's own exception type, which the catch
            // below does not take, so a typo fails the test instead of passing as a refusal.
            SimConfig::fromJson(json::parse(c.scenario));
            // Reached only if nothing was thrown; the failure is not fatal, so later rows still
            // run.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            // Looks for a fragment, so the message may say more before or after it.
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
        }
    }
}

}  // namespace
