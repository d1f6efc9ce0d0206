// The stand-in studio server: its endpoints and demo data, the table allow-list against unknown
// and hostile names, the picture host against path traversal, its request log, the database's
// errors in the log, and the no-sniffing header on every reply; the game's endpoints over both
// stores (a SQLite file and PostgreSQL), which answer alike to the byte.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>
// The pictures are decoded here with stb_image, independent of the server's own code.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "backends/net/curl_http_client.h"
#include "demo_games.h"
#include "demo_pictures.h"
#include "loopback.h"
#include "studio_routes.h"
#include "sql_connection.h"
#include "studio_server_process.h"
#include "studio_stores.h"
#include "temp_folder.h"

namespace {

using backends::CurlHttpClient;
using testsupport::waitUntilDone;

// Reads the file's raw bytes: binary mode keeps line ends untouched, and the stream-buffer
// iterators do not skip white space. A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using testsupport::Store;

// Row counts of both tables, read with a connection of our own.
std::pair<int, int> rowCounts(const std::string& database) {
    auto connection = studio::openSqlConnection(database, studio::SqlAccess::ReadOnly);
    // Runs a query that should yield one row and takes its first column. Any other number of rows
    // gives -1, which no real count can equal. A value that is not a 64-bit integer makes std::get
    // throw, which fails the test.
    auto count = [&connection](const char* sql) {
        const auto rows = connection->run(sql).rows;
        return rows.size() == 1 ? static_cast<int>(std::get<std::int64_t>(rows[0][0])) : -1;
    };
    // The settings count comes first and the games count second; callers compare the pair as a
    // whole.
    return std::pair{count("SELECT count(*) FROM basicsettings"), count("SELECT count(*) FROM gamesdata")};
}

// One server per store for the whole suite: the cases only read.
class StudioServerTest : public ::testing::TestWithParam<Store> {
protected:
    // Starts the server of the current store the first time a case needs it and reuses it
    // afterwards. The store's enum value is the index into servers_, so the values must stay
    // within that array.
    void SetUp() override {
        auto& running = servers_[static_cast<int>(GetParam())];
        if (!running.server) {
            // The folder has to exist first, because both the database and the server's data
            // folder are derived from its path.
            running.folder = std::make_unique<testsupport::TempFolder>("weighin-studio");
            // The result carries two views of the same database: the arguments that point the
            // server at it, and the address with which a case opens its own connection.
            running.database = testsupport::storeDatabase(GetParam(), running.folder->path() / "studio");
            running.server = std::make_unique<studio::StudioServerProcess>(studio::StudioServerProcess::Options{
                .dataFolder = running.folder->path() / "studio", .extraArguments = running.database.arguments});
        }
        server_ = running.server.get();
        database_ = running.database.address;
    }
    // Runs once after the last case of the suite, for both stores. The server goes before the
    // folder, since its data lives inside it. Resetting an entry that was never started does
    // nothing.
    static void TearDownTestSuite() {
        for (auto& running : servers_) {
            running.server.reset();
            running.folder.reset();
        }
    }

    // Posts a form to one of the game's scripts and returns the request once it has finished.
    // EXPECT is used because ASSERT needs a function that returns void, so after a timeout the
    // case goes on and its own status checks fail as well.
    engine::HttpRequest post(const std::string& script, std::vector<engine::FormField> form) {
        auto request = client_.postForm(server_->baseUrl() + "/orbel/mobile/db/" + script, std::move(form));
        EXPECT_TRUE(waitUntilDone(client_, request));
        return request;
    }

