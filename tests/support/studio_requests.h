// Requests to a studio-server on loopback as raw HTTP text, for the tests of the server and of
// several instances: one request on its own connection (from a chosen loopback address when a
// test plays several clients), and the body and headers read back from the reply.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "loopback_connect.h"

namespace testsupport {

/// The body of a raw reply, "" when it has no end of headers.
inline std::string replyBody(const std::string& reply) {
    const auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? "" : reply.substr(end + 4);
}

/// The value of header `name` (spelled as the server spells it) in a raw reply, or "".
inline std::string replyHeader(const std::string& reply, const std::string& name) {
    const auto at = reply.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    const auto start = at + name.size() + 4;
    return reply.substr(start, reply.find("\r\n", start) - start);
}

/// Sends `text` to 127.0.0.1:port from the loopback address `source` on a connection of its
/// own and answers everything the server sends back until it closes or is quiet for ten seconds;
/// "" when no connection was made.
inline std::string rawExchangeFrom(int port, const std::string& text, const char* source = "127.0.0.1") {
    const int fd = connectFromLoopback(port, source);
    if (fd < 0) return {};
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string raw;
    char buffer[16384];
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 10'000) <= 0) break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        raw.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return raw;
}

/// One request to 127.0.0.1:port on its own connection, with these extra header lines; answers
/// the raw reply.
inline std::string studioRequest(int port, const std::string& method, const std::string& path,
                                 const std::string& content, const std::string& contentType,
                                 const std::vector<std::string>& headers = {}) {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                       "\r\nConnection: close\r\n";
    for (const auto& line : headers) text += line + "\r\n";
    if (!contentType.empty()) text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content;
    return rawExchangeFrom(port, text);
}

/// A reply read apart.
struct StudioReply {
    int status = 0;
    std::multimap<std::string, std::string> headers;  // names in lower case
    std::string body;
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? "" : found->second;
    }
};

/// One request on its own connection from the loopback address `source`; status 0 when there
/// was no whole reply within ten seconds of quiet.
inline StudioReply exchangeFrom(int port, const std::string& method, const std::string& path,
                                const std::string& body = "", const std::vector<std::string>& headers = {},
                                const char* source = "127.0.0.1") {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& header : headers) text += header + "\r\n";
    if (!body.empty() || method == "POST" || method == "PUT") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n" + body;
    const std::string raw = rawExchangeFrom(port, text, source);
    StudioReply reply;
    const auto headEnd = raw.find("\r\n\r\n");
    if (raw.size() < 12 || headEnd == std::string::npos) return reply;
    reply.status = std::stoi(raw.substr(9, 3));
    std::size_t at = raw.find("\r\n") + 2;
    while (at < headEnd) {
        const auto end = raw.find("\r\n", at);
        const std::string line = raw.substr(at, end - at);
        const auto colon = line.find(':');
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        reply.headers.emplace(name, line.substr(line.find_first_not_of(' ', colon + 1)));
        at = end + 2;
    }
    reply.body = raw.substr(headEnd + 4);
    return reply;
}

}  // namespace testsupport
