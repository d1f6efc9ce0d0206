// Several studio-server instances over one PostgreSQL database: two starting at once on an empty
// database both come up with the schema made once; a database upgraded by a newer server is
// refused; a change through one instance reaches another's replies within the cache's bound and
// never goes back.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "loopback.h"
#include "studio_requests.h"
#include "sql_connection.h"
#include "studio_server_process.h"
#include "studio_stores.h"
#include "temp_folder.h"

namespace {

using testsupport::Store;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string body(const std::string& reply) { return testsupport::replyBody(reply); }
std::string header(const std::string& reply, const std::string& name) { return testsupport::replyHeader(reply, name); }

std::string request(int port, const std::string& method, const std::string& path, const std::string& content,
                    const std::string& contentType, const std::vector<std::string>& headers = {}) {
    return testsupport::studioRequest(port, method, path, content, contentType, headers);
}

std::string settingsReply(int port) {
    return body(request(port, "POST", "/orbel/mobile/db/getgamesettings.php",
                        "tablename=basicsettings&packageName=com.orbel.weighinrun", "application/x-www-form-urlencoded"));
}

// How long the instances trust their cached replies.
constexpr std::chrono::milliseconds kCacheBound{300};

// Instances of one database, each with a data folder of its own and the one operator token.
struct Instances {
    testsupport::TempFolder folder{"weighin-instances"};
    std::string address = testsupport::PostgresCluster::shared().createDatabase();

    studio::StudioServerProcess::Options options(const std::string& name, bool seed) const {
        return {.dataFolder = folder.path() / name,
                .seedDemo = seed,
                .extraArguments = {"--database", address, "--operator-token-file", (folder.path() / "token").string(),
                                   "--pictures", (folder.path() / "pictures").string(), "--cache-bound-ms",
                                   std::to_string(kCacheBound.count())}};
    }

};

TEST(StudioInstances, TwoStartingAtOnceOnAnEmptyDatabaseBothComeUp) {
    Instances instances;
    // Both make the schema and seed the demo rows at the same moment.
    auto first = std::async(std::launch::async, [&] { return std::make_unique<studio::StudioServerProcess>(instances.options("a", true)); });
    auto second = std::async(std::launch::async, [&] { return std::make_unique<studio::StudioServerProcess>(instances.options("b", true)); });
    const auto a = first.get();
    const auto b = second.get();
    const std::string reply = settingsReply(a->port());
    ASSERT_TRUE(reply.starts_with("[{")) << reply;
    EXPECT_EQ(settingsReply(b->port()), reply);

    auto connection = studio::openSqlConnection(instances.address, studio::SqlAccess::ReadOnly);
    const auto versions = connection->run("SELECT version FROM schemaVersion").rows;
    ASSERT_EQ(versions.size(), 1u) << "one version row, however many instances made the schema";
    EXPECT_GT(std::get<std::int64_t>(versions[0][0]), 0);
    const auto games = connection->run("SELECT count(*) FROM gamesdata").rows;
    EXPECT_EQ(std::get<std::int64_t>(games[0][0]), 5) << "each seeding replaced the rows whole";
}

class StudioSchema : public ::testing::TestWithParam<Store> {};
INSTANTIATE_TEST_SUITE_P(Stores, StudioSchema, ::testing::ValuesIn(testsupport::kStores), testsupport::storeName);

TEST_P(StudioSchema, ADatabaseOfANewerServerIsRefusedUntouched) {
    testsupport::TempFolder folder("weighin-schema");
    const auto database = testsupport::storeDatabase(GetParam(), folder.path() / "studio");
    const studio::StudioServerProcess::Options options{.dataFolder = folder.path() / "studio",
                                                       .extraArguments = database.arguments};
    { studio::StudioServerProcess first(options); }
    studio::openSqlConnection(database.address, studio::SqlAccess::ReadWrite)
        ->run("UPDATE schemaVersion SET version = 99");
    try {
        studio::StudioServerProcess second(options);
        FAIL() << "a server started on a database of a newer schema";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("the database has schema version 99, newer than this studio-server's "),
                  std::string::npos)
            << error.what();
    }
    const auto versions = studio::openSqlConnection(database.address, studio::SqlAccess::ReadOnly)
                              ->run("SELECT version FROM schemaVersion")
                              .rows;
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(versions[0][0]), 99);
}

