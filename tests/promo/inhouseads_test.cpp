// OrbelInHouseAds against a real studio-server on loopback: which pictures a settings outcome
// brings, from which folders, under the on/off rule the ad controller uses; what happens to
// replies that are no picture, cut short or sent with an error; picture bombs refused; pictures
// held at their panel's size; identifiers kept inside their folder; a host that never answers;
// the same trace from two fixed-step runs that take pictures in.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/sim_command.h"
#include "loopback.h"
#include "picture_bombs.h"
#include "picture_server.h"
#include "promo/url_encoding.h"
#include "promo_world.h"
#include "studio_pictures.h"

namespace promotest {
namespace {

constexpr Rgb kRed{220, 30, 30}, kBlue{30, 40, 220}, kGreen{30, 200, 60}, kYellow{230, 210, 30};

// The bytes of a JPEG of `width` × `height`, halves `left` and `right`.
std::string jpegBytes(const std::filesystem::path& scratch, int width, int height, Rgb left, Rgb right) {
    writeJpeg(scratch, width, height, left, right);
    std::ifstream in(scratch, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class InHouseAds : public PromoWorld {
protected:
    // Pictures for every folder of the demo record below.
    void seedPictures(const Studio& studio) {
        studio.picture("bigadlandscape", "big.game", 320, 180, kRed, kBlue);
        studio.picture("bigadportrait", "big.game", 180, 320, kGreen, kYellow);
        studio.picture("icons", "small.game", 64, 64, kBlue, kBlue);
        for (const char* id : {"one.game", "two.game", "three.game"}) studio.picture("moregames", id, 96, 96, kGreen, kRed);
    }
    void startAgainst(const Studio& studio, bool fetch) {
        start({{"studio.baseUrl", studio.baseUrl() + "/orbel/mobile/"}, {"studio.imageBaseUrl", studio.imageBaseUrl()}},
              true, fetch);
    }
};

TEST_F(InHouseAds, TheServersSettingsBringEveryPictureFromItsFolderInOrder) {
    Studio studio(folder.path() / "studio", settingsRow(1, "big.game", "small.game", "one.game||two.game|"));
    seedPictures(studio);
    startAgainst(studio, true);
    step(10);

    const std::string base = studio.imageBaseUrl();
    EXPECT_EQ(picturesAsked(), (std::vector<std::string>{
                                   base + "bigadlandscape/big.game.jpg", base + "bigadportrait/big.game.jpg",
                                   base + "icons/small.game.jpg", base + "moregames/one.game.jpg",
                                   base + "moregames/two.game.jpg"}));
    OrbelInHouseAds& a = ads();
    ASSERT_TRUE(a.bigAdData->sprite && a.bigAdDataPortrait->sprite && a.smallAdData->sprite);
    EXPECT_EQ(a.bigAdData->sprite->rect(), (engine::PixelRect{0, 0, 320, 180}));
    EXPECT_EQ(a.bigAdDataPortrait->sprite->rect(), (engine::PixelRect{0, 0, 180, 320}));
    EXPECT_FLOAT_EQ(a.bigAdData->sprite->pivot().x, 0.5f);
    EXPECT_FLOAT_EQ(a.bigAdData->sprite->pivot().y, 0.5f);
    // Both big pictures promote bigAd; the pixels are the picture's, not swapped or flipped:
    // the landscape one is red on the left.
    EXPECT_EQ(a.bigAdData->appId, "big.game");
    EXPECT_EQ(a.bigAdDataPortrait->appId, "big.game");
    EXPECT_EQ(a.smallAdData->appId, "small.game");
    const engine::Rgba8 left = a.bigAdData->sprite->texture()->getPixel(40, 90);
    EXPECT_GT(left.r, 180);
    EXPECT_LT(left.b, 80);
    ASSERT_EQ(a.moregamesAdData.size(), 2u);
    EXPECT_EQ(a.moregamesAdData[0]->appId, "one.game");
    EXPECT_EQ(a.moregamesAdData[1]->appId, "two.game");
    EXPECT_TRUE(a.moregamesAdData[0]->sprite && a.moregamesAdData[1]->sprite);
    EXPECT_FALSE(a.adsDisabled());
}

TEST_F(InHouseAds, TheOnOffRuleIsTheAdControllersRule) {
    struct Case {
        int adsVisibility;
        std::string disableAdsVersions;
        bool downloads;
    };
    // The application's version is "1.0.0".
    const Case cases[] = {{0, "", false}, {1, "1.0.0", false}, {1, "1.0.0 ", true}, {1, "0.9.0", true}, {2, "", true}};
    Studio studio(folder.path() / "studio", "");
    seedPictures(studio);
    startAgainst(studio, false);
    std::size_t asked = 0;
    for (const Case& c : cases) {
        OrbelBasicGameSettingsData record = promoRecord("big.game", "small.game", "one.game");
        record.adsVisibility = c.adsVisibility;
        record.disableAdsVersions = c.disableAdsVersions;
        announce(record);
        step(3);
        const std::size_t now = picturesAsked().size();
        EXPECT_EQ(now - asked, c.downloads ? 4u : 0u) << c.adsVisibility << " \"" << c.disableAdsVersions << "\"";
        EXPECT_EQ(ads().adsDisabled(), !c.downloads);
        EXPECT_EQ(GoogleAdMobController::instance->disableAds, ads().adsDisabled()) << "the same rule in both";
        asked = now;
    }
}

TEST_F(InHouseAds, ATransportErrorAppliesTheRuleToTheConfiguredRecord) {
    Studio studio(folder.path() / "studio", "");
    seedPictures(studio);
    const int closed = testsupport::closedLoopbackPort();
    json configured = json::parse(R"({"sno":0,"adsVisibility":1,"packageName":"com.orbel.weighinrun","bigAd":"big.game",
        "smallAd":"small.game","featureAd":"","exitAd":"","moregamesAd":"three.game","disableAdsVersions":"",
        "delayInAds":30,"adsNetworkPriority":0})");
    start({{"studio.baseUrl", "http://127.0.0.1:" + std::to_string(closed) + "/orbel/mobile/"},
           {"studio.imageBaseUrl", studio.imageBaseUrl()},
           {"studio.defaultSettings", configured}});
    step(10);
    bool failed = false;
    for (const json& l : lines("http")) failed = failed || (l["method"] == "POST" && l["outcome"] == "error");
    ASSERT_TRUE(failed);
    EXPECT_EQ(picturesAsked().size(), 4u);
    EXPECT_TRUE(ads().bigAdData->sprite);
    ASSERT_EQ(ads().moregamesAdData.size(), 1u);
    EXPECT_EQ(ads().moregamesAdData[0]->appId, "three.game");
    EXPECT_TRUE(ads().moregamesAdData[0]->sprite);
}

TEST_F(InHouseAds, ASecondOutcomeRebuildsTheListWhileEarlierDownloadsEndInTheirOwnEntries) {
    Studio studio(folder.path() / "studio", "");
    seedPictures(studio);
    startAgainst(studio, false);
    announce(promoRecord("big.game", "small.game", "one.game|two.game"));
    const std::shared_ptr<InHouseAdsData> first = ads().moregamesAdData.at(0);
    // The second outcome comes before the first downloads have ended.
    announce(promoRecord("big.game", "small.game", "|two.game||three.game"));
    step(5);
    ASSERT_EQ(ads().moregamesAdData.size(), 2u);
    EXPECT_EQ(ads().moregamesAdData[0]->appId, "two.game");
    EXPECT_EQ(ads().moregamesAdData[1]->appId, "three.game");
    EXPECT_TRUE(ads().moregamesAdData[0]->sprite && ads().moregamesAdData[1]->sprite);
    EXPECT_NE(ads().moregamesAdData[0], first);
    EXPECT_TRUE(first->sprite) << "the earlier download completed into its own entry";
    EXPECT_EQ(picturesAsked().size(), 10u);

    // Advertising turned off later keeps the pictures already held.
    OrbelBasicGameSettingsData off = promoRecord("big.game", "small.game", "");
    off.adsVisibility = 0;
    announce(off);
    step(2);
    EXPECT_TRUE(ads().bigAdData->sprite);
    EXPECT_EQ(ads().moregamesAdData.size(), 2u);
}

TEST_F(InHouseAds, AReplyThatIsNoPictureIsAFailedDownload) {
    Studio studio(folder.path() / "studio", "");
    studio.picture("icons", "good", 64, 64, kRed, kRed);
    studio.file("icons", "text", "<html>Not a picture</html>");
    studio.file("icons", "pngheader", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
    studio.file("icons", "huge", std::string(20u * 1024u * 1024u, '\xff'));
    // A JPEG cut short, as a dropped connection leaves it: not a picture with a grey lower half.
    const std::string whole = jpegBytes(folder.path() / "whole.jpg", 64, 64, kRed, kBlue);
    studio.file("icons", "cut", whole.substr(0, whole.size() * 6 / 10));
    startAgainst(studio, false);

    for (const char* id : {"text", "pngheader", "huge", "missing", "cut"}) {
        SCOPED_TRACE(id);
        // Without a completion call the entry keeps the picture it had.
        auto kept = std::make_shared<InHouseAdsData>();
        kept->sprite = plainSprite(8, 8);
        const auto before = kept->sprite;
        ads().LoadImage(kept, "icons", id, nullptr);
        // With one, the player is told, the picture is cleared and the call follows.
        auto told = std::make_shared<InHouseAdsData>();
        told->sprite = plainSprite(8, 8);
        int calls = 0;
        const std::size_t toastsBefore = toasts().size();
        ads().LoadImage(told, "icons", id, [&calls] { ++calls; });
        // A loaded machine may take longer than a frame's wait for the 20 MB reply: step until
        // the completion arrives, then a few frames more (no second call may follow).
        EXPECT_TRUE(stepUntil([&calls] { return calls > 0; })) << "no completion call";
        step(5);
        EXPECT_EQ(kept->sprite, before);
        EXPECT_EQ(told->sprite, nullptr);
        EXPECT_EQ(calls, 1);
        ASSERT_EQ(toasts().size(), toastsBefore + 1);
        EXPECT_EQ(toasts().back(), std::string("Image not found for \n") + id);
    }
    bool cutLogged = false;
    for (const json& l : lines("log"))
        cutLogged = cutLogged || (l["level"] == "error" && l["msg"].get<std::string>().find("icons/cut.jpg cannot be used") !=
                                                               std::string::npos &&
                                  l["msg"].get<std::string>().find("Premature end of JPEG file") != std::string::npos);
    EXPECT_TRUE(cutLogged) << "the cut-short picture is logged as a failed download";
    // A good picture with a completion call: no toast, the call follows once.
    auto good = std::make_shared<InHouseAdsData>();
    int calls = 0;
    const std::size_t toastsBefore = toasts().size();
    ads().LoadImage(good, "icons", "good", [&calls] { ++calls; });
    // After the slow 20 MB replies frames may not wait for this one either (see above).
    EXPECT_TRUE(stepUntil([&calls] { return calls > 0; })) << "no completion call";
    step(5);
    EXPECT_TRUE(good->sprite);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(toasts().size(), toastsBefore);
}

// A picture held is asked about by its tag: while the server's is the same it answers 304 and
// the sprite is kept without a download; a changed picture comes whole, with its new tag.
TEST_F(InHouseAds, APictureHeldIsKeptWhileTheServerSaysItIsUnchanged) {
    Studio studio(folder.path() / "studio", "");
    studio.picture("icons", "good", 64, 64, kRed, kRed);
    startAgainst(studio, false);
    auto entry = std::make_shared<InHouseAdsData>();
    ads().LoadImage(entry, "icons", "good", nullptr);
    step(5);
    ASSERT_TRUE(entry->sprite);
    const auto first = entry->sprite;
    const std::string firstTag = entry->etag;
    ASSERT_FALSE(firstTag.empty()) << "the server tags its pictures";

    ads().LoadImage(entry, "icons", "good", nullptr);
    step(5);
    EXPECT_TRUE(studio.waitForLog("GET /mobilegames/datagames/imgads/icons/good.jpg -> 304 (0 bytes)"));
    EXPECT_EQ(entry->sprite, first) << "the sprite held is kept";
    EXPECT_EQ(entry->etag, firstTag);

    studio.picture("icons", "good", 32, 32, kBlue, kGreen);
    ads().LoadImage(entry, "icons", "good", nullptr);
    step(5);
    ASSERT_TRUE(entry->sprite);
    EXPECT_NE(entry->sprite, first);
    EXPECT_EQ(entry->sprite->rect(), (engine::PixelRect{0, 0, 32, 32}));
    EXPECT_NE(entry->etag, firstTag);
    EXPECT_EQ(picturesAsked().size(), 3u) << "each load asks the server";
}

// A reply with an error status is a failed download, even when its body is a good picture: the
// entry keeps what it had, or, with a completion call, loses it with a toast.
TEST_F(InHouseAds, AnErrorReplyIsAFailedDownloadWhateverItsBody) {
    const std::string picture = jpegBytes(folder.path() / "good.jpg", 32, 32, kGreen, kGreen);
    struct Case {
        const char* status;
        bool used;
    };
    for (const Case& c : {Case{"404 Not Found", false}, Case{"500 Internal Server Error", false}, Case{"200 OK", true}}) {
        SCOPED_TRACE(c.status);
        testsupport::PictureServer server("/imgads/icons/good.jpg", picture, 1, false, c.status);
        start({{"studio.imageBaseUrl", server.baseUrl() + "/imgads/"}}, true, false);
        auto kept = std::make_shared<InHouseAdsData>();
        kept->sprite = plainSprite(8, 8);
        const auto before = kept->sprite;
        ads().LoadImage(kept, "icons", "good", nullptr);
        auto told = std::make_shared<InHouseAdsData>();
        told->sprite = plainSprite(8, 8);
        int calls = 0;
        ads().LoadImage(told, "icons", "good", [&calls] { ++calls; });
        step(6);
        ASSERT_EQ(calls, 1);
        if (c.used) {
            ASSERT_NE(kept->sprite, before);
            ASSERT_TRUE(kept->sprite && told->sprite);
            EXPECT_EQ(kept->sprite->rect(), (engine::PixelRect{0, 0, 32, 32}));
            EXPECT_TRUE(toasts().empty());
        } else {
            EXPECT_EQ(kept->sprite, before);
            EXPECT_EQ(told->sprite, nullptr);
            EXPECT_EQ(toasts(), std::vector<std::string>{"Image not found for \ngood"});
        }
        headless.reset();
    }
}

// Pictures within the file and side limits that would still take seconds and gigabytes: six
// 8192 × 8192 PNG bombs of about 200 KB each are downloaded, refused from their headers, logged,
// and every entry keeps the picture it had.
TEST_F(InHouseAds, PictureBombsAreRefusedAndTheHeldPicturesStay) {
    Studio studio(folder.path() / "studio", "");
    const std::string bomb = testsupport::pngBomb(8192, 8192);
    ASSERT_LT(bomb.size(), 400u * 1024u);
    for (const char* f : {"bigadlandscape", "bigadportrait"}) studio.file(f, "big", bomb);
    studio.file("icons", "small", bomb);
    for (const char* id : {"one", "two", "three"}) studio.file("moregames", id, bomb);
    startAgainst(studio, false);
    const auto landscape = plainSprite(8, 8), portrait = plainSprite(8, 8), icon = plainSprite(8, 8);
    ads().bigAdData->sprite = landscape;
    ads().bigAdDataPortrait->sprite = portrait;
    ads().smallAdData->sprite = icon;
    announce(promoRecord("big", "small", "one|two|three"));
    step(10);

    int delivered = 0;
    for (const json& l : lines("http")) delivered += l["outcome"] == "ok";
    EXPECT_EQ(delivered, 6);
    EXPECT_EQ(ads().bigAdData->sprite, landscape);
    EXPECT_EQ(ads().bigAdDataPortrait->sprite, portrait);
    EXPECT_EQ(ads().smallAdData->sprite, icon);
    ASSERT_EQ(ads().moregamesAdData.size(), 3u);
    for (const auto& entry : ads().moregamesAdData) EXPECT_EQ(entry->sprite, nullptr);
    int refused = 0;
    for (const json& l : lines("log"))
        refused += l["level"] == "error" &&
                   l["msg"].get<std::string>().find("has more than 16777216 pixels") != std::string::npos;
    EXPECT_EQ(refused, 6);
}

// A picture larger than its panel is held at the panel's size on this screen, not its own: the
// headless 540 × 960 screen shows the 1080 × 1920 canvas at half size, so the landscape panel
// (1344 × 756 canvas units) uses 672 × 378 pixels, the portrait one 450 × 800 and an icon 130.
// A picture smaller than its panel keeps its size.
TEST_F(InHouseAds, APictureIsHeldAtTheSizeOfThePanelThatShowsIt) {
    Studio studio(folder.path() / "studio", "");
    studio.picture("bigadlandscape", "big", 2000, 1200, kRed, kBlue);
    studio.file("bigadportrait", "big", testsupport::pngBomb(4096, 4096, 30, 200, 60));  // at the pixel budget
    studio.picture("icons", "small", 600, 600, kYellow, kYellow);
    studio.picture("moregames", "one", 100, 90, kGreen, kRed);
    startAgainst(studio, false);
    announce(promoRecord("big", "small", "one"));
    step(10);

    OrbelInHouseAds& a = ads();
    ASSERT_TRUE(a.bigAdData->sprite && a.bigAdDataPortrait->sprite && a.smallAdData->sprite);
    ASSERT_EQ(a.moregamesAdData.size(), 1u);
    ASSERT_TRUE(a.moregamesAdData[0]->sprite);
    EXPECT_EQ(a.bigAdData->sprite->rect(), (engine::PixelRect{0, 0, 672, 378}));
    EXPECT_EQ(a.bigAdDataPortrait->sprite->rect(), (engine::PixelRect{0, 0, 450, 800}));
    EXPECT_EQ(a.smallAdData->sprite->rect(), (engine::PixelRect{0, 0, 130, 130}));
    EXPECT_EQ(a.moregamesAdData[0]->sprite->rect(), (engine::PixelRect{0, 0, 100, 90}));
    // The picture is the file's, shrunk: red on the left, blue on the right.
    const engine::Texture& shrunk = *a.bigAdData->sprite->texture();
    EXPECT_GT(shrunk.getPixel(60, 180).r, 180);
    EXPECT_GT(shrunk.getPixel(610, 180).b, 180);
    EXPECT_EQ(a.bigAdDataPortrait->sprite->texture()->getPixel(200, 400), (engine::Rgba8{30, 200, 60, 255}));
    std::size_t held = 0;
    for (const auto* data : {a.bigAdData.get(), a.bigAdDataPortrait.get(), a.smallAdData.get(), a.moregamesAdData[0].get()})
        held += data->sprite->texture()->pixels().size() * sizeof(engine::Rgba8);
    EXPECT_EQ(held, (672u * 378u + 450u * 800u + 130u * 130u + 100u * 90u) * 4u);
}

// A fixed-step run takes each picture in at a fixed frame after its reply, whatever time the
// decode takes on this machine (one picture here is at the pixel budget): two sim runs against
// the same server give the same trace, byte for byte, and every picture is in it.
TEST(InHouseAdsSim, TwoRunsThatTakePicturesInGiveTheSameTrace) {
    testsupport::TempFolder dir{"weighin-promo-sim"};
    Studio studio(dir.path() / "studio", settingsRow(1, "big.game", "small.game", "one.game|two.game"));
    studio.file("bigadlandscape", "big.game", testsupport::pngBomb(4096, 4096, 220, 30, 30));
    studio.picture("bigadportrait", "big.game", 1800, 3200, kGreen, kYellow);
    studio.picture("icons", "small.game", 64, 64, kBlue, kBlue);
    for (const char* id : {"one.game", "two.game"}) studio.picture("moregames", id, 512, 512, kGreen, kRed);
    auto run = [&](const std::string& name) {
        app::SimOptions o;
        o.seconds = 6;
        o.seed = 5;
        o.fresh = true;
        o.editor = true;  // the development lines say when each picture is taken in
        o.autopilot = true;
        o.studio = studio.baseUrl();
        o.trace = (dir.path() / (name + ".jsonl")).string();
        EXPECT_EQ(app::runSim(o), 0);
        std::ifstream in(*o.trace, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = run("first"), second = run("second");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "the traces differ";
    std::size_t taken = 0;
    for (std::size_t at = first.find("TextureAdded"); at != std::string::npos; at = first.find("TextureAdded", at + 1))
        ++taken;
    EXPECT_EQ(taken, 5u);
}

TEST_F(InHouseAds, IdentifiersFromTheServerStayInsideTheirFolder) {
    Studio studio(folder.path() / "studio", "");
    studio.picture("moregames", "one.game", 64, 64, kRed, kRed);
    startAgainst(studio, false);
    const std::string base = studio.imageBaseUrl();
    struct Case {
        const char* id;
        const char* file;
    };
    for (const Case& c : {Case{"com.orbel.stackrush", "com.orbel.stackrush.jpg"},
                          Case{"../moregames/one.game", "..%2Fmoregames%2Fone.game.jpg"},
                          Case{"a?b=c#d", "a%3Fb%3Dc%23d.jpg"}, Case{"100%", "100%25.jpg"},
                          Case{"", ".jpg"}, Case{"sp ace", "sp%20ace.jpg"}})
        EXPECT_EQ(ads().pictureAddress("icons", c.id), base + "icons/" + c.file) << c.id;

    // The climb out of "icons" into "moregames" does not fetch the more-games picture.
    auto entry = std::make_shared<InHouseAdsData>();
    ads().LoadImage(entry, "icons", "../moregames/one.game", nullptr);
    step(5);
    EXPECT_EQ(entry->sprite, nullptr);
    auto outcomes = lines("http");
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back()["outcome"], "error");
    EXPECT_EQ(outcomes.back()["url"], base + "icons/..%2Fmoregames%2Fone.game.jpg");
}

TEST_F(InHouseAds, AHungImageHostNeverHoldsTheFrameLoop) {
    testsupport::LoopbackSocket hung(true);  // accepts connections, never answers
    start({{"studio.imageBaseUrl", "http://127.0.0.1:" + std::to_string(hung.port()) + "/mobilegames/datagames/imgads/"},
           {"http.totalTimeoutMs", 3000}},
          false, false);
    auto entry = std::make_shared<InHouseAdsData>();
    entry->sprite = plainSprite(4, 4);
    const auto before = entry->sprite;
    ads().LoadImage(entry, "icons", "slow", nullptr);
    // Frames go on while the host keeps silent: 30 of them well within the transfer's limit,
    // even on a slow or busy machine.
    const auto framesBefore = world().time().frameCount;
    step(30);
    EXPECT_EQ(world().time().frameCount, framesBefore + 30);
    auto* http = world().service<engine::HttpClient>();
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->pendingCount(), 1u);
    // The transfer's own limit ends it; the entry keeps its picture.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (http->pendingCount() > 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        step();
    }
    EXPECT_EQ(http->pendingCount(), 0u);
    EXPECT_EQ(entry->sprite, before);
    EXPECT_EQ(lines("http").back()["outcome"], "error");
}

}  // namespace
}  // namespace promotest
