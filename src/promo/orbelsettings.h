// OrbelSettings: fetches this game's settings row from the studio's server when the game
// starts, keeps the record in force for the whole program and announces every fetch's outcome.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine_api/class_state.h"
#include "engine_api/component.h"
#include "engine_api/notification.h"
#include "engine_api/routine.h"
#include "engine_api/settings.h"
#include "promo/orbelsettings_records.h"
#include "promo/reply_limits.h"

/// The notification type of settings fetches: one text, "Success" or an error text.
using GameSettingsFetch = engine::Notification;

/// The remote settings component. Place it on an object of the first scene, kept across scene
/// loads, so that the fetch runs once at start-up. The world must provide an engine::HttpClient.
class OrbelSettings : public engine::Component {
public:
    /// The record in force, read by the ad facade, the ad controller and the in-house ads. A new
    /// record (advertising off) until a component starts; then the configured record, replaced
    /// after every successful fetch. Readers never change it.
    static inline OrbelBasicGameSettingsData basicSettings{};
    /// Listeners of fetch outcomes; each listener reads `basicSettings` itself.
    static inline GameSettingsFetch GameSettingsFetchNotifies{};
    /// `gameSettingsLink` + `dbFolder` + "/", set when the component is created.
    static inline std::string dbLink{};
    /// A new record and no link, as before any component was created.
    static void resetClassState() {
        basicSettings = {};
        dbLink.clear();
    }
    static inline const engine::ClassStateReset classStateReset{&resetClassState};

    /// The setting of the studio's web server address, with the built-in address.
    static constexpr engine::Setting<const char*> kBaseUrlSetting{"studio.baseUrl",
                                                                  "http://127.0.0.1:8080/orbel/mobile/"};
    /// Base address of the studio's web server; its path ends in "/orbel/mobile/".
    std::string gameSettingsLink = kBaseUrlSetting.builtIn;
    /// Server folder of the scripts.
    std::string dbFolder = "db";
    /// The settings script.
    std::string gameSettingsFileName = "getgamesettings.php";
    /// The table the settings row is read from.
    std::string tableName = "basicsettings";
    /// The record in force until a fetch succeeds, and the target replies are read into.
    OrbelBasicGameSettings basicGameSettings;
    /// Placed in front of the reply before parsing; with the closing brace added after the reply
    /// it makes one object of the OrbelBasicGameSettings shape.
    std::string jsonPrefix = R"({"basicSettings":)";
    /// A longer settings reply is refused unread and announced as an error.
    std::size_t maxReplyBytes = promo::kMaxRecordReplyBytes;
    /// The setting of the longest settings or games-list reply that is read, which caps both.
    static constexpr engine::Setting<int> kMaxReplySetting{"studio.maxReplyBytes",
                                                           static_cast<int>(promo::kMaxRecordReplyBytes)};
    /// The reply cap the settings give (the built-in one when they lack it); throws
    /// engine::SettingsError for a cap of 0 or less.
    static std::size_t maxReplyBytesFrom(const engine::Settings& settings);
    /// The application's package identifier, fetched for when the component starts.
    std::string applicationPackageName = engine::kPackageIdSetting.builtIn;

    /// A component with the built-in values above.
    OrbelSettings() = default;
    /// A component configured from the settings keys of defaultSettings() and the application's
    /// package identifier. Throws engine::SettingsError for a default record that does
    /// not read as OrbelBasicGameSettingsData.
    explicit OrbelSettings(const engine::Settings& settings);

    /// The settings keys this component reads, with their defaults.
    static nlohmann::json defaultSettings();

    /// The on/off rule of advertising, shared by the ad controller and the in-house ads: the
    /// record in force allows ads in this application's version (empty when the settings lack it).
    static bool AdsAllowed(const engine::Settings& settings) {
        return basicSettings.adsAllowed(settings.has(engine::kVersionSetting.key)
                                            ? settings.getString(engine::kVersionSetting.key)
                                            : "");
    }

    /// Starts another fetch for the given package identifier; its outcome is announced like the
    /// first one's.
    void FetchGameData(const std::string& packageName);

protected:
    void awake() override;
    void start() override;

private:
    engine::Routine CallGetGameSettings(std::string packageName);
    void announce(const std::string& msg);
};
