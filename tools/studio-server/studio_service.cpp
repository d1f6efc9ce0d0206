// StudioService: opens and seeds the database before the read-only connection, loads the token,
// and fills the route table: the game's routes first, then the sign-in, then the dashboard.
#include "studio_service.h"

#include "demo_pictures.h"

namespace studio {

StudioDatabase& StudioService::seeded(StudioDatabase& writer, const ServiceOptions& options) {
    if (options.seedDemo) {
        writer.seedDemo();
        writeDemoPictures(options.dataFolder / "imgads", options.fontFile);
        if (options.log) options.log("seeded demo data in " + options.dataFolder.string());
    }
    return writer;
}

StudioService::StudioService(ServiceOptions options)
    : options_((std::filesystem::create_directories(options.dataFolder), std::move(options))),
      writer_(options_.dataFolder / "studio.db", StudioDatabase::Access::ReadWrite),
      reader_((seeded(writer_, options_), options_.dataFolder / "studio.db"), StudioDatabase::Access::ReadOnly),
      access_(OperatorAccess::fromFile(options_.tokenFile.value_or(options_.dataFolder / "operator-token"), &loaded_)),
      routeOptions_{.imageRoot = options_.dataFolder / "imgads",
                    .failStatus = options_.failStatus,
                    .fixedReply = options_.fixedReply,
                    .log = options_.log},
      signIn_(access_),
      dashboard_{writer_, reader_, routeOptions_, options_.dataFolder / "imgads", options_.dataFolder / "pictures",
                 options_.log} {
    addGameRoutes(routes_, reader_, routeOptions_);
    signIn_.addRoutes(routes_);
    signIn_.onLogin([this](const std::string& who, const std::string& address, bool ok) {
        try {
            writer_.recordAudit(who, "", ok ? "login" : "login failed", "", address);
        } catch (const std::exception& error) {
            if (options_.log) options_.log(std::string("database error recording a login: ") + error.what());
        }
    });
    routes_.setAccessCheck([this](Caller caller, const HttpRequest& request, HttpReply& reply) {
        return signIn_.admit(caller, request, reply);
    });
    addDashboardRoutes(routes_, dashboard_);
}

}  // namespace studio
