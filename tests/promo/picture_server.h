// A small loopback HTTP server for picture downloads: it answers every GET of its one path with
// the picture, announcing its length and sending it in parts the test releases one at a time
// (or all at once), under the status line the test gives, and every other path with 404
// "Not Found".
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class PictureServer {
public:
    /// Serves `body` at `path` in `parts` pieces of about equal size. With `gated` each piece
    /// waits for release(); otherwise all go at once. `status` is the reply's status, e.g.
    /// "500 Internal Server Error" for a picture sent with an error.
    PictureServer(std::string path, std::string body, std::size_t parts, bool gated, std::string status = "200 OK")
        : path_(std::move(path)), body_(std::move(body)), parts_(parts == 0 ? 1 : parts), gated_(gated),
          status_(std::move(status)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::listen(listener_, 4) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~PictureServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    /// The address of the picture.
    std::string url() const { return baseUrl() + path_; }
    /// "http://127.0.0.1:PORT".
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    /// The address of a path the server does not have.
    std::string missingUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/missing.png"; }
    /// Lets the next gated piece go.
    void release() {
        {
            std::lock_guard lock(mutex_);
            ++releasedParts_;
        }
        released_.notify_all();
    }
    /// Bytes of piece `index` and of all pieces before it.
    std::size_t bytesThrough(std::size_t index) const { return std::min(body_.size(), (index + 1) * partSize()); }

private:
    std::size_t partSize() const { return (body_.size() + parts_ - 1) / parts_; }

    void serve() {
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            answer(connection);
            ::close(connection);
        }
    }

    void answer(int connection) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const bool known = request.starts_with("GET " + path_ + " ");
        const std::string body = known ? body_ : "Not Found";
        const std::string head = (known ? "HTTP/1.1 " + status_ : std::string("HTTP/1.1 404 Not Found")) +
                                 "\r\nContent-Type: " + (known ? "image/png" : "text/plain") +
                                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        sendAll(connection, head);
        if (!known) {
            sendAll(connection, body);
            return;
        }
        for (std::size_t part = 0; part < parts_; ++part) {
            if (gated_) {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [&] { return stopping_ || releasedParts_ > part; });
                if (stopping_) return;
            }
            const std::size_t begin = part * partSize();
            if (begin >= body_.size()) break;
            sendAll(connection, body_.substr(begin, partSize()));
        }
    }

    static void sendAll(int connection, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    std::string path_;
    std::string body_;
    std::size_t parts_;
    bool gated_;
    std::string status_;
    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    std::size_t releasedParts_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace testsupport
