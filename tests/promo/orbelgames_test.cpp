// OrbelGames against a real studio-server on a loopback port: the site picked by package
// identifier, the games list fetched, and every outcome of the fetch announced.
#include "promo/orbelgames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/net/curl_http_client.h"
#include "loopback.h"
#include "promo/orbelsettings.h"
#include "promo/server_reply.h"
#include "record_printing.h"
#include "studio_server_process.h"
#include "temp_folder.h"
#include "test_world.h"

namespace {

using backends::CurlHttpClient;

/// A world with a polled HTTP client, a listener of games-list outcomes, and a scene holding one
/// configured OrbelGames that posts to `serverUrl` (as OrbelSettings would have set it up).
class GamesWorld {
public:
    // Stands in for OrbelSettings by writing the static `OrbelSettings::dbLink` itself, so the
    // link is there before any component is made. The client is polled in the Input phase, so a
    // fetch can finish only while frames are being stepped.
    explicit GamesWorld(const std::string& serverUrl, bool development = false)
        : test_(setup(development)), world(*test_) {
        world.provide<engine::HttpClient>(&http);
        world.addSystem(engine::FramePhase::Input, [this] { http.poll(); });
        OrbelSettings::dbLink = serverUrl + "/orbel/mobile/db/";
        // Copies the static list together with each message, so entry i of `heard` and entry i of
        // `listWhenHeard` belong to the same announcement. That is how a test can tell that the
        // list was already replaced when the listeners were told.
        listener_ = OrbelGames::MoreGamesFetchNotifies.join([this](const std::string& msg) {
            heard.push_back(msg);
            listWhenHeard.push_back(OrbelGames::gamesList);
        });
    }
    // The announcer is static and outlives this object, while the joined callback holds `this`.
    // Without leaving, a later world's announcement would write into destroyed vectors.
    ~GamesWorld() { OrbelGames::MoreGamesFetchNotifies.leave(listener_); }

    // Runs `configure` inside the scene builder, right after the component is added, so the fields
    // are set before the first step. The builder has run by the time `loadSceneNow` returns, which
    // the dereference of `component_` relies on.
    OrbelGames& load(std::function<void(OrbelGames&)> configure) {
        world.registerScene(0, "boot", [this, configure](engine::World& w) {
            component_ = &w.createObject("Studio").addComponent<OrbelGames>();
            configure(*component_);
        });
        world.loadSceneNow(0);
        return *component_;
    }
    // `count` is the total heard since construction, not the number of new messages. Each round
    // waits up to 5 ms for the network and then steps one frame, so the default of 3000 rounds
    // gives up after about 15 seconds of waiting. Giving up returns false instead of failing, so
    // callers have to assert the result.
    bool runUntilHeard(std::size_t count, int frames = 3000) {
        for (int i = 0; i < frames && heard.size() < count; ++i) {
            http.waitForActivity(std::chrono::milliseconds(5));
            world.step(testworld::kStep);
        }
        return heard.size() >= count;
    }
    std::vector<std::string> logLines(const std::string& level) {
        std::vector<std::string> lines;
        for (const auto& line : world.trace().linesOf("log"))
            if (line["level"] == level) lines.push_back(line["msg"]);
        return lines;
    }

