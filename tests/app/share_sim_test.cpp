// `weighin sim` with scenarios that share and visit the channel, leave and come back: the
// trace shows the share sheet, the channel address, the coins after each reward and the toasts,
// also for a share sheet closed at once.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/sim_command.h"
#include "temp_folder.h"
#include "trace_file.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A file in this test program's own temporary folder, removed with it when the program ends.
fs::path tempFile(const std::string& name) {
    static const testsupport::TempFolder folder("weighin-share");
    return folder.path() / name;
}

}  // namespace

TEST(ShareSim, AScenarioThatSharesLeavesAndReturnsTracesTheCoinsAndTheToasts) {
    const fs::path scenario = tempFile("scenario.json");
    // A share at 8 s with 5 s away; then the channel twice, 1 s away each time.
    std::ofstream(scenario) << json{
        {"taps", {{{"at", 8.0}, {"button", "sharefriends"}},
                  {{"at", 14.0}, {"button", "subscribe"}},
                  {{"at", 16.0}, {"button", "subscribe"}}}},
        {"focus", {{{"at", 8.5}, {"focused", false}}, {{"at", 13.0}, {"focused", true}},
                   {{"at", 14.2}, {"focused", false}}, {{"at", 15.0}, {"focused", true}},
                   {{"at", 16.2}, {"focused", false}}, {{"at", 17.0}, {"focused", true}}}},
        {"prefs", {{"Currency_coins", 5}}},
        // No app-open ad at the start: it would hold the game while the player's clock runs on.
        {"ads", {{"appOpen", {{"fill", 0}}}}}};
    app::SimOptions o;
    o.autopilot = true;
    o.seconds = 18;
    o.fresh = true;
    o.scenario = scenario.string();
    o.trace = tempFile("trace.jsonl").string();
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::runSim(o), 0);
    testing::internal::GetCapturedStdout();

    std::vector<json> shares, urls, coins, toasts;
    for (const json& l : testsupport::traceFileLines(*o.trace)) {
        if (l["ev"] == "share") shares.push_back(l);
        if (l["ev"] == "url") urls.push_back(l);
        if (l["ev"] == "coins") coins.push_back(l);
        if (l["ev"] == "toast") toasts.push_back(l);
    }
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["subject"], "Weigh-In Run");
    EXPECT_TRUE(shares[0]["text"].get<std::string>().ends_with("?id=com.orbel.weighinrun"));
    EXPECT_NEAR(shares[0]["t"].get<double>(), 8.0, 0.05);
    ASSERT_EQ(urls.size(), 2u) << "the channel page, twice";

    ASSERT_EQ(coins.size(), 2u);
    EXPECT_EQ(coins[0]["balance"], 205);
    EXPECT_NEAR(coins[0]["t"].get<double>(), 13.0, 0.05);
    EXPECT_EQ(coins[1]["balance"], 1205);
    EXPECT_NEAR(coins[1]["t"].get<double>(), 17.0, 0.05);

    std::vector<std::string> texts;
    for (const json& t : toasts) texts.push_back(t["text"]);
    EXPECT_EQ(texts, (std::vector<std::string>{"Successfully Rewarded 200 Coins", "Must subscribe to channel, Try Again",
                                               "You just rewarded 1,000 coins for subscribing our channel"}));
    fs::remove(scenario);
    fs::remove(*o.trace);
}

// A share is judged by the time since the last reward, not since the player left: SHARE WITH
// FRIENDS closed with CANCEL after 0.7 s is paid when no reward came in the 3 s before; a group
// share within 3 s of that reward is refused once and paid the second time; the channel is judged
// from the moment the player left for it, so 0.8 s away is refused.
TEST(ShareSim, ACancelledShareIsPaidUnlessARewardCameWithinThreeSeconds) {
    const fs::path scenario = tempFile("cancel.json");
    std::ofstream(scenario) << json{
        {"taps", {{{"at", 8.0}, {"button", "sharefriends"}},
                  {{"at", 9.5}, {"button", "sharegroup"}},
                  {{"at", 10.8}, {"button", "sharegroup"}},
                  {{"at", 13.0}, {"button", "subscribe"}}}},
        // Each return is the share sheet's CANCEL (or the channel page left) after under a second.
        {"focus", {{{"at", 8.1}, {"focused", false}}, {{"at", 8.8}, {"focused", true}},
                   {{"at", 9.6}, {"focused", false}}, {{"at", 10.3}, {"focused", true}},
                   {{"at", 10.9}, {"focused", false}}, {{"at", 11.5}, {"focused", true}},
                   {{"at", 13.0}, {"focused", false}}, {{"at", 13.8}, {"focused", true}}}},
        // No app-open ad at the start: it would hold the game while the player's clock runs on.
        {"ads", {{"appOpen", {{"fill", 0}}}}}};
    app::SimOptions o;
    o.seconds = 15;
    o.fresh = true;
    o.scenario = scenario.string();
    o.trace = tempFile("cancel.jsonl").string();
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::runSim(o), 0);
    testing::internal::GetCapturedStdout();

    std::vector<json> coins;
    std::vector<std::string> toasts;
    int shares = 0;
    for (const json& l : testsupport::traceFileLines(*o.trace)) {
        if (l["ev"] == "coins") coins.push_back(l);
        if (l["ev"] == "toast") toasts.push_back(l["text"]);
        shares += l["ev"] == "share";
    }
    EXPECT_EQ(shares, 3);
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_EQ(coins[0]["added"], 200);
    EXPECT_NEAR(coins[0]["t"].get<double>(), 8.8, 0.05);
    EXPECT_EQ(coins[1]["added"], 25);
    EXPECT_NEAR(coins[1]["t"].get<double>(), 11.5, 0.05);
    EXPECT_EQ(coins[1]["balance"], 225);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Successfully Rewarded 200 Coins", "Must Share With Group, Try Again",
                                                "Successfully Rewarded 25 Coins",
                                                "Must subscribe to channel, Try Again"}));
    fs::remove(scenario);
    fs::remove(*o.trace);
}
