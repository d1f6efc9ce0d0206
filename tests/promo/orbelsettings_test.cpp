// OrbelSettings against a real studio-server on a loopback port (and a scripted client where
// the order of completions matters): the record in force, the announcements, logs and trace.
#include "promo/orbelsettings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "backends/net/curl_http_client.h"
#include "fake_http_client.h"
#include "loopback.h"
#include "record_printing.h"
#include "settings_world.h"
#include "studio_server_process.h"
#include "temp_folder.h"

namespace {

using backends::CurlHttpClient;
using RealWorld = testsupport::SettingsWorld<CurlHttpClient>;
using ScriptedWorld = testsupport::SettingsWorld<testsupport::FakeHttpClient>;

// Each row serves one case and is found by its packageName. Row 1 fills every column, row 2 has
// brackets inside texts, rows 3 to 5 vary the disabled versions and row 6 turns advertising off.
// The trailing space in row 5 is deliberate: it makes the text differ from "1.0.0".
constexpr const char* kSchema = R"sql(
CREATE TABLE basicsettings (sno INTEGER PRIMARY KEY, adsVisibility INTEGER, packageName TEXT, bigAd TEXT,
  smallAd TEXT, featureAd TEXT, exitAd TEXT, moregamesAd TEXT, disableAdsVersions TEXT, delayInAds INTEGER,
  adsNetworkPriority INTEGER);
CREATE TABLE gamesdata (sno INTEGER PRIMARY KEY, packageName TEXT, appStoreId TEXT);
INSERT INTO basicsettings VALUES
  (1, 1, 'com.orbel.weighinrun', 'com.orbel.stackrush', 'com.orbel.colorhop', 'f', 'e', 'a|b||c', '0.9.0', 25, 1),
  (2, 1, 'test.brackets', '[big] ad', '[[icon]]', '', '', '[a]|b', '', 5, 0),
  (3, 1, 'test.version.exact', '', '', '', '', '', '1.0.0', 5, 0),
  (4, 1, 'test.version.list', '', '', '', '', '', '0.9.0|1.0.0|1.0.1', 5, 0),
  (5, 1, 'test.version.prefix', '', '', '', '', '', '1.0.0 ', 5, 0),
  (6, 0, 'test.ads.off', '', '', '', '', '', '', 5, 0);
)sql";

// An older table without the delayInAds column: its rows arrive without that member.
constexpr const char* kSchemaWithoutDelay = R"sql(
CREATE TABLE basicsettings (sno INTEGER PRIMARY KEY, adsVisibility INTEGER, packageName TEXT, bigAd TEXT);
INSERT INTO basicsettings VALUES (1, 1, 'com.orbel.weighinrun', 'com.orbel.stackrush');
)sql";

// Returns nothing because the fatal assertions of GoogleTest can be used only in void functions.
// SQLite creates the database file when it opens it, but not the folder, so the folder is made
// first.
void writeDatabase(const std::filesystem::path& folder, const char* sql) {
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "studio.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before it is freed, and it stays null when the statements succeed. The
    // result is asserted only after closing, since a failing assertion returns at once and would
    // leave the connection open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << message;
}

// The database is written before the server starts, and demo seeding is off, so the rows in `sql`
// are the ones the tests get to see.
std::unique_ptr<studio::StudioServerProcess> startServer(const std::filesystem::path& folder, const char* sql,
                                                         std::vector<std::string> arguments = {}) {
    writeDatabase(folder, sql);
    return std::make_unique<studio::StudioServerProcess>(studio::StudioServerProcess::Options{
        .dataFolder = folder, .seedDemo = false, .extraArguments = std::move(arguments)});
}

// The record a scene configures; differs from every server row in every field.
OrbelBasicGameSettingsData configuredRecord() {
    OrbelBasicGameSettingsData data;
    data.sno = 99;
    data.adsVisibility = 1;
    data.packageName = "configured";
    data.bigAd = "configured.big";
    data.delayInAds = 30;
    return data;
}