    // Member order matters: members are destroyed in reverse, so the server goes before the folder
    // that holds its data.
    struct Running {
        std::unique_ptr<testsupport::TempFolder> folder;
        testsupport::StoreDatabase database;
        std::unique_ptr<studio::StudioServerProcess> server;
    };
    // Static, so the servers outlive the fixture object that gtest builds anew for each case.
    static inline std::array<Running, 2> servers_;
    // Not owned: it points into servers_, and SetUp sets it before the case body runs.
    studio::StudioServerProcess* server_ = nullptr;
    std::string database_;
    CurlHttpClient client_;
};

// Runs the suite's cases once per store, with storeName supplying the suffix that tells the runs
// apart in the test report.
INSTANTIATE_TEST_SUITE_P(Stores, StudioServerTest, ::testing::ValuesIn(testsupport::kStores), testsupport::storeName);

TEST_P(StudioServerTest, SettingsEndpointAnswersTheRowOfThePackage) {
    const auto request =
        post("getgamesettings.php", {{"tablename", "basicsettings"}, {"packageName", "com.orbel.weighinrun"}});
    ASSERT_TRUE(request.succeeded()) << request.error();
    // Parsing throws on a malformed reply, which gtest reports as a failure of this case.
    const auto rows = nlohmann::json::parse(request.text());
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    for (const char* member : {"sno", "adsVisibility", "packageName", "bigAd", "smallAd", "featureAd", "exitAd",
                               "moregamesAd", "disableAdsVersions", "delayInAds", "adsNetworkPriority"}) {
        EXPECT_TRUE(row.contains(member)) << member;
    }
    EXPECT_EQ(row["packageName"], "com.orbel.weighinrun");
    // Checks the JSON type as well: a number sent as a string, such as "30", would fail here.
    EXPECT_TRUE(row["delayInAds"].is_number_integer());
    EXPECT_EQ(row["adsVisibility"], 1);

    // A package without a row is not an HTTP error: the reply is status 200 with the plain text
    // "Not Found". A client has to look at the text, not the status, to tell the two outcomes
    // apart.
    const auto unknown = post("getgamesettings.php", {{"tablename", "basicsettings"}, {"packageName", "com.x.y"}});
    EXPECT_EQ(unknown.status(), 200);
    EXPECT_EQ(unknown.text(), "Not Found");
}

TEST_P(StudioServerTest, GamesEndpointListsTheStudiosGames) {
    const auto request = post("getmoregames.php", {{"tablename", "gamesdata"}});
    ASSERT_TRUE(request.succeeded()) << request.error();
    const auto games = nlohmann::json::parse(request.text());
    // Must stop the case on a mismatch, because the loop below uses one index for both lists. It
    // also fixes the order: the games come back in the order of kDemoGames.
    ASSERT_EQ(games.size(), studio::kDemoGames.size());
    for (std::size_t i = 0; i < games.size(); ++i) {
        EXPECT_EQ(games[i]["packageName"], studio::kDemoGames[i].packageName);
        EXPECT_EQ(games[i]["appStoreId"], studio::kDemoGames[i].appStoreId);
        EXPECT_TRUE(games[i]["sno"].is_number_integer());
    }
}

TEST_P(StudioServerTest, UnknownAndHostileTableNamesAreRefusedWithoutTouchingTheDatabase) {
    const auto file = server_->dataFolder() / "studio.db";
    // Taken before the first hostile request, to be compared byte for byte at the end.
    const std::string before = readFile(file);
    const auto countsBefore = rowCounts(database_);
    // Both tables hold one row per demo game. Checking this first gives the comparison at the end
    // its meaning: two failed counts of -1 would otherwise compare as equal.
    ASSERT_EQ(countsBefore, (std::pair<int, int>(studio::kDemoGames.size(), studio::kDemoGames.size())));

    // The names cover stacked statements, quote break-outs, comments, a table SQLite really has,
    // and near misses in case and leading space, so the match must be exact. The last entry gives
    // its length because it contains a NUL: 13 letters, the NUL and the x make 15. Without the
    // length the string would end at the NUL and equal the permitted name.
    const std::string hostile[] = {
        "",
        "nosuchtable",
        "x; DROP TABLE basicsettings",
        "basicsettings; DROP TABLE gamesdata",
        "basicsettings; DELETE FROM basicsettings",
        "basicsettings\"; DROP TABLE gamesdata; --",
        "' OR '1'='1",
        "basicsettings WHERE 1=1 --",
        "BASICSETTINGS",
        " basicsettings",
        "sqlite_master",
        std::string("basicsettings\0x", 15),
    };
    for (const auto& table : hostile) {
        for (const char* script : {"getgamesettings.php", "getmoregames.php"}) {
            // The package name is a valid one, so a refusal can come only from the table name.
            const auto request = post(script, {{"tablename", table}, {"packageName", "com.orbel.weighinrun"}});
            EXPECT_EQ(request.status(), 200) << script << " " << table;
            EXPECT_EQ(request.text(), "Not Found") << script << " " << table;
        }
    }
    // Here the table is valid and the package is hostile. Spliced between quotes, the text would
    // turn the condition into one that is true for every row, and the reply would hold rows
    // instead of "Not Found".
    const auto hostilePackage =
        post("getgamesettings.php", {{"tablename", "basicsettings"}, {"packageName", "' OR '1'='1"}});
    EXPECT_EQ(hostilePackage.text(), "Not Found") << "the package name is bound, not spliced";
    // A form without the table field gets the same answer as a refused name.
    const auto noTable = post("getmoregames.php", {});
    EXPECT_EQ(noTable.text(), "Not Found");

    EXPECT_EQ(rowCounts(database_), countsBefore);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole file.
    EXPECT_TRUE(readFile(file) == before) << "the database file changed";
}

TEST_P(StudioServerTest, EachScriptServesItsOwnTableOnly) {
    // The games script must not hand out the settings of every game, nor the other way round.
    const auto crossed = {
        post("getmoregames.php", {{"tablename", "basicsettings"}}),
        post("getmoregames.php", {{"tablename", "basicsettings"}, {"packageName", "com.orbel.weighinrun"}}),
        post("getgamesettings.php", {{"tablename", "gamesdata"}, {"packageName", "com.orbel.weighinrun"}}),
    };
    // A table name that one script accepts is refused by the other, with or without a package
    // name, and the refusal looks the same as for an unknown table.
    for (const auto& request : crossed) {
        EXPECT_EQ(request.status(), 200);
        EXPECT_EQ(request.text(), "Not Found");
    }
}

// A served picture decoded to RGB, or empty when it does not decode.
struct Picture {
    int width = 0, height = 0;
    // Three bytes per pixel, row after row from the top, with no padding between rows.
    std::vector<unsigned char> rgb;
    // Points at the red byte of a pixel; green and blue follow it. With a width of 10, pixel (2,
    // 1) starts at (1 * 10 + 2) * 3 = 36. There is no range check, so x and y must lie inside the
    // picture.
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// For each folder, first fetches and decodes every game's picture, then measures each one's title
// and mean colour, and last compares the games pair by pair.
TEST_P(StudioServerTest, EveryGameHasItsOwnPromotionArtInEveryFolder) {
    std::vector<studio::PictureFolder> folders(studio::kPictureFolders.begin(), studio::kPictureFolders.end());
    folders.push_back(studio::kMenuAdFolder);
    for (const auto& folder : folders) {
        // Filled in the order of kDemoGames. A failed download or decode ends the case, so index a
        // here is also index a there, which the messages below rely on.
        std::vector<Picture> pictures;
        for (const auto& game : studio::kDemoGames) {
            auto request = client_.get(server_->baseUrl() + "/mobilegames/datagames/imgads/" +
                                       std::string(folder.name) + "/" + std::string(game.packageName) + ".jpg");
            ASSERT_TRUE(waitUntilDone(client_, request));
            ASSERT_TRUE(request.succeeded()) << folder.name << "/" << game.packageName << ": " << request.error();
            const auto bytes = request.bytes();
            // Guards the two index accesses that follow.
            ASSERT_GT(bytes.size(), 3u);
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xD8) << "a JPEG starts with the SOI marker";
            Picture picture;
            int channels = 0;
            // The final 3 makes stb_image deliver RGB whatever the file holds; channels receives
            // the file's own count and is not used further.
            unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                          &picture.width, &picture.height, &channels, 3);
            ASSERT_NE(pixels, nullptr) << folder.name << "/" << game.packageName << " does not decode";
            // Copies the pixels, because the decoder's buffer has to be released with
            // stbi_image_free.
            picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 3);
            stbi_image_free(pixels);
            EXPECT_EQ(picture.width, folder.width) << folder.name;
            EXPECT_EQ(picture.height, folder.height) << folder.name;
            pictures.push_back(std::move(picture));
        }
        // The title is set in white where the layout puts it; games differ in their letters
        // (the white mask) and in their colours (the picture's mean colour).
        const studio::Box title = studio::titleBox(folder);
        std::vector<std::vector<bool>> titleMasks;
        std::vector<std::array<double, 3>> means;
        for (const Picture& picture : pictures) {
            std::vector<bool> mask;
            int white = 0;
            // The casts drop the fraction of the box's edges, and the far edges are excluded. The
            // box is the same for every game in a folder, so the masks have equal length and can
            // be compared entry by entry.
            for (int y = static_cast<int>(title.y); y < static_cast<int>(title.y + title.h); ++y) {
                for (int x = static_cast<int>(title.x); x < static_cast<int>(title.x + title.w); ++x) {
                    const auto* p = picture.at(x, y);
                    // A pixel counts as white when all three channels exceed 225 rather than equal
                    // 255, since JPEG compression shifts values slightly.
                    mask.push_back(p[0] > 225 && p[1] > 225 && p[2] > 225);
                    white += mask.back();
                }
            }
            // More than a twenty-fifth of the box, 4 percent, must be white: over 400 pixels in a
            // box of 10000.
            EXPECT_GT(white, static_cast<int>(mask.size() / 25)) << folder.name << ": no title where it belongs";
            titleMasks.push_back(std::move(mask));
            std::array<double, 3> mean{};
            // The bytes cycle through red, green and blue, so i % 3 picks the channel's sum.
            for (std::size_t i = 0; i < picture.rgb.size(); ++i) mean[i % 3] += picture.rgb[i];
            // Each channel has a third of the bytes, so size / 3 is the pixel count: a picture of
            // 100 by 50 has 15000 bytes and 5000 pixels.
            for (double& channel : mean) channel /= picture.rgb.size() / 3.0;
            means.push_back(mean);
        }
        for (std::size_t a = 0; a < pictures.size(); ++a) {
            // Starting at a + 1 visits each pair once and never compares a picture with itself.
            for (std::size_t b = a + 1; b < pictures.size(); ++b) {
                std::size_t differing = 0;
                for (std::size_t i = 0; i < titleMasks[a].size(); ++i) differing += titleMasks[a][i] != titleMasks[b][i];
                // More than a fortieth of the mask, 2.5 percent, must differ: over 250 pixels in a
                // box of 10000.
                EXPECT_GT(differing, titleMasks[a].size() / 40)
                    << folder.name << ": the titles of " << studio::kDemoGames[a].packageName << " and "
                    << studio::kDemoGames[b].packageName << " look alike";
                // The straight-line distance between the two mean colours in RGB. Means that are
                // 12 apart in every channel give about 20.8 and pass the limit of 20; 11 apart
                // gives about 19.1 and fails.
                const double distance = std::hypot(means[a][0] - means[b][0], means[a][1] - means[b][1],
                                                   means[a][2] - means[b][2]);
                EXPECT_GT(distance, 20) << folder.name << ": " << studio::kDemoGames[a].packageName << " and "
                                        << studio::kDemoGames[b].packageName << " share their colours";
            }
        }
    }
}

