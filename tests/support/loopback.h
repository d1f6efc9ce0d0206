// Loopback helpers for network tests: a port nobody listens on, a listener that never answers,
// a raw HTTP request sent byte for byte, and a bounded wait for a request of our client.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "backends/net/curl_http_client.h"

namespace testsupport {

/// A loopback TCP socket bound to a free port; listening when asked. Closed on destruction.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listening && ::listen(fd_, 16) != 0)) {
            ::close(fd_);
            throw std::runtime_error("cannot bind a loopback port");
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

/// A loopback port on which nothing listens (it was bound and released at once).
inline int closedLoopbackPort() { return LoopbackSocket(false).port(); }

/// Sends `requestText` unchanged to 127.0.0.1:port and returns everything the server sends back.
inline std::string rawHttpExchange(int port, const std::string& requestText) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    ::send(fd, requestText.data(), requestText.size(), 0);
    std::string reply;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return reply;
}

/// A GET of `path` exactly as written (no normalising of "..").
inline std::string rawGet(int port, const std::string& path) {
    return rawHttpExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

/// Polls the client until the request is done, or gives up after a bounded number of rounds.
inline bool waitUntilDone(backends::CurlHttpClient& client, const engine::HttpRequest& request, int rounds = 3000) {
    for (int i = 0; i < rounds && !request.isDone(); ++i) {
        client.waitForActivity(std::chrono::milliseconds(10));
        client.poll();
    }
    return request.isDone();
}

}  // namespace testsupport