// The server is shared by the suite, while each test gets its own client and world, so messages
// and log lines do not carry over from one test to the next.
class OrbelSettingsServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testsupport::TempFolder>("weighin-settings");
        server_ = startServer(folder_->path() / "studio", kSchema);
    }
    static void TearDownTestSuite() {
        // Reset before the folder, because the server's database lies inside it.
        server_.reset();
        folder_.reset();
    }

    // Loads the component pointed at `baseUrl`, fetching for `package`.
    OrbelSettings& load(const std::string& baseUrl, const std::string& package = "com.orbel.weighinrun") {
        // The link ends in a slash because the component appends its script folder directly: with
        // the default folder, ".../orbel/mobile/" becomes ".../orbel/mobile/db/".
        return world.load([&](OrbelSettings& settings) {
            settings.gameSettingsLink = baseUrl + "/orbel/mobile/";
            settings.basicGameSettings.basicSettings = configuredRecord();
            settings.applicationPackageName = package;
        });
    }

    static inline std::unique_ptr<testsupport::TempFolder> folder_;
    static inline std::unique_ptr<studio::StudioServerProcess> server_;
    // Declared before the world that refers to it, so it is destroyed after it.
    CurlHttpClient http;
    RealWorld world{http};
};

TEST_F(OrbelSettingsServer, FetchFillsTheRecordAndAnnouncesSuccess) {
    OrbelSettings& settings = load(server_->baseUrl());
    EXPECT_EQ(OrbelSettings::dbLink, server_->baseUrl() + "/orbel/mobile/db/") << "set at creation";
    // The static record goes through three states: a blank one after loading, the configured one
    // once the first step starts the component, and the server's row when the reply has landed.
    EXPECT_EQ(OrbelSettings::basicSettings, OrbelBasicGameSettingsData{}) << "a new record until the component starts";
    world.step();
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord()) << "the configured record while the fetch runs";

    ASSERT_TRUE(world.runUntilHeard(1));
    EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
    // Filled by position, in the order of the table's columns, so the values can be compared with
    // row 1 of `kSchema` from left to right.
    const OrbelBasicGameSettingsData expected{
        1, 1, "com.orbel.weighinrun", "com.orbel.stackrush", "com.orbel.colorhop", "f", "e", "a|b||c", "0.9.0", 25, 1};
    EXPECT_EQ(OrbelSettings::basicSettings, expected);
    EXPECT_EQ(settings.basicGameSettings.basicSettings, expected);
    EXPECT_EQ(world.recordWhenHeard.at(0), expected) << "listeners read the new record when told";

    const auto info = world.logLines("info");
    ASSERT_EQ(info.size(), 2u);
    EXPECT_TRUE(info[0].starts_with("Response:[{\"sno\":1,")) << info[0];
    EXPECT_TRUE(info[1].starts_with("Form upload complete! [{\"sno\":1,")) << info[1];
    EXPECT_TRUE(world.logLines("error").empty());

    const auto http = world.world.trace().linesOf("http");
    // One fetch leaves two trace lines, one when it is sent and one when it ends. Any other number
    // would mean an extra or an unfinished request.
    ASSERT_EQ(http.size(), 2u);
    const std::string url = server_->baseUrl() + "/orbel/mobile/db/getgamesettings.php";
    EXPECT_EQ(http[0]["method"], "POST");
    EXPECT_EQ(http[0]["url"], url);
    EXPECT_EQ(http[0]["outcome"], "sent");
    EXPECT_EQ(http[1]["url"], url);
    EXPECT_EQ(http[1]["outcome"], "ok");
    EXPECT_EQ(http[1]["status"], 200);
}

