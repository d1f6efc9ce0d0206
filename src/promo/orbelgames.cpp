// The sites pick and the games-list fetch: a form post to the studio's games script, the reply
// read into the configured list, and the outcome announced to the listeners.
#include "promo/orbelgames.h"

#include "platform/http.h"
#include "engine_api/json_fields.h"
#include "engine_api/log.h"
#include "engine_api/trace.h"
#include "engine_api/world.h"
#include "promo/http_trace.h"
#include "promo/orbelsettings.h"
#include "promo/record_json.h"
#include "promo/server_reply.h"
#include "promo/text_excerpt.h"

namespace {

// The studio's own addresses, in force until a site replaces them: each one's setting and the
// field it fills. Their built-in values are OrbelGames::builtInAddresses().
struct AddressSetting {
    const char* key;
    std::string StudioAddresses::*field;
};
constexpr AddressSetting kAddressSettings[] = {
    {"studio.termsOfUseUrl", &StudioAddresses::termsOfUseUrl},
    {"studio.privacyPolicyUrl", &StudioAddresses::privacyPolicyUrl},
    {"studio.appStoreAccountUrl", &StudioAddresses::urlAppStoreAccount},
    {"studio.playStoreAccountUrl", &StudioAddresses::urlPlayStoreAccount},
};
constexpr const char* kJsonPrefixKey = "studio.gamesListJsonPrefix";
constexpr const char* kSitesKey = "studio.sitesData";

// The table every build ships with: this studio's site and its sister studio's, whose games
// carry "pixelgrove" in their package identifiers and which has no App Store page.
OrbelSitesDataScriptable builtInSites() {
    OrbelSitesDataScriptable sites;
    sites.listOfSitesData.push_back({.siteName = "orbel",
                                     .website = "https://www.orbelgames.com/",
                                     .privacyPolicyUrl = "https://www.orbelgames.com/privacy-policy/",
                                     .termsOfUseUrl = "https://www.orbelgames.com/terms-of-use/",
                                     .urlPlayStoreAccount = "https://play.google.com/store/apps/dev?id=7305118422640912345",
                                     .urlAppStoreAccount = "https://apps.apple.com/developer/orbel-games/id1600000000"});
    // The empty App Store address is deliberate data: InitializeBasicSitesData takes it as "keep
    // the address in force".
    sites.listOfSitesData.push_back({.siteName = "pixelgrove",
                                     .website = "https://www.pixelgrove.games/",
                                     .privacyPolicyUrl = "https://www.pixelgrove.games/privacy/",
                                     .termsOfUseUrl = "https://www.pixelgrove.games/terms/",
                                     .urlPlayStoreAccount = "https://play.google.com/store/apps/dev?id=5120938476651234567",
                                     .urlAppStoreAccount = ""});
    return sites;
}

}  // namespace

// These addresses equal those of the "orbel" row in builtInSites(), so a change to one of them
// usually concerns the other as well.
StudioAddresses OrbelGames::builtInAddresses() {
    return {.termsOfUseUrl = "https://www.orbelgames.com/terms-of-use/",
            .privacyPolicyUrl = "https://www.orbelgames.com/privacy-policy/",
            .urlAppStoreAccount = "https://apps.apple.com/developer/orbel-games/id1600000000",
            .urlPlayStoreAccount = "https://play.google.com/store/apps/dev?id=7305118422640912345"};
}

void OrbelGames::resetClassState() {
    const StudioAddresses builtIn = builtInAddresses();
    termsOfUseUrl = builtIn.termsOfUseUrl;
    privacyPolicyUrl = builtIn.privacyPolicyUrl;
    urlAppStoreAccount = builtIn.urlAppStoreAccount;
    urlPlayStoreAccount = builtIn.urlPlayStoreAccount;
    sitePicked = false;
    gamesList.reset();
}

nlohmann::json OrbelGames::defaultSettings() {
    const OrbelGames builtIn;
    nlohmann::json defaults = {
        {kJsonPrefixKey, builtIn.jsonPrefix},
        {kSitesKey, nlohmann::json::parse(promo::recordJsonText(builtInSites()))},
    };
    for (const AddressSetting& address : kAddressSettings) defaults[address.key] = builtIn.defaultAddresses.*address.field;
    return defaults;
}

