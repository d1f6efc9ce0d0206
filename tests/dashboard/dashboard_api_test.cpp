// The dashboard's API against a real studio-server on loopback: the login and its brake, the
// session and CSRF checks on every change, refused values and pictures that leave the database
// and the picture files as they were, changes that reach the game's scripts, the preview, the
// version check of every edit, the history and its restores, the archive of removed games, the
// change log's filters and pages, and the upgrade of an older database file; the cases that
// change the database run over both stores, a SQLite file and PostgreSQL.
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "loopback_connect.h"
#include "route_table.h"
#include "sql_connection.h"
#include "studio_server_process.h"
#include "studio_service.h"
#include "studio_requests.h"
#include "studio_stores.h"
#include "temp_folder.h"

namespace {

using Json = nlohmann::json;

using Reply = testsupport::StudioReply;

// One request on its own connection, from the loopback address `source`.
Reply exchange(int port, const std::string& method, const std::string& path, const std::string& body = "",
               std::vector<std::string> headers = {}, const char* source = "127.0.0.1") {
    return testsupport::exchangeFrom(port, method, path, body, headers, source);
}

// Binary mode keeps the bytes as they are on disk, which the before-and-after comparisons need. A
// file that cannot be opened gives an empty string and no error, so two reads of a missing file
// compare equal.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// `pixels` (`width` × `height`, in `pixelFormat`) as a JPEG, made with libturbojpeg.
std::string compressJpeg(const std::vector<unsigned char>& pixels, int width, int height, TJPF pixelFormat) {
    // With a null buffer and size 0, tjCompress2 allocates the output itself, so it has to be
    // copied into the string before tjFree releases it. The pitch of 0 says that the rows lie
    // directly one after another, as the vectors built below do.
    tjhandle encoder = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, pixels.data(), width, 0, height, pixelFormat, &out, &size, TJSAMP_420, 85, 0);
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(encoder);
    return bytes;
}

// A JPEG of the given size, a smooth gradient.
std::string makeJpeg(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows follow one another with three bytes a pixel, so in a picture 192 wide the pixel
            // x = 2, y = 1 starts at (192 + 2) * 3 = 582. The cast comes before the multiplication
            // so that it is done in std::size_t.
            auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Red grows with x and green with y, staying below 255: at x = 1279 of 1280 the
            // division gives 254. The varied content gives the pixel comparison of the stored
            // picture something to tell apart, which a flat colour would not.
            p[0] = static_cast<unsigned char>(x * 255 / width);
            p[1] = static_cast<unsigned char>(y * 255 / height);
            p[2] = 128;
        }
    return compressJpeg(pixels, width, height, TJPF_RGB);
}

/// A JPEG in print colours (CMYK, stored as YCCK), as a print shop would deliver it.
std::string makeCmykJpeg(int width, int height) {
    // CMYK takes four bytes a pixel where RGB takes three. The result is a complete JPEG, so when
    // the upload test sends it at 1280x720, a size that is accepted in RGB, the colours alone are
    // the reason for the refusal.
    return compressJpeg(std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, 90), width, height,
                        TJPF_CMYK);
}

// The pixels of a JPEG, or none when it does not decode.
std::vector<unsigned char> decodePixels(const std::string& jpeg, int& width, int& height) {
    // The header is read first because its width and height size the pixel buffer. They stay set
    // even when the pixels then fail to decode, so callers must judge success by whether the
    // vector is empty.
    tjhandle decoder = tjInitDecompress();
    int subsampling = 0, colourspace = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
    std::vector<unsigned char> pixels;
    if (tjDecompressHeader3(decoder, bytes, jpeg.size(), &width, &height, &subsampling, &colourspace) == 0) {
        pixels.resize(static_cast<std::size_t>(width) * height * 3);
        if (tjDecompress2(decoder, bytes, jpeg.size(), pixels.data(), width, 0, height, TJPF_RGB, 0) != 0) pixels.clear();
    }
    tjDestroy(decoder);
    return pixels;
}

// Gives 0x0 unless the whole picture decodes. A file whose header is readable but whose pixels are
// not therefore does not report the size its header claims.
std::pair<int, int> decodedSize(const std::string& jpeg) {
    int width = 0, height = 0;
    return decodePixels(jpeg, width, height).empty() ? std::pair(0, 0) : std::pair(width, height);
}

using testsupport::Store;

// Gives each test its own folder, database and running server. A test usually calls login() and
// hands the returned pair to change() or upload(), then compares databaseState(), the game's
// scripts or the served pictures with what they were before.
class DashboardApi : public ::testing::Test {
protected:
    // SetUp, databaseState and so the whole fixture follow this choice. SetUp runs after
    // construction is finished, so the call there reaches the override in the class that runs over
    // both stores.
    virtual Store store() const { return Store::Sqlite; }

    // The order matters: the database comes first because its arguments go on the server's command
    // line, and the token is read last because the server writes that file when it starts.
    void SetUp() override {
        database_ = testsupport::storeDatabase(store(), folder_.path() / "studio");
        server_ = std::make_unique<studio::StudioServerProcess>(studio::StudioServerProcess::Options{
            .dataFolder = folder_.path() / "studio", .extraArguments = database_.arguments});
        // The file ends with a newline that is not part of the token, so it is stripped here; sent
        // along in a login, it would make a different string from the one the operator holds.
        token_ = readFile(server_->dataFolder() / "operator-token");
        while (!token_.empty() && token_.back() == '\n') token_.pop_back();
    }

    int port() const { return server_->port(); }
    // What the database holds: the SQLite file's bytes, or every row of PostgreSQL's tables.
    std::string databaseState() const {
        // A login writes to the change log, which is part of this state. Take the first snapshot
        // after the logins of a test, or an unchanged database will look changed.
        if (store() == Store::Sqlite) return readFile(server_->dataFolder() / "studio.db");
        // The server keeps running, so the rows are read over a second, read-only connection. Each
        // query has an ORDER BY, since SQL promises no row order without one and two equal
        // databases could otherwise give different text.
        auto connection = studio::openSqlConnection(database_.address, studio::SqlAccess::ReadOnly);
        std::string state;
        for (const char* sql : {"SELECT * FROM basicsettings ORDER BY sno", "SELECT * FROM gamesdata ORDER BY sno",
                                "SELECT * FROM audit ORDER BY id", "SELECT * FROM history ORDER BY id",
                                "SELECT * FROM archive ORDER BY id", "SELECT * FROM pictureFiles ORDER BY hash"}) {
            for (const auto& row : connection->run(sql).rows) {
                // The unit separator after each value keeps neighbours apart: without it the rows
                // "1", "23" and "12", "3" would both read as "123".
                for (const auto& value : row) state += studio::sqlText(value) + '\x1f';
                state += '\n';
            }
        }
        return state;
    }
    // Where the server keeps a picture on disk. Reading it here shows what was stored, while
    // served() shows what the image host answers.
    std::filesystem::path picture(const std::string& folder, const std::string& package) const {
        return server_->dataFolder() / "imgads" / folder / (package + ".jpg");
    }

    // Logs in; returns the cookie header and the CSRF token.
    std::pair<std::string, std::string> login(const char* source = "127.0.0.1") {
        // The name given here is what the tests later expect as "who" in the change log, the
        // history and the archive.
        const Reply reply = exchange(port(), "POST", "/studio/api/login",
                                     Json{{"token", token_}, {"name", "Tess"}}.dump(),
                                     {"Content-Type: application/json"}, source);
        EXPECT_EQ(reply.status, 200) << reply.body;
        // The set-cookie header carries attributes after the first semicolon, such as HttpOnly,
        // which a client does not send back. The part before it, the name and value, becomes the
        // Cookie header.
        const std::string cookie = reply.header("set-cookie");
        return {"Cookie: " + cookie.substr(0, cookie.find(';')), reply.json().value("csrf", "")};
    }

    // The newest version of any game: an edit based on it has seen every change so far.
    long long latestVersion(const std::pair<std::string, std::string>& session) {
        // Stays 0 when the reply has no versions, as after a logout. A change sent then still goes
        // out with version 0, and the tests can see that it is the missing session that gets
        // refused.
        long long latest = 0;
        const Json state = exchange(port(), "GET", "/studio/api/state", "", {session.first}).json();
        if (state.contains("versions")) {
            for (const auto& [game, version] : state["versions"].items()) latest = std::max(latest, version.get<long long>());
        }
        return latest;
    }