    // The member order matters: the world keeps a pointer to `http`, so the client is declared
    // first and destroyed last, and the reference `world` can be bound only once `test_` exists.
    CurlHttpClient http;
    testworld::TestWorld test_;
    engine::World& world;
    std::vector<std::string> heard;
    std::vector<std::optional<OrbelGamesList>> listWhenHeard;

private:
    // Static because the constructor calls it in its initializer list, before the object's own
    // members exist.
    static testworld::Setup setup(bool development) {
        testworld::Setup s;
        s.options.development = development;
        return s;
    }
    engine::Notification::ListenerId listener_ = 0;
    OrbelGames* component_ = nullptr;
};

// Five texts in a row are easy to swap: here privacy comes before terms and Play Store before App
// Store, the reverse of `StudioAddresses` on both counts. The website is the same for all sites,
// as no test here checks it.
OrbelSitesData site(std::string name, std::string privacy, std::string terms, std::string play, std::string appStore) {
    return {.siteName = std::move(name),
            .website = "https://site.test/",
            .privacyPolicyUrl = std::move(privacy),
            .termsOfUseUrl = std::move(terms),
            .urlPlayStoreAccount = std::move(play),
            .urlAppStoreAccount = std::move(appStore)};
}

// Each address has its own text, so a mix-up of two fields shows up as a mismatch in the
// comparison.
StudioAddresses defaults() {
    return {.termsOfUseUrl = "default-terms",
            .privacyPolicyUrl = "default-privacy",
            .urlAppStoreAccount = "default-appstore",
            .urlPlayStoreAccount = "default-play"};
}

// Filled by position, so the order has to follow the members as `defaults()` names them: terms,
// privacy, App Store, Play Store. The sources are static, so this reads whatever was last put in
// force, by whichever world.
StudioAddresses inForce() {
    return {OrbelGames::termsOfUseUrl, OrbelGames::privacyPolicyUrl, OrbelGames::urlAppStoreAccount,
            OrbelGames::urlPlayStoreAccount};
}

// Differs from the entries the test servers are told to send. Entry 7 of `longList`, for example,
// shares the number 7 but has package com.orbel.game7 and id 1600000007, so equality with this
// list shows that nothing was replaced.
OrbelGamesList heldList() {
    OrbelGamesList list;
    list.gamesdata.push_back({7, "com.orbel.held", "1700000007"});
    return list;
}

// Both shared servers are started once for the suite, one with the demo rows and one without.
// Tests that need a server to misbehave start their own through `serverWith`.
class OrbelGamesServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testsupport::TempFolder>("weighin-games");
        demo_ = std::make_unique<studio::StudioServerProcess>(
            studio::StudioServerProcess::Options{.dataFolder = folder_->path() / "demo", .seedDemo = true});
        empty_ = std::make_unique<studio::StudioServerProcess>(
            studio::StudioServerProcess::Options{.dataFolder = folder_->path() / "empty", .seedDemo = false});
    }
    static void TearDownTestSuite() {
        // The servers go before the folder, because their data folders lie inside it.
        demo_.reset();
        empty_.reset();
        folder_.reset();
    }
    // Needs `folder_`, so it works only between suite set-up and tear-down. `name` becomes the
    // data folder, so servers alive at the same time need different names. The server belongs to
    // the caller, who must hold the pointer for as long as its address is in use.
    static std::unique_ptr<studio::StudioServerProcess> serverWith(const char* name,
                                                                  std::vector<std::string> arguments) {
        return std::make_unique<studio::StudioServerProcess>(studio::StudioServerProcess::Options{
            .dataFolder = folder_->path() / name, .seedDemo = true, .extraArguments = std::move(arguments)});
    }

    static inline std::unique_ptr<testsupport::TempFolder> folder_;
    static inline std::unique_ptr<studio::StudioServerProcess> demo_;
    static inline std::unique_ptr<studio::StudioServerProcess> empty_;
};