OrbelGames::OrbelGames(const engine::Settings& settings) : sitesBasicData(builtInSites()) {
    for (const AddressSetting& address : kAddressSettings)
        if (settings.has(address.key)) defaultAddresses.*address.field = settings.getString(address.key);
    if (settings.has(kJsonPrefixKey)) jsonPrefix = settings.getString(kJsonPrefixKey);
    applicationPackageName = settings.value(engine::kPackageIdSetting);
    maxReplyBytes = OrbelSettings::maxReplyBytesFrom(settings);
    if (settings.has(kSitesKey)) {
        sitesBasicData = engine::rethrowAs<engine::SettingsError>([&] {
            return promo::recordFromJson<OrbelSitesDataScriptable>(
                engine::JsonField(settings.get(kSitesKey), "settings", kSitesKey));
        });
    }
}

// Copies this component's configured addresses into the class-wide ones. It has to come before
// start(), whose site pick then overrides them.
void OrbelGames::awake() {
    termsOfUseUrl = defaultAddresses.termsOfUseUrl;
    privacyPolicyUrl = defaultAddresses.privacyPolicyUrl;
    urlAppStoreAccount = defaultAddresses.urlAppStoreAccount;
    urlPlayStoreAccount = defaultAddresses.urlPlayStoreAccount;
}

void OrbelGames::start() {
    // The site pick finishes before the fetch starts, so the links are settled whatever the server
    // answers.
    InitializeBasicSitesData();
    startRoutine(CallGetGameSettings("gamesdata"));
}

void OrbelGames::InitializeBasicSitesData() {
    engine::Log& log = world().log();
    const std::optional<OrbelSitesData> site = sitesBasicData.GetSiteData(applicationPackageName);
    if (!site) {
        if (log.development()) log.error("Site Data Not found for the package " + applicationPackageName);
        return;
    }
    log.dev(site->urlPlayStoreAccount);
    sitePicked = true;
    urlPlayStoreAccount = site->urlPlayStoreAccount;
    termsOfUseUrl = site->termsOfUseUrl;
    privacyPolicyUrl = site->privacyPolicyUrl;
    // A site without an App Store page keeps the studio's page rather than linking nowhere.
    if (!site->urlAppStoreAccount.empty()) urlAppStoreAccount = site->urlAppStoreAccount;
}

// Listeners get a single text: "Success" or the error. Each way out of CallGetGameSettings calls
// this exactly once, so a waiting screen is not left hanging once the request has ended.
void OrbelGames::announce(const std::string& msg) { MoreGamesFetchNotifies.notify(msg); }

engine::Routine OrbelGames::CallGetGameSettings(std::string tableName) {
    engine::Log& log = world().log();
    engine::HttpClient* http = world().service<engine::HttpClient>();
    if (http == nullptr || OrbelSettings::dbLink.empty()) {
        // A wiring mistake, but a listener waiting for the list must still hear that none will come.
        const std::string error = http == nullptr ? "no HTTP client is available for the games-list fetch"
                                                  : "no studio server address for the games-list fetch";
        log.error(error);
        announce(error);
        co_return;
    }
    std::vector<engine::FormField> form;
    form.push_back({"tablename", tableName});
    engine::HttpRequest request =
        http->postForm(OrbelSettings::dbLink + moreGamesListFileName, form, {.maxReplyBytes = maxReplyBytes});
    promo::traceHttpRequest(world().trace(), request);
    // A named awaiter: GCC 12 destroys a temporary awaiter in a co_await expression twice.
    engine::WaitUntil replied([&request] { return request.isDone(); });
    co_await replied;
    promo::traceHttpOutcome(world().trace(), request);

    // Replies are quoted in short: the log is for people, and a list may be long.
    if (log.development()) log.dev("Response:" + promo::excerpt(request.text(), promo::kLoggedReplyBytes));
    if (!request.succeeded()) {
        log.error(request.error());
        announce(request.error());
        co_return;
    }
    auto reply = promo::readServerReply<OrbelGamesList>(jsonPrefix, request.text(), true);
    if (reply.kind == promo::ServerReply<OrbelGamesList>::Kind::Invalid) {
        // The list in force stays, but a listener waiting for it to change must hear why it did not.
        log.error(reply.error);
        announce(reply.error);
        co_return;
    }
    if (reply.kind == promo::ServerReply<OrbelGamesList>::Kind::Parsed) gamesListData = *reply.record;
    if (log.development())
        log.dev("Orbelames upload complete! " + promo::excerpt(request.text(), promo::kLoggedReplyBytes));
    gamesList = gamesListData;
    announce("Success");
}
