// Failed logins behind a load balancer: the address the brake and the change log count a client
// by (X-Forwarded-For believed from the configured proxy only, read from its nearest end), and the
// bounded record of wrong tokens: a minute's allowance of rows, a count for the rest, and only the
// newest rows kept in either store.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client_address.h"
#include "failed_login_log.h"
#include "sql_connection.h"
#include "studio_database.h"
#include "studio_server_process.h"
#include "studio_requests.h"
#include "studio_stores.h"
#include "temp_folder.h"

namespace {

using Json = nlohmann::json;

studio::HttpRequest from(const std::string& address, const std::vector<std::string>& forwarded) {
    studio::HttpRequest request;
    request.remoteAddress = address;
    for (const auto& value : forwarded) request.headers.emplace_back("x-forwarded-for", value);
    return request;
}

TEST(TrustedProxies, TheClientIsTheNearestAddressThatIsNoTrustedProxy) {
    const studio::TrustedProxies proxies({"127.0.0.1", "10.0.0.2", "::1"});
    struct Case {
        const char* why;
        std::string connection;
        std::vector<std::string> forwarded;
        std::string client;
    };
    const std::vector<Case> cases{
        {"a direct client's header is ignored", "192.0.2.7", {"203.0.113.9"}, "192.0.2.7"},
        {"the proxy's header names the client", "127.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
        {"what the client wrote before the proxy's entry is ignored", "127.0.0.1", {"1.2.3.4, 203.0.113.9"},
         "203.0.113.9"},
        {"a chain of trusted proxies is walked back", "127.0.0.1", {"203.0.113.9, 10.0.0.2"}, "203.0.113.9"},
        {"several headers are one list", "127.0.0.1", {"1.2.3.4", "203.0.113.9"}, "203.0.113.9"},
        {"the proxy without a header is the client", "127.0.0.1", {}, "127.0.0.1"},
        {"an entry that is no address stops the walk", "127.0.0.1", {"203.0.113.9, nonsense"}, "127.0.0.1"},
        {"the last word counts even past junk", "127.0.0.1", {"nonsense, 203.0.113.9"}, "203.0.113.9"},
        {"IPv6 in any spelling", "0:0:0:0:0:0:0:1", {"2001:DB8::0:1"}, "2001:db8::1"},
        {"spaces around entries", "127.0.0.1", {"  203.0.113.9  "}, "203.0.113.9"},
    };
    for (const Case& c : cases) EXPECT_EQ(proxies.clientOf(from(c.connection, c.forwarded)), c.client) << c.why;
    EXPECT_EQ(studio::TrustedProxies().clientOf(from("127.0.0.1", {"203.0.113.9"})), "127.0.0.1")
        << "no proxy configured: nobody's header is believed";
    EXPECT_THROW(studio::TrustedProxies({"localhost"}), std::invalid_argument);
}

TEST(FailedLoginLog, PastTheMinutesAllowanceOnlyACountIsWrittenOnceTheMinuteIsOver) {
    using studio::FailedLoginLog;
    FailedLoginLog log;
    const auto start = FailedLoginLog::Clock::time_point{} + std::chrono::hours(1);
    std::vector<studio::LoginLogRow> rows;
    const auto note = [&](std::chrono::milliseconds at, const std::string& address, bool ok = false) {
        const auto written = log.note(start + at, "Mallory", address, ok);
        rows.insert(rows.end(), written.begin(), written.end());
        return written.size();
    };
    // A flood of 1,000 wrong tokens from three addresses within the minute.
    for (int i = 0; i < 1000; ++i) note(std::chrono::milliseconds(i * 50), "192.0.2." + std::to_string(i % 3));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(FailedLoginLog::kRowsPerWindow));
    EXPECT_EQ(rows.front().who, "Mallory");
    EXPECT_EQ(rows.front().text, "192.0.2.0");
    // The right token after the minute brings the count; the failure after it opens a new minute.
    rows.clear();
    EXPECT_EQ(note(std::chrono::seconds(61), "192.0.2.9", true), 1u);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].who, "");
    EXPECT_EQ(rows[0].text, "980 more failed logins from 3 addresses, past 20 in a minute, not logged one by one");
    EXPECT_EQ(note(std::chrono::seconds(62), "192.0.2.1"), 1u) << "a new minute logs again";
    EXPECT_EQ(note(std::chrono::seconds(200), "192.0.2.1"), 1u) << "nothing left to count";
}

