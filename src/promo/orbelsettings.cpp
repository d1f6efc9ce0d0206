// The settings fetch: a form post to the studio's settings script, the reply read into the
// configured record, and the outcome announced to the listeners.
#include "promo/orbelsettings.h"

#include "platform/http.h"
#include "engine_api/json_fields.h"
#include "engine_api/log.h"
#include "engine_api/trace.h"
#include "engine_api/world.h"
#include "promo/http_trace.h"
#include "promo/record_json.h"
#include "promo/server_reply.h"
#include "promo/text_excerpt.h"

namespace {

constexpr const char* kDbFolderKey = "studio.dbFolder";
constexpr const char* kJsonPrefixKey = "studio.settingsJsonPrefix";
constexpr const char* kDefaultRecordKey = "studio.defaultSettings";

// The record in force before any fetch succeeds: advertising on, thirty seconds between
// interstitials, nothing to promote.
OrbelBasicGameSettingsData builtInDefaultRecord() {
    OrbelBasicGameSettingsData data;
    data.adsVisibility = 1;
    data.delayInAds = 30;
    return data;
}

}  // namespace

nlohmann::json OrbelSettings::defaultSettings() {
    OrbelSettings builtIn;
    return {
        {OrbelSettings::kBaseUrlSetting.key, OrbelSettings::kBaseUrlSetting.builtIn},
        {kDbFolderKey, builtIn.dbFolder},
        {kJsonPrefixKey, builtIn.jsonPrefix},
        {kDefaultRecordKey, nlohmann::json::parse(promo::recordJsonText(builtInDefaultRecord()))},
        {kMaxReplySetting.key, kMaxReplySetting.builtIn},
    };
}

OrbelSettings::OrbelSettings(const engine::Settings& settings) {
    basicGameSettings.basicSettings = builtInDefaultRecord();
    gameSettingsLink = settings.value(kBaseUrlSetting);
    if (settings.has(kDbFolderKey)) dbFolder = settings.getString(kDbFolderKey);
    if (settings.has(kJsonPrefixKey)) jsonPrefix = settings.getString(kJsonPrefixKey);
    applicationPackageName = settings.value(engine::kPackageIdSetting);
    maxReplyBytes = maxReplyBytesFrom(settings);
    if (settings.has(kDefaultRecordKey)) {
        basicGameSettings.basicSettings = engine::rethrowAs<engine::SettingsError>([&] {
            return promo::recordFromJson<OrbelBasicGameSettingsData>(
                engine::JsonField(settings.get(kDefaultRecordKey), "settings", kDefaultRecordKey));
        });
    }
}

std::size_t OrbelSettings::maxReplyBytesFrom(const engine::Settings& settings) {
    const int cap = settings.value(kMaxReplySetting);
    if (cap <= 0) engine::Settings::refuse(kMaxReplySetting.key, "must be above 0");
    return static_cast<std::size_t>(cap);
}

void OrbelSettings::awake() { dbLink = gameSettingsLink + dbFolder + "/"; }

void OrbelSettings::start() {
    basicSettings = basicGameSettings.basicSettings;
    FetchGameData(applicationPackageName);
}

void OrbelSettings::FetchGameData(const std::string& packageName) { startRoutine(CallGetGameSettings(packageName)); }

void OrbelSettings::announce(const std::string& msg) { GameSettingsFetchNotifies.notify(msg); }

engine::Routine OrbelSettings::CallGetGameSettings(std::string packageName) {
    engine::Log& log = world().log();
    engine::HttpClient* http = world().service<engine::HttpClient>();
    if (http == nullptr) {
        // A wiring mistake, but the listeners must still hear that no settings will come.
        const std::string error = "no HTTP client is available for the settings fetch";
        log.error(error);
        announce(error);
        co_return;
    }
    std::vector<engine::FormField> form;
    form.push_back({"tablename", tableName});
    form.push_back({"packageName", packageName});
    engine::HttpRequest request = http->postForm(gameSettingsLink + dbFolder + "/" + gameSettingsFileName, form,
                                                 {.maxReplyBytes = maxReplyBytes});
    promo::traceHttpRequest(world().trace(), request);
    // A named awaiter: GCC 12 destroys a temporary awaiter in a co_await expression twice.
    engine::WaitUntil replied([&request] { return request.isDone(); });
    co_await replied;
    promo::traceHttpOutcome(world().trace(), request);

    // Replies are quoted in short: the log is for people, and a reply may be long.
    log.info("Response:" + promo::excerpt(request.text(), promo::kLoggedReplyBytes));
    if (!request.succeeded()) {
        log.error(request.error());
        announce(request.error());
        co_return;
    }
    auto reply = promo::readServerReply<OrbelBasicGameSettings>(jsonPrefix, request.text(), false);
    if (reply.kind == promo::ServerReply<OrbelBasicGameSettings>::Kind::Invalid) {
        // Listeners act on the record in force either way, so they must hear of the failure.
        log.error(reply.error);
        announce(reply.error);
        co_return;
    }
    if (reply.kind == promo::ServerReply<OrbelBasicGameSettings>::Kind::Parsed) basicGameSettings = *reply.record;
    log.info("Form upload complete! " + promo::excerpt(request.text(), promo::kLoggedReplyBytes));
    basicSettings = basicGameSettings.basicSettings;
    announce("Success");
}