TEST_P(StudioServerTest, PicturePathsCannotLeaveThePictureFolder) {
    // A file next to the pictures that must never be served, in a folder the host does not serve.
    std::filesystem::create_directories(server_->dataFolder() / "imgads" / "private");
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // any request is sent.
    std::ofstream(server_->dataFolder() / "imgads" / "private" / "secret.jpg") << "SECRET";
    // This one lies in a served folder, so it is the leading dot that has to keep it from being
    // served.
    std::ofstream(server_->dataFolder() / "imgads" / "icons" / ".hidden.jpg") << "SECRET";

    // The paths try parent folders written plainly, with encoded slashes and with encoded
    // backslashes, then an unserved folder, a hidden file, an encoded absolute path, and a NUL
    // placed after a valid picture name.
    const char* attempts[] = {
        "/mobilegames/datagames/imgads/../studio.db",
        "/mobilegames/datagames/imgads/icons/../../studio.db",
        "/mobilegames/datagames/imgads/icons/..%2f..%2fstudio.db",
        "/mobilegames/datagames/imgads/icons/%2e%2e%2f%2e%2e%2fstudio.db",
        "/mobilegames/datagames/imgads/..%2f..%2fstudio.db/x.jpg",
        "/mobilegames/datagames/imgads/icons/..%5c..%5cstudio.db",
        "/mobilegames/datagames/imgads/private/secret.jpg",
        "/mobilegames/datagames/imgads/icons/.hidden.jpg",
        "/mobilegames/datagames/imgads/icons/%2fetc%2fpasswd",
        "/mobilegames/datagames/imgads/icons/..",
        "/mobilegames/datagames/imgads/icons/com.orbel.stackrush.jpg%00.db",
    };
    for (const char* path : attempts) {
        // Not sent through CurlHttpClient, because libcurl by default resolves dot segments before
        // sending and the server would not see the plain ".." forms.
        const std::string reply = testsupport::rawGet(server_->port(), path);
        // Any status but 200 is accepted, since the kind of refusal may differ between paths. The
        // two searches below also catch file content sent under another status.
        EXPECT_FALSE(reply.starts_with("HTTP/1.1 200")) << path << "\n" << reply.substr(0, 200);
        // Every SQLite database file begins with this text, so finding it means that database
        // content was sent.
        EXPECT_EQ(reply.find("SQLite format"), std::string::npos) << path;
        EXPECT_EQ(reply.find("SECRET"), std::string::npos) << path;
    }
    // The counter-check: an ordinary picture is served through the same raw request, so the
    // refusals above are not caused by a broken route.
    EXPECT_TRUE(testsupport::rawGet(server_->port(), "/mobilegames/datagames/imgads/icons/com.orbel.stackrush.jpg")
                    .starts_with("HTTP/1.1 200"));
}

