// studio-server: a stand-in for the studio's web server and image host, for development and
// tests. Serves the settings and games tables from SQLite and the promotional pictures from a folder.
#include <signal.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "demo_pictures.h"
#include "limited_http_server.h"
#include "studio_routes.h"
#include "studio_service.h"

namespace {

// Each connection is a descriptor; the soft limit (often 1,024) would cap the server far below
// its own connection limit.
void raiseOpenFileLimit() {
    // An ordinary process may raise its soft limit as far as the hard one, so this needs no
    // privileges. The result is not needed for the start: if either call fails, the server runs
    // with the limit it was given.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

// Returns 1 when anything between binding the port and waiting for the signal throws, and 0 after
// a stop by signal. The order inside the try block matters twice: the port is bound before the
// service opens its data, and the locals are destroyed in reverse, so the server goes before the
// service whose routes it answers from.
int main(int argc, char** argv) {
    CLI::App app{"Stand-in for the studio's web server and image host"};
    int port = 8080;
    std::string host = "127.0.0.1";
    std::filesystem::path dataFolder = "studio-data";
    bool seedDemo = false;
    int failStatus = 0;
    // Stays empty unless the option is given, so the service can tell "no fixed reply" from a
    // reply text.
    std::optional<std::string> fixedReply;
    app.add_option("--port", port, "port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535));
    app.add_option("--host", host, "address to listen on");
    app.add_option("--data", dataFolder, "folder of the database (studio.db) and the pictures (imgads/)");
    std::string database;
    app.add_option("--database", database,
                   "where the tables live: a SQLite file's path (default DATA/studio.db) or a postgresql:// address "
                   "that several instances share");
    std::optional<std::filesystem::path> pictures;
    app.add_option("--pictures", pictures,
                   "folder of the pictures (default DATA/imgads); instances over one database share one folder");
    int cacheBound = 200;
    app.add_option("--cache-bound-ms", cacheBound,
                   "how long an instance trusts its cached replies before it asks the database whether anything "
                   "changed; 0 turns the cache off")
        ->check(CLI::Range(0, 60'000));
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
    // Repeats the defaults of ConnectionLimits (10 s and 2 s) in seconds. Both values overwrite
    // the fields of `limits` after parsing, so a default changed in the header alone has no effect
    // on this program.
    double requestTimeout = 10, idleTimeout = 2;
    app.add_option("--request-timeout", requestTimeout, "seconds a client has to send a whole request")
        ->check(CLI::Range(0.1, 3600.0));
    app.add_option("--idle-timeout", idleTimeout, "seconds a connection may pass without a byte either way (rounded up to whole seconds)")
        ->check(CLI::Range(0.1, 3600.0));
    std::optional<std::filesystem::path> webFolder;
    app.add_option("--web", webFolder, "folder of the game's web page (build/web), served at / on the same origin")
        ->check(CLI::ExistingDirectory);
    // Bound straight to the field of `limits`, so here the default is the one in ConnectionLimits,
    // unlike the two timeouts above.
    app.add_option("--max-connections-per-client", limits.maxConnectionsPerClient,
                   "connections one client address may hold at once")
        ->check(CLI::Range(1, 10000));
    std::vector<std::string> trustedProxies;
    app.add_option("--trusted-proxy", trustedProxies,
                   "address of a load balancer in front of this server (repeatable): its X-Forwarded-For names the "
                   "client that the login brake and the change log count; nobody else's is believed");
    // Matches the default of ConnectionLimits::threads, which no option here changes; keep the two
    // equal if either default moves.
    int readConnections = 4;
    app.add_option("--read-connections", readConnections,
                   "read-only database connections the game's scripts share, one per event loop by default")
        ->check(CLI::Range(1, 64));
    // Returns from main by itself on --help or a bad option. Nothing has been bound, blocked or
    // opened by then, so there is nothing to undo.
    CLI11_PARSE(app, argc, argv);
    // Rounds instead of cutting off, so a product that lands just under a whole number does not
    // lose a millisecond. The checked range of 0.1 to 3600 seconds gives 100 to 3,600,000 ms.
    const auto milliseconds = [](double seconds) { return std::chrono::milliseconds(std::lround(seconds * 1000)); };
    limits.requestTimeout = milliseconds(requestTimeout);
    limits.idleTimeout = milliseconds(idleTimeout);

    // The signals that stop the server are taken by the main thread alone, before any other starts.
    sigset_t stopSignals;
    // New threads inherit this mask, so none of them takes a stop signal. Unblocked, SIGINT or
    // SIGTERM would end the process by default without running any destructor. One that arrives
    // during the start stays pending until sigwait below picks it up.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    raiseOpenFileLimit();

    auto log = spdlog::stdout_logger_mt("studio-server");
    log->set_pattern("%H:%M:%S.%e %v");
    // Flushes after each line, since standard output into a pipe or file is otherwise held in a
    // buffer and a launcher waiting for a line would not see it in time.
    log->flush_on(spdlog::level::info);

    try {
        // The lambda holds its own share of the logger, so the logger outlives the objects that
        // keep the callback. The line goes in as an argument, not as the format, so braces in it
        // are printed as they are.
        const auto logLine = [log](const std::string& line) { log->info("{}", line); };
        // A port in use (studio::PortInUse) stops the start before the data is touched.
        studio::ListeningSocket socket(host, port);
        // With --port 0 this is the port the system picked, while `port` itself stays 0; the log
        // lines below need the real one.
        const int boundPort = socket.port();
        // Designated initializers must follow the order in which the fields are declared, so a new
        // field goes in at its declared place.
        studio::StudioService service({.dataFolder = dataFolder,
                                       .database = database,
                                       .pictures = pictures,
                                       .cacheBound = std::chrono::milliseconds(cacheBound),
                                       .tokenFile = tokenFile,
                                       .seedDemo = seedDemo,
                                       .fontFile = fontFile,
                                       .failStatus = failStatus,
                                       .fixedReply = fixedReply,
                                       .log = logLine,
                                       .webFolder = webFolder,
                                       .trustedProxies = trustedProxies,
                                       .readConnections = readConnections});
        // The token is set only when this start generated it. A start that finds an existing token
        // file gets an empty one here and prints nothing.
        if (const auto& loaded = service.loadedToken(); !loaded.token.empty()) {
            log->info("new operator token for the dashboard (shown this once; kept in {}, readable by its owner "
                      "only): {}",
                      loaded.file.string(), loaded.token);
        }

        studio::LimitedHttpServer server(
            limits, service.routes(),
            [log](const studio::HttpRequest& request, const studio::HttpReply& reply) {
                log->info("{}", studio::requestLogLine(request, reply));
            },
            logLine);
        // The descriptor moves into the parameter, and `socket` is left with -1.
        server.serve(std::move(socket));
        // "listening on" comes last: launchers wait for it and then read the log as complete.
        log->info("dashboard on http://{}:{}/studio/", host, boundPort);
        if (webFolder) log->info("game page on http://{}:{}/", host, boundPort);
        log->info("listening on {}:{}", host, boundPort);
        int signal = 0;
        // Blocks the main thread for the server's whole life; requests are served on other
        // threads. It returns the signal's number, such as 2 for SIGINT or 15 for SIGTERM, and
        // leaving the try block then takes the server down.
        sigwait(&stopSignals, &signal);
        log->info("stopping on signal {}", signal);
    } catch (const std::exception& error) {
        // PortInUse is a std::runtime_error and ends up here too, so a taken port gives one log
        // line and exit status 1.
        log->error("studio-server: {}", error.what());
        return 1;
    }
    return 0;
}
