// The studio's games list as the server sends it: one record per game and the list around them.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "promo/record_fields.h"

/// One game of the studio: its row number on the server, package and App Store identifiers.
struct OrbelGameListData {
    int sno = 0;
    std::string packageName;
    std::string appStoreId;

    static constexpr std::string_view recordName = "OrbelGameListData";
    static constexpr auto fields() {
        using R = OrbelGameListData;
        return std::tuple{promo::Field{"sno", &R::sno}, promo::Field{"packageName", &R::packageName},
                          promo::Field{"appStoreId", &R::appStoreId}};
    }
    bool operator==(const OrbelGameListData&) const = default;
};

/// The studio's games, in the server's order; empty in a new record.
struct OrbelGamesList {
    std::vector<OrbelGameListData> gamesdata;

    /// The App Store identifier of the first game whose package identifier equals `packageName`
    /// exactly (letter case included), or empty text when no game has it.
    std::string GetAppStoreId(std::string_view packageName) const {
        for (const auto& game : gamesdata) {
            if (game.packageName == packageName) return game.appStoreId;
        }
        return {};
    }

    static constexpr std::string_view recordName = "OrbelGamesList";
    static constexpr auto fields() { return std::tuple{promo::Field{"gamesdata", &OrbelGamesList::gamesdata}}; }
    bool operator==(const OrbelGamesList&) const = default;
};
