// OrbelShare on the game clock: every way a return is judged, the stored flags, the coin
// balance, the shared text, and focus gains and share requests that come twice.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "share_world.h"

namespace sharetest {
namespace {

// Drives the share and subscribe rewards through a world stepped a quarter second at a time. A
// request arms a static value and a callback, and the payout waits for a later frame that gains
// focus, so the tests make the request, let frames pass and then read coins, toasts, flags and
// trace lines. The table replays lists of timed acts through one parameterised body. The tests
// after it cover what a row can't express, such as stored flag values, a balance at its ceiling,
// repeated focus gains and a replaced component.
const std::string kRewarded25 = "Successfully Rewarded 25 Coins";
const std::string kRewarded200 = "Successfully Rewarded 200 Coins";
const std::string kMustShare = "Must Share With Group, Try Again";
const std::string kAlready = "Already Rewarded for sharing";
const std::string kSubscribed = "You just rewarded 1,000 coins for subscribing our channel";
const std::string kMustSubscribe = "Must subscribe to channel, Try Again";

// One step of a case, at a clock time: a request, a value armed directly, or the return.
struct Act {
    // ArmOld writes the static value without calling a request function; Return is the one kind
    // that gains focus instead of losing it.
    enum Kind { ShareG, ShareN, ShareOther, Subscribe, ArmOld, Return } kind;
    // For a request this is the clock when it is made, and focus is lost one frame later. For
    // Return it is the clock of the frame that gains focus. Use multiples of 0.25, or the check on
    // the return's frame fails.
    double at;
};

// Starting prefs and acts, then what must hold after the last act. The rows fill the fields by
// position, so a new field must be added to them in the same place.
struct Row {
    const char* name;
    json prefs;
    std::vector<Act> acts;
    int coins;
    std::vector<std::string> toasts;
    bool flagG, flagN, subscribed;
    int callbacks;
    // The counters differ after a grant: a share granted on its second quick return leaves its
    // count at 2, while a visit granted the same way leaves refusedVisits at 0.
    int refusedG, refusedN, refusedVisits;
    // The clock that quick and long are measured from, not the moment of leaving. A long return
    // moves it to its own time, a subscribe request to the time of the request, and a quick return
    // leaves it alone.
    float outTime;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of a dump of its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// ShareWorld already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReturnJudgement : public ShareWorld, public ::testing::WithParamInterface<Row> {};

// Plays the acts in order, then compares the end state with the row. Requests are made between
// frames, once the clock has reached their time.
TEST_P(ReturnJudgement, OnTheGameClock) {
    const Row& row = GetParam();
    open(row.prefs);
    buildStudio();
    int callbacks = 0;
    auto counted = [&callbacks] { ++callbacks; };
    int requests = 0;
    for (const Act& act : row.acts) {
        if (act.kind == Act::Return) {
            returnAt(act.at);
            EXPECT_EQ(now(), act.at) << "the return's frame";
            EXPECT_EQ(OrbelShare::freeCreditType, "") << "every return disarms";
            continue;
        }
        runTo(act.at);
        switch (act.kind) {
        case Act::ShareG: OrbelShare::WhatsAppShare("G", counted); break;
        case Act::ShareN: OrbelShare::WhatsAppShare("N", counted); break;
        case Act::ShareOther: OrbelShare::WhatsAppShare("X", counted); break;
        case Act::Subscribe: OrbelShare::OnYoutubeSubscribeBy(counted); break;
        // With no request made, outTime stays at 0, so the row's return at 4 counts as four
        // seconds and is long.
        case Act::ArmOld:
            OrbelShare::freeCreditType = "YouTube";
            OrbelShare::callBack = counted;
            break;
        // Returns are handled before the switch; the case is here so that the switch names each
        // kind.
        case Act::Return: break;
        }
        // Counts the unrewarded kind too, and a share whose reward was already given: the sheet
        // opens whether or not anything is armed.
        if (act.kind == Act::ShareG || act.kind == Act::ShareN || act.kind == Act::ShareOther) ++requests;
        // The frame stepped here also gives the share sheet its end of frame to open in, before
        // any return is played.
        leave();
    }
    EXPECT_EQ(coins(), row.coins);
    EXPECT_EQ(toasts(), row.toasts);
    EXPECT_EQ(OrbelShare::IsWhatAppShared("G"), row.flagG);
    EXPECT_EQ(OrbelShare::IsWhatAppShared("N"), row.flagN);
    EXPECT_EQ(OrbelShare::IsSubscribeChannel(), row.subscribed);
    EXPECT_EQ(callbacks, row.callbacks);
    // Fatal, because the next checks go through the instance pointer.
    ASSERT_NE(OrbelShare::instance.get(), nullptr);
    EXPECT_EQ(OrbelShare::instance->refusedShares("G"), row.refusedG);
    EXPECT_EQ(OrbelShare::instance->refusedShares("N"), row.refusedN);
    EXPECT_EQ(OrbelShare::refusedVisits(), row.refusedVisits);
    EXPECT_FLOAT_EQ(OrbelShare::outTime(), row.outTime);
    EXPECT_EQ(static_cast<int>(lines("share").size()), requests) << "every share request opens the sheet";
    // Stays 0 when no coins line was written, which matches the rows that grant nothing.
    int traced = 0;
    for (const json& l : lines("coins")) traced = l["balance"];
    EXPECT_EQ(traced, row.coins) << "the last coins line names the balance";
}

const json kNone = json::object();
using A = Act;

// A return is long from 3 s after outTime, and a second quick one is granted as well. In the row
// with two kinds, G returns at 4, and 4 - 0 is long, so outTime becomes 4. N returns at 5, 1 s
// later, and is refused; at 6 it is still quick at 2 s, but it is the second, so it pays 200. That
// makes 225 coins, refusedN 2 and outTime still 4.
INSTANTIATE_TEST_SUITE_P(
    Table, ReturnJudgement,
    ::testing::Values(
        Row{"FirstGroupShareWithNothingBeforeIsLongFromThreeSeconds", kNone, {{A::ShareG, 1}, {A::Return, 3}},
            25, {kRewarded25}, true, false, false, 1, 0, 0, 0, 3},
        Row{"GroupShareQuickFirstReturnIsRefused", kNone, {{A::ShareG, 0.5}, {A::Return, 2}},
            0, {kMustShare}, false, false, false, 0, 1, 0, 0, 0},
        Row{"GroupShareSecondQuickReturnIsGrantedAndKeepsTheClock", kNone,
            {{A::ShareG, 0.5}, {A::Return, 1}, {A::ShareG, 1.5}, {A::Return, 2}},
            25, {kMustShare, kRewarded25}, true, false, false, 1, 2, 0, 0, 0},
        Row{"ShareLongReturnIsGranted", kNone, {{A::ShareN, 1}, {A::Return, 3.25}},
            200, {kRewarded200}, false, true, false, 1, 0, 0, 0, 3.25f},
        Row{"ShareQuickFirstReturnIsRefused", kNone, {{A::ShareN, 1}, {A::Return, 2.75}},
            0, {kMustShare}, false, false, false, 0, 0, 1, 0, 0},
        Row{"ShareSecondQuickReturnIsGranted", kNone,
            {{A::ShareN, 0.25}, {A::Return, 0.75}, {A::ShareN, 1}, {A::Return, 1.5}},
            200, {kMustShare, kRewarded200}, false, true, false, 1, 0, 2, 0, 0},
        Row{"TwoKindsWithinThreeSecondsOfARewardTheSecondNeedsTwoReturns", kNone,
            {{A::ShareG, 1}, {A::Return, 4}, {A::ShareN, 4.5}, {A::Return, 5}, {A::ShareN, 5.5}, {A::Return, 6}},
            225, {kRewarded25, kMustShare, kRewarded200}, true, true, false, 2, 0, 2, 0, 4},
        Row{"AnAlreadyRewardedKindShowsItsToastOpensTheSheetAndGrantsNothing", {{"IsWhatAppShareG", "true"}},
            {{A::ShareG, 1}, {A::Return, 5}}, 0, {kAlready}, true, false, false, 0, 0, 0, 0, 0},
        Row{"AKindOtherThanNAndGIsNeverRewarded", kNone, {{A::ShareOther, 1}, {A::Return, 5}},
            0, {}, false, false, false, 0, 0, 0, 0, 0},
        Row{"VisitBackAfterFiveSecondsIsGrantedAtOnce", kNone, {{A::Subscribe, 1}, {A::Return, 6}},
            1000, {kSubscribed}, false, false, true, 1, 0, 0, 0, 6},
        Row{"VisitBackAfterOneSecondIsRefused", kNone, {{A::Subscribe, 1}, {A::Return, 2}},
            0, {kMustSubscribe}, false, false, false, 0, 0, 0, 1, 1},
        Row{"VisitBackAfterOneSecondTwiceIsGrantedTheSecondTime", kNone,
            {{A::Subscribe, 1}, {A::Return, 2}, {A::Subscribe, 3}, {A::Return, 4}},
            1000, {kMustSubscribe, kSubscribed}, false, false, true, 1, 0, 0, 0, 3},
        Row{"VisitBackAfterExactlyThreeSecondsIsLong", kNone, {{A::Subscribe, 1}, {A::Return, 4}},
            1000, {kSubscribed}, false, false, true, 1, 0, 0, 0, 4},
        Row{"VisitBackJustBeforeThreeSecondsIsQuick", kNone, {{A::Subscribe, 1}, {A::Return, 3.75}},
            0, {kMustSubscribe}, false, false, false, 0, 0, 0, 1, 1},
        Row{"TheOldVisitValueIsJudgedAsTheVisit", kNone, {{A::ArmOld, 0.5}, {A::Return, 4}},
            1000, {kSubscribed}, false, false, true, 1, 0, 0, 0, 4},
        Row{"AFocusGainWithNothingArmedChangesNothing", kNone, {{A::Return, 5}},
            0, {}, false, false, false, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Reads flags seeded before the component exists, then writes them through the setters and reads
// them again.
TEST_F(ShareWorld, StoredFlagsAreSetOnlyByExactlyTrue) {
    open({{"IsWhatAppShareN", "True"}, {"IsWhatAppShareG", "true"}, {"IsSubscribeChannel", "1"}});
    buildStudio();
    EXPECT_FALSE(OrbelShare::IsWhatAppShared("N")) << "compared case-sensitively";
    EXPECT_TRUE(OrbelShare::IsWhatAppShared("G"));
    EXPECT_FALSE(OrbelShare::IsWhatAppShared("X")) << "a missing key is not set";
    EXPECT_FALSE(OrbelShare::IsSubscribeChannel());

    OrbelShare::SetIsWhatAppShare("N", "true");
    OrbelShare::SetIsWhatAppShare("G", "no");
    EXPECT_TRUE(OrbelShare::IsWhatAppShared("N"));
    EXPECT_FALSE(OrbelShare::IsWhatAppShared("G"));
    EXPECT_EQ(world().prefs().getString("IsWhatAppShareG"), "no") << "any value is stored as given";
    // Another word that isn't the exact one, so the flag reads as not set.
    OrbelShare::SetIsSubscribeChannelTo("yes");
    EXPECT_FALSE(OrbelShare::IsSubscribeChannel());
    OrbelShare::SetSubscriptionOnOverCount();
    EXPECT_TRUE(OrbelShare::IsSubscribeChannel());
    EXPECT_EQ(world().prefs().getString("IsSubscribeChannel"), "true");
}

// Starts from 40 coins, so a reward that replaced the balance would show: 40 + 25 = 65, then 65 +
// 1000 = 1065.
TEST_F(ShareWorld, RewardsAddToTheStoredBalanceAndTraceTheBalance) {
    open({{"Currency_coins", 40}});
    buildStudio();
    OrbelShare::WhatsAppShare("G", nullptr);
    leave();
    returnAt(4);
    EXPECT_EQ(coins(), 65);
    EXPECT_EQ(world().prefs().getInt("Currency_coins"), 65) << "written at once";
    ASSERT_EQ(lines("coins").size(), 1u);
    EXPECT_EQ(lines("coins")[0]["balance"], 65);
    EXPECT_EQ(lines("coins")[0]["added"], 25);
    EXPECT_EQ(toasts(), std::vector<std::string>{kRewarded25}) << "no callback is needed for the reward";

    OrbelShare::OnYoutubeSubscribeBy(nullptr);
    leave();
    // The request at 4 restarts the measured time, so this return is long at 5 s.
    returnAt(9);
    EXPECT_EQ(coins(), 1065);
    // The subscription tells the player before the coins arrive; a share after.
    const auto all = world().trace().lines();
    // Collects the toast and coins events of the frame at 9 in trace order. Comparing the time
    // with == works because steps of 0.25 add up exactly.
    std::vector<std::string> order;
    for (const json& l : all)
        if (l["t"].get<double>() == 9.0 && (l["ev"] == "toast" || l["ev"] == "coins")) order.push_back(l["ev"]);
    EXPECT_EQ(order, (std::vector<std::string>{"toast", "coins"}));
}

TEST_F(ShareWorld, ABalanceThatStopsAtTheTopTracesWhatWasReallyAdded) {
    // 647 below the largest int: the subscription's 1000 coins add 647, and a later share none.
    constexpr int kTop = 2147483647;
    // The balance starts at 2147483000, so adding the full 1000 would overflow an int.
    open({{"Currency_coins", kTop - 647}});
    buildStudio();
    OrbelShare::OnYoutubeSubscribeBy(nullptr);
    leave();
    returnAt(5);
    OrbelShare::WhatsAppShare("G", nullptr);
    leave();
    // Four seconds after the long return at 5, so the share is granted even though the balance has
    // no room left.
    returnAt(9);
    EXPECT_EQ(coins(), kTop);
    const auto traced = lines("coins");
    // The grant that adds nothing still writes its coins line.
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0]["balance"], kTop);
    EXPECT_EQ(traced[0]["added"], 647);
    EXPECT_EQ(traced[1]["balance"], kTop);
    EXPECT_EQ(traced[1]["added"], 0);
}

TEST_F(ShareWorld, TheSharedTextIsTheSubjectALineBreakAndTheStoreLinkOnce) {
    open();
    buildStudio();
    OrbelShare::WhatsAppShare("N", nullptr);
    // The sheet opens at the end of a frame, so each request needs a step before its line can be
    // read.
    step();
    OrbelShare::OnShareNative();
    step();
    const auto shares = lines("share");
    ASSERT_EQ(shares.size(), 2u);
    const std::string expected =
        "Hey! I'm playing this This awesome Game! Try this out \n"
        "https://play.google.com/store/apps/details?id=com.orbel.weighinrun";
    for (const json& s : shares) {
        EXPECT_EQ(s["subject"], "Weigh-In Run") << "the product name";
        EXPECT_EQ(s["text"], expected) << "the package identifier once, also the second time";
    }
    EXPECT_EQ(OrbelShare::instance->shareLink(), "https://play.google.com/store/apps/details?id=com.orbel.weighinrun");

    // The request's frame opens the sheet at its end.
    OrbelShare* share = OrbelShare::instance.get();
    // Makes the request from inside the frame whose clock reads 1.0; the calls above were made
    // between frames.
    world().addSystem(engine::FramePhase::Input, [share, this] {
        if (now() == 1.0) share->ShareNative();
    });
    // Stops right after that frame, so a sheet that opened one frame late would be missing from
    // the trace.
    runTo(1.0);
    ASSERT_EQ(lines("share").size(), 3u);
    EXPECT_EQ(lines("share")[2]["t"], 1.0);
}

TEST_F(ShareWorld, TheAddressesAreSettings) {
    // The package identifier is appended to the prefix, so the prefix has to end where the
    // identifier begins.
    open(json::object(), {{"social.storeUrlPrefix", "https://store.example/app?id="},
                          {"social.channelUrl", "https://video.example/orbel"}});
    buildStudio();
    OrbelShare::OnShareNative();
    step();
    ASSERT_EQ(lines("share").size(), 1u);
    EXPECT_TRUE(lines("share")[0]["text"].get<std::string>().ends_with("\nhttps://store.example/app?id=com.orbel.weighinrun"));
    OrbelShare::OnYoutubeSubscribeBy(nullptr);
    // Read without a step in between: the channel address opens during the call, unlike the share
    // sheet.
    ASSERT_EQ(lines("url").size(), 1u);
    EXPECT_EQ(lines("url")[0]["url"], "https://video.example/orbel");
    // A different value from the one ArmOld writes in the table, though both are judged as a
    // visit.
    EXPECT_EQ(OrbelShare::freeCreditType, "YouTubeBy");
}

TEST_F(ShareWorld, FocusGainedTwiceInOneFrameIsJudgedOnce) {
    open();
    buildStudio();
    OrbelShare::WhatsAppShare("N", nullptr);
    leave();
    runTo(5);
    // One entry holds two gains for the same frame, and the next entry brings another gain one
    // frame later. The first frame pays 200 and disarms, so the second finds nothing to judge.
    input->focus.push_back({true, true});
    input->focus.push_back({true});
    step();
    step();
    EXPECT_EQ(coins(), 200);
    EXPECT_EQ(toasts(), std::vector<std::string>{kRewarded200});

    // Quick returns: one refusal, not a refusal and a grant.
    OrbelShare::WhatsAppShare("G", nullptr);
    leave();
    // Comes less than a second after the paid return, so it is quick. Judging it twice would
    // refuse and then grant, giving 225 coins.
    input->focus.push_back({false, true, true});
    step();
    EXPECT_EQ(coins(), 200);
    EXPECT_EQ(OrbelShare::instance->refusedShares("G"), 1);
    EXPECT_EQ(toasts().back(), kMustShare);
}

TEST_F(ShareWorld, TwoRequestsBeforeOneReturnAreJudgedOnceAsTheLatest) {
    open();
    buildStudio();
    int first = 0, second = 0;
    OrbelShare::WhatsAppShare("N", [&first] { ++first; });
    OrbelShare::WhatsAppShare("G", [&second] { ++second; });
    leave();
    returnAt(5);
    // A second return proves that the replaced N request isn't kept waiting behind G.
    returnAt(10);
    EXPECT_EQ(coins(), 25);
    EXPECT_EQ(toasts(), std::vector<std::string>{kRewarded25});
    EXPECT_EQ(first, 0) << "each request replaces the callback";
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(OrbelShare::IsWhatAppShared("N"));
}

TEST_F(ShareWorld, ACallbackThatMakesANewRequestKeepsItArmed) {
    open();
    buildStudio();
    // The callback runs while the return is being judged, so clearing the armed value after it
    // would lose the N request.
    OrbelShare::WhatsAppShare("G", [] { OrbelShare::WhatsAppShare("N", nullptr); });
    leave();
    returnAt(5);
    EXPECT_EQ(OrbelShare::freeCreditType, "WhatsAppShareN") << "the request made while judging is not cleared";
    // Four seconds after the return at 5, so N is long and adds 200 to the 25.
    returnAt(9);
    EXPECT_EQ(coins(), 225);
}

// The armed value and callback are static, so they can be set with no component alive and outlast
// a return that nobody judges.
TEST_F(ShareWorld, WithoutTheComponentNoSheetOpensAndTheArmedRewardWaits) {
    open();
    OrbelShare::WhatsAppShare("G", nullptr);
    step();
    EXPECT_TRUE(lines("share").empty());
    EXPECT_EQ(OrbelShare::freeCreditType, "WhatsAppShareG");
    returnAt(5);
    EXPECT_EQ(coins(), 0) << "nothing judges the return";
    EXPECT_TRUE(toasts().empty());
    buildStudio();
    returnAt(9);
    EXPECT_EQ(coins(), 25) << "the next component's first return judges what was armed";
}

TEST_F(ShareWorld, ShareCountersBelongToTheComponentTheVisitCounterToTheRun) {
    open();
    buildStudio();
    OrbelShare::WhatsAppShare("G", nullptr);
    // Focus can be gained without being lost first. One second after outTime 0 is quick, so this
    // is the first refused share.
    returnAt(1);
    OrbelShare::OnYoutubeSubscribeBy(nullptr);
    returnAt(2);
    ASSERT_EQ(OrbelShare::instance->refusedShares("G"), 1);
    ASSERT_EQ(OrbelShare::refusedVisits(), 1);

    // Removed at once, so the old component is gone before its replacement is added.
    world().destroyImmediate(*world().find("Studio"));
    engine::Object& again = world().createObject("Studio");
    again.addComponent<OrbelShare>();
    EXPECT_EQ(OrbelShare::instance->refusedShares("G"), 0);
    OrbelShare::WhatsAppShare("G", nullptr);
    // The visit request at 1 set outTime to 1, so this return is quick at 1.5 s.
    returnAt(2.5);
    EXPECT_EQ(coins(), 0) << "a new component refuses its first quick return again";
    OrbelShare::OnYoutubeSubscribeBy(nullptr);
    // Quick again at 0.5 s, but the visit refused at 2 makes this the second one, so it pays and
    // the counter goes back to 0.
    returnAt(3);
    EXPECT_EQ(coins(), 1000) << "the refused visit still counts";
    EXPECT_EQ(OrbelShare::refusedVisits(), 0);
}

}  // namespace
}  // namespace sharetest