TEST(FailedLoginLog, OnlyTheNewestFailedLoginRowsAreKeptInEitherStore) {
    for (const auto store : testsupport::kStores) {
        testsupport::TempFolder folder("weighin-failed-logins");
        const auto database = testsupport::storeDatabase(store, folder.path());
        const std::string address = database.address;
        studio::StudioDatabase writer(address, studio::StudioDatabase::Access::ReadWrite);
        const std::int64_t version = writer.dataVersion();
        writer.recordAudit("Tess", "", "login", "", "127.0.0.1");
        for (int i = 0; i < 6; ++i) writer.recordAudit("Mallory", "", "login failed", "", "guess " + std::to_string(i), 3);
        const auto rows = studio::openSqlConnection(address, studio::SqlAccess::ReadOnly)
                              ->run("SELECT field, new FROM audit ORDER BY id")
                              .rows;
        std::vector<std::string> kept;
        for (const auto& row : rows) kept.push_back(studio::sqlText(row[0]) + ": " + studio::sqlText(row[1]));
        EXPECT_EQ(kept, (std::vector<std::string>{"login: 127.0.0.1", "login failed: guess 3", "login failed: guess 4",
                                                  "login failed: guess 5"}))
            << testsupport::storeName({store, 0});
        EXPECT_EQ(writer.dataVersion(), version) << "logins change nothing the game is answered";
    }
}

class LoginBehindProxy : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<studio::StudioServerProcess>(studio::StudioServerProcess::Options{
            .dataFolder = folder_.path() / "studio", .extraArguments = {"--trusted-proxy", "127.0.0.1"}});
    }
    // A wrong token from `source`, with these X-Forwarded-For headers; answers the status and how
    // long the answer took.
    std::pair<int, std::chrono::milliseconds> guess(const char* source, const std::vector<std::string>& forwarded = {}) {
        std::vector<std::string> headers{"Content-Type: application/json"};
        for (const auto& value : forwarded) headers.push_back("X-Forwarded-For: " + value);
        const auto start = std::chrono::steady_clock::now();
        const auto reply = testsupport::exchangeFrom(server_->port(), "POST", "/studio/api/login",
                                                     Json{{"token", "a wrong token"}, {"name", "Mallory"}}.dump(),
                                                     headers, source);
        return {reply.status, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
    }
    // The addresses of the failed logins in the change log, oldest first.
    std::vector<std::string> failedFrom() {
        std::vector<std::string> addresses;
        const auto rows = studio::openSqlConnection((server_->dataFolder() / "studio.db").string(), studio::SqlAccess::ReadOnly)
                              ->run("SELECT new FROM audit WHERE field = 'login failed' ORDER BY id")
                              .rows;
        for (const auto& row : rows) addresses.push_back(studio::sqlText(row[0]));
        return addresses;
    }

    testsupport::TempFolder folder_{"weighin-proxy-login"};
    std::unique_ptr<studio::StudioServerProcess> server_;
};

TEST_F(LoginBehindProxy, TheProxysHeaderNamesTheClientAndAnyoneElsesIsIgnored) {
    EXPECT_EQ(guess("127.0.0.7", {"203.0.113.50"}).first, 401);
    EXPECT_EQ(guess("127.0.0.1", {"1.2.3.4, 203.0.113.9"}).first, 401);
    EXPECT_EQ(guess("127.0.0.1").first, 401);
    EXPECT_EQ(failedFrom(), (std::vector<std::string>{"127.0.0.7", "203.0.113.9", "127.0.0.1"}));
}

TEST_F(LoginBehindProxy, OneClientBehindTheProxyIsBrakedAloneAndAForgedHeaderDodgesNothing) {
    constexpr auto kPrompt = std::chrono::milliseconds(900);  // "at once" on a loaded machine
    constexpr auto kBraked = std::chrono::milliseconds(900);
    // Client A, behind the proxy, spends its allowance of prompt refusals.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(guess("127.0.0.1", {"203.0.113.9"}).first, 401);
    // Client B behind the same proxy is still answered at once; A waits its turn.
    const auto other = guess("127.0.0.1", {"203.0.113.10"});
    EXPECT_EQ(other.first, 401);
    EXPECT_LT(other.second, kPrompt) << "another client behind the proxy is braked with the first";
    // The brake spaces one address's refusals a second apart: the first of A's is due a second
    // after its tenth, the second one a second after that.
    guess("127.0.0.1", {"203.0.113.9"});
    EXPECT_GE(guess("127.0.0.1", {"203.0.113.9"}).second, kBraked) << "the client behind the proxy is braked";

    // A direct client naming a new address each time is braked by its own.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(guess("127.0.0.8", {"198.51.100." + std::to_string(i)}).first, 401);
    guess("127.0.0.8", {"198.51.100.50"});
    EXPECT_GE(guess("127.0.0.8", {"198.51.100.51"}).second, kBraked) << "a forged header escaped the brake";
}

TEST_F(LoginBehindProxy, AFloodOfWrongTokensWritesOnlyAMinutesAllowanceOfRows) {
    for (int i = 0; i < 60; ++i) ASSERT_EQ(guess("127.0.0.1", {"198.51.100." + std::to_string(i)}).first, 401);
    const auto rows = failedFrom();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(studio::FailedLoginLog::kRowsPerWindow));
    EXPECT_EQ(rows.front(), "198.51.100.0");
    EXPECT_EQ(rows.back(), "198.51.100.19");
}

}  // namespace
