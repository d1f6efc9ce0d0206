// GuardedServer: the connection loop over a socket stream whose reads end at the request's
// deadline and at a byte budget, and the body checks that run before the body is read.
#include "guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>

namespace studio {

namespace {

using Clock = std::chrono::steady_clock;

// Request line and headers together may not exceed this; the body gets its own allowance
// once its rule has accepted it.
constexpr std::size_t kHeaderBudget = 64 * 1024;

// Waits for `events` on `fd` until `deadline`; true when they came.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 1'000'000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

std::pair<std::string, int> endpointOf(int fd, bool peer) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0) return {"unknown", 0};
    char text[INET6_ADDRSTRLEN] = "unknown";
    int port = 0;
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    return {text, port};
}

// The socket of one connection as cpp-httplib reads and writes it. Reads are buffered (the
// header parser asks for one byte at a time) and fail once the current request's deadline
// has passed or its byte budget is spent, so no client can hold a worker or memory for long.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int fd, std::chrono::milliseconds writeTimeout) : fd_(fd), writeTimeout_(writeTimeout) {}

    void startRequest(Clock::time_point deadline) {
        deadline_ = deadline;
        budget_ = kHeaderBudget;
    }
    void allowBody(std::size_t bytes) { budget_ += bytes; }
    bool hasBuffered() const { return begin_ < end_; }

    bool is_readable() const override { return hasBuffered() || waitFor(fd_, POLLIN, deadline_); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + writeTimeout_); }

    ssize_t read(char* ptr, std::size_t size) override {
        if (budget_ == 0) return -1;
        size = std::min(size, budget_);
        if (!hasBuffered()) {
            if (!waitFor(fd_, POLLIN, deadline_)) return -1;
            ssize_t got = -1;
            do {
                got = ::recv(fd_, buffer_, sizeof buffer_, 0);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return got;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t n = std::min(size, end_ - begin_);
        std::copy_n(buffer_ + begin_, n, ptr);
        begin_ += n;
        budget_ -= n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        std::size_t sent = 0;
        while (sent < size) {
            if (!is_writable()) return sent > 0 ? static_cast<ssize_t>(sent) : -1;
            const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return sent > 0 ? static_cast<ssize_t>(sent) : -1;
            sent += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(sent);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        std::tie(ip, port) = endpointOf(fd_, true);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        std::tie(ip, port) = endpointOf(fd_, false);
    }
    socket_t socket() const override { return fd_; }

private:
    int fd_;
    std::chrono::milliseconds writeTimeout_;
    Clock::time_point deadline_ = Clock::now();
    std::size_t budget_ = kHeaderBudget;
    char buffer_[16 * 1024];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// What the request handlers, which run on the connection's own worker thread, may tell the
// connection loop.
struct ConnectionState {
    DeadlineStream* stream = nullptr;
    bool bodyChecked = false;
    bool closeAfterReply = false;
};
thread_local ConnectionState* currentConnection = nullptr;

// Closes after sending FIN and reading what the client still sends for a moment, so that it
// reads our last reply instead of a reset caused by its unread request bytes.
void lingeringClose(int fd) {
    ::shutdown(fd, SHUT_WR);
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    char sink[16 * 1024];
    std::size_t drained = 0;
    while (drained < 1024 * 1024 && waitFor(fd, POLLIN, until)) {
        const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
        if (got <= 0) break;
        drained += static_cast<std::size_t>(got);
    }
    ::close(fd);
}

bool mayCarryBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

}  // namespace

GuardedServer::GuardedServer(ConnectionLimits limits, BodyRuleFor bodyRule, std::function<void(const std::string&)> log)
    : limits_(limits), bodyRule_(std::move(bodyRule)), log_(std::move(log)) {
    const auto workers = static_cast<std::size_t>(std::max(1, limits_.workerThreads));
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    set_tcp_nodelay(true);
    // What the Keep-Alive reply header announces.
    set_keep_alive_timeout(std::max<time_t>(1, std::chrono::ceil<std::chrono::seconds>(limits_.idleTimeout).count()));
    set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, limits_.maxRequestsPerConnection)));
    set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return refusedBodyStatus(request, response) != 0 ? HandlerResponse::Handled : HandlerResponse::Unhandled;
    });
    // A client that waits for "100 Continue" before sending its body hears the refusal instead.
    set_expect_100_continue_handler([this](const httplib::Request& request, httplib::Response& response) {
        const int status = refusedBodyStatus(request, response);
        return status != 0 ? status : 100;
    });
}