TEST_F(OrbelSettingsServer, NotFoundKeepsTheConfiguredRecordAndAnnouncesSuccess) {
    load(server_->baseUrl(), "com.orbel.notonserver");
    ASSERT_TRUE(world.runUntilHeard(1));
    // A package the server does not know is no failure: the request was answered, so the listeners
    // hear "Success" although the record stays as configured.
    EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord());
    EXPECT_EQ(world.logLines("info").back(), "Form upload complete! Not Found");
}

TEST_F(OrbelSettingsServer, BracketsInsideTextsVanish) {
    // Square brackets are dropped from the reply, those inside column values included: "[[icon]]"
    // arrives as "icon" and "[a]|b" as "a|b". Texts stored on the server therefore cannot carry
    // brackets.
    load(server_->baseUrl(), "test.brackets");
    ASSERT_TRUE(world.runUntilHeard(1));
    EXPECT_EQ(OrbelSettings::basicSettings.bigAd, "big ad");
    EXPECT_EQ(OrbelSettings::basicSettings.smallAd, "icon");
    EXPECT_EQ(OrbelSettings::basicSettings.moregamesAd, "a|b");
}

// The disabled versions are compared as one whole text and not split at the bars:
// "0.9.0|1.0.0|1.0.1" contains 1.0.0 but does not equal it, so ads stay allowed, and so does
// "1.0.0 " with its space. Visibility 0 forbids ads whatever the version text says.
TEST_F(OrbelSettingsServer, VersionRuleNeedsTheWholeVersionText) {
    struct Case {
        const char* package;
        bool adsAllowed;
    };
    for (const Case c :
         {Case{"test.version.exact", false}, Case{"test.version.list", true}, Case{"test.version.prefix", true},
          Case{"test.ads.off", false}, Case{"com.orbel.weighinrun", true}}) {
        // Each case gets a fresh client and world, so `heard` starts empty and the first message
        // belongs to this package.
        CurlHttpClient client;
        RealWorld caseWorld(client);
        caseWorld.load([&](OrbelSettings& settings) {
            settings.gameSettingsLink = server_->baseUrl() + "/orbel/mobile/";
            settings.applicationPackageName = c.package;
        });
        ASSERT_TRUE(caseWorld.runUntilHeard(1)) << c.package;
        EXPECT_EQ(caseWorld.heard[0], "Success");
        EXPECT_EQ(OrbelSettings::basicSettings.adsAllowed("1.0.0"), c.adsAllowed) << c.package;
    }
}

TEST_F(OrbelSettingsServer, TwoFetchesInFlightEachNotify) {
    OrbelSettings& settings = load(server_->baseUrl());
    // The first step sends the component's own fetch, so the two calls below bring the number in
    // flight to three.
    world.step();
    settings.FetchGameData("test.brackets");
    settings.FetchGameData("com.orbel.notonserver");
    ASSERT_TRUE(world.runUntilHeard(3));
    // Gives a fourth message thirty more frames to turn up. The result is ignored on purpose,
    // because the exact comparison below fails if a fetch was announced twice.
    world.runUntilHeard(4, 30);
    EXPECT_EQ(world.heard, (std::vector<std::string>{"Success", "Success", "Success"}));
    // Three fetches with two trace lines each, one for sending and one for the end.
    EXPECT_EQ(world.world.trace().linesOf("http").size(), 6u);
}

TEST_F(OrbelSettingsServer, NoServerAnnouncesTheTransportError) {
    load("http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()));
    ASSERT_TRUE(world.runUntilHeard(1));
    EXPECT_TRUE(world.heard[0].starts_with("Couldn't connect to server")) << world.heard[0];
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord());
    EXPECT_EQ(world.logLines("error"), std::vector<std::string>{world.heard[0]});
    // The reply line is logged even when no reply came, with nothing after the colon, while the
    // completion line is missing because the fetch failed.
    EXPECT_EQ(world.logLines("info"), std::vector<std::string>{"Response:"});
    const auto http = world.world.trace().linesOf("http");
    ASSERT_EQ(http.size(), 2u);
    EXPECT_EQ(http[1]["outcome"], "error");
    EXPECT_EQ(http[1]["error"], world.heard[0]);
}

