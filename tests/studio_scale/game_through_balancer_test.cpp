// The game's own fetches through nginx in front of three studio-server instances over one
// PostgreSQL database: the settings component's fetch after a change made through instance 1
// has the change whichever instance answers it, and the in-house ads' picture client, holding a
// picture and its tag, gets the picture replaced through instance 2 from instance 3 (and from
// every other), never a 304 for its old copy.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/net/curl_http_client.h"
#include "balanced_cluster.h"
#include "loopback.h"
#include "studio_requests.h"
#include "promo_world.h"
#include "settings_world.h"

namespace {

using backends::CurlHttpClient;
using scaletest::BalancedCluster;

// How long an instance trusts its cached replies, and the time one version query may take on a
// loaded machine on top of it.
constexpr int kCacheBoundMs = 200;
constexpr auto kSettled = std::chrono::milliseconds(kCacheBoundMs + 400);

std::string body(const std::string& reply) { return testsupport::replyBody(reply); }
std::string header(const std::string& reply, const std::string& name) { return testsupport::replyHeader(reply, name); }

std::string request(int port, const std::string& method, const std::string& path, const std::string& content,
                    const std::string& contentType, const std::vector<std::string>& headers = {}) {
    return testsupport::studioRequest(port, method, path, content, contentType, headers);
}

// An operator's headers for a change through instance `port` (sessions live in one instance),
// based on the freshly seeded game's version.
std::vector<std::string> operatorOn(int port, const BalancedCluster& cluster) {
    std::string token = BalancedCluster::read(cluster.tokenFile());
    while (!token.empty() && token.back() == '\n') token.pop_back();
    const std::string login = request(port, "POST", "/studio/api/login",
                                      nlohmann::json{{"token", token}, {"name", "Tess"}}.dump(), "application/json", {});
    EXPECT_TRUE(login.starts_with("HTTP/1.1 200")) << login;
    const std::string cookie = header(login, "Set-Cookie");
    return {"Cookie: " + cookie.substr(0, cookie.find(';')),
            "X-CSRF-Token: " + nlohmann::json::parse(body(login), nullptr, false).value("csrf", ""), "If-Match: 0"};
}

// How many times instance `n` has logged a line holding `text`.
int linesOf(const BalancedCluster& cluster, int n, const std::string& text) {
    const std::string log = cluster.instanceLog(n);
    int count = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

// One settings fetch by the game's settings component through the balancer, in a fresh world as
// at a start of the game; answers the record in force after it.
OrbelBasicGameSettingsData fetchSettings(const BalancedCluster& cluster) {
    CurlHttpClient http;
    testsupport::SettingsWorld<CurlHttpClient> world(http);
    world.load([&](OrbelSettings& settings) {
        settings.gameSettingsLink = cluster.balancerUrl() + "/orbel/mobile/";
        settings.applicationPackageName = "com.orbel.weighinrun";
    });
    EXPECT_TRUE(world.runUntilHeard(1)) << "the settings fetch was never announced";
    EXPECT_EQ(world.heard, std::vector<std::string>{"Success"});
    EXPECT_TRUE(world.logLines("error").empty());
    return OrbelSettings::basicSettings;
}

const std::string kSettingsLine = "/orbel/mobile/db/getgamesettings.php tablename=\"basicsettings\"";

TEST(GameThroughBalancer, AChangeThroughInstanceOneIsInTheGamesNextSettingsFetchWhoeverAnswers) {
    const BalancedCluster cluster(kCacheBoundMs);
    // Every instance has answered, and cached, the seeded row before the change.
    for (int fetch = 0; fetch < 30; ++fetch) {
        bool everyInstance = true;
        for (int n = 1; n <= BalancedCluster::kInstances; ++n) everyInstance &= linesOf(cluster, n, kSettingsLine) > 0;
        if (everyInstance) break;
        ASSERT_EQ(fetchSettings(cluster).delayInAds, 100) << "the seeded row";
    }
    for (int n = 1; n <= BalancedCluster::kInstances; ++n)
        ASSERT_GT(linesOf(cluster, n, kSettingsLine), 0) << "instance " << n << " never answered the game";

    const std::string changed = request(cluster.instancePort(1), "POST", "/studio/api/settings/1",
                                        R"({"delayInAds": "30"})", "application/json",
                                        operatorOn(cluster.instancePort(1), cluster));
    ASSERT_TRUE(changed.starts_with("HTTP/1.1 200")) << changed;
    std::this_thread::sleep_for(kSettled);

    // From now on every fetch has the change, until each instance has answered at least one.
    int answered[BalancedCluster::kInstances + 1] = {};
    for (int n = 1; n <= BalancedCluster::kInstances; ++n) answered[n] = linesOf(cluster, n, kSettingsLine);
    for (int fetch = 0; fetch < 30; ++fetch) {
        EXPECT_EQ(fetchSettings(cluster).delayInAds, 30) << "fetch " << fetch << " after the change";
        bool everyInstance = true;
        for (int n = 1; n <= BalancedCluster::kInstances; ++n)
            everyInstance &= linesOf(cluster, n, kSettingsLine) > answered[n];
        if (everyInstance) return;
    }
    FAIL() << "nginx never sent the game to every instance";
}

class PictureThroughBalancer : public promotest::PromoWorld {};

TEST_F(PictureThroughBalancer, APictureReplacedThroughInstanceTwoComesNewFromInstanceThreeDespiteTheOldTag) {
    const BalancedCluster cluster(kCacheBoundMs);
    start({{"studio.baseUrl", cluster.balancerUrl() + "/orbel/mobile/"},
           {"studio.imageBaseUrl", cluster.balancerUrl() + "/mobilegames/datagames/imgads/"}},
          true, false);
    const std::string path = "/mobilegames/datagames/imgads/icons/com.orbel.stackrush.jpg";
    const auto load = [&](const std::shared_ptr<InHouseAdsData>& entry) {
        int done = 0;
        ads().LoadImage(entry, "icons", "com.orbel.stackrush", [&done] { ++done; });
        EXPECT_TRUE(stepUntil([&done] { return done > 0; }, std::chrono::seconds(20))) << "the picture never came";
    };

    // The game holds the seeded icon and its tag, and every instance agrees it is current.
    auto held = std::make_shared<InHouseAdsData>();
    load(held);
    ASSERT_TRUE(held->sprite);
    const auto oldSprite = held->sprite;
    const std::string oldTag = held->etag;
    ASSERT_FALSE(oldTag.empty()) << "the balancer passes the tag on";
    load(held);
    EXPECT_EQ(held->sprite, oldSprite) << "an unchanged picture is kept on 304";

    // Another game's icon, uploaded as this one's through instance 2.
    const std::string replacement =
        body(testsupport::rawGet(cluster.instancePort(2), "/mobilegames/datagames/imgads/icons/com.orbel.colorhop.jpg"));
    ASSERT_FALSE(replacement.empty());
    const std::string uploaded = request(cluster.instancePort(2), "PUT", "/studio/api/pictures/icons/com.orbel.stackrush",
                                         replacement, "image/jpeg", operatorOn(cluster.instancePort(2), cluster));
    ASSERT_TRUE(uploaded.starts_with("HTTP/1.1 200")) << uploaded.substr(0, 300);
    std::this_thread::sleep_for(kSettled);

    // Copies of the game's entry, each still holding the old picture and its tag, ask through the
    // balancer until instance 3 has answered one: every answer is the new picture.
    const int before3 = linesOf(cluster, 3, "GET " + path + " -> 200");
    std::string newTag;
    for (int attempt = 0; attempt < 30 && linesOf(cluster, 3, "GET " + path + " -> 200") == before3; ++attempt) {
        auto copy = std::make_shared<InHouseAdsData>(*held);
        load(copy);
        ASSERT_TRUE(copy->sprite);
        EXPECT_NE(copy->sprite, oldSprite) << "attempt " << attempt << " kept the old picture";
        EXPECT_NE(copy->etag, oldTag);
        if (newTag.empty()) newTag = copy->etag;
        EXPECT_EQ(copy->etag, newTag) << "every instance tags the new picture alike";
    }
    EXPECT_GT(linesOf(cluster, 3, "GET " + path + " -> 200"), before3) << "instance 3 never served the new picture";
    EXPECT_EQ(linesOf(cluster, 3, "GET " + path + " -> 304") + linesOf(cluster, 1, "GET " + path + " -> 304") +
                  linesOf(cluster, 2, "GET " + path + " -> 304"),
              1)
        << "only the load before the change was answered 304";
    EXPECT_EQ(body(testsupport::rawGet(cluster.instancePort(3), path)), body(testsupport::rawGet(cluster.instancePort(2), path)));
}

}  // namespace
