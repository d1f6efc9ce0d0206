// StudioService: opens and seeds the database before the read-only connection, loads the token,
// and fills the route table: the game's routes first, then the sign-in, then the dashboard, then
// the game's web page when asked.
#include "studio_service.h"

#include "demo_pictures.h"
#include "web_page_routes.h"

namespace studio {

StudioDatabase& StudioService::seeded(StudioDatabase& writer, const ServiceOptions& options) {
    if (options.seedDemo) {
        writer.seedDemo();
        writeDemoPictures(options.pictures.value_or(options.dataFolder / "imgads"), options.fontFile);
        if (options.log) options.log("seeded demo data in " + options.dataFolder.string());
    }
    return writer;
}

std::string StudioService::databaseAddress() const {
    return options_.database.empty() ? (options_.dataFolder / "studio.db").string() : options_.database;
}

std::filesystem::path StudioService::picturesFolder() const {
    return options_.pictures.value_or(options_.dataFolder / "imgads");
}

// The kept versions of the pictures go beside a shared pictures folder, so every instance finds
// them too.
std::filesystem::path StudioService::pictureStore() const {
    return options_.pictures ? std::filesystem::path(options_.pictures->string() + "-store") : options_.dataFolder / "pictures";
}

StudioService::StudioService(ServiceOptions options)
    : options_((std::filesystem::create_directories(options.dataFolder), std::move(options))),
      writer_(databaseAddress(), StudioDatabase::Access::ReadWrite),
      reader_((seeded(writer_, options_), databaseAddress()), StudioDatabase::Access::ReadOnly),
      cache_(options_.cacheBound.count() > 0
                 ? std::make_shared<ReplyCache>([this] { return reader_.dataVersion(); }, options_.cacheBound)
                 : nullptr),
      access_(OperatorAccess::fromFile(options_.tokenFile.value_or(options_.dataFolder / "operator-token"), &loaded_)),
      routeOptions_{.imageRoot = picturesFolder(),
                    .failStatus = options_.failStatus,
                    .fixedReply = options_.fixedReply,
                    .log = options_.log,
                    .cache = cache_},
      signIn_(access_, TrustedProxies(options_.trustedProxies)),
      dashboard_{writer_, reader_, routeOptions_, picturesFolder(), pictureStore(), options_.log} {
    if (cache_) writer_.setChangeListener([cache = cache_] { cache->changed(); });
    for (int i = 1; i < options_.readConnections; ++i) {
        moreReaders_.push_back(std::make_unique<StudioDatabase>(databaseAddress(), StudioDatabase::Access::ReadOnly));
    }
    addGameRoutes(
        routes_,
        [this]() -> StudioDatabase& {
            const unsigned pick = nextReader_.fetch_add(1, std::memory_order_relaxed) % (moreReaders_.size() + 1);
            return pick == 0 ? reader_ : *moreReaders_[pick - 1];
        },
        routeOptions_);
    signIn_.addRoutes(routes_);
    signIn_.onLogin([this](const std::string& who, const std::string& address, bool ok) {
        try {
            std::vector<LoginLogRow> failures;
            {
                std::lock_guard lock(failedLoginsMutex_);
                failures = failedLogins_.note(FailedLoginLog::Clock::now(), who, address, ok);
            }
            for (const auto& row : failures) {
                writer_.recordAudit(row.who, "", "login failed", "", row.text, FailedLoginLog::kKeptRows);
            }
            if (ok) writer_.recordAudit(who, "", "login", "", address);
        } catch (const std::exception& error) {
            if (options_.log) options_.log(std::string("database error recording a login: ") + error.what());
        }
    });
    routes_.setAccessCheck([this](Caller caller, const HttpRequest& request, HttpReply& reply) {
        return signIn_.admit(caller, request, reply);
    });
    addDashboardRoutes(routes_, dashboard_);
    if (options_.webFolder) addWebPageRoutes(routes_, *options_.webFolder);
}

}  // namespace studio
