// Everything the stand-in server answers with, put together once: the database connections, the
// operator token, the sign-in and the one route table of the game's routes and the dashboard's.
// The program serves it; tests walk its table.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dashboard_api.h"
#include "dashboard_sign_in.h"
#include "failed_login_log.h"
#include "operator_access.h"
#include "route_table.h"
#include "studio_database.h"
#include "studio_routes.h"

namespace studio {

/// How to set the service up.
struct ServiceOptions {
    std::filesystem::path dataFolder;              ///< studio.db, imgads/ and, by default, operator-token
    std::string database;                          ///< a `postgresql://` address; empty: DATA/studio.db
    std::optional<std::filesystem::path> pictures; ///< the pictures' folder, shared by all instances (their kept
                                                   ///< versions in PICTURES-store); default DATA/imgads and DATA/pictures
    std::chrono::milliseconds cacheBound{200};     ///< how old an instance's cached answers may be; 0: no cache
    std::optional<std::filesystem::path> tokenFile;
    bool seedDemo = false;                         ///< replace the tables with the demo rows and draw their pictures
    std::filesystem::path fontFile;                ///< for the demo pictures' titles
    int failStatus = 0;                            ///< see RouteOptions
    std::optional<std::string> fixedReply;         ///< see RouteOptions
    std::function<void(const std::string&)> log;  ///< the database's errors and the token's first showing
    std::optional<std::filesystem::path> webFolder;  ///< the game's web page, served at / (web_page_routes.h)
    std::vector<std::string> trustedProxies;       ///< load balancers whose X-Forwarded-For names the client
    int readConnections = 4;                       ///< read-only connections the game's scripts share (at least 1)
};

/// The routes over their data. Throws std::runtime_error when the database or the token file
/// cannot be used.
class StudioService {
public:
    explicit StudioService(ServiceOptions options);
    StudioService(const StudioService&) = delete;
    StudioService& operator=(const StudioService&) = delete;

    const RouteTable& routes() const { return routes_; }
    /// The token made at this start, to be shown once; empty when it came from the file.
    const OperatorAccess::Loaded& loadedToken() const { return loaded_; }

private:
    static StudioDatabase& seeded(StudioDatabase& writer, const ServiceOptions& options);
    std::string databaseAddress() const;
    std::filesystem::path picturesFolder() const;
    std::filesystem::path pictureStore() const;

    ServiceOptions options_;
    StudioDatabase writer_;  // the dashboard changes the database through this connection only
    StudioDatabase reader_;  // the game's scripts only ever read; this connection cannot write
    // More read-only connections beside reader_, so the server's event loops do not queue for
    // one connection; requests take them in turn.
    std::vector<std::unique_ptr<StudioDatabase>> moreReaders_;
    std::atomic<unsigned> nextReader_{0};
    std::shared_ptr<ReplyCache> cache_;
    OperatorAccess::Loaded loaded_;
    OperatorAccess access_;
    RouteOptions routeOptions_;
    DashboardSignIn signIn_;
    std::mutex failedLoginsMutex_;
    FailedLoginLog failedLogins_;
    DashboardContext dashboard_;
    RouteTable routes_;
};

}  // namespace studio
