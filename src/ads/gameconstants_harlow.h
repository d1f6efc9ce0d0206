// GameConstants_Harlow: the game data file's path and a set of stored-value key names.
#pragma once

#include <string>

#include "engine_api/class_state.h"
#include "engine_api/localization.h"

/// Class-wide constants; nothing in the game reads them yet.
class GameConstants_Harlow {
public:
    /// The application's persistent data folder; the app sets it before first use.
    static inline std::string persistentDataPath;
    static void resetClassState() { persistentDataPath.clear(); }
    static inline const engine::ClassStateReset classStateReset{&resetClassState};
    /// `persistentDataPath` + "/GameData.dat", computed on the first call and kept.
    static const std::string& LocalGameDataPath();

    static constexpr const char* MENUAD_DOWNLOADED = "last_download_time";
    static constexpr const char* GifAD_DOWNLOADED = "gif_last_download_time";
    static constexpr const char* INSTALLCOUNT_INCREASE = "CountIncreasedOnInstall";
    static constexpr const char* HarlowAd = "harlow_ad";
    static constexpr const char* HarlowGifAd = "harlow_gif_ad";
    static constexpr const char* PreviousAdPkg = "previous_pkg";
    static constexpr const char* NOTIFICATION_IDS = "NotificationIds";
    /// The time service on the studio's server.
    static inline std::string DATE_TIME_URL = "https://127.0.0.1/time.php";
    static constexpr const char* LANGUAGE_INDEX = engine::Localization::kLanguageIndexKey;
    static constexpr const char* PreviousGifAdPkg = "previous_gif_pkg";
    static constexpr const char* RATED = "RATED";
};