// A signed-in operator's headers on `port`.
std::vector<std::string> signIn(int port, const std::filesystem::path& tokenFile) {
    std::string token = readFile(tokenFile);
    while (!token.empty() && token.back() == '\n') token.pop_back();
    const std::string login = request(port, "POST", "/studio/api/login",
                                      nlohmann::json{{"token", token}, {"name", "Tess"}}.dump(), "application/json");
    EXPECT_TRUE(login.starts_with("HTTP/1.1 200")) << login;
    const std::string cookie = header(login, "Set-Cookie").substr(0, header(login, "Set-Cookie").find(';'));
    return {"Cookie: " + cookie, "X-CSRF-Token: " + nlohmann::json::parse(body(login), nullptr, false).value("csrf", "")};
}

TEST(StudioInstances, APictureReplacedThroughOneInstanceIsServedNewByAnotherWithItsTag) {
    Instances instances;
    const studio::StudioServerProcess a(instances.options("a", true));
    const studio::StudioServerProcess b(instances.options("b", false));
    const std::string path = "/mobilegames/datagames/imgads/icons/com.orbel.stackrush.jpg";
    const std::string old = testsupport::rawGet(b.port(), path);
    ASSERT_TRUE(old.starts_with("HTTP/1.1 200")) << old.substr(0, 200);
    const std::string oldTag = header(old, "ETag");
    ASSERT_EQ(oldTag.size(), 34u) << "a quoted digest";
    EXPECT_EQ(header(testsupport::rawGet(a.port(), path), "ETag"), oldTag) << "every instance tags a picture alike";

    // The game's copy is still good: 304 and no bytes.
    const auto conditional = [&](const std::string& tag) {
        return request(b.port(), "GET", path, "", "", {"If-None-Match: " + tag});
    };
    const std::string unchanged = conditional(oldTag);
    EXPECT_TRUE(unchanged.starts_with("HTTP/1.1 304")) << unchanged;
    EXPECT_EQ(body(unchanged), "");
    EXPECT_EQ(header(unchanged, "ETag"), oldTag);
    EXPECT_TRUE(conditional("\"other\"").starts_with("HTTP/1.1 200"));

    // Another game's icon, uploaded as this one's through instance A.
    const std::string replacement = body(testsupport::rawGet(a.port(), "/mobilegames/datagames/imgads/icons/com.orbel.colorhop.jpg"));
    auto operatorHeaders = signIn(a.port(), instances.folder.path() / "token");
    operatorHeaders.push_back("If-Match: 0");  // the freshly seeded game's version: no history yet
    const auto changedAt = std::chrono::steady_clock::now();
    const std::string uploaded = request(a.port(), "PUT", "/studio/api/pictures/icons/com.orbel.stackrush", replacement,
                                         "image/jpeg", operatorHeaders);
    ASSERT_TRUE(uploaded.starts_with("HTTP/1.1 200")) << uploaded.substr(0, 300);

    std::string fresh;
    while ((fresh = conditional(oldTag)).starts_with("HTTP/1.1 304")) {
        ASSERT_LT(std::chrono::steady_clock::now() - changedAt, kCacheBound + std::chrono::seconds(1))
            << "instance B still serves the old picture";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fresh.starts_with("HTTP/1.1 200")) << fresh.substr(0, 200);
    const std::string newTag = header(fresh, "ETag");
    EXPECT_NE(newTag, oldTag);
    EXPECT_EQ(newTag, header(testsupport::rawGet(a.port(), path), "ETag"));
    EXPECT_TRUE(conditional(newTag).starts_with("HTTP/1.1 304"));
    EXPECT_EQ(body(testsupport::rawGet(b.port(), path)), body(testsupport::rawGet(a.port(), path)));
}

TEST(StudioInstances, AChangeThroughOneInstanceReachesAnotherWithinTheBound) {
    Instances instances;
    const studio::StudioServerProcess a(instances.options("a", true));
    const studio::StudioServerProcess b(instances.options("b", false));
    const std::string before = settingsReply(b.port());
    ASSERT_NE(before.find("\"delayInAds\":100"), std::string::npos) << before;

    auto operatorHeaders = signIn(a.port(), instances.folder.path() / "token");
    operatorHeaders.push_back("If-Match: 0");  // the freshly seeded game's version: no history yet
    const std::string changed = request(a.port(), "POST", "/studio/api/settings/1", R"({"delayInAds": "30"})",
                                        "application/json", operatorHeaders);
    const auto changedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(changed.starts_with("HTTP/1.1 200")) << changed;
    // The instance that made the change answers with it at once.
    const std::string after = settingsReply(a.port());
    ASSERT_NE(after.find("\"delayInAds\":30"), std::string::npos) << after;
    // The other has it within its bound (and the time of one query, here well under a second),
    // and never answers the old row again.
    while (settingsReply(b.port()) != after) {
        ASSERT_LT(std::chrono::steady_clock::now() - changedAt, kCacheBound + std::chrono::seconds(1))
            << "instance B still answers the old row";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(settingsReply(b.port()), after);
}

}  // namespace