// Tests the name check directly, without a server or any HTTP decoding in between. An accepted
// name gives the path below the root, a refused one gives nullopt.
TEST(StudioServerPicturePath, OnlyPlainNamesInServedFolders) {
    const std::filesystem::path root = "/pictures";
    EXPECT_EQ(studio::picturePath(root, "icons", "com.orbel.a-b_c.jpg"), root / "icons" / "com.orbel.a-b_c.jpg");
    // The first eight pairs have a served folder and a bad file name; the last three have a good
    // file name and a folder that is not served.
    for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{{"icons", "../x.jpg"},
                                                                                       {"icons", "a/b.jpg"},
                                                                                       {"icons", ".jpg"},
                                                                                       {"icons", ".x.jpg"},
                                                                                       {"icons", "a..b.jpg"},
                                                                                       {"icons", "x.png"},
                                                                                       {"icons", "x .jpg"},
                                                                                       {"icons", "x\\y.jpg"},
                                                                                       {"..", "x.jpg"},
                                                                                       {"other", "x.jpg"},
                                                                                       {"", "x.jpg"}}) {
        EXPECT_EQ(studio::picturePath(root, folder, name), std::nullopt) << folder << "/" << name;
    }
}

TEST(StudioServerLog, OneLinePerRequestWithControlCharactersEscaped) {
    testsupport::TempFolder folder("weighin-studio-log");
    studio::StudioServerProcess server({.dataFolder = folder.path() / "studio"});
    const std::string startLog = server.logText();
    // The log may already hold lines from the start, so the requests are counted as a difference.
    // It is read before the first request is made.
    const auto linesBefore = std::count(startLog.begin(), startLog.end(), '\n');
    CurlHttpClient client;
    std::vector<engine::HttpRequest> requests{
        client.postForm(server.baseUrl() + "/orbel/mobile/db/getmoregames.php", {{"tablename", "gamesdata"}}),
        client.postForm(server.baseUrl() + "/orbel/mobile/db/getgamesettings.php",
                        {{"tablename", "basicsettings"}, {"packageName", "evil\nFAKE LINE"}}),
        client.get(server.baseUrl() + "/mobilegames/datagames/imgads/icons/none.jpg"),
    };
    // All three requests are created before any is waited for, so the order of their log lines is
    // not assumed.
    for (const auto& request : requests) ASSERT_TRUE(waitUntilDone(client, request));
    // The server writes a request's line just after its reply.
    ASSERT_TRUE(server.waitForLog("GET /mobilegames/datagames/imgads/icons/none.jpg -> 404"));
    ASSERT_TRUE(server.waitForLog("POST /orbel/mobile/db/getmoregames.php tablename=\"gamesdata\" -> 200"));
    // The line feed in the package name appears as the four characters \x0a, so a client cannot
    // start a log line of its own.
    ASSERT_TRUE(server.waitForLog("packageName=\"evil\\x0aFAKE LINE\""));
    const std::string log = server.logText();
    // The waits above cover all three lines, so the count is final here. An unescaped line feed
    // would make it four.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n') - linesBefore, 3) << log;
    // The backslash is escaped too, as \x5c. Otherwise a client that sends the text \x09 could not
    // be told from one that sends a tab.
    EXPECT_EQ(studio::printable("a\tb\\c\xff"), "a\\x09b\\x5cc\\xff");
}

