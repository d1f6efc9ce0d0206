// OrbelGames: the studio's web and store addresses, picked from the table of sites by this
// game's package identifier, and the studio's games list fetched from its server at start-up.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine_api/class_state.h"
#include "engine_api/component.h"
#include "engine_api/notification.h"
#include "engine_api/routine.h"
#include "engine_api/settings.h"
#include "promo/orbelgames_records.h"
#include "promo/orbelsites_records.h"
#include "promo/server_reply.h"

/// The notification type of games-list fetches: one text, "Success" or an error text.
using MoreGamesFetch = engine::Notification;

/// The four addresses OrbelGames keeps class-wide, as one value.
struct StudioAddresses {
    std::string termsOfUseUrl;
    std::string privacyPolicyUrl;
    std::string urlAppStoreAccount;
    std::string urlPlayStoreAccount;
    bool operator==(const StudioAddresses&) const = default;
};

/// The sites and games-list component. Place it on the object that holds OrbelSettings, kept
/// across scene loads: it posts to the server OrbelSettings names (`OrbelSettings::dbLink`),
/// once, when it starts. The world must provide an engine::HttpClient.
class OrbelGames : public engine::Component {
public:
    /// The studio's own pages, in force until a site of the table replaces them.
    static StudioAddresses builtInAddresses();

    /// Terms-of-use page.
    static inline std::string termsOfUseUrl = builtInAddresses().termsOfUseUrl;
    /// Privacy-policy page.
    static inline std::string privacyPolicyUrl = builtInAddresses().privacyPolicyUrl;
    /// The studio's developer page in the App Store.
    static inline std::string urlAppStoreAccount = builtInAddresses().urlAppStoreAccount;
    /// The studio's developer page in the Play Store (".../store/apps/dev?id=" and the developer id).
    static inline std::string urlPlayStoreAccount = builtInAddresses().urlPlayStoreAccount;
    /// True once a site of the table fitted this game: the addresses above are then the site's,
    /// and the more-games entry opens its Play Store page.
    static inline bool sitePicked = false;
    /// The games list in force after the last fetch that reached the server; none before.
    static inline std::optional<OrbelGamesList> gamesList{};
    /// Listeners of games-list fetch outcomes.
    static inline MoreGamesFetch MoreGamesFetchNotifies{};
    /// The built-in addresses and no games list, as before any component started.
    static void resetClassState();
    static inline const engine::ClassStateReset classStateReset{&resetClassState};

    /// The games-list script, under `OrbelSettings::dbLink`.
    std::string moreGamesListFileName = "getmoregames.php";
    /// Placed in front of the reply before parsing; with the closing brace added after the reply
    /// it makes one object of the OrbelGamesList shape.
    std::string jsonPrefix = R"({"gamesdata":)";
    /// The table of sites.
    OrbelSitesDataScriptable sitesBasicData;
    /// The list replies are read into; empty until a reply fills it.
    OrbelGamesList gamesListData;
    /// The application's package identifier, the key into the table of sites.
    std::string applicationPackageName = engine::kPackageIdSetting.builtIn;
    /// The addresses put in force when the component is created, before any site replaces them.
    StudioAddresses defaultAddresses = builtInAddresses();
    /// A longer games-list reply fails the fetch with the "larger than" error, as a settings
    /// reply does; from OrbelSettings::kMaxReplySetting, which caps both.
    std::size_t maxReplyBytes = promo::kMaxRecordReplyBytes;

    /// A component with the built-in values above and an empty table of sites.
    OrbelGames() = default;
    /// A component configured from the settings keys of defaultSettings(), the application's
    /// package identifier and the settings reply's cap. Throws engine::SettingsError for a table
    /// of sites that does not read as OrbelSitesDataScriptable, or a cap of 0 or less.
    explicit OrbelGames(const engine::Settings& settings);

    /// The settings keys this component reads, with their defaults: the studio's own addresses,
    /// the reply prefix and the table of sites (this studio's site and its sister studio's).
    static nlohmann::json defaultSettings();

    /// Takes the addresses of the site that fits the application's package identifier; keeps
    /// those in force when none fits.
    void InitializeBasicSitesData();

protected:
    void awake() override;
    void start() override;

private:
    engine::Routine CallGetGameSettings(std::string tableName);
    void announce(const std::string& msg);
};
