// studio-server: a stand-in for the studio's web server and image host, for development and
// tests. Serves the settings and games tables from SQLite and the promotional pictures from a folder.
#include <httplib.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "demo_pictures.h"
#include "guarded_server.h"
#include "operator_access.h"
#include "studio_dashboard.h"
#include "studio_database.h"
#include "studio_routes.h"

int main(int argc, char** argv) {
    CLI::App app{"Stand-in for the studio's web server and image host"};
    int port = 8080;
    std::string host = "127.0.0.1";
    std::filesystem::path dataFolder = "studio-data";
    bool seedDemo = false;
    int failStatus = 0;
    std::optional<std::string> fixedReply;
    app.add_option("--port", port, "port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535));
    app.add_option("--host", host, "address to listen on");
    app.add_option("--data", dataFolder, "folder of the database (studio.db) and the pictures (imgads/)");
    app.add_flag("--seed-demo", seedDemo, "fill the database with demo rows and generate the demo pictures");
    std::filesystem::path fontFile{studio::kDefaultPosterFont};
    std::optional<std::filesystem::path> tokenFile;
    app.add_option("--operator-token-file", tokenFile,
                   "file holding the dashboard's operator token (default DATA/operator-token); made at first start");
    app.add_option("--font", fontFile, "font file for the titles of the demo pictures");
    app.add_option("--fail-status", failStatus, "answer both endpoints with this HTTP status, to try failure handling")
        ->check(CLI::Range(0, 599));
    app.add_option("--fixed-reply", fixedReply,
                   "answer both endpoints with this text, to try how odd replies are handled");
    studio::ConnectionLimits limits;
    double requestTimeout = 10, idleTimeout = 2;
    app.add_option("--request-timeout", requestTimeout, "seconds a client has to send a whole request")
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--idle-timeout", idleTimeout, "seconds an idle connection is kept open between requests")
        ->check(CLI::Range(0.1, 3600.0));
    std::optional<std::filesystem::path> webFolder;
    app.add_option("--web", webFolder, "folder of the game's web page (build/web), served at / on the same origin")
        ->check(CLI::ExistingDirectory);
    app.add_option("--max-connections-per-client", limits.maxConnectionsPerClient,
                   "connections one client address may hold at once")
        ->check(CLI::Range(1, 10000));
    CLI11_PARSE(app, argc, argv);
    const auto milliseconds = [](double seconds) { return std::chrono::milliseconds(std::lround(seconds * 1000)); };
    limits.requestTimeout = milliseconds(requestTimeout);
    limits.idleTimeout = milliseconds(idleTimeout);

    auto log = spdlog::stdout_logger_mt("studio-server");
    log->set_pattern("%H:%M:%S.%e %v");
    log->flush_on(spdlog::level::info);

    try {
        std::filesystem::create_directories(dataFolder);
        const auto databaseFile = dataFolder / "studio.db";
        // The dashboard changes the database through this connection only.
        studio::StudioDatabase writer(databaseFile, studio::StudioDatabase::Access::ReadWrite);
        if (seedDemo) {
            writer.seedDemo();
            studio::writeDemoPictures(dataFolder / "imgads", fontFile);
            log->info("seeded demo data in {}", dataFolder.string());
        }
        // The game's scripts only ever read; their connection cannot write.
        studio::StudioDatabase reader(databaseFile, studio::StudioDatabase::Access::ReadOnly);

        studio::OperatorAccess::Loaded loaded;
        studio::OperatorAccess access =
            studio::OperatorAccess::fromFile(tokenFile.value_or(dataFolder / "operator-token"), &loaded);
        if (!loaded.token.empty()) {
            log->info("new operator token for the dashboard (shown this once; kept in {}, readable by its owner "
                      "only): {}",
                      loaded.file.string(), loaded.token);
        }

        studio::GuardedServer server(limits, studio::bodyRuleFor, [log](const std::string& line) { log->info("{}", line); });
        const studio::RouteOptions routeOptions{.imageRoot = dataFolder / "imgads",
                                                .failStatus = failStatus,
                                                .fixedReply = fixedReply,
                                                .log = [log](const std::string& line) { log->info("{}", line); }};
        studio::installRoutes(server, reader, routeOptions);
        studio::DashboardContext dashboardContext{writer, reader, access, routeOptions, dataFolder / "imgads"};
        const auto dashboard = studio::installDashboard(server, dashboardContext);
        if (webFolder) {
            // The game's page and its files; the browser needs their types to run them.
            for (const auto& [extension, type] : {std::pair{"html", "text/html; charset=utf-8"},
                                                  std::pair{"js", "text/javascript"},
                                                  std::pair{"wasm", "application/wasm"},
                                                  std::pair{"data", "application/octet-stream"}}) {
                server.set_file_extension_and_mimetype_mapping(extension, type);
            }
            if (!server.set_mount_point("/", webFolder->string())) {
                log->error("cannot serve the web page from {}", webFolder->string());
                return 1;
            }
        }
        const int boundPort = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
        if (boundPort < 0) {
            log->error("cannot listen on {}:{}", host, port);
            return 1;
        }
        // "listening on" comes last: launchers wait for it and then read the log as complete.
        log->info("dashboard on http://{}:{}/studio/", host, boundPort);
        if (webFolder) log->info("game page on http://{}:{}/", host, boundPort);
        log->info("listening on {}:{}", host, boundPort);
        if (!server.listen_after_bind()) {
            log->error("the server stopped unexpectedly");
            return 1;
        }
    } catch (const std::exception& error) {
        log->error("studio-server: {}", error.what());
        return 1;
    }
    return 0;
}
