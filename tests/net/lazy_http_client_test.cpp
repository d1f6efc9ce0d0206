// The programs' HTTP client: the libcurl client module is loaded with the first request and then
// behaves as the client linked directly; a module that cannot be loaded fails each request at once.
#include "backends/net/lazy_http_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "loopback.h"
#include "studio_server_process.h"
#include "temp_folder.h"

namespace {

using backends::CurlHttpClient;
using backends::LazyHttpClient;

// Sends requests through a client that loads its module on demand, to a server started for the
// test and to local ports, and checks when requests finish and with what error. Requests move on
// inside poll(), so this helper alternates waiting and polling; 3000 rounds of at most 10 ms bound
// the waiting to about 30 seconds. A request also ends without a poll when the module cannot be
// loaded or the client is destroyed.
bool waitUntilDone(LazyHttpClient& client, const engine::HttpRequest& request, int rounds = 3000) {
    for (int i = 0; i < rounds && !request.isDone(); ++i) {
        client.waitForActivity(std::chrono::milliseconds(10));
        client.poll();
    }
    return request.isDone();
}

TEST(LazyHttpClient, LoadsTheModuleWithTheFirstRequestAndFetchesThroughIt) {
    // Declared before the server so that it is destroyed after it, as the server's data lies
    // inside.
    testsupport::TempFolder folder("weighin-lazy-http");
    studio::StudioServerProcess server(studio::StudioServerProcess::Options{.dataFolder = folder.path() / "studio"});
    CurlHttpClient::Settings settings;
    settings.limits.maxReplyBytes = 1000;  // above the settings row, below the picture
    LazyHttpClient client(settings);
    // Polling and waiting with no request must work and must not load the module.
    client.poll();
    client.waitForActivity(std::chrono::milliseconds(1));
    EXPECT_FALSE(client.loaded()) << "nothing requested yet";
    EXPECT_EQ(client.pendingCount(), 0u);

    const auto request = client.postForm(server.baseUrl() + "/orbel/mobile/db/getgamesettings.php",
                                         {{"tablename", "basicsettings"}, {"packageName", "com.orbel.weighinrun"}});
    EXPECT_TRUE(client.loaded());
    EXPECT_FALSE(request.isDone()) << "nothing happens before poll()";
    EXPECT_EQ(client.pendingCount(), 1u);
    ASSERT_TRUE(waitUntilDone(client, request));
    EXPECT_TRUE(request.succeeded()) << request.error();
    EXPECT_EQ(request.method(), "POST");
    const auto rows = nlohmann::json::parse(request.text());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["packageName"], "com.orbel.weighinrun");
    EXPECT_EQ(client.pendingCount(), 0u);

    // The client's settings reach the module's client, and failures keep libcurl's own texts.
    const auto picture = client.get(server.baseUrl() + "/mobilegames/datagames/imgads/bigadlandscape/com.orbel.stackrush.jpg");
    const auto refused = client.get("http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/");
    // Both requests run side by side, so this wait may finish the second as well; the next one
    // then returns at once.
    ASSERT_TRUE(waitUntilDone(client, picture));
    ASSERT_TRUE(waitUntilDone(client, refused));
    EXPECT_EQ(picture.error(), engine::replyTooLargeError(1000));
    EXPECT_TRUE(refused.error().starts_with("Couldn't connect to server")) << refused.error();
}

TEST(LazyHttpClient, RequestsStillRunningFailWhenTheClientGoes) {
    testsupport::LoopbackSocket silent(true);
    // Declared outside the block because the request is read after the client is gone, and must
    // keep its outcome by itself.
    engine::HttpRequest request;
    {
        LazyHttpClient client(CurlHttpClient::Settings{});
        request = client.get("http://127.0.0.1:" + std::to_string(silent.port()) + "/");
        client.poll();
        EXPECT_FALSE(request.isDone());
    }
    EXPECT_TRUE(request.isDone());
    EXPECT_EQ(request.error(), "the HTTP client was shut down");
}

TEST(LazyHttpClient, AModuleThatCannotBeLoadedFailsEveryRequestWithTheReason) {
    struct Case {
        std::string path;
        std::string error;
    };
    // The first text stops at the colon because the reason that follows comes from the system, so
    // only the beginning is compared.
    const Case cases[] = {
        {"/nonexistent/weighin_http_client.so", "cannot load the HTTP client /nonexistent/weighin_http_client.so: "},
        // A loadable library without the entry points (the C library itself).
        {"libc.so.6", "the HTTP client libc.so.6 lacks its entry points"},
    };
    for (const auto& c : cases) {
        LazyHttpClient client(CurlHttpClient::Settings{}, c.path);
        // The second round shows that a failed load is reported again for later requests, and
        // covers get() as well as postForm(). The requests are done on return, with no poll.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto request = attempt == 0 ? client.postForm("http://127.0.0.1:1/", {{"a", "b"}})
                                              : client.get("http://127.0.0.1:1/");
            EXPECT_TRUE(request.isDone()) << c.path;
            EXPECT_FALSE(request.succeeded());
            EXPECT_EQ(request.method(), attempt == 0 ? "POST" : "GET");
            EXPECT_TRUE(request.error().starts_with(c.error)) << request.error();
        }
        EXPECT_FALSE(client.loaded());
        EXPECT_EQ(client.pendingCount(), 0u);
        // With no module behind them, these calls must still return quietly.
        client.waitForActivity(std::chrono::milliseconds(1));
        client.poll();
    }
}

}  // namespace