// Loads the component against `server`'s settings script, with the configured record in force.
OrbelSettings& loadFrom(RealWorld& world, const studio::StudioServerProcess& server) {
    // Leaves the package identifier alone. `ReplyWithoutDelayInAdsGivesZero` depends on its value,
    // as the server there must find the row of com.orbel.weighinrun.
    return world.load([&](OrbelSettings& s) {
        s.gameSettingsLink = server.baseUrl() + "/orbel/mobile/";
        s.basicGameSettings.basicSettings = configuredRecord();
    });
}

TEST(OrbelSettingsServerFailures, HttpErrorStatusIsAnnouncedLikeATransportError) {
    // Declared before the server so that it is destroyed after it; the same order holds in the
    // tests below.
    testsupport::TempFolder folder("weighin-settings-500");
    const auto server = startServer(folder.path(), kSchema, {"--fail-status", "500"});
    CurlHttpClient http;
    RealWorld world(http);
    loadFrom(world, *server);
    ASSERT_TRUE(world.runUntilHeard(1));
    EXPECT_EQ(world.heard, std::vector<std::string>{"HTTP/1.1 500 Internal Server Error"});
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord());
    EXPECT_EQ(world.logLines("error"), std::vector<std::string>{"HTTP/1.1 500 Internal Server Error"});
}

TEST(OrbelSettingsServerFailures, ReplyThatIsNotJsonAnnouncesTheParseError) {
    testsupport::TempFolder folder("weighin-settings-html");
    const auto server = startServer(folder.path(), kSchema, {"--fixed-reply", "<html>maintenance</html>"});
    CurlHttpClient http;
    RealWorld world(http);
    OrbelSettings& settings = loadFrom(world, *server);
    ASSERT_TRUE(world.runUntilHeard(1));
    ASSERT_EQ(world.heard.size(), 1u);
    EXPECT_TRUE(world.heard[0].find("parse error") != std::string::npos) << world.heard[0];
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord());
    EXPECT_EQ(settings.basicGameSettings.basicSettings, configuredRecord());
    EXPECT_EQ(world.logLines("error"), std::vector<std::string>{world.heard[0]});
    // The raw reply is logged before it is parsed, so it can be read in the log even though
    // parsing fails. No completion line follows it.
    EXPECT_EQ(world.logLines("info"), std::vector<std::string>{"Response:<html>maintenance</html>"});
}

TEST(OrbelSettingsServerFailures, ReplyWithoutDelayInAdsGivesZero) {
    testsupport::TempFolder folder("weighin-settings-nodelay");
    const auto server = startServer(folder.path(), kSchemaWithoutDelay);
    CurlHttpClient http;
    RealWorld world(http);
    loadFrom(world, *server);
    ASSERT_TRUE(world.runUntilHeard(1));
    EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
    EXPECT_EQ(OrbelSettings::basicSettings.bigAd, "com.orbel.stackrush");
    // The configured record has a delay of 30, so the 0 shows that a reply fills a new record and
    // is not merged over the one in force.
    EXPECT_EQ(OrbelSettings::basicSettings.delayInAds, 0) << "absent members take the new record's value";
    EXPECT_EQ(OrbelSettings::basicSettings.disableAdsVersions, "");
}

TEST(OrbelSettingsServerFailures, ReplyPastTheCapIsAnnouncedAndNotRead) {
    // A valid row, but longer than any settings row has reason to be.
    const std::string longRow = R"([{"sno":1,"adsVisibility":0,"moregamesAd":")" + std::string(70'000, 'g') + R"("}])";
    testsupport::TempFolder folder("weighin-settings-long");
    const auto server = startServer(folder.path(), kSchema, {"--fixed-reply", longRow});
    CurlHttpClient http;
    RealWorld world(http);
    loadFrom(world, *server);
    ASSERT_TRUE(world.runUntilHeard(1));
    // The reply is 70046 bytes long, 70000 of them the repeated letter, against a cap of 65536.
    // Its visibility is 0 where the configured record has 1, so a row that was read after all
    // would show in the next check.
    EXPECT_EQ(world.heard, std::vector<std::string>{"reply larger than 65536 bytes"});
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord());
    EXPECT_EQ(world.logLines("error"), std::vector<std::string>{"reply larger than 65536 bytes"});
}

