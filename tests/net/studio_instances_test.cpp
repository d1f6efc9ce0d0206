// Several studio-server instances over one PostgreSQL database: two starting at once on an empty
// database both come up with the schema made once; a database upgraded by a newer server is
// refused; a change through one instance is in the next reply of another.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "loopback.h"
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

std::string body(const std::string& reply) {
    const auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? "" : reply.substr(end + 4);
}

std::string header(const std::string& reply, const std::string& name) {
    const auto at = reply.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    const auto start = at + name.size() + 4;
    return reply.substr(start, reply.find("\r\n", start) - start);
}

std::string request(int port, const std::string& method, const std::string& path, const std::string& content,
                    const std::string& contentType, const std::vector<std::string>& headers = {}) {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                       "\r\nConnection: close\r\n";
    for (const auto& line : headers) text += line + "\r\n";
    if (!contentType.empty()) text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content;
    return testsupport::rawHttpExchange(port, text);
}

std::string settingsReply(int port) {
    return body(request(port, "POST", "/orbel/mobile/db/getgamesettings.php",
                        "tablename=basicsettings&packageName=com.orbel.weighinrun", "application/x-www-form-urlencoded"));
}

// Instances of one database, each with a data folder of its own and the one operator token.
struct Instances {
    testsupport::TempFolder folder{"weighin-instances"};
    std::string address = testsupport::PostgresCluster::shared().createDatabase();

    studio::StudioServerProcess::Options options(const std::string& name, bool seed) const {
        return {.dataFolder = folder.path() / name,
                .seedDemo = seed,
                .extraArguments = {"--database", address, "--operator-token-file", (folder.path() / "token").string()}};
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
    const auto versions = connection->run("SELECT version FROM schema_version").rows;
    ASSERT_EQ(versions.size(), 1u) << "one version row, however many instances made the schema";
    EXPECT_EQ(std::get<std::int64_t>(versions[0][0]), 1);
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
        ->run("UPDATE schema_version SET version = 99");
    try {
        studio::StudioServerProcess second(options);
        FAIL() << "a server started on a database of a newer schema";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("the database is at schema version 99, newer than this server's 1"),
                  std::string::npos)
            << error.what();
    }
    const auto versions = studio::openSqlConnection(database.address, studio::SqlAccess::ReadOnly)
                              ->run("SELECT version FROM schema_version")
                              .rows;
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(versions[0][0]), 99);
}

TEST(StudioInstances, AChangeThroughOneInstanceIsInTheNextReplyOfAnother) {
    Instances instances;
    const studio::StudioServerProcess a(instances.options("a", true));
    const studio::StudioServerProcess b(instances.options("b", false));
    const std::string before = settingsReply(b.port());
    ASSERT_NE(before.find("\"delayInAds\":45"), std::string::npos) << before;

    std::string token = readFile(instances.folder.path() / "token");
    while (!token.empty() && token.back() == '\n') token.pop_back();
    const std::string login = request(a.port(), "POST", "/studio/api/login",
                                      nlohmann::json{{"token", token}, {"name", "Tess"}}.dump(), "application/json");
    ASSERT_TRUE(login.starts_with("HTTP/1.1 200")) << login;
    const std::string cookie = header(login, "Set-Cookie").substr(0, header(login, "Set-Cookie").find(';'));
    const std::string csrf = nlohmann::json::parse(body(login)).value("csrf", "");
    const std::string changed = request(a.port(), "POST", "/studio/api/settings/1", R"({"delayInAds": "30"})",
                                        "application/json", {"Cookie: " + cookie, "X-CSRF-Token: " + csrf});
    ASSERT_TRUE(changed.starts_with("HTTP/1.1 200")) << changed;
    // The change has committed when instance A answers; instance B's very next reply has it.
    const std::string after = settingsReply(b.port());
    EXPECT_NE(after.find("\"delayInAds\":30"), std::string::npos) << after;
    EXPECT_EQ(after, settingsReply(a.port()));
}

}  // namespace