TEST(StudioServerFailures, FailStatusAndFixedReplyOptions) {
    testsupport::TempFolder folder("weighin-studio-fail");
    // Both servers run without demo data, as the replies expected here come from the options and
    // not from the tables.
    studio::StudioServerProcess failing(
        {.dataFolder = folder.path() / "failing", .seedDemo = false, .extraArguments = {"--fail-status", "500"}});
    studio::StudioServerProcess odd(
        {.dataFolder = folder.path() / "odd", .seedDemo = false, .extraArguments = {"--fixed-reply", "<html>"}});
    CurlHttpClient client;
    auto failed = client.postForm(failing.baseUrl() + "/orbel/mobile/db/getgamesettings.php",
                                  {{"tablename", "basicsettings"}, {"packageName", "com.orbel.weighinrun"}});
    auto fixed = client.postForm(odd.baseUrl() + "/orbel/mobile/db/getmoregames.php", {{"tablename", "gamesdata"}});
    ASSERT_TRUE(waitUntilDone(client, failed));
    ASSERT_TRUE(waitUntilDone(client, fixed));
    EXPECT_EQ(failed.status(), 500);
    // For an HTTP failure the client's error text is the reply's status line.
    EXPECT_EQ(failed.error(), "HTTP/1.1 500 Internal Server Error");
    // succeeded() judges the HTTP exchange, not the content: a body that is not JSON still counts
    // as a success, and finding that out is left to whoever parses it.
    EXPECT_TRUE(fixed.succeeded());
    EXPECT_EQ(fixed.text(), "<html>");
}

