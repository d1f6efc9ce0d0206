// The studio server's HTTP front over libmicrohttpd's epoll event loop: a slow or idle client
// holds only a connection slot, never a thread. On top of it: a deadline for reading each
// request, a bound on connections per client address and in all, request bodies judged by size
// and type before a byte of them is read, and replies held back without a thread (the login
// brake). Listens only where no other server does.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "http_exchange.h"
#include "route_table.h"

namespace studio {

/// Connection limits of a LimitedHttpServer.
struct ConnectionLimits {
    int maxConnectionsPerClient = 16;                  ///< further connections are closed at once
    int maxConnections = 4000;                         ///< in all
    std::chrono::milliseconds requestTimeout{10'000};  ///< to send a whole request: from the connection or the previous reply
    std::chrono::milliseconds idleTimeout{2'000};      ///< without a byte either way; whole seconds, rounded up
    int threads = 4;                                   ///< event loops, each serving its share of connections
};

/// The port is taken by another program.
class PortInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A bound and listening TCP socket, made before anything else of the server so a port in use
/// stops the start before it touches its data.
class ListeningSocket {
public:
    /// Binds `host`:`port` (0: a free port) and listens. Throws PortInUse when another program
    /// listens there, std::runtime_error for other failures.
    ListeningSocket(const std::string& host, int port);
    ~ListeningSocket();
    ListeningSocket(ListeningSocket&& other) noexcept : fd_(other.fd_), port_(other.port_) { other.fd_ = -1; }
    ListeningSocket& operator=(ListeningSocket&&) = delete;

    /// The port it listens on.
    int port() const { return port_; }
    /// Hands the descriptor over; the socket no longer closes it.
    int release();

private:
    int fd_ = -1;
    int port_ = 0;
};

/// Serves a RouteTable.
class LimitedHttpServer {
public:
    /// Receives each answered request with its reply, just after the reply was handed over.
    using ReplyLog = std::function<void(const HttpRequest&, const HttpReply&)>;

    LimitedHttpServer(ConnectionLimits limits, const RouteTable& routes, ReplyLog replyLog,
                      std::function<void(const std::string&)> log);
    ~LimitedHttpServer();
    LimitedHttpServer(const LimitedHttpServer&) = delete;
    LimitedHttpServer& operator=(const LimitedHttpServer&) = delete;

    /// Starts serving on `socket`; throws std::runtime_error when the HTTP library does not start.
    void serve(ListeningSocket socket);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace studio