// With a scripted client the test decides which reply lands first.
class OrbelSettingsScripted : public ::testing::Test {
protected:
    OrbelSettings& load(std::function<void(OrbelSettings&)> more = {}) {
        return world.load([&](OrbelSettings& settings) {
            settings.gameSettingsLink = "http://studio.test/orbel/mobile/";
            settings.basicGameSettings.basicSettings = configuredRecord();
            // Runs last, so a test can override the fields set above. The check is needed because
            // calling an empty std::function throws.
            if (more) more(settings);
        });
    }
    // The text goes into the JSON without escaping, so it must not contain quotes or backslashes.
    static std::string row(const std::string& bigAd) {
        return R"([{"sno":1,"adsVisibility":1,"bigAd":")" + bigAd + R"("}])";
    }
    /// Loads the component, answers its first fetch with the first of `replies`, then asks
    /// again and answers with each of the others in turn.
    template <std::size_t N>
    OrbelSettings& answerEachFetch(const char* const (&replies)[N]) {
        OrbelSettings& settings = load();
        world.step();
        for (std::size_t i = 0; i < N; ++i) {
            // Request 0 is the one the component sends by itself in the first step, so only the
            // later replies need a fetch of their own. Each is answered before the next is sent,
            // which keeps request i, reply i and message i together.
            if (i > 0) settings.FetchGameData("com.orbel.weighinrun");
            http.reply(i, 200, replies[i]);
            world.step();
        }
        return settings;
    }
    /// Every reply was heard as a failure with a reason, none as "Success".
    template <std::size_t N>
    void expectEachHeardAsAFailure(const char* const (&replies)[N]) {
        // Fatal, because the loop below indexes `heard`. A fatal failure in a helper leaves only
        // the helper, which is why the callers wrap it in ASSERT_NO_FATAL_FAILURE before they
        // index `heard` themselves.
        ASSERT_EQ(world.heard.size(), N);
        for (std::size_t i = 0; i < N; ++i) {
            EXPECT_NE(world.heard[i], "Success") << replies[i];
            EXPECT_FALSE(world.heard[i].empty()) << replies[i];
        }
    }

    testsupport::FakeHttpClient http;
    ScriptedWorld world{http};
};

TEST_F(OrbelSettingsScripted, PostsTheTwoFormFieldsToTheSettingsScript) {
    load([](OrbelSettings& settings) {
        // A folder other than the default shows that the address is put together from link, folder
        // and script name, and that `dbLink` follows the same setting.
        settings.dbFolder = "scripts";
        settings.applicationPackageName = "com.orbel.weighinrun";
    });
    world.step();
    ASSERT_EQ(http.sent().size(), 1u);
    const auto& sent = http.sent()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "http://studio.test/orbel/mobile/scripts/getgamesettings.php");
    ASSERT_EQ(sent.form.size(), 2u);
    EXPECT_EQ(sent.form[0].name, "tablename");
    EXPECT_EQ(sent.form[0].value, "basicsettings");
    EXPECT_EQ(sent.form[1].name, "packageName");
    EXPECT_EQ(sent.form[1].value, "com.orbel.weighinrun");
    EXPECT_EQ(OrbelSettings::dbLink, "http://studio.test/orbel/mobile/scripts/");
}