// Has no shared server, because its case damages the database and needs one of its own. The
// instantiation below puts "Stores/" before the suite name, which keeps it apart from the plain
// TEST of the same name above.
class StudioServerFailures : public ::testing::TestWithParam<Store> {};
INSTANTIATE_TEST_SUITE_P(Stores, StudioServerFailures, ::testing::ValuesIn(testsupport::kStores), testsupport::storeName);

TEST_P(StudioServerFailures, ADatabaseFailureIsLoggedWithTheDatabasesOwnText) {
    testsupport::TempFolder folder("weighin-studio-dberror");
    const auto database = testsupport::storeDatabase(GetParam(), folder.path() / "studio");
    // Has to be running before the column is renamed, so that the failure occurs in a request and
    // not at the start.
    studio::StudioServerProcess server({.dataFolder = folder.path() / "studio", .extraArguments = database.arguments});
    // Another program breaks the table under the running server.
    studio::openSqlConnection(database.address, studio::SqlAccess::ReadWrite)
        ->runScript("ALTER TABLE basicsettings RENAME COLUMN packageName TO gone");

    // Sent raw so that the whole reply, head and body, can be examined. The Content-Length must
    // match the body: 23 for the table field, 1 for the ampersand and 32 for the package field
    // make 56.
    const std::string reply = testsupport::rawHttpExchange(
        server.port(),
        "POST /orbel/mobile/db/getgamesettings.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 56\r\n\r\n"
        "tablename=basicsettings&packageName=com.orbel.weighinrun");
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 500")) << reply.substr(0, 200);
    // The blank line that ends the head is part of the expected ending, so "Error 500" must be the
    // entire body.
    EXPECT_TRUE(reply.ends_with("\r\n\r\nError 500")) << "the game sees no detail: " << reply;
    // SQLite and PostgreSQL word the same fault differently, and the log must carry the wording of
    // the database in use.
    const char* databasesText = GetParam() == Store::Sqlite ? "no such column: packageName"
                                                            : "column \"packageName\" does not exist";
    EXPECT_TRUE(server.waitForLog(databasesText)) << server.logText();
}

