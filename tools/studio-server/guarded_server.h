// An HTTP server that holds under slow or greedy clients: a deadline for reading each request,
// an idle time-out between requests, a bound on connections per client address, and request
// bodies refused by size and type before a byte of them is read.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace studio {

/// What a route accepts as a request body.
struct BodyRule {
    std::size_t maxBytes = 0;                ///< larger bodies are answered 413
    std::vector<std::string> contentTypes;  ///< media types accepted for a non-empty body; empty: any
};

/// Connection limits of a GuardedServer.
struct ConnectionLimits {
    int maxConnectionsPerClient = 16;                   ///< further connections are answered 503
    std::chrono::milliseconds requestTimeout{10'000};  ///< whole request line, headers and body
    std::chrono::milliseconds idleTimeout{2'000};      ///< between requests on one connection
    std::chrono::milliseconds writeTimeout{5'000};     ///< for each part of a reply
    int maxRequestsPerConnection = 100;
    int workerThreads = 64;
};

/// cpp-httplib's server with its own connection loop (see the file comment).
class GuardedServer : public httplib::Server {
public:
    /// Picks the body rule of a request from its method and path.
    using BodyRuleFor = std::function<BodyRule(const httplib::Request&)>;

    GuardedServer(ConnectionLimits limits, BodyRuleFor bodyRule,
                  std::function<void(const std::string&)> log = nullptr);

    /// The media type of a Content-Type value: lower case, without parameters or spaces.
    static std::string mediaType(std::string_view contentType);

    /// The connections open now from `clientAddress`.
    int openConnections(const std::string& clientAddress);

private:
    bool process_and_close_socket(socket_t sock) override;
    // Answers a request whose body the rule refuses (0 when it is accepted), and marks the
    // connection to close, as the refused body is never read.
    int refusedBodyStatus(const httplib::Request& request, httplib::Response& response);
    bool acquire(const std::string& clientAddress);
    void release(const std::string& clientAddress);

    ConnectionLimits limits_;
    BodyRuleFor bodyRule_;
    std::function<void(const std::string&)> log_;
    std::mutex mutex_;
    std::map<std::string, int> connections_;
};

}  // namespace studio