    // A change based on the newest version, or on `basedOn` when given.
    Reply change(const std::string& path, const std::string& body, const std::pair<std::string, std::string>& session,
                 const std::string& contentType = "application/json", std::optional<long long> basedOn = std::nullopt) {
        // Without basedOn this costs one more request per change, and the edit is up to date by
        // construction. Passing an older number plays an operator whose page was loaded before
        // someone else saved.
        const long long version = basedOn ? *basedOn : latestVersion(session);
        // The version goes out in quotes here and bare in upload(), for example "7" and 7, and
        // successful edits through both show that the server takes either form.
        return exchange(port(), "POST", "/studio/api/" + path, body,
                        {session.first, "X-CSRF-Token: " + session.second, "Content-Type: " + contentType,
                         "If-Match: \"" + std::to_string(version) + "\""});
    }

    Reply upload(const std::string& folder, const std::string& package, const std::string& jpeg,
                 const std::pair<std::string, std::string>& session, std::optional<long long> basedOn = std::nullopt) {
        // As in change(), the version is fetched just before the upload unless the caller names
        // one, so a refusal in a test without basedOn is about the picture and not about a stale
        // version.
        const long long version = basedOn ? *basedOn : latestVersion(session);
        return exchange(port(), "PUT", "/studio/api/pictures/" + folder + "/" + package, jpeg,
                        {session.first, "X-CSRF-Token: " + session.second, "Content-Type: image/jpeg",
                         "If-Match: " + std::to_string(version)});
    }

    // Asks as the game does, without a session or CSRF token, so it shows what a player's game
    // would receive after an operator's change.
    std::string gamesScript() {
        return exchange(port(), "POST", "/orbel/mobile/db/getmoregames.php", "tablename=gamesdata",
                        {"Content-Type: application/x-www-form-urlencoded"})
            .body;
    }

    // A reply other than 200 becomes an empty string, so "no picture" compares equal before and
    // after. A test that needs a picture to be there has to check for a non-empty result first.
    std::string served(const std::string& folder, const std::string& package) {
        const Reply reply = exchange(port(), "GET", "/mobilegames/datagames/imgads/" + folder + "/" + package + ".jpg");
        return reply.status == 200 ? reply.body : "";
    }

    // The default package is the game behind settings/1, the row many tests change. Other games,
    // including one just added or removed, are asked for by name.
    std::string settingsScript(const std::string& package = "com.orbel.weighinrun") {
        return exchange(port(), "POST", "/orbel/mobile/db/getgamesettings.php",
                        "tablename=basicsettings&packageName=" + package,
                        {"Content-Type: application/x-www-form-urlencoded"})
            .body;
    }

    // The pattern leaves out both "login" and "login failed". If the count does not come back as a
    // single row the result is -1, which matches no expected number and so fails the test.
    int auditRows() {
        // Logins are logged too; these count the changes.
        const auto rows = studio::openSqlConnection(database_.address, studio::SqlAccess::ReadOnly)
                              ->run("SELECT count(*) FROM audit WHERE field NOT LIKE 'login%'")
                              .rows;
        return rows.size() == 1 ? static_cast<int>(std::get<std::int64_t>(rows[0][0])) : -1;
    }

    // Members are destroyed in reverse order, so the server goes first and the database and the
    // folder after it. Moving server_ above them would take the files away from a process that
    // still runs.
    testsupport::TempFolder folder_{"weighin-dashboard"};
    testsupport::StoreDatabase database_;
    std::unique_ptr<studio::StudioServerProcess> server_;
    std::string token_;
};

// The cases that change or read back the database, once per store.
class DashboardApiOverStores : public DashboardApi, public ::testing::WithParamInterface<Store> {
protected:
    // The parameter reaches the fixture through the virtual store(), so SetUp and databaseState()
    // work unchanged for both stores.
    Store store() const override { return GetParam(); }
};
// Each TEST_P below runs once for every entry of kStores, with storeName making the readable
// suffix of the test's name. The TEST_F cases of DashboardApi stay on SQLite.
INSTANTIATE_TEST_SUITE_P(Stores, DashboardApiOverStores, ::testing::ValuesIn(testsupport::kStores),
                         testsupport::storeName);

TEST_F(DashboardApi, TheTokenIsMadeOnceAndKeptFromOthers) {
    struct stat info {};
    ASSERT_EQ(::stat((server_->dataFolder() / "operator-token").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions: read
    // and write for the owner, nothing for the group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_GE(token_.size(), 32u);
    EXPECT_NE(server_->logText().find(token_), std::string::npos) << "shown at the first start";
    // The first server is let go before the second one is created on the same folder. Assigning
    // the new one directly would construct it while the old one still ran.
    server_.reset();
    server_ = std::make_unique<studio::StudioServerProcess>(
        studio::StudioServerProcess::Options{.dataFolder = folder_.path() / "studio", .seedDemo = false});
    // The second start has to find the first one's file and leave it alone, trailing newline
    // included. The log checked next is the new process's own, so the token shown at the first
    // start does not count there.
    EXPECT_EQ(readFile(server_->dataFolder() / "operator-token"), token_ + "\n");
    EXPECT_EQ(server_->logText().find(token_), std::string::npos) << "never shown again";
}

TEST_F(DashboardApi, LoginNeedsTheOperatorTokenAndSetsAStrictCookie) {
    const std::string json = "Content-Type: application/json";
    EXPECT_EQ(exchange(port(), "GET", "/studio/api/state").status, 401);
    EXPECT_EQ(exchange(port(), "GET", "/studio/api/state", "", {"Cookie: studio_session=forged"}).status, 401);
    // A request that lacks a field is answered 400 and a wrong token 401. The last of these cases
    // sends the right token without a name and still gets 400, so the token alone opens no
    // session.
    EXPECT_EQ(exchange(port(), "POST", "/studio/api/login", R"({"name":"Tess"})", {json}).status, 400);
    EXPECT_EQ(exchange(port(), "POST", "/studio/api/login", Json{{"token", token_ + "x"}, {"name", "Tess"}}.dump(), {json})
                  .status,
              401);
    EXPECT_EQ(exchange(port(), "POST", "/studio/api/login", Json{{"token", token_}}.dump(), {json}).status, 400)
        << "a name for the change log is needed";

    const Reply ok =
        exchange(port(), "POST", "/studio/api/login", Json{{"token", token_}, {"name", "Tess"}}.dump(), {json});
    ASSERT_EQ(ok.status, 200);
    const std::string cookie = ok.header("set-cookie");
    for (const char* part : {"studio_session=", "HttpOnly", "SameSite=Strict", "Path=/studio/"}) {
        EXPECT_NE(cookie.find(part), std::string::npos) << part << " in " << cookie;
    }
    const std::string cookieHeader = "Cookie: " + cookie.substr(0, cookie.find(';'));
    const Reply state = exchange(port(), "GET", "/studio/api/state", "", {cookieHeader});
    ASSERT_EQ(state.status, 200);
    // The demonstration data holds five games, numbered from 1. Index 1 of the packages is
    // therefore row 2, which is why tests that use settings/2 expect com.orbel.stackrush.
    EXPECT_EQ(state.json()["settings"].size(), 5u);
    EXPECT_EQ(state.json()["packages"][1], "com.orbel.stackrush");

}

TEST_F(DashboardApi, WrongTokensAreSlowedButTheRightOneAlwaysGetsIn) {
    const std::string json = "Content-Type: application/json";
    const auto guess = [&](const char* source) {
        return exchange(port(), "POST", "/studio/api/login", R"({"token":"guess","name":"x"})", {json}, source).status;
    };
    // The first ten misses from an address are free of the brake. They use it up here, so that the
    // three sent next are all braked.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(guess("127.0.0.5"), 401) << "miss " << i << " is answered at once";
    // Later misses from that address are answered one by one, a second apart, even when they come
    // together.
    const auto start = std::chrono::steady_clock::now();
    // Sent together, to tell a queue from a mere delay: three misses that each waited one second
    // side by side would be done after about one second and would not reach the 1900 ms asked for
    // below.
    std::vector<std::thread> guesses;
    std::atomic<int> refused{0};
    for (int i = 0; i < 3; ++i) {
        // The comparison is evaluated before the addition, so each 401 adds one. The counter is
        // atomic because three threads add to it, and it is read after they have been joined.
        guesses.emplace_back([&] { refused += guess("127.0.0.5") == 401; });
    }
    // Meanwhile the operator, from that very address, gets in at once.
    const Reply operatorLogin = exchange(port(), "POST", "/studio/api/login",
                                         Json{{"token", token_}, {"name", "x"}}.dump(), {json}, "127.0.0.5");
    // Taken before the joins, so it measures the operator's login alone. After the joins it would
    // include the braked guesses and always exceed the limit of 900 ms.
    const auto operatorTook = std::chrono::steady_clock::now() - start;
    for (auto& thread : guesses) thread.join();
    const auto guessesTook = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(operatorLogin.status, 200) << operatorLogin.body;
    EXPECT_LT(operatorTook, std::chrono::milliseconds(900)) << "the right token waits for no brake";
    EXPECT_EQ(refused, 3);
    EXPECT_GE(guessesTook, std::chrono::milliseconds(1900)) << "three braked misses, a second apart";
    // Doubles as a check on the login itself: the second part of the returned pair is the CSRF
    // token, 64 characters long, and it would be empty had the login been refused.
    EXPECT_EQ(login("127.0.0.6").second.size(), 64u) << "other addresses log in as before";
}

TEST_F(DashboardApi, WrongTokensFromManyAddressesAddUpToTheSameBrake) {
    const std::string json = "Content-Type: application/json";
    // Takes a std::string because the addresses below are put together from numbers. The string
    // lives until the exchange returns, so passing its c_str() on is fine.
    const auto guess = [&](const std::string& source) {
        return exchange(port(), "POST", "/studio/api/login", R"({"token":"guess","name":"x"})", {json}, source.c_str())
            .status;
    };
    // A hundred misses spread over ten addresses, none of them over its own allowance.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(guess("127.0.1." + std::to_string(1 + i % 10)), 401);
    // Now even a fresh address's misses wait their turn, while the operator gets in at once.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> guesses;
    for (int i = 0; i < 3; ++i) guesses.emplace_back([&] { guess("127.0.2.1"); });
    const Reply operatorLogin = exchange(port(), "POST", "/studio/api/login",
                                         Json{{"token", token_}, {"name", "x"}}.dump(), {json}, "127.0.2.1");
    const auto operatorTook = std::chrono::steady_clock::now() - start;
    for (auto& thread : guesses) thread.join();
    EXPECT_EQ(operatorLogin.status, 200);
    EXPECT_LT(operatorTook, std::chrono::milliseconds(900));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
}

TEST_P(DashboardApiOverStores, EveryChangeNeedsTheSessionAndItsCsrfToken) {
    const auto session = login();
    // Taken after the login, whose own change log row would otherwise make the states differ.
    const std::string before = databaseState();
    const std::string change = R"({"delayInAds": 7})";
    struct Case {
        const char* name;
        std::vector<std::string> headers;
        int status;
    };
    const std::string json = "Content-Type: application/json";
    // The content type comes first in each header list, because the picture request below replaces
    // element 0. None of the cases names a version either: the expected 401 and 403, and not 428,
    // show that session and token are judged before the version.
    const Case cases[] = {
        {"no session", {json, "X-CSRF-Token: " + session.second}, 401},
        {"no CSRF token", {json, session.first}, 403},
        {"a wrong CSRF token", {json, session.first, "X-CSRF-Token: " + std::string(64, 'a')}, 403},
        {"another site's page",
         {json, session.first, "X-CSRF-Token: " + session.second, "Origin: http://evil.example"},
         403},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exchange(port(), "POST", "/studio/api/settings/1", change, c.headers).status, c.status) << c.name;
        EXPECT_EQ(exchange(port(), "PUT", "/studio/api/pictures/icons/com.orbel.stackrush", makeJpeg(192, 192),
                           [&] {
                               // The same case is sent as a picture upload, so its JSON content
                               // type gives way to image/jpeg. Left as it was, the content type
                               // would be a second reason for a refusal and blur what is tested.
                               auto headers = c.headers;
                               headers[0] = "Content-Type: image/jpeg";
                               return headers;
                           }())
                      .status,
                  c.status)
            << c.name;
        // A refused logout has to leave the session alive. The successful change at the end uses
        // that same session and would fail if one of these requests had ended it.
        EXPECT_EQ(exchange(port(), "POST", "/studio/api/logout", "", c.headers).status, c.status) << c.name;
    }
    // Compared inside EXPECT_TRUE and not with EXPECT_EQ, which would print both whole database
    // files on a failure.
    EXPECT_TRUE(databaseState() == before) << "the database changed";

    // The local string named change hides the fixture's method of the same name, so the call needs
    // this->.
    const Reply done = this->change("settings/1", change, session);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.json()["changed"], 1);
    EXPECT_EQ(nlohmann::json::parse(settingsScript())[0]["delayInAds"], 7) << "the game's script answers the change";
}

