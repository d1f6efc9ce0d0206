// The remote settings record of the studio's server and the wrapper a settings reply is read into.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "promo/record_fields.h"

/// The ad network order a settings row names; stored in the row as a whole number.
enum class priorityType : int { googleUnity = 0, unityGoogle = 1 };

/// One row of the server's settings table. A new record has 0 and empty text everywhere, which
/// leaves advertising off.
struct OrbelBasicGameSettingsData {
    int sno = 0;
    int adsVisibility = 0;
    std::string packageName;
    std::string bigAd;
    std::string smallAd;
    std::string featureAd;
    std::string exitAd;
    std::string moregamesAd;
    std::string disableAdsVersions;
    int delayInAds = 0;
    int adsNetworkPriority = 0;

    static constexpr std::string_view recordName = "OrbelBasicGameSettingsData";
    static constexpr auto fields() {
        using R = OrbelBasicGameSettingsData;
        return std::tuple{
            promo::Field{"sno", &R::sno},
            promo::Field{"adsVisibility", &R::adsVisibility},
            promo::Field{"packageName", &R::packageName},
            promo::Field{"bigAd", &R::bigAd},
            promo::Field{"smallAd", &R::smallAd},
            promo::Field{"featureAd", &R::featureAd},
            promo::Field{"exitAd", &R::exitAd},
            promo::Field{"moregamesAd", &R::moregamesAd},
            promo::Field{"disableAdsVersions", &R::disableAdsVersions},
            promo::Field{"delayInAds", &R::delayInAds},
            promo::Field{"adsNetworkPriority", &R::adsNetworkPriority},
        };
    }
    /// True when this record lets advertisements run in the application version given: a non-zero
    /// `adsVisibility`, and a `disableAdsVersions` that is not that version exactly.
    bool adsAllowed(std::string_view applicationVersion) const {
        return adsVisibility != 0 && disableAdsVersions != applicationVersion;
    }

    bool operator==(const OrbelBasicGameSettingsData&) const = default;
};

/// The shape a settings reply is read into: one member `basicSettings` holding the row.
struct OrbelBasicGameSettings {
    OrbelBasicGameSettingsData basicSettings;

    static constexpr std::string_view recordName = "OrbelBasicGameSettings";
    static constexpr auto fields() {
        return std::tuple{promo::Field{"basicSettings", &OrbelBasicGameSettings::basicSettings}};
    }
    bool operator==(const OrbelBasicGameSettings&) const = default;
};