TEST_P(StudioServerTest, EveryReplyForbidsContentSniffing) {
    const std::string form = "tablename=basicsettings&packageName=com.orbel.weighinrun";
    const std::string post = "POST /orbel/mobile/db/getgamesettings.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Connection: close\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    // Covers successes, refusals and missing pages alike. The refused body announces 99999999
    // bytes but sends none, so the server has to answer from the head alone.
    const std::pair<const char*, std::string> requests[] = {
        {"the settings", post + "Content-Length: 56\r\n\r\n" + form},
        {"a refused body", post + "Content-Length: 99999999\r\n\r\n"},
        {"a picture", "GET /mobilegames/datagames/imgads/icons/com.orbel.stackrush.jpg HTTP/1.1\r\nHost: x\r\n"
                      "Connection: close\r\n\r\n"},
        {"a missing picture", "GET /mobilegames/datagames/imgads/icons/none.jpg HTTP/1.1\r\nHost: x\r\n"
                              "Connection: close\r\n\r\n"},
        {"no such page", "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"},
        {"the dashboard's API", "GET /studio/api/state HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& [name, request] : requests) {
        const std::string reply = testsupport::rawHttpExchange(server_->port(), request);
        // Cuts off the body so that the header cannot be matched in content. If there is no blank
        // line, find gives npos and the whole reply is searched.
        const std::string head = reply.substr(0, reply.find("\r\n\r\n"));
        // The leading line break ties the match to the start of a header line.
        EXPECT_NE(head.find("\r\nX-Content-Type-Options: nosniff"), std::string::npos) << name << ":\n" << head;
    }
}

// The page's files, served from the folder given with --web: each whole, to the last byte of a
// file of several megabytes with every byte value in it, with the type the browser needs to run
// it; "/" is the page; a file the folder lacks is not found.
TEST(StudioServerWebPage, ServesEachPageFileWholeWithItsType) {
    testsupport::TempFolder folder("weighin-studio-web");
    const auto web = folder.path() / "web";
    std::filesystem::create_directories(web);
    // 3145745 bytes; the extra 17 keep the size off a round block boundary, so a lost last partial
    // block would show.
    std::string program(3 * 1024 * 1024 + 17, '\0');
    // A fixed seed gives the same bytes on every run.
    std::uint32_t bits = 7;
    for (char& byte : program) {
        // A linear congruential generator that relies on unsigned 32-bit wrap-around. The first
        // step gives 7 * 1664525 + 1013904223 = 1025555898, whose top byte is 61. The top byte is
        // taken because the low bits of such a generator repeat after short periods.
        bits = bits * 1664525u + 1013904223u;
        byte = static_cast<char>(bits >> 24);
    }
    const std::pair<const char*, std::string> files[] = {
        {"index.html", "<!doctype html><title>page</title>"}, {"weighin.js", "var Module;"}, {"weighin.wasm", program}};
    // Each temporary stream is closed, and so flushed, at the end of its pass, before the server
    // starts.
    for (const auto& [name, bytes] : files) std::ofstream(web / name, std::ios::binary) << bytes;
    studio::StudioServerProcess server({.dataFolder = folder.path() / "studio", .extraArguments = {"--web", web.string()}});

    struct Case {
        const char* path;
        const char* status;
        const char* type;
        // An empty body means that only the status and the type are checked.
        std::string body;
    };
    const Case cases[] = {
        {"/", "200", "text/html; charset=utf-8", files[0].second},
        {"/index.html", "200", "text/html; charset=utf-8", files[0].second},
        {"/weighin.js", "200", "text/javascript", files[1].second},
        {"/weighin.wasm", "200", "application/wasm", program},
        {"/weighin.data", "404", "text/plain", ""},
    };
    for (const auto& c : cases) {
        const std::string reply = testsupport::rawGet(server.port(), c.path);
        const auto split = reply.find("\r\n\r\n");
        ASSERT_NE(split, std::string::npos) << c.path;
        const std::string head = reply.substr(0, split);
        // "HTTP/1.1 " is 9 characters and the status 3, so the first 12 hold both.
        EXPECT_EQ(head.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.path << ":\n" << head;
        // Matches the beginning of the value, so a charset after the expected type would also
        // pass.
        EXPECT_NE(head.find(std::string("\r\nContent-Type: ") + c.type), std::string::npos) << c.path << ":\n" << head;
        if (c.body.empty()) continue;
        const std::string body = reply.substr(split + 4);
        // The sizes are compared first because they print readably; a cut-off reply shows here
        // without dumping megabytes.
        EXPECT_EQ(body.size(), c.body.size()) << c.path;
        EXPECT_TRUE(body == c.body) << c.path << ": the body differs from the file";
    }
}

}  // namespace

namespace {

// Both stores seeded alike answer every script request with the same bytes.
TEST(StudioServerStores, BothStoresAnswerTheScriptsAlikeToTheByte) {
    testsupport::TempFolder folder("weighin-studio-stores");
    // Declared after the folder, so the servers are destroyed before the folder that holds their
    // data.
    std::vector<std::unique_ptr<studio::StudioServerProcess>> servers;
    for (const Store store : testsupport::kStores) {
        // Each store gets its own data folder, named after it. storeName takes gtest's parameter
        // info, built by hand here with index 0.
        const auto data = folder.path() / testsupport::storeName({store, 0});
        servers.push_back(std::make_unique<studio::StudioServerProcess>(studio::StudioServerProcess::Options{
            .dataFolder = data, .extraArguments = testsupport::storeDatabase(store, data).arguments}));
    }
    // Covers found rows, a package without a row, the full games list and a refused table, so the
    // stores must agree on the "Not Found" answers as well as on the JSON.
    const std::vector<std::pair<std::string, std::vector<engine::FormField>>> requests{
        {"getgamesettings.php", {{"tablename", "basicsettings"}, {"packageName", "com.orbel.weighinrun"}}},
        {"getgamesettings.php", {{"tablename", "basicsettings"}, {"packageName", "com.orbel.pianodash"}}},
        {"getgamesettings.php", {{"tablename", "basicsettings"}, {"packageName", "com.x.y"}}},
        {"getmoregames.php", {{"tablename", "gamesdata"}}},
        {"getmoregames.php", {{"tablename", "nosuchtable"}}},
    };
    CurlHttpClient client;
    for (const auto& [script, form] : requests) {
        std::vector<std::string> answers;
        for (const auto& server : servers) {
            auto request = client.postForm(server->baseUrl() + "/orbel/mobile/db/" + script, form);
            ASSERT_TRUE(waitUntilDone(client, request));
            EXPECT_EQ(request.status(), 200);
            answers.push_back(request.text());
        }
        // The answers stand in the order of kStores. Comparing the raw text rather than parsed
        // JSON also catches differences in member order, spacing and number format.
        EXPECT_EQ(answers[0], answers[1]) << script << " " << form.back().value;
    }
}

}  // namespace
