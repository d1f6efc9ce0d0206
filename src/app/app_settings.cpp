// Settings defaults of the application, and the one place where every subsystem's defaults meet.
#include "app/app_settings.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "ads/googleadmobcontroller.h"
#include "ads/orbelbridge.h"
#include "app/game_clock_http_client.h"
#include "backends/net/curl_http_client.h"
#include "backends/sdl/renderer_settings.h"
#include "engine_api/localization.h"
#include "backends/sqlite/sqlite_prefs.h"
#include "promo/imageloader.h"
#include "promo/orbelgames.h"
#include "backends/sdl/sdl_url_opener.h"
#include "promo/orbelinhouseads.h"
#include "promo/orbelsettings.h"
#include "promo/orbelui.h"
#include "social/orbelshare.h"

namespace app {

// Builds the settings in layers: loadSettings starts from this table, adds the defaults published
// by the subsystems, and then lets at most one file override them. A subsystem with new defaults
// has to be added to that list for them to be present.
nlohmann::json applicationDefaults() {
    // nlohmann::json makes an object of this list only while each entry is a pair that starts with
    // a string; one entry of another shape would turn the whole table into an array.
    return {
        {engine::kProductNameSetting.key, engine::kProductNameSetting.builtIn},
        {engine::kPackageIdSetting.key, engine::kPackageIdSetting.builtIn},
        {engine::kVersionSetting.key, engine::kVersionSetting.builtIn},
        {kMouseSensitivitySetting.key, kMouseSensitivitySetting.builtIn},
        {kFontPathSetting.key, kFontPathSetting.builtIn},
        {kDefaultStepSetting.key, kDefaultStepSetting.builtIn},
        {backends::sdl::SdlUrlOpener::kAllowSetting, false},
    };
}

engine::Settings loadSettings(const std::optional<std::string>& settingsFile, const std::string& dataDir) {
    engine::Settings s(applicationDefaults());
    s.addDefaults(backends::CurlHttpClient::defaultSettings());
    s.addDefaults(GameClockHttpClient::defaultSettings());
    s.addDefaults(OrbelSettings::defaultSettings());
    s.addDefaults(OrbelGames::defaultSettings());
    s.addDefaults(ImageLoader::defaultSettings());
    s.addDefaults(GoogleAdMobController::defaultSettings());
    s.addDefaults(OrbelBridge::defaultSettings());
    s.addDefaults(OrbelInHouseAds::defaultSettings());
    s.addDefaults(OrbelUI::defaultSettings());
    s.addDefaults(OrbelShare::defaultSettings());
    s.addDefaults(backends::sdl::rendererDefaults());
    s.addDefaults(engine::Localization::defaultSettings());
    s.addDefaults(backends::SqlitePrefs::defaultSettings());
    // The file comes last so that its values win. A file named by the caller replaces the one in
    // dataDir and is opened without an existence check, while settings.json is optional. With
    // neither, the defaults stand alone.
    if (settingsFile) {
        s.overlayFile(*settingsFile);
    } else if (!dataDir.empty()) {
        auto path = std::filesystem::path(dataDir) / "settings.json";
        if (std::filesystem::exists(path)) s.overlayFile(path.string());
    }
    return s;
}

}  // namespace app