TEST_P(DashboardApiOverStores, RefusedValuesChangeNothingAndSayWhy) {
    const auto session = login();
    const std::string before = databaseState();
    const std::string scriptBefore = settingsScript();
    struct Case {
        std::string body;
        std::string field;
        std::string message;
    };
    // Several values are chosen for what a careless conversion would make of them: 4294967296 cut
    // to 32 bits is 0, 18446744073709551615 read as a signed 64-bit number is -1, and true could
    // pass for 1. The cases that pair delayInAds 10 with a bad field show that one refused field
    // holds back the good one too.
    const Case cases[] = {
        {R"({"delayInAds": -1})", "delayInAds", "whole seconds"},
        {R"({"delayInAds": 4.5})", "delayInAds", "whole seconds"},
        {R"({"delayInAds": "4.5"})", "delayInAds", "whole seconds"},
        {R"({"delayInAds": 86401})", "delayInAds", "whole seconds"},
        {R"({"adsVisibility": "on"})", "adsVisibility", "whole number"},
        {R"({"adsVisibility": 4294967296})", "adsVisibility", "whole number"},
        {R"({"adsVisibility": 18446744073709551615})", "adsVisibility", "whole number"},
        {R"({"adsVisibility": true})", "adsVisibility", "whole number"},
        {R"({"adsNetworkPriority": 2})", "adsNetworkPriority", "0 (Google"},
        {R"({"bigAd": "com.other.game"})", "bigAd", "not a game of the studio"},
        {R"({"smallAd": 5})", "smallAd", "package identifier"},
        {R"({"moregamesAd": "com.orbel.stackrush|com.orbel.colorhop"})", "moregamesAd", "a list"},
        {R"({"moregamesAd": ["com.orbel.stackrush", "com.orbel.stackrush"]})", "moregamesAd", "listed twice"},
        {R"({"moregamesAd": ["com.orbel.stackrush", ""]})", "moregamesAd", "every entry"},
        {R"({"moregamesAd": ["com.orbel.stackrush|com.orbel.colorhop"]})", "moregamesAd", "not a game"},
        {R"({"disableAdsVersions": "1.0 beta"})", "disableAdsVersions", "application version"},
        {R"({"disableAdsVersions": "1.0.0,1.0.1"})", "disableAdsVersions", "application version"},
        {R"({"sno": 9})", "sno", "cannot be changed"},
        {R"({"packageName": "com.orbel.x"})", "packageName", "cannot be changed"},
        {R"({"delayInAds": 10, "colour": "red"})", "colour", "unknown field"},
        {R"({"delayInAds": 10, "bigAd": "nope"})", "bigAd", "not a game"},
        {R"({)", "(body)", "not JSON"},
        {R"([1, 2])", "(body)", "JSON object"},
        {R"({})", "(body)", "JSON object"},
    };
    for (const Case& c : cases) {
        // change() fetches the current version for each case, so none of these refusals can come
        // from a stale edit.
        const Reply reply = change("settings/1", c.body, session);
        EXPECT_EQ(reply.status, 400) << c.body;
        const Json answer = reply.json();
        // Checked before the indexing below, because nlohmann::json throws when a value that is no
        // object is indexed by a key.
        ASSERT_TRUE(answer.is_object()) << c.body << ": " << reply.body;
        // A field missing from the errors gives an empty string, in which the message is not
        // found. The case then fails with its body printed, and the loop goes on.
        EXPECT_NE(answer["errors"].value(c.field, "").find(c.message), std::string::npos)
            << c.body << ": " << reply.body;
    }
    EXPECT_EQ(change("games/1", R"({"appStoreId": "12ab"})", session).status, 400);
    EXPECT_EQ(change("games/1", R"({"packageName": "x"})", session).status, 400);
    EXPECT_EQ(change("games", R"({"packageName": "no dots", "appStoreId": "1"})", session).status, 400);
    // A package name that is already listed is a conflict, 409, and not a malformed value, 400.
    EXPECT_EQ(change("games", R"({"packageName": "com.orbel.stackrush", "appStoreId": "1"})", session).status, 409);
    EXPECT_EQ(change("settings/99", R"({"delayInAds": 3})", session).status, 404);
    EXPECT_EQ(change("settings/1", R"({"delayInAds": 3})", session, "text/plain").status, 415);
    // The value alone is 70 * 1024 = 71680 characters, and the request is refused for its length,
    // 413, without a judgement on the field.
    EXPECT_EQ(change("settings/1", "{\"disableAdsVersions\": \"" + std::string(70 * 1024, '1') + "\"}", session).status,
              413);

    EXPECT_TRUE(databaseState() == before) << "a refused change reached the database";
    EXPECT_EQ(settingsScript(), scriptBefore);
    EXPECT_EQ(auditRows(), 0);
}

