// The studio's sites: one record per studio site with its web and store addresses, and the
// configured table of them that picks the site of a game by its package identifier.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "promo/record_fields.h"

/// One site of the studio: the word that marks its games' package identifiers and its addresses.
struct OrbelSitesData {
    std::string siteName;
    std::string website;
    std::string privacyPolicyUrl;
    std::string termsOfUseUrl;
    std::string urlPlayStoreAccount;
    std::string urlAppStoreAccount;  ///< may be empty: the site has no App Store page

    static constexpr std::string_view recordName = "OrbelSitesData";
    static constexpr auto fields() {
        using R = OrbelSitesData;
        return std::tuple{promo::Field{"siteName", &R::siteName},
                          promo::Field{"website", &R::website},
                          promo::Field{"privacyPolicyUrl", &R::privacyPolicyUrl},
                          promo::Field{"termsOfUseUrl", &R::termsOfUseUrl},
                          promo::Field{"urlPlayStoreAccount", &R::urlPlayStoreAccount},
                          promo::Field{"urlAppStoreAccount", &R::urlAppStoreAccount}};
    }
    bool operator==(const OrbelSitesData&) const = default;
};

/// The configured table of the studio's sites.
struct OrbelSitesDataScriptable {
    /// The name the table's file goes by.
    static constexpr std::string_view defaultFileName = "SitesData";

    std::vector<OrbelSitesData> listOfSitesData;

    /// The first site, in table order, whose `siteName` occurs in `packageName`, both lower-cased
    /// (ASCII letters only); none when no site does. A site with an empty name matches every package.
    std::optional<OrbelSitesData> GetSiteData(std::string_view packageName) const {
        const std::string package = lowerCase(packageName);
        for (const auto& site : listOfSitesData) {
            if (package.find(lowerCase(site.siteName)) != std::string::npos) return site;
        }
        return std::nullopt;
    }

    static constexpr std::string_view recordName = "OrbelSitesDataScriptable";
    static constexpr auto fields() {
        return std::tuple{promo::Field{"listOfSitesData", &OrbelSitesDataScriptable::listOfSitesData}};
    }
    bool operator==(const OrbelSitesDataScriptable&) const = default;

private:
    static std::string lowerCase(std::string_view text) {
        std::string lower(text);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return lower;
    }
};
