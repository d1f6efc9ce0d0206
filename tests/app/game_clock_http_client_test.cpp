// The game-clock HTTP client: outcomes reach the game a set latency after the request on the game
// clock, never earlier however fast the reply was, waited for when late, and failed at shutdown.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "app/game_clock_http_client.h"
#include "fake_http_client.h"

using app::GameClockHttpClient;
using testsupport::FakeHttpClient;

namespace {

constexpr double kStep = 1.0 / 60.0;

}  // namespace

TEST(GameClockHttpClient, OutcomesArriveAfterTheLatencyInRequestOrder) {
    FakeHttpClient real;
    real.script({.urlSuffix = "/ok", .status = 200, .body = "[{\"sno\":1}]"});
    real.script({.urlSuffix = "/broken", .status = 500, .body = "oops", .error = "HTTP/1.1 500 Internal Server Error"});
    real.script({.urlSuffix = "/down", .status = 0, .error = "Couldn't connect to server"});
    double now = 0;
    int waits = 0;
    GameClockHttpClient client(real, [&now] { return now; }, 0.1, [&waits] { ++waits; });

    engine::HttpRequest ok = client.postForm("http://studio/ok", {{"tablename", "basicsettings"}});
    EXPECT_EQ(real.sent().size(), 1u);  // the real request goes out at once
    EXPECT_EQ(real.sent()[0].form[0].value, "basicsettings");
    engine::HttpRequest broken, down;

    // Replies the real client has at once still wait for their moment: 0.1 s is frame 6 here.
    int okFrame = 0, brokenFrame = 0, downFrame = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        now += kStep;
        if (frame == 3) {
            broken = client.get("http://studio/broken");
            down = client.get("http://studio/down");
        }
        client.poll();
        if (!okFrame && ok.isDone()) okFrame = frame;
        if (!brokenFrame && broken.isDone()) brokenFrame = frame;
        if (!downFrame && down.isDone()) downFrame = frame;
    }
    EXPECT_EQ(okFrame, 6);
    EXPECT_EQ(brokenFrame, 9);
    EXPECT_EQ(downFrame, 9);
    EXPECT_EQ(waits, 0);  // every reply was there before it was due
    EXPECT_EQ(client.pendingCount(), 0u);

    EXPECT_TRUE(ok.succeeded());
    EXPECT_EQ(ok.status(), 200);
    EXPECT_EQ(ok.text(), "[{\"sno\":1}]");
    EXPECT_EQ(ok.method(), "POST");
    EXPECT_EQ(ok.url(), "http://studio/ok");
    // An error status keeps its body and status line; a transport failure has neither.
    EXPECT_FALSE(broken.succeeded());
    EXPECT_EQ(broken.status(), 500);
    EXPECT_EQ(broken.text(), "oops");
    EXPECT_EQ(broken.error(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_FALSE(down.succeeded());
    EXPECT_EQ(down.status(), 0);
    EXPECT_EQ(down.error(), "Couldn't connect to server");
}

TEST(GameClockHttpClient, ADueReplyThatIsLateIsWaitedForInThatFrame) {
    FakeHttpClient real;
    real.script({.urlSuffix = "/slow", .status = 200, .body = "late", .afterPolls = 40});
    double now = 0;
    int waits = 0;
    GameClockHttpClient client(real, [&now] { return now; }, 0.05, [&waits] { ++waits; });
    engine::HttpRequest slow = client.get("http://studio/slow");

    for (int frame = 1; frame <= 2; ++frame) {
        now += kStep;
        client.poll();
        EXPECT_FALSE(slow.isDone()) << frame;
    }
    EXPECT_EQ(waits, 0);  // not due yet: nothing blocks
    now += kStep;         // 0.05 s: due in this frame, and this one poll hands it over
    client.poll();
    EXPECT_TRUE(slow.isDone());
    EXPECT_EQ(slow.text(), "late");
    EXPECT_EQ(waits, 40 - 3);  // the real client completed on its 40th poll
}

TEST(GameClockHttpClient, ShutdownFailsWhatIsStillHeld) {
    FakeHttpClient real;
    real.script({.urlSuffix = "/ok", .status = 200, .body = "fine"});
    double now = 0;
    engine::HttpRequest held;
    {
        GameClockHttpClient client(real, [&now] { return now; }, 1.0);
        held = client.get("http://studio/ok");
        now += kStep;
        client.poll();
        EXPECT_EQ(client.pendingCount(), 1u);
    }
    EXPECT_TRUE(held.isDone());
    EXPECT_FALSE(held.succeeded());
    EXPECT_EQ(held.error(), "the HTTP client was shut down");
}

TEST(GameClockHttpClient, TheLatencyIsASettingOfZeroToSixtySeconds) {
    engine::Settings settings = app::loadSettings(std::nullopt, "");
    EXPECT_DOUBLE_EQ(GameClockHttpClient::latencyFrom(settings), 0.1);
    const struct {
        double seconds;
        bool ok;
    } cases[] = {{0.0, true}, {2.5, true}, {60.0, true}, {-0.01, false}, {60.5, false},
                 {std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : cases) {
        settings.set("sim.httpLatency", c.seconds);
        if (c.ok)
            EXPECT_DOUBLE_EQ(GameClockHttpClient::latencyFrom(settings), c.seconds);
        else
            EXPECT_THROW(GameClockHttpClient::latencyFrom(settings), engine::SettingsError) << c.seconds;
    }
}