TEST_P(DashboardApiOverStores, AChangeIsOneTransactionWithItsAuditRows) {
    const auto session = login();
    const Reply reply = change("settings/1",
                               R"({"delayInAds": "30", "bigAd": "com.orbel.pianodash", "adsVisibility": 1,
                                   "moregamesAd": ["com.orbel.jellyjump", "com.orbel.stackrush"]})",
                               session);
    ASSERT_EQ(reply.status, 200) << reply.body;
    // Four fields are sent and three differ from what is stored. The unchanged one is neither
    // counted here nor given a row in the change log below.
    EXPECT_EQ(reply.json()["changed"], 3) << "adsVisibility was 1 already";
    const Json row = Json::parse(settingsScript())[0];
    // The gap was sent as the string "30" and comes back as the number 30. The list was sent as a
    // JSON array and comes back as one string joined with "|", the form the game reads.
    EXPECT_EQ(row["delayInAds"], 30);
    EXPECT_EQ(row["bigAd"], "com.orbel.pianodash");
    EXPECT_EQ(row["moregamesAd"], "com.orbel.jellyjump|com.orbel.stackrush");

    const Json log =
        exchange(port(), "GET", "/studio/api/log?game=com.orbel.weighinrun", "", {session.first}).json();
    ASSERT_EQ(log["rows"].size(), 3u);
    const Json& newest = log["rows"][0];
    EXPECT_EQ(newest["who"], "Tess");
    EXPECT_EQ(newest["game"], "com.orbel.weighinrun");
    EXPECT_FALSE(newest["at"].get<std::string>().empty());
    std::map<std::string, std::pair<std::string, std::string>> byField;
    // The rows of one change are looked up by field, so the test does not depend on the order in
    // which the three were written.
    for (const auto& entry : log["rows"]) byField[entry["field"]] = {entry["old"], entry["new"]};
    EXPECT_EQ(byField["basicsettings.delayInAds"], (std::pair<std::string, std::string>{"100", "30"}));
    EXPECT_EQ(byField["basicsettings.bigAd"].second, "com.orbel.pianodash");

    ASSERT_EQ(change("games", R"({"packageName": "com.orbel.newgame", "appStoreId": "1600000009"})", session).status,
              201);
    // The new game is expected at the end of the list. Adding it also creates its settings row,
    // which the next request reads with adsVisibility still 0, so no advertisements are switched
    // on by the addition alone.
    const Json games = Json::parse(exchange(port(), "POST", "/orbel/mobile/db/getmoregames.php", "tablename=gamesdata",
                                            {"Content-Type: application/x-www-form-urlencoded"})
                                       .body);
    EXPECT_EQ(games.back()["packageName"], "com.orbel.newgame");
    EXPECT_EQ(Json::parse(settingsScript("com.orbel.newgame"))[0]["adsVisibility"], 0);
}

TEST_P(DashboardApiOverStores, PictureUploadsMustBeRealJpegsOfSensibleSize) {
    const auto session = login();
    const std::string package = "com.orbel.stackrush";
    const auto file = picture("bigadlandscape", package);
    const std::string before = readFile(file);
    const std::string good = makeJpeg(1280, 720);
    // The true PNG signature followed by filler, sent as image/jpeg: the server has to look at the
    // bytes, since the declared type is an accepted one.
    const std::string png = "\x89PNG\r\n\x1a\n" + std::string(2000, 'x');
    struct Case {
        const char* name;
        std::string path;
        std::string body;
        std::string contentType;
        int status;
        std::string message;
    };
    const std::string landscape = "/studio/api/pictures/bigadlandscape/" + package;
    // Each picture breaks one rule and keeps the others where it can. 320x180 has the right shape
    // but is too small, 960x960 is large enough but square, and 4200x2362 is close to 16:9 but
    // wider than 4096. An empty message means that only the status is checked.
    const Case cases[] = {
        {"a PNG", landscape, png, "image/jpeg", 400, "not a JPEG"},
        {"half a JPEG", landscape, good.substr(0, good.size() / 2), "image/jpeg", 400, "does not decode"},
        {"a CMYK JPEG", landscape, makeCmykJpeg(1280, 720), "image/jpeg", 400,
         "the picture is a CMYK JPEG (colours for print), which the game cannot show: save it as an RGB JPEG (sRGB) "
         "and upload that"},
        {"a JPEG header and nothing else", landscape, good.substr(0, 400), "image/jpeg", 400, "JPEG"},
        {"too small for the folder", landscape, makeJpeg(320, 180), "image/jpeg", 400, "at least 480x270"},
        {"the wrong shape", landscape, makeJpeg(960, 960), "image/jpeg", 400, "shape"},
        {"too big to decode", landscape, makeJpeg(4200, 2362), "image/jpeg", 400, "at most 4096"},
        {"over the size limit", landscape, std::string(3 * 1024 * 1024, 'x'), "image/jpeg", 413, ""},
        {"sent as PNG", landscape, good, "image/png", 415, ""},
        {"an unknown game", "/studio/api/pictures/bigadlandscape/com.other.game", good, "image/jpeg", 404, ""},
        {"an unknown folder", "/studio/api/pictures/private/" + package, good, "image/jpeg", 404, ""},
        {"a way out", "/studio/api/pictures/icons/..", good, "image/jpeg", 404, ""},
    };
    for (const Case& c : cases) {
        // No version is named in these requests, yet none is answered 428: the picture, its type
        // and its address are judged before the version is asked for.
        const Reply reply = exchange(port(), "PUT", c.path, c.body,
                                     {session.first, "X-CSRF-Token: " + session.second, "Content-Type: " + c.contentType});
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.substr(0, 200);
        if (!c.message.empty()) {
            EXPECT_NE(reply.json()["errors"].value("picture", "").find(c.message), std::string::npos)
                << c.name << ": " << reply.body;
        }
    }
    // The file on disk is checked besides the change log, because a picture could be overwritten
    // without a row being written.
    EXPECT_TRUE(readFile(file) == before) << "a refused upload replaced the picture";
    EXPECT_EQ(auditRows(), 0);

    const Reply ok = upload("bigadlandscape", package, good, session);
    ASSERT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(ok.json()["picture"]["width"], 1280);
    // Fetched from the image host's address without a session, as the game does. The picture is
    // compared by decoded size and not by bytes, because the server writes uploads anew.
    const Reply served = exchange(port(), "GET", "/mobilegames/datagames/imgads/bigadlandscape/" + package + ".jpg");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(decodedSize(served.body), (std::pair<int, int>(1280, 720))) << "the image host serves the upload's picture";
    EXPECT_EQ(auditRows(), 1);
}

