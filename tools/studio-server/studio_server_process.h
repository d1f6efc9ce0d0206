// Starts a studio-server process on a free loopback port and stops it again; for tests and
// benchmarks that need a real server.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace studio {

/// A running studio-server, stopped when this object goes away.
class StudioServerProcess {
public:
    /// How to start the server.
    struct Options {
        std::filesystem::path dataFolder;         ///< passed as --data; created by the server
        int port = 0;                             ///< passed as --port; 0 picks a free one
        bool seedDemo = true;                     ///< passes --seed-demo
        std::vector<std::string> extraArguments;  ///< e.g. {"--fail-status", "500"}
        /// Only a server that never starts waits this long; generous for a sanitizer build
        /// on a small, busy machine.
        std::chrono::milliseconds startTimeout{60'000};
    };

    /// Starts the server and waits for its "listening on" line; throws std::runtime_error when it
    /// exits or does not listen in time.
    explicit StudioServerProcess(Options options);
    ~StudioServerProcess();
    StudioServerProcess(const StudioServerProcess&) = delete;
    StudioServerProcess& operator=(const StudioServerProcess&) = delete;

    /// The server's process id.
    pid_t pid() const { return pid_; }
    /// The port the server listens on.
    int port() const { return port_; }
    /// "http://127.0.0.1:PORT".
    std::string baseUrl() const;
    /// Everything the server has logged so far.
    std::string logText() const;
    /// Waits until the log holds `text` (the server writes a request's line just after its
    /// reply), for at most `timeout`; returns whether it does. It returns as soon as the line is
    /// there, so the bound only has to be long enough for a slow machine.
    bool waitForLog(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    /// The server's data folder.
    const std::filesystem::path& dataFolder() const { return options_.dataFolder; }

    /// The studio-server built with this tree.
    static std::filesystem::path executable();

private:
    Options options_;
    std::filesystem::path logFile_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace studio