TEST_F(OrbelSettingsScripted, LongRepliesAreLoggedInShort) {
    load();
    world.step();
    ASSERT_EQ(http.sent().size(), 1u);
    EXPECT_EQ(http.sent()[0].limits.maxReplyBytes, promo::kMaxRecordReplyBytes);
    // This reply is 20046 bytes long: far below the cap, so it is accepted, but long enough for
    // the log to cut it.
    const std::string reply = R"([{"sno":1,"adsVisibility":1,"moregamesAd":")" + std::string(20'000, 'g') + R"("}])";
    http.reply(0, 200, reply);
    world.step();
    EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
    EXPECT_EQ(OrbelSettings::basicSettings.moregamesAd.size(), 20'000u);
    const auto info = world.logLines("info");
    ASSERT_EQ(info.size(), 2u);
    EXPECT_TRUE(info[0].starts_with("Response:" + reply.substr(0, 100))) << info[0];
    EXPECT_TRUE(info[1].starts_with("Form upload complete! " + reply.substr(0, 100))) << info[1];
    for (const auto& line : info) {
        // The allowance of 100 covers what is added to the quoted part: "Form upload complete! "
        // has 22 characters and "... (20046 bytes)" has 17.
        EXPECT_LT(line.size(), promo::kLoggedReplyBytes + 100);
        EXPECT_TRUE(line.ends_with("... (" + std::to_string(reply.size()) + " bytes)")) << line;
    }
}

TEST_F(OrbelSettingsScripted, TheLastFetchToSucceedDecidesTheRecord) {
    OrbelSettings& settings = load();
    world.step();
    settings.FetchGameData("second");
    settings.FetchGameData("third");
    ASSERT_EQ(http.sent().size(), 3u);
    // Requests are numbered in the order they were sent, and the second is answered before the
    // first. What counts is the order of arrival: "first" lands later and so replaces "second",
    // although it was asked for earlier.
    http.reply(1, 200, row("second"));
    world.step();
    http.reply(0, 200, row("first"));
    world.step();
    http.failTransport(2, "Timeout was reached");
    world.step();
    EXPECT_EQ(world.heard, (std::vector<std::string>{"Success", "Success", "Timeout was reached"}));
    EXPECT_EQ(world.recordWhenHeard[0].bigAd, "second");
    EXPECT_EQ(world.recordWhenHeard[1].bigAd, "first");
    EXPECT_EQ(OrbelSettings::basicSettings.bigAd, "first") << "a failure after it changes nothing";
}

TEST_F(OrbelSettingsScripted, RepliesThatDoNotFitAreAnnouncedAndChangeNothing) {
    // One reply for each way of not fitting: a text for a number, no text at all, a trailing
    // comma, a closing brace too many, and a byte that cannot occur in UTF-8.
    const char* replies[] = {R"([{"delayInAds":"soon"}])", "", R"([{"sno":1,}])", "{}}", "[{\"bigAd\":\"\xff\"}]"};
    OrbelSettings& settings = answerEachFetch(replies);
    ASSERT_NO_FATAL_FAILURE(expectEachHeardAsAFailure(replies));
    EXPECT_NE(world.heard[0].find("delayInAds"), std::string::npos) << world.heard[0];
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord());
    EXPECT_EQ(settings.basicGameSettings.basicSettings, configuredRecord());
}

TEST_F(OrbelSettingsScripted, RepliesWithoutARowAreAnnouncedAsErrorsAndChangeNothing) {
    // Before, each of these put a new record (advertising off, no delay) in force as "Success".
    const char* replies[] = {"null", "{}", "[null]", "[]", "[{}"};
    OrbelSettings& settings = answerEachFetch(replies);
    ASSERT_NO_FATAL_FAILURE(expectEachHeardAsAFailure(replies));
    // The record is compared as it was at each announcement, not just at the end, so a blank
    // record that was in force for a moment would be caught as well.
    for (std::size_t i = 0; i < std::size(replies); ++i)
        EXPECT_EQ(world.recordWhenHeard[i], configuredRecord()) << replies[i];
    EXPECT_EQ(world.heard[0], "the reply holds no \"basicSettings\" row");
    EXPECT_EQ(world.logLines("error"), world.heard) << "every failure is logged as announced";
    EXPECT_EQ(settings.basicGameSettings.basicSettings, configuredRecord());
}