TEST_F(OrbelGamesServer, SitePickedByPackageIdentifier) {
    const OrbelSitesData orbel = site("Orbel", "orbel-privacy", "orbel-terms", "orbel-play", "orbel-appstore");
    const OrbelSitesData run = site("run", "run-privacy", "run-terms", "run-play", "run-appstore");
    // The two empty fields are handled differently: the empty privacy page is taken over as it is,
    // while the empty App Store page leaves the default in place.
    const OrbelSitesData grove = site("pixelgrove", "", "grove-terms", "grove-play", "");
    struct Case {
        const char* package;
        StudioAddresses expected;
        bool notFound;
    };
    const Case cases[] = {
        // Both sides lower-cased: capitals on either side still match.
        {"COM.ORBEL.WEIGHINRUN", {"orbel-terms", "orbel-privacy", "orbel-appstore", "orbel-play"}, false},
        // "orbel" and "run" both fit: the earlier site wins.
        {"com.orbel.weighinrun", {"orbel-terms", "orbel-privacy", "orbel-appstore", "orbel-play"}, false},
        {"com.acme.run", {"run-terms", "run-privacy", "run-appstore", "run-play"}, false},
        // An empty App Store page keeps the default; an empty privacy page replaces it.
        {"com.pixelgrove.jump", {"grove-terms", "", "default-appstore", "grove-play"}, false},
        {"com.acme.jump", defaults(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        // A development run, because the chosen address and the missing-site error checked below
        // are development lines.
        GamesWorld world(demo_->baseUrl(), true);
        world.load([&](OrbelGames& games) {
            games.sitesBasicData.listOfSitesData = {orbel, run, grove};
            games.defaultAddresses = defaults();
            games.applicationPackageName = c.package;
        });
        // Checked before the first step on purpose: loading puts the defaults in force, and the
        // site is picked only when the component runs in the step that follows.
        EXPECT_EQ(inForce(), defaults()) << "the defaults are in force from creation";
        world.world.step(testworld::kStep);
        EXPECT_EQ(inForce(), c.expected);
        const auto errors = world.logLines("error");
        if (c.notFound) {
            EXPECT_EQ(errors, std::vector<std::string>{std::string("Site Data Not found for the package ") + c.package});
        } else {
            EXPECT_TRUE(errors.empty());
            // The first info line is the Play Store address of the chosen site, logged ahead of
            // the lines about the fetch.
            EXPECT_EQ(world.logLines("info").at(0), c.expected.urlPlayStoreAccount);
        }
        // Waits for the outcome of the component's own fetch, so no case ends with a request still
        // under way when its world is destroyed.
        ASSERT_TRUE(world.runUntilHeard(1));
    }
}

// An empty name is contained in any text, even in an empty package identifier. As the first
// fitting site wins, such a row hides those after it: "orbel" fits com.orbel.weighinrun too but is
// not reached. A table without rows gives no site at all.
TEST_F(OrbelGamesServer, SiteWithAnEmptyNameFitsEveryPackage) {
    OrbelSitesDataScriptable table;
    table.listOfSitesData = {site("", "any-privacy", "any-terms", "any-play", "any-appstore"),
                             site("orbel", "orbel-privacy", "orbel-terms", "orbel-play", "orbel-appstore")};
    ASSERT_TRUE(table.GetSiteData("com.orbel.weighinrun"));
    EXPECT_EQ(table.GetSiteData("com.orbel.weighinrun")->siteName, "");
    EXPECT_EQ(table.GetSiteData("")->siteName, "");
    EXPECT_FALSE(OrbelSitesDataScriptable{}.GetSiteData("com.orbel.weighinrun"));
}

TEST_F(OrbelGamesServer, ConfiguredTableHoldsThisStudioAndItsSister) {
    for (const auto& [package, expectedPlay] :
         std::vector<std::pair<std::string, std::string>>{{"com.orbel.weighinrun", "7305118422640912345"},
                                                          {"com.pixelgrove.tiles", "5120938476651234567"}}) {
        SCOPED_TRACE(package);
        engine::Settings settings(OrbelGames::defaultSettings());
        settings.addDefaults({{"app.packageId", package}});
        GamesWorld world(demo_->baseUrl());
        // Registers the scene itself instead of using `load`, because here the component has to be
        // built from the settings, which carry the site table and the package identifier.
        world.world.registerScene(0, "boot", [&](engine::World& w) {
            w.createObject("Studio").addComponent<OrbelGames>(settings);
        });
        world.world.loadSceneNow(0);
        world.world.step(testworld::kStep);
        EXPECT_TRUE(OrbelGames::urlPlayStoreAccount.ends_with("/store/apps/dev?id=" + expectedPlay));
        // The sister studio has no App Store page: the studio's own stays.
        EXPECT_EQ(OrbelGames::urlAppStoreAccount, OrbelGames::builtInAddresses().urlAppStoreAccount);
        ASSERT_TRUE(world.runUntilHeard(1));
        EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
    }
}

TEST_F(OrbelGamesServer, FetchFillsTheListAndAnnouncesSuccess) {
    GamesWorld world(demo_->baseUrl(), true);
    OrbelGames& games = world.load([](OrbelGames&) {});
    EXPECT_FALSE(OrbelGames::gamesList) << "no list before the first fetch reached the server";
    ASSERT_TRUE(world.runUntilHeard(1));
    EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
    ASSERT_TRUE(OrbelGames::gamesList);
    ASSERT_TRUE(world.listWhenHeard.at(0)) << "listeners read the new list when told";
    // The fetched list is kept twice, in the component and in the static that other code reads,
    // and a success has to update both.
    EXPECT_EQ(*OrbelGames::gamesList, games.gamesListData);
    ASSERT_EQ(OrbelGames::gamesList->gamesdata.size(), 5u);
    EXPECT_EQ(OrbelGames::gamesList->gamesdata[0], (OrbelGameListData{1, "com.orbel.weighinrun", "1600000001"}));
    // This lookup compares package names exactly, unlike the site lookup, which ignores case:
    // "ColorHop" misses where "colorhop" is found. A miss gives an empty text, not an error.
    EXPECT_EQ(OrbelGames::gamesList->GetAppStoreId("com.orbel.colorhop"), "1600000003");
    EXPECT_EQ(OrbelGames::gamesList->GetAppStoreId("com.orbel.ColorHop"), "");
    EXPECT_EQ(OrbelGames::gamesList->GetAppStoreId("com.orbel.unknown"), "");

    const auto http = world.world.trace().linesOf("http");
    ASSERT_EQ(http.size(), 2u);
    EXPECT_EQ(http[0]["url"], demo_->baseUrl() + "/orbel/mobile/db/getmoregames.php");
    EXPECT_EQ(http[0]["outcome"], "sent");
    EXPECT_EQ(http[1]["outcome"], "ok");
    EXPECT_TRUE(demo_->waitForLog("getmoregames.php tablename=\"gamesdata\" -> 200"));
    const auto info = world.logLines("info");
    // The two lines are counted from the end because a development run can log other info lines
    // before them, such as the address of the chosen site.
    ASSERT_GE(info.size(), 2u);
    EXPECT_TRUE(info[info.size() - 2].starts_with("Response:[{\"sno\":1,")) << info[info.size() - 2];
    EXPECT_TRUE(info.back().starts_with("Orbelames upload complete! [{\"sno\":1,")) << info.back();
}

TEST_F(OrbelGamesServer, DevelopmentLinesStayOutOfPlayerRuns) {
    GamesWorld world(demo_->baseUrl());
    // In `SitePickedByPackageIdentifier` this package gets a missing-site error in a development
    // run. Here neither that error nor the reply lines may appear, whereas a failed fetch is
    // logged in player runs too.
    world.load([](OrbelGames& games) { games.applicationPackageName = "com.acme.jump"; });
    ASSERT_TRUE(world.runUntilHeard(1));
    EXPECT_TRUE(world.logLines("info").empty());
    EXPECT_TRUE(world.logLines("error").empty());
}

TEST_F(OrbelGamesServer, NotFoundKeepsTheListHeldAndAnnouncesSuccess) {
    GamesWorld world(empty_->baseUrl());
    // The configured list is what goes into force when the server has no games: the request itself
    // worked, so "Success" is announced and the component's list is shown unchanged.
    world.load([](OrbelGames& games) { games.gamesListData = heldList(); });
    ASSERT_TRUE(world.runUntilHeard(1));
    EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
    EXPECT_EQ(OrbelGames::gamesList, heldList());
}

TEST_F(OrbelGamesServer, FailedFetchesAnnounceTheirErrorAndKeepTheList) {
    const auto failing = serverWith("failing", {"--fail-status", "500"});
    const auto garbled = serverWith("garbled", {"--fixed-reply", "<html>maintenance</html>"});
    // Valid JSON with a text where a number belongs, so it gets past the parser and fails when the
    // fields are read. The announced error then names the entry and the field.
    const auto wrongShape = serverWith("wrong-shape", {"--fixed-reply", R"([{"sno":"one"}])"});
    struct Case {
        std::string url;
        std::string heardStarts;
    };
    const Case cases[] = {
        {failing->baseUrl(), "HTTP/1.1 500 Internal Server Error"},
        {"http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()), "Couldn't connect to server"},
        // A reply that does not parse is announced with the parse error, like a transport failure.
        {garbled->baseUrl(), "parse error"},
        {wrongShape->baseUrl(), "OrbelGamesList: gamesdata[0].sno: must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        GamesWorld world(c.url);
        OrbelGames::gamesList = heldList();  // the list an earlier fetch brought
        OrbelGames& games = world.load([](OrbelGames&) {});
        ASSERT_TRUE(world.runUntilHeard(1));
        ASSERT_EQ(world.heard.size(), 1u);
        // Searched for anywhere in the message, since parser and transport errors can carry
        // further text around the part that matters.
        EXPECT_TRUE(world.heard[0].find(c.heardStarts) != std::string::npos) << world.heard[0];
        EXPECT_EQ(OrbelGames::gamesList, heldList());
        // Only the static was given a list before loading, so the component's own copy must still
        // be empty: a failed fetch writes to neither.
        EXPECT_EQ(games.gamesListData, OrbelGamesList{});
        EXPECT_EQ(world.logLines("error"), std::vector<std::string>{world.heard[0]}) << "logged also on devices";
    }
}

// A list in the JSON shape of the games script with `entries` games.
std::string longList(int entries) {
    // An entry takes 65 characters plus twice the digits of its number: entry 1 is 67 long, entry
    // 1000 is 73. Commas between the entries and the two brackets come on top.
    std::string list = "[";
    for (int i = 1; i <= entries; ++i)
        list += (i > 1 ? "," : "") + std::string(R"({"sno":)") + std::to_string(i) +
                R"(,"packageName":"com.orbel.game)" + std::to_string(i) + R"(","appStoreId":")" +
                std::to_string(1600000000 + i) + "\"}";
    return list + "]";
}

// The games list is capped like the settings reply (64 KiB by default, "studio.maxReplyBytes"
// for both): a longer one fails the fetch with the same "larger than" error and the list held
// stays. One under the cap is read whole but quoted in short in the development log.
TEST_F(OrbelGamesServer, AListLongerThanTheReplyCapFailsAndTheLogQuotesRepliesInShort) {
    // The counts are chosen around the cap of 65536 bytes: 1400 entries make 101387 bytes and 800
    // make 57385. Changing the entry format in `longList` moves both, which the three assertions
    // below would catch.
    const std::string tooLong = longList(1400), justUnder = longList(800);
    ASSERT_GT(tooLong.size(), promo::kMaxRecordReplyBytes);
    ASSERT_LT(tooLong.size(), 128u * 1024u) << "fits one command-line argument of the server";
    ASSERT_LT(justUnder.size(), promo::kMaxRecordReplyBytes);
    const auto longServer = serverWith("long", {"--fixed-reply", tooLong});
    const auto underServer = serverWith("under", {"--fixed-reply", justUnder});
    {
        GamesWorld world(longServer->baseUrl(), true);
        OrbelGames::gamesList = heldList();
        world.load([](OrbelGames&) {});
        ASSERT_TRUE(world.runUntilHeard(1));
        EXPECT_EQ(world.heard, std::vector<std::string>{engine::replyTooLargeError(promo::kMaxRecordReplyBytes)});
        EXPECT_EQ(OrbelGames::gamesList, heldList());
        // Only the last error is compared, because a development run may log a missing-site error
        // before the fetch fails.
        ASSERT_FALSE(world.logLines("error").empty());
        EXPECT_EQ(world.logLines("error").back(), world.heard[0]);
    }
    {
        GamesWorld world(underServer->baseUrl(), true);
        world.load([](OrbelGames&) {});
        ASSERT_TRUE(world.runUntilHeard(1));
        EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
        ASSERT_TRUE(OrbelGames::gamesList);
        EXPECT_EQ(OrbelGames::gamesList->gamesdata.size(), 800u);
        const auto info = world.logLines("info");
        ASSERT_GE(info.size(), 2u);
        // Holds for each info line, so the whole reply of 57385 bytes cannot slip into the log by
        // another line. All 800 games are still read, as shortening concerns only the log text.
        for (const std::string& line : info) EXPECT_LT(line.size(), 1200u) << line.substr(0, 80);
        EXPECT_NE(info.back().find("... (" + std::to_string(justUnder.size()) + " bytes)"), std::string::npos);
    }
    // The setting lowers the cap for this list too.
    engine::Settings settings(OrbelSettings::defaultSettings());
    // The defaults of both components are merged first and the overlay is laid over them, so the
    // cap of 1000 replaces the default one.
    settings.addDefaults(OrbelGames::defaultSettings());
    settings.overlay({{"studio.maxReplyBytes", 1000}}, "test");
    EXPECT_EQ(OrbelGames(settings).maxReplyBytes, 1000u);
}

TEST(OrbelGamesWiring, WithoutAServerAddressTheListenersHearWhy) {
    CurlHttpClient http;
    testworld::TestWorld world{testworld::Setup{}};
    // The client is provided so that the missing address is the one reason left for the failure.
    // `GamesWorld` would not do here, because its constructor sets the server link.
    world->provide<engine::HttpClient>(&http);
    std::vector<std::string> heard;
    const auto id = OrbelGames::MoreGamesFetchNotifies.join([&](const std::string& msg) { heard.push_back(msg); });
    world->registerScene(0, "boot", [](engine::World& w) { w.createObject("Studio").addComponent<OrbelGames>(); });
    world->loadSceneNow(0);
    // One step is enough and nothing polls the client: no request is sent, so the failure is
    // announced straight away.
    world.step();
    // Leaves before `heard` goes out of scope, because the callback holds a reference to that
    // local vector.
    OrbelGames::MoreGamesFetchNotifies.leave(id);
    EXPECT_EQ(heard, std::vector<std::string>{"no studio server address for the games-list fetch"});
    EXPECT_FALSE(OrbelGames::gamesList);
}

}  // namespace