TEST_P(DashboardApiOverStores, PreviewShowsWhatTheScriptsAnswerAndLogoutEndsTheSession) {
    const auto session = login();
    // The preview is fetched afresh on each call. It is compared with the live script's reply
    // before and after a change, so a preview built from old data would fail the second
    // comparison.
    const auto preview = [&] { return exchange(port(), "GET", "/studio/api/preview/2", "", {session.first}).json(); };
    Json shown = preview();
    const std::string settingsReply = settingsScript("com.orbel.stackrush");
    EXPECT_EQ(shown["settings"]["body"], settingsReply);
    EXPECT_EQ(shown["settings"]["status"], 200);
    EXPECT_EQ(shown["settings"]["form"], "tablename=basicsettings&packageName=com.orbel.stackrush");
    EXPECT_EQ(shown["games"]["body"], exchange(port(), "POST", "/orbel/mobile/db/getmoregames.php",
                                               "tablename=gamesdata", {"Content-Type: application/x-www-form-urlencoded"})
                                          .body);
    ASSERT_EQ(change("settings/2", R"({"delayInAds": 12})", session).status, 200);
    shown = preview();
    EXPECT_NE(shown["settings"]["body"], settingsReply);
    EXPECT_EQ(shown["settings"]["body"], settingsScript("com.orbel.stackrush"));

    const Reply out = change("logout", "", session);
    EXPECT_EQ(out.status, 200);
    // Max-Age=0 tells the browser to drop the cookie. The test then sends the old cookie all the
    // same, to show that the server has ended the session on its own side too.
    EXPECT_NE(out.header("set-cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_EQ(exchange(port(), "GET", "/studio/api/state", "", {session.first}).status, 401);
    // The state request inside change() is itself refused by now, so the version sent is 0. The
    // answer is 401 and no conflict, because the session is looked at first.
    EXPECT_EQ(change("settings/2", R"({"delayInAds": 13})", session).status, 401);
}

TEST_F(DashboardApi, ThePageIsServedWithItsProtections) {
    const Reply page = exchange(port(), "GET", "/studio/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Studio dashboard"), std::string::npos);
    // With script-src 'self' a browser runs scripts from the page's own server and no inline ones,
    // so the page depends on app.js. That file in turn needs its JavaScript type, since nosniff
    // forbids the browser to guess.
    EXPECT_NE(page.header("content-security-policy").find("script-src 'self'"), std::string::npos);
    EXPECT_EQ(page.header("x-content-type-options"), "nosniff");
    EXPECT_EQ(exchange(port(), "GET", "/studio/app.js").header("content-type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(exchange(port(), "GET", "/studio/nothing.js").status, 404);
    // The address without the closing slash is redirected. The session cookie's path is /studio/,
    // which a browser does not match against /studio.
    EXPECT_EQ(exchange(port(), "GET", "/studio").status, 302);
}

TEST(DashboardToken, AFileOfAnotherUserIsRefusedLikeOneOthersMayRead) {
    testsupport::TempFolder folder("weighin-dashboard-token");
    const auto data = folder.path() / "studio";
    // The folder is made by hand because the token file has to be in place before the first start,
    // when the server would otherwise create its own.
    std::filesystem::create_directories(data);
    const auto tokenFile = data / "operator-token";
    struct Case {
        const char* name;
        bool otherOwner;
        mode_t mode;
        const char* message;
    };
    const Case cases[] = {
        {"owned by another user", true, 0600, "belongs to user"},
        {"readable by the group", false, 0640, "may be read by others"},
    };
    // Picks a user that differs from the one running the test: root uses 65534, and everybody else
    // uses 0.
    const uid_t other = ::geteuid() == 0 ? 65534 : 0;
    for (const Case& c : cases) {
        // Removing the file gives each round a fresh one that belongs to the test's user. The mode
        // is set by chmod after the writing, so the umask does not alter it, and before chown,
        // since an ordinary user may not change the mode of a file given away.
        std::filesystem::remove(tokenFile);
        std::ofstream(tokenFile) << "planted-token-0123456789abcdef\n";
        ASSERT_EQ(::chmod(tokenFile.c_str(), c.mode), 0);
        // A group of -1 leaves the group as it is. Changing the owner usually takes root's rights,
        // and without them the test fails with a hint, so that the ownership rule does not go
        // untested unnoticed.
        if (c.otherOwner && ::chown(tokenFile.c_str(), other, static_cast<gid_t>(-1)) != 0) {
            GTEST_FAIL() << "cannot give the token file to user " << other << " (run the tests as root)";
        }
        // The constructor throws std::runtime_error when the server does not come up, and the
        // exception's text holds the server's own message. ADD_FAILURE does not leave the
        // function, so the remaining case still runs.
        try {
            studio::StudioServerProcess server({.dataFolder = data});
            ADD_FAILURE() << c.name << ": the server started with the planted token";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

TEST_F(DashboardApi, AStoredPictureHoldsOnlyTheUploadsPixels) {
    const auto session = login();
    const std::string package = "com.orbel.stackrush";
    const std::string clean = makeJpeg(192, 192);
    // A comment segment right after the start marker, and bytes after the end marker.
    std::string upload = clean.substr(0, 2);
    const std::string comment = "HIDDEN-COMMENT";
    upload += "\xFF\xFE";
    // A segment's length is two bytes, high byte first, and counts itself: 14 characters of
    // comment plus 2 make 16, so 0x00 0x10. The zero is appended as a char because in a string
    // literal it would end the string.
    upload += static_cast<char>(0);
    upload += static_cast<char>(comment.size() + 2);
    upload += comment + clean.substr(2) + "TRAILING-PAYLOAD<script>alert(1)</script>";
    // Shows that an ordinary decoder accepts the altered file, so the upload should be taken and
    // cleaned, and a refusal would not be the right outcome.
    ASSERT_EQ(decodedSize(upload), (std::pair<int, int>(192, 192))) << "the upload itself is a valid picture";

    // The local string upload hides the fixture's method, hence this->.
    const Reply reply = this->upload("icons", package, upload, session);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const std::string stored = readFile(picture("icons", package));
    EXPECT_EQ(stored.find("HIDDEN-COMMENT"), std::string::npos);
    EXPECT_EQ(stored.find("TRAILING-PAYLOAD"), std::string::npos);
    EXPECT_TRUE(stored.ends_with("\xFF\xD9")) << "nothing after the picture's end marker";
    int width = 0, height = 0, cleanWidth = 0, cleanHeight = 0;
    const auto storedPixels = decodePixels(stored, width, height);
    const auto uploadedPixels = decodePixels(clean, cleanWidth, cleanHeight);
    // The loop below indexes both vectors by the size of the first, so equal sizes are required
    // and not merely expected.
    ASSERT_EQ(storedPixels.size(), uploadedPixels.size());
    double difference = 0;
    for (std::size_t i = 0; i < storedPixels.size(); ++i) difference += std::abs(storedPixels[i] - uploadedPixels[i]);
    // The mean difference over all colour values, on a scale of 0 to 255. JPEG loses a little each
    // time it is written, so equality cannot be asked for, while another picture or shifted
    // colours would go well past 3.
    EXPECT_LT(difference / static_cast<double>(storedPixels.size()), 3.0) << "the same picture, written anew";
    const Reply served = exchange(port(), "GET", "/mobilegames/datagames/imgads/icons/" + package + ".jpg");
    EXPECT_TRUE(served.body == stored);
}

// Progressive JPEG of the given size, as a camera or an image editor may save one.
std::string makeProgressiveJpeg(int width, int height) {
    // A flat colour compresses to very little. That matters at 2400x4000, where the raw pixels
    // take 28.8 million bytes but the upload must stay under the server's size limit.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, 120);
    tjhandle encoder = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(encoder, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 80, TJFLAG_PROGRESSIVE);
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(encoder);
    return bytes;
}

// Whether a JPEG's frame is progressive (a SOF2 marker before the first scan).
bool isProgressive(const std::string& jpeg) {
    // Starts after the two bytes of the start marker and walks from segment to segment. Searching
    // for the bytes FF C2 anywhere could be misled by the same bytes inside a segment's content.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xC2) return true;
        // A baseline or extended frame (C0, C1) settles the question, and at the first scan (DA)
        // the segment headers with plain lengths are over, so the walk has to stop there.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xDA) return false;
        // The length counts its own two bytes but not the two of the marker, hence the added 2: a
        // segment at 2 with length 16 is followed by the next marker at 20. The loop's bound of at
        // + 4 keeps these reads inside the string.
        at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
    }
    return false;
}

// Two operators edit the same game from the same version: the second edit of a field the first
// saved is refused with both values; an edit of another field still goes through; an edit that
// names no version is refused. Every refusal leaves the database and the pictures as they were.
TEST_P(DashboardApiOverStores, AnEditBasedOnAnOlderVersionIsRefusedWithBothValues) {
    const auto first = login();
    // A second session with the same name from another address. The server has to tell the two
    // edits apart by their versions, as the name gives it nothing to go by.
    const auto second = login("127.0.0.7");
    // Both operators have seen this version. It is kept and used again for each stale request
    // below, while the first operator's saves move the real one on.
    const long long seen = latestVersion(first);
    ASSERT_EQ(change("settings/1", R"({"delayInAds": 20})", first, "application/json", seen).status, 200);

    // Taken after the first save and both logins, so that any difference later comes from a
    // request that should have been refused.
    const std::string before = databaseState();
    const std::string pictureBefore = readFile(picture("icons", "com.orbel.weighinrun"));
    const Reply stale = change("settings/1", R"({"delayInAds": 30, "adsNetworkPriority": 1})", second,
                               "application/json", seen);
    ASSERT_EQ(stale.status, 409) << stale.body;
    const Json refused = stale.json();
    // The refused edit also named adsNetworkPriority, which nobody had touched. It is not listed
    // as a conflict, but it is not saved either: the edit is refused as a whole, as the state
    // comparison below confirms.
    ASSERT_EQ(refused["conflicts"].size(), 1u) << "only the field saved meanwhile conflicts";
    EXPECT_EQ(refused["conflicts"][0]["field"], "basicsettings.delayInAds");
    EXPECT_EQ(refused["conflicts"][0]["theirs"], "20");
    EXPECT_EQ(refused["conflicts"][0]["yours"], "30");
    EXPECT_EQ(refused["conflicts"][0]["who"], "Tess");
    EXPECT_NE(refused["error"].get<std::string>().find("now 20"), std::string::npos) << refused["error"];
    EXPECT_NE(refused["error"].get<std::string>().find("yours is 30"), std::string::npos) << refused["error"];
    EXPECT_GT(refused["version"].get<long long>(), seen);

    struct Case {
        const char* name;
        // A function and not a list of headers, because the cases differ in address, method and
        // body, and change() and upload() would add the very version that has to be absent or
        // malformed.
        std::function<Reply()> send;
        int status;
    };
    const Case cases[] = {
        {"no version", [&] {
             return exchange(port(), "POST", "/studio/api/settings/1", R"({"delayInAds": 31})",
                             {second.first, "X-CSRF-Token: " + second.second, "Content-Type: application/json"});
         }, 428},
        {"a version that is no number", [&] {
             return exchange(port(), "POST", "/studio/api/settings/1", R"({"delayInAds": 31})",
                             {second.first, "X-CSRF-Token: " + second.second, "Content-Type: application/json",
                              "If-Match: \"x1\""});
         }, 428},
        {"a picture without a version", [&] {
             return exchange(port(), "PUT", "/studio/api/pictures/icons/com.orbel.weighinrun", makeJpeg(192, 192),
                             {second.first, "X-CSRF-Token: " + second.second, "Content-Type: image/jpeg"});
         }, 428},
    };
    for (const Case& c : cases) EXPECT_EQ(c.send().status, c.status) << c.name;
    EXPECT_TRUE(databaseState() == before) << "a refused edit reached the database";

    // A picture replaced meanwhile: the second operator's stale upload is refused too.
    const long long beforeUpload = latestVersion(first);
    ASSERT_EQ(upload("icons", "com.orbel.weighinrun", makeJpeg(192, 192), first, beforeUpload).status, 200);
    const std::string afterFirst = databaseState();
    const std::string pictureAfterFirst = readFile(picture("icons", "com.orbel.weighinrun"));
    EXPECT_FALSE(pictureAfterFirst == pictureBefore);
    // Another size gives other bytes than the picture saved just before, so the file comparison
    // below would notice if this upload had got through.
    const Reply staleUpload = upload("icons", "com.orbel.weighinrun", makeJpeg(200, 200), second, beforeUpload);
    EXPECT_EQ(staleUpload.status, 409);
    EXPECT_NE(staleUpload.json().value("error", "").find("yours is the picture you sent"), std::string::npos)
        << staleUpload.body;
    EXPECT_TRUE(databaseState() == afterFirst);
    EXPECT_TRUE(readFile(picture("icons", "com.orbel.weighinrun")) == pictureAfterFirst);
    // So is a stale restore: the gap was saved after the version it names.
    const Json rows =
        exchange(port(), "GET", "/studio/api/history/com.orbel.weighinrun", "", {second.first}).json()["rows"];
    // The rows come newest first, so the last one is the oldest change, the gap of 20. The next
    // line makes sure of that before its id is used for the restore.
    const std::string gapRow = std::to_string(rows.back()["id"].get<long long>());
    ASSERT_EQ(rows.back()["field"], "basicsettings.delayInAds");
    EXPECT_EQ(change("history/" + gapRow + "/restore", "", second, "application/json", seen).status, 409);
    EXPECT_TRUE(databaseState() == afterFirst);

    // Another field, from the same old version, is no conflict; nor is the very value saved meanwhile.
    EXPECT_EQ(change("settings/1", R"({"adsNetworkPriority": 1, "delayInAds": 20})", second, "application/json", seen)
                  .status,
              200);
    EXPECT_EQ(Json::parse(settingsScript())[0]["adsNetworkPriority"], 1);
    // Taking the newer version from the refusal, the operator may save over it.
    EXPECT_EQ(change("settings/1", R"({"delayInAds": 30})", second, "application/json", refused["version"].get<long long>()).status, 200);
    EXPECT_EQ(Json::parse(settingsScript())[0]["delayInAds"], 30);
}

// Each saved setting and replaced picture has a history row; restoring one puts the earlier value
// or the very bytes of the earlier picture back where the game fetches them, as a change of its own.
TEST_P(DashboardApiOverStores, HistoryKeepsEveryChangeAndARestoreBringsItBack) {
    const auto session = login();
    const std::string package = "com.orbel.stackrush";
    const std::string settingsBefore = settingsScript(package);
    // The picture as the image host serves it before any upload. It must not be empty, or the
    // later comparison after the restore would succeed with no picture at all.
    const std::string originalIcon = served("icons", package);
    ASSERT_FALSE(originalIcon.empty());
    ASSERT_EQ(change("settings/2", R"({"delayInAds": 12, "moregamesAd": ["com.orbel.colorhop"]})", session).status, 200);
    ASSERT_EQ(upload("icons", package, makeJpeg(192, 192), session).status, 200);
    ASSERT_EQ(change("games/2", R"({"appStoreId": "1700000002"})", session).status, 200);

    const auto history = [&] {
        return exchange(port(), "GET", "/studio/api/history/" + package, "", {session.first}).json();
    };
    Json rows = history()["rows"];
    // One row per field and not per request: the settings change gives two, the upload one and the
    // store number one.
    ASSERT_EQ(rows.size(), 4u) << rows.dump();
    std::map<std::string, Json> byField;
    for (const auto& row : rows) byField.emplace(row["field"], row);
    EXPECT_EQ(byField["basicsettings.delayInAds"]["old"], "100");
    EXPECT_EQ(byField["basicsettings.delayInAds"]["new"], "12");
    EXPECT_EQ(byField["basicsettings.delayInAds"]["who"], "Tess");
    EXPECT_EQ(byField["gamesdata.appStoreId"]["old"], "1600000002");
    const Json& icon = byField["picture icons"];
    EXPECT_EQ(icon["oldPicture"]["bytes"], originalIcon.size());
    EXPECT_EQ(icon["oldPicture"]["width"], 192);
    EXPECT_EQ(icon["oldPicture"]["hash"].get<std::string>().size(), 64u);
    EXPECT_EQ(icon["newPicture"]["bytes"], served("icons", package).size());
    // The row's old value is also the name under which the replaced picture is stored, and the
    // operator fetches it from there. The same address without the session is refused below.
    const Reply kept = exchange(port(), "GET", "/studio/api/stored/" + icon["old"].get<std::string>() + ".jpg", "",
                                {session.first});
    EXPECT_TRUE(kept.body == originalIcon) << "the replaced picture is kept as it was";
    EXPECT_EQ(exchange(port(), "GET", "/studio/api/stored/" + icon["old"].get<std::string>() + ".jpg").status, 401);

    // Each restore goes through change() and so names the newest version, including the one made
    // by the restore before it.
    const auto restore = [&](const Json& row) {
        return change("history/" + std::to_string(row["id"].get<long long>()) + "/restore", "", session);
    };
    for (const char* field : {"basicsettings.delayInAds", "basicsettings.moregamesAd", "gamesdata.appStoreId",
                              "picture icons"}) {
        const Reply done = restore(byField[field]);
        EXPECT_EQ(done.status, 200) << field << ": " << done.body;
    }
    EXPECT_EQ(settingsScript(package), settingsBefore) << "the game's settings reply is byte for byte as before";
    EXPECT_TRUE(served("icons", package) == originalIcon) << "the image host serves the very bytes from before";
    EXPECT_EQ(Json::parse(gamesScript())[1]["appStoreId"], "1600000002");

    rows = history()["rows"];
    // A restore is a change with a row of its own: the first four rows stay and four are added.
    // The new ones come first in the list, so indexes 0 to 3 are those that name the row they were
    // restored from.
    ASSERT_EQ(rows.size(), 8u);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(rows[i]["restoredFrom"].is_null()) << rows[i].dump();
    // The restored picture is logged under the field "picture icons (restored)", written here with
    // its spaces as %20. It therefore does not mix with the upload's own entry, and the total is
    // 1.
    const Json log = exchange(port(), "GET", "/studio/api/log?game=" + package + "&field=picture%20icons%20(restored)",
                              "", {session.first})
                         .json();
    EXPECT_EQ(log["total"], 1);

    // A restore that cannot be: no such row, and one whose value names a game no longer listed.
    const std::string before = databaseState();
    EXPECT_EQ(change("history/999/restore", "", session).status, 404);
    EXPECT_TRUE(databaseState() == before);
}

// A game that others still promote is not removed; another one is archived with its rows and
// pictures, the game's scripts and the image host forget it, and restoring it brings back the
// very same replies and bytes.
TEST_P(DashboardApiOverStores, ARemovedGameIsArchivedAndComesBackAsItWas) {
    const auto session = login();
    const std::string before = databaseState();
    // The demonstration data lets another game promote this one. Removing it would leave that
    // game's settings pointing at a game no longer listed, so the refusal names the game that has
    // to be changed first.
    const Reply promoted = change("remove/com.orbel.stackrush", "", session);
    EXPECT_EQ(promoted.status, 409);
    EXPECT_NE(promoted.json().value("error", "").find("still promoted by com.orbel.colorhop"), std::string::npos)
        << promoted.body;
    EXPECT_EQ(change("remove/com.other.game", "", session).status, 404);
    EXPECT_TRUE(databaseState() == before) << "a refused removal changed the database";

    const std::string package = "com.orbel.newgame";
    ASSERT_EQ(change("games", R"({"packageName": "com.orbel.newgame", "appStoreId": "1600000009"})", session).status,
              201);
    // The five demonstration games hold the rows 1 to 5, so the game just added is row 6.
    ASSERT_EQ(change("settings/6", R"({"delayInAds": 33})", session).status, 200);
    ASSERT_EQ(upload("menuads", package, makeJpeg(720, 1280), session).status, 200);
    const std::string settingsBefore = settingsScript(package);
    const std::string gamesBefore = gamesScript();
    const std::string menuAd = served("menuads", package);
    ASSERT_FALSE(menuAd.empty());
    // The new game had no menu ad before its first: there is none to restore.
    const Json first =
        exchange(port(), "GET", "/studio/api/history/" + package, "", {session.first}).json()["rows"][0];
    // The upload was the last change, so it is the newest history row. Its earlier state is "no
    // picture", and restoring that is refused with 400 while the uploaded picture stays in place.
    ASSERT_EQ(first["field"], "picture menuads");
    const std::string withMenuAd = databaseState();
    const Reply nothingBefore = change("history/" + std::to_string(first["id"].get<long long>()) + "/restore", "", session);
    EXPECT_EQ(nothingBefore.status, 400);
    EXPECT_NE(nothingBefore.json()["errors"].value("picture", "").find("no picture before"), std::string::npos);
    EXPECT_TRUE(databaseState() == withMenuAd);
    EXPECT_TRUE(served("menuads", package) == menuAd);

    const Reply removed = change("remove/" + package, "", session);
    ASSERT_EQ(removed.status, 200) << removed.body;
    // To the game's script the removed game no longer exists. The same is then checked in the
    // games list and at the image host, since rows and pictures are kept in different places.
    EXPECT_NE(settingsScript(package).find("Not Found"), std::string::npos);
    EXPECT_EQ(gamesScript().find(package), std::string::npos);
    EXPECT_EQ(exchange(port(), "GET", "/mobilegames/datagames/imgads/menuads/" + package + ".jpg").status, 404);
    const Json state = exchange(port(), "GET", "/studio/api/state", "", {session.first}).json();
    ASSERT_EQ(state["archive"].size(), 1u);
    EXPECT_EQ(state["archive"][0]["game"], package);
    EXPECT_EQ(state["archive"][0]["who"], "Tess");

    // The removal's reply gives the number of the archive entry, which the restore takes in place
    // of the package name.
    const std::string id = std::to_string(removed.json()["archived"].get<long long>());
    ASSERT_EQ(change("archive/" + id + "/restore", "", session).status, 200);
    EXPECT_EQ(settingsScript(package), settingsBefore);
    EXPECT_EQ(gamesScript(), gamesBefore) << "the games list's reply is byte for byte as before";
    EXPECT_TRUE(served("menuads", package) == menuAd);
    // The two rows are the gap and the menu ad from before the removal. Adding, removing and
    // restoring the game therefore leave no rows in this history.
    EXPECT_EQ(exchange(port(), "GET", "/studio/api/history/" + package, "", {session.first}).json()["rows"].size(), 2u)
        << "the history stays with the game";

    const std::string restored = databaseState();
    // The entry is used up by the first restore. A second one finds nothing, so it cannot add the
    // game's rows twice.
    EXPECT_EQ(change("archive/" + id + "/restore", "", session).status, 404) << "restored once";
    EXPECT_TRUE(databaseState() == restored);
}

// The menu ads are a picture folder of their own: the game shows them full screen on a portrait
// phone, so a landscape picture is refused; a progressive upload is stored as a baseline JPEG,
// which the game decodes at any size.
TEST_F(DashboardApi, MenuAdsAndProgressivePicturesFollowTheGamesRules) {
    const auto session = login();
    const std::string package = "com.orbel.weighinrun";
    // May be empty if the game has no menu ad yet. The comparison after the refused uploads holds
    // in either case.
    const std::string before = served("menuads", package);
    const Reply landscape = upload("menuads", package, makeJpeg(1280, 720), session);
    EXPECT_EQ(landscape.status, 400);
    EXPECT_NE(landscape.json()["errors"].value("picture", "").find("720x1280, so it needs about that shape"),
              std::string::npos)
        << landscape.body;
    // 300x533 is close to the 9:16 shape asked for, so the refusal has to be about the size, and
    // the message names the smallest one allowed.
    const Reply small = upload("menuads", package, makeJpeg(300, 533), session);
    EXPECT_NE(small.json()["errors"].value("picture", "").find("at least 360x640"), std::string::npos) << small.body;
    EXPECT_TRUE(served("menuads", package) == before);

    const std::string progressive = makeProgressiveJpeg(2400, 4000);  // more pixels than the game holds whole
    // Checks the test's own material: if the encoder had written a baseline JPEG, the check after
    // the upload would pass without proving anything.
    ASSERT_TRUE(isProgressive(progressive));
    const Reply stored = upload("menuads", package, progressive, session);
    ASSERT_EQ(stored.status, 200) << stored.body;
    const std::string kept = served("menuads", package);
    // The stored picture is converted, yet its size must stay 2400x4000. A server that shrank
    // large uploads to suit the game would fail the next check.
    EXPECT_FALSE(isProgressive(kept));
    EXPECT_EQ(decodedSize(kept), (std::pair<int, int>(2400, 4000)));
    const Json state = exchange(port(), "GET", "/studio/api/state", "", {session.first}).json();
    EXPECT_EQ(state["pictures"][package]["menuads"]["height"], 4000);
}

// Logins and failed logins are in the change log, which filters by game, field and operator and
// comes in pages.
TEST_P(DashboardApiOverStores, TheChangeLogFiltersAndPagesAndHoldsLogins) {
    const std::string json = "Content-Type: application/json";
    // Sent before the real login and with a wrong token, so this name never gets a session. It
    // still appears below as the one who tried, with the address in the "new" column.
    exchange(port(), "POST", "/studio/api/login", R"({"token":"guess","name":"Mallory"})", {json});
    const auto session = login();
    // Seven different values give seven rows for one game, and the change to settings/4 after the
    // loop adds one for another game that the filter has to leave out.
    for (int gap = 1; gap <= 7; ++gap) {
        ASSERT_EQ(change("settings/3", "{\"delayInAds\": " + std::to_string(gap) + "}", session).status, 200);
    }
    ASSERT_EQ(change("settings/4", R"({"delayInAds": 3})", session).status, 200);
    const auto log = [&](const std::string& query) {
        return exchange(port(), "GET", "/studio/api/log?" + query, "", {session.first}).json();
    };
    const Json failed = log("field=login%20failed");
    ASSERT_EQ(failed["total"], 1);
    EXPECT_EQ(failed["rows"][0]["who"], "Mallory");
    EXPECT_EQ(failed["rows"][0]["new"], "127.0.0.1");
    EXPECT_EQ(log("field=login")["rows"][0]["who"], "Tess");

    // The total counts all matching rows and not the page, so it is 7 while three rows are
    // returned. A pager needs both numbers.
    const Json first = log("game=com.orbel.colorhop&field=basicsettings.delayInAds&who=Tess&limit=3");
    EXPECT_EQ(first["total"], 7);
    ASSERT_EQ(first["rows"].size(), 3u);
    EXPECT_EQ(first["rows"][0]["new"], "7") << "newest first";
    // Skipping 6 of 7 rows leaves a last page with one row, which is the oldest change, the gap of
    // 1.
    const Json last = log("game=com.orbel.colorhop&limit=3&offset=6");
    ASSERT_EQ(last["rows"].size(), 1u);
    EXPECT_EQ(last["rows"][0]["new"], "1");
    EXPECT_EQ(log("who=Nobody")["total"], 0);
    // Decoded, the filter reads com.orbel.colorhop' OR '1'='1. Pasted into the query text it would
    // match all rows, while bound as a value it is the name of a game that does not exist.
    EXPECT_EQ(log("game=com.orbel.colorhop%27%20OR%20%271%27=%271")["total"], 0) << "a filter is a value, never SQL";
    const Json all = log("limit=abc");
    EXPECT_EQ(all["limit"], 50) << "a limit that is no number gives the default page";
    // The list of operators is meant for choosing a filter, so it includes the name from a failed
    // login, which has log rows like the others.
    EXPECT_NE(std::find(all["operators"].begin(), all["operators"].end(), "Mallory"), all["operators"].end());
}

// A studio.db written before the history existed (three tables, no schema version) opens with its
// rows and change log intact, answers the game as before, and gains the history.
TEST(DashboardDatabase, AnOlderDatabaseFileIsUpgradedAndKeepsItsRows) {
    testsupport::TempFolder folder("weighin-dashboard-upgrade");
    const auto data = folder.path() / "studio";
    std::filesystem::create_directories(data);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "studio.db").c_str(), &db), SQLITE_OK);
    // Written out in full and not taken from the server's code, because the old layout must stay
    // fixed while the current one moves on. Each table gets one row to look for after the upgrade.
    const char* oldFile = R"sql(
CREATE TABLE basicsettings (sno INTEGER PRIMARY KEY, adsVisibility INTEGER NOT NULL DEFAULT 0,
  packageName TEXT NOT NULL, bigAd TEXT NOT NULL DEFAULT '', smallAd TEXT NOT NULL DEFAULT '',
  featureAd TEXT NOT NULL DEFAULT '', exitAd TEXT NOT NULL DEFAULT '', moregamesAd TEXT NOT NULL DEFAULT '',
  disableAdsVersions TEXT NOT NULL DEFAULT '', delayInAds INTEGER NOT NULL DEFAULT 0,
  adsNetworkPriority INTEGER NOT NULL DEFAULT 0);
CREATE TABLE gamesdata (sno INTEGER PRIMARY KEY, packageName TEXT NOT NULL, appStoreId TEXT NOT NULL DEFAULT '');
CREATE TABLE audit (id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')), who TEXT NOT NULL, game TEXT NOT NULL,
  field TEXT NOT NULL, old TEXT NOT NULL, new TEXT NOT NULL);
INSERT INTO basicsettings VALUES (4, 1, 'com.orbel.old', '', '', '', '', '', '', 25, 0);
INSERT INTO gamesdata VALUES (4, 'com.orbel.old', '42');
INSERT INTO audit (who, game, field, old, new) VALUES ('Ann', 'com.orbel.old', 'basicsettings.delayInAds', '5', '25');
)sql";
    ASSERT_EQ(sqlite3_exec(db, oldFile, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the server starts, so that the upgrade has the file to itself.
    sqlite3_close(db);

    // The demonstration data is switched off, so what the server answers afterwards can only come
    // from the old file.
    studio::StudioServerProcess server({.dataFolder = data, .seedDemo = false});
    const auto script = [&] {
        return exchange(server.port(), "POST", "/orbel/mobile/db/getgamesettings.php",
                        "tablename=basicsettings&packageName=com.orbel.old",
                        {"Content-Type: application/x-www-form-urlencoded"})
            .body;
    };
    // The whole reply is compared as text, so the order of the keys counts as well as the values,
    // and numbers have to stay numbers.
    EXPECT_EQ(script(),
              R"([{"sno":4,"adsVisibility":1,"packageName":"com.orbel.old","bigAd":"","smallAd":"","featureAd":"",)"
              R"("exitAd":"","moregamesAd":"","disableAdsVersions":"","delayInAds":25,"adsNetworkPriority":0}])");
    std::string token = readFile(data / "operator-token");
    token.pop_back();
    const Reply login = exchange(server.port(), "POST", "/studio/api/login",
                                 Json{{"token", token}, {"name", "Tess"}}.dump(), {"Content-Type: application/json"});
    const std::string cookie = "Cookie: " + login.header("set-cookie").substr(0, login.header("set-cookie").find(';'));
    const std::string csrf = login.json().value("csrf", "");
    const Json log = exchange(server.port(), "GET", "/studio/api/log?who=Ann", "", {cookie}).json();
    EXPECT_EQ(log["total"], 1) << "the old change log is kept";
    // The old file knew no versions, so an operator who has just opened it stands at version 0,
    // and an edit based on that is accepted.
    const Reply changed = exchange(server.port(), "POST", "/studio/api/settings/4", R"({"delayInAds": 26})",
                                   {cookie, "X-CSRF-Token: " + csrf, "Content-Type: application/json", "If-Match: 0"});
    EXPECT_EQ(changed.status, 200) << changed.body;
    // The old change log row is still shown in the log but is not turned into history, so the one
    // row here is the edit just made.
    EXPECT_EQ(exchange(server.port(), "GET", "/studio/api/history/com.orbel.old", "", {cookie}).json()["rows"].size(), 1u);

    sqlite3_open_v2((data / "studio.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT version FROM schemaVersion", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), studio::StudioDatabase::kSchemaVersion);
    // The statement is finalized before the close, because sqlite3_close refuses to close a
    // connection that still has unfinished statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Every route of the server's one table, sent to the real server as the table describes it:
// operator routes refuse a caller without a session (and changes one without the CSRF token),
// every route refuses a body over its limit and one of another type before reading it, and each
// reply forbids content sniffing.
TEST_F(DashboardApi, EveryRouteOfTheTableHoldsItsAccessAndBodyRules) {
    testsupport::TempFolder tableFolder("weighin-dashboard-table");
    // This service is never sent a request. It is created in a folder of its own to read the route
    // table, while the requests go to the fixture's server process. It has to outlive the loop,
    // which holds pointers to its routes.
    const studio::StudioService service({.dataFolder = tableFolder.path() / "studio"});
    const auto session = login();
    const auto routes = service.routes().routes();
    // With an empty table the loop would pass without a single check.
    ASSERT_GE(routes.size(), 10u);
    for (const studio::Route* route : routes) {
        const std::string name = route->method + " " + route->pattern;
        // Compares addresses, so a route whose example is caught by a different pattern is
        // noticed. Otherwise the checks below would test that other route under this one's name.
        ASSERT_EQ(service.routes().find(route->method, route->example), route) << name << ": its example is its own";
        const auto send = [&](const std::vector<std::string>& headers, const std::string& body = "") {
            const Reply reply = exchange(port(), route->method, route->example, body, headers);
            EXPECT_EQ(reply.header("x-content-type-options"), "nosniff") << name;
            return reply.status;
        };
        // A route that lists no content types gets a neutral one, so the other checks can send the
        // header in the same way for all routes.
        const std::string type = route->body.contentTypes.empty() ? "application/octet-stream"
                                                                  : route->body.contentTypes.front();
        const std::string tooLong = "Content-Length: " + std::to_string(route->body.maxBytes + 1);
        // The headers alone, a byte over the limit: judged before the body is sent.
        const Reply over = [&] {
            // A plain socket is used because the declared length and the bytes sent must disagree:
            // the headers promise a body and none follows. A server that waited for it would not
            // answer, and the status would stay other than 413.
            const int fd = testsupport::connectFromLoopback(port());
            const std::string text = route->method + " " + route->example + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                     session.first + "\r\nX-CSRF-Token: " + session.second + "\r\nContent-Type: " +
                                     type + "\r\n" + tooLong + "\r\n\r\n";
            ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            std::string raw;
            char buffer[4096];
            pollfd entry{fd, POLLIN, 0};
            // Reads until the server closes the connection or stays silent for five seconds, so a
            // missing answer fails the test and does not hang it.
            while (::poll(&entry, 1, 5000) > 0) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                raw.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(fd);
            Reply reply;
            // In "HTTP/1.1 413 ..." the version takes eight characters and a space follows, so the
            // status is the three digits from index 9. A shorter answer is left without a status.
            if (raw.size() > 12) reply.status = std::stoi(raw.substr(9, 3));
            return reply;
        }();
        EXPECT_EQ(over.status, 413) << name << ": a body over " << route->body.maxBytes << " bytes";
        if (!route->body.contentTypes.empty()) {
            // One byte is well within the limit, so the type is what is refused. Requests that
            // carry both session and token are sent here only to be refused with 413 or 415, so
            // even the logout route does not end the session the loop depends on.
            EXPECT_EQ(send({session.first, "X-CSRF-Token: " + session.second, "Content-Type: text/x-other"}, "x"), 415)
                << name;
        }
        if (route->caller != studio::Caller::Anyone) {
            EXPECT_EQ(send({"Content-Type: " + type}), 401) << name << ": without a session";
        }
        // The session is valid and the type accepted, which leaves the missing CSRF token as the
        // reason. Routes that merely read are not held to this rule and are checked for the
        // session alone.
        if (route->caller == studio::Caller::Change) {
            EXPECT_EQ(send({session.first, "Content-Type: " + type}), 403) << name << ": without the CSRF token";
        }
    }
}

}  // namespace