TEST_F(OrbelSettingsScripted, WrongJsonPrefixIsAParseErrorNotACrash) {
    // The prefix opens the object in which the row is parsed. With an empty one the fetch has to
    // end as an announced failure and leave the record alone, without an exception getting out of
    // the step.
    load([](OrbelSettings& settings) { settings.jsonPrefix = ""; });
    world.step();
    http.reply(0, 200, row("x"));
    world.step();
    ASSERT_EQ(world.heard.size(), 1u);
    EXPECT_NE(world.heard[0], "Success");
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord());
}

TEST(OrbelSettingsWiring, WithoutAnHttpClientTheListenersStillHear) {
    testsupport::FakeHttpClient unused;
    ScriptedWorld world(unused);
    // Replaces the client that the world was constructed with. `unused` exists because the
    // constructor needs one to refer to.
    world.world.provide<engine::HttpClient>(nullptr);
    world.load([](OrbelSettings& settings) { settings.basicGameSettings.basicSettings = configuredRecord(); });
    // One step is enough, as the failure is announced without waiting for a reply. The configured
    // record is put in force all the same.
    world.step();
    EXPECT_EQ(world.heard, std::vector<std::string>{"no HTTP client is available for the settings fetch"});
    EXPECT_EQ(OrbelSettings::basicSettings, configuredRecord());
}

TEST(OrbelSettingsWiring, SettingsConfigureTheComponent) {
    engine::Settings settings(OrbelSettings::defaultSettings());
    settings.addDefaults({{"app.packageId", "com.orbel.weighinrun"}});
    settings.set("studio.baseUrl", "http://127.0.0.1:9/orbel/mobile/");
    settings.set("studio.dbFolder", "scripts");
    // A partial record is allowed: members that are not named keep the values of a new record.
    settings.set("studio.defaultSettings", {{"adsVisibility", 0}, {"delayInAds", 12}});
    const OrbelSettings component(settings);
    EXPECT_EQ(component.gameSettingsLink, "http://127.0.0.1:9/orbel/mobile/");
    EXPECT_EQ(component.dbFolder, "scripts");
    EXPECT_EQ(component.jsonPrefix, R"({"basicSettings":)");
    EXPECT_EQ(component.applicationPackageName, "com.orbel.weighinrun");
    EXPECT_EQ(component.basicGameSettings.basicSettings.delayInAds, 12);
    EXPECT_EQ(component.basicGameSettings.basicSettings.adsVisibility, 0);

    EXPECT_EQ(component.maxReplyBytes, promo::kMaxRecordReplyBytes);
    settings.set("studio.maxReplyBytes", 2048);
    // The cap is read when a component is constructed, so a changed setting needs a new component;
    // `component` above keeps its old value.
    EXPECT_EQ(OrbelSettings(settings).maxReplyBytes, 2048u);

    settings.set("studio.maxReplyBytes", 0);
    EXPECT_THROW(OrbelSettings{settings}, engine::SettingsError);
    // Puts a valid cap back, so that the error below can come only from the default record.
    settings.set("studio.maxReplyBytes", 2048);
    settings.set("studio.defaultSettings", {{"delayInAds", "soon"}});
    try {
        // The braces matter: with parentheses this statement would declare a new variable called
        // `settings` instead of building a component from the existing one.
        OrbelSettings{settings};
        ADD_FAILURE() << "a default record with a text for a number was taken";
    } catch (const engine::SettingsError& e) {
        // The message gives the full path of the setting, down to the member inside the record, so
        // a wrong value can be found in the configuration.
        EXPECT_STREQ(e.what(), "settings: studio.defaultSettings.delayInAds: must be a whole number, got the text \"soon\"");
    }
}

}  // namespace