std::string GuardedServer::mediaType(std::string_view contentType) {
    std::string type;
    for (char c : contentType.substr(0, contentType.find(';'))) {
        if (c != ' ' && c != '\t') type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return type;
}

int GuardedServer::refusedBodyStatus(const httplib::Request& request, httplib::Response& response) {
    // Both handlers may look at one request (100-continue first); the body is judged once.
    if (currentConnection && currentConnection->bodyChecked) return 0;
    if (currentConnection) currentConnection->bodyChecked = true;
    const BodyRule rule = bodyRule_(request);
    int status = 0;
    std::string message;
    std::size_t length = 0;
    if (request.has_header("Transfer-Encoding")) {
        status = 411;
        message = "send the body with a Content-Length";
    } else if (!request.has_header("Content-Length")) {
        if (mayCarryBody(request.method)) {
            status = 411;
            message = "send the body with a Content-Length";
        }
    } else {
        const std::string value = request.get_header_value("Content-Length");
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
            request.get_header_value_count("Content-Length") != 1) {
            status = 400;
            message = "unreadable Content-Length";
        } else if (length > rule.maxBytes) {
            status = 413;
            message = "the body may hold at most " + std::to_string(rule.maxBytes) + " bytes";
        } else if (length > 0 && !rule.contentTypes.empty() &&
                   std::find(rule.contentTypes.begin(), rule.contentTypes.end(),
                             mediaType(request.get_header_value("Content-Type"))) == rule.contentTypes.end()) {
            status = 415;
            message = "send the body as " + rule.contentTypes.front();
        }
    }
    if (status == 0) {
        if (currentConnection && currentConnection->stream) currentConnection->stream->allowBody(length);
        return 0;
    }
    response.status = status;
    response.set_header("Connection", "close");
    response.set_content(message, "text/plain");
    if (currentConnection) currentConnection->closeAfterReply = true;
    return status;
}

bool GuardedServer::acquire(const std::string& clientAddress) {
    std::lock_guard lock(mutex_);
    int& open = connections_[clientAddress];
    if (open >= limits_.maxConnectionsPerClient) return false;
    ++open;
    return true;
}

void GuardedServer::release(const std::string& clientAddress) {
    std::lock_guard lock(mutex_);
    if (const auto found = connections_.find(clientAddress); found != connections_.end() && --found->second <= 0) {
        connections_.erase(found);
    }
}

int GuardedServer::openConnections(const std::string& clientAddress) {
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(clientAddress);
    return found == connections_.end() ? 0 : found->second;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    const std::string client = endpointOf(sock, true).first;
    if (!acquire(client)) {
        if (log_) log_(client + " refused: already " + std::to_string(limits_.maxConnectionsPerClient) + " connections");
        static constexpr std::string_view busy =
            "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 1\r\n"
            "Content-Type: text/plain\r\nContent-Length: 20\r\n\r\ntoo many connections";
        ::send(sock, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        lingeringClose(sock);
        return false;
    }

    DeadlineStream stream(sock, limits_.writeTimeout);
    ConnectionState state{&stream, false};
    currentConnection = &state;
    bool served = true;
    for (int count = 0; count < limits_.maxRequestsPerConnection && is_running(); ++count) {
        // Wait for the next request in short steps, so that a stopping server does not wait.
        const auto idleUntil = Clock::now() + limits_.idleTimeout;
        bool readable = stream.hasBuffered();
        while (!readable && is_running() && Clock::now() < idleUntil) {
            readable = waitFor(sock, POLLIN, std::min(idleUntil, Clock::now() + std::chrono::milliseconds(100)));
        }
        if (!readable) break;
        stream.startRequest(Clock::now() + limits_.requestTimeout);
        state.closeAfterReply = false;
        state.bodyChecked = false;
        bool connectionClosed = false;
        served = process_request(stream, count + 1 == limits_.maxRequestsPerConnection, connectionClosed, {});
        if (!served || connectionClosed || state.closeAfterReply) break;
    }
    currentConnection = nullptr;
    release(client);
    if (state.closeAfterReply) {
        lingeringClose(sock);
    } else {
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }
    return served;
}

}  // namespace studio
