// LimitedHttpServer over libmicrohttpd: the access handler gathers a request (judging its body
// rule from the headers first), the route table answers it, and one helper thread enforces the
// request deadlines and wakes the replies that were held back.
#include "limited_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>

namespace studio {

namespace {

using Clock = std::chrono::steady_clock;
// Later than any real time, so the comparison in keep() never finds such a connection overdue.
constexpr Clock::time_point kNoDeadline = Clock::time_point::max();
// Request line and headers together; the connection's whole working memory in the library.
constexpr std::size_t kConnectionMemory = 64 * 1024;
// The longest path the routes look at.
constexpr std::size_t kMaxPathBytes = 2048;

// A null address or another family gives "unknown" and port 0. The text is the key for counting
// connections per client, and keep() compares text and port together to recognise a peer.
std::pair<std::string, int> addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "unknown";
    int port = 0;
    if (address && address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address && address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    return {text, port};
}

bool mayCarryBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

// Percent-decoding of the path and query, except %00: a NUL byte would end the C string the
// library hands over and cut a name short ("x.jpg%00.db" must not become "x.jpg").
size_t unescape(void*, MHD_Connection*, char* text) {
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Decodes in place: out never overtakes in, because three characters shrink to one. "a%20b"
    // becomes "a b" and the result is 3, the new length.
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        // The tests run left to right and stop at the terminator, so a text ending in "%" or "%4"
        // is not read past its end and keeps those characters.
        if (in[0] == '%' && in[1] != '\0' && in[2] != '\0' && hex(in[1]) >= 0 && hex(in[2]) >= 0) {
            const char byte = static_cast<char>(hex(in[1]) * 16 + hex(in[2]));
            if (byte != '\0') {
                *out++ = byte;
                in += 2;
                continue;
            }
        }
        *out++ = *in;
    }
    *out = '\0';
    return static_cast<size_t>(out - text);
}

}  // namespace

// State shared by the library's event loop threads, which run the static callbacks, and the keeper
// thread, which runs keep(). The mutex guards the deadlines, the address counts, the connection
// set, the held-back replies and the stopping flag.
struct LimitedHttpServer::Impl {
    // One TCP connection.
    struct Connection {
        // Besides the deadline, the fields are filled before the record enters the shared set and
        // do not change afterwards.
        MHD_Connection* handle = nullptr;
        int fd = -1;
        std::string address;
        int port = 0;
        Clock::time_point deadline = kNoDeadline;  // for the request being read
    };
    // One request on a connection.
    struct Exchange {
        // Lives from the first call of answer() for a request until requestDone(), so the request
        // and its finished reply survive a suspension.
        HttpRequest request;
        BodyRule rule;
        HttpReply reply;
        // Set once the route has run and its reply waits for its time; the next call of answer()
        // then sends that reply without running the route again.
        bool heldBack = false;
    };

    ConnectionLimits limits;
    // Held by reference, so the route table must outlive the server.
    const RouteTable& routes;
    ReplyLog replyLog;
    std::function<void(const std::string&)> log;
    MHD_Daemon* daemon = nullptr;
    int listenFd = -1;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // Open connections by client address; an entry is removed when its count falls to zero, so the
    // map does not grow with every address ever seen.
    std::map<std::string, int> perAddress;
    // The records are owned by connectionNotice(), which takes them out of this set under the
    // mutex before deleting them; keep() can therefore use the pointers while it holds the mutex.
    std::set<Connection*> connections;
    // Ordered by due time, so the first entry is the next to resume. A multimap, since two replies
    // may be due at the same instant.
    std::multimap<Clock::time_point, MHD_Connection*> heldBack;
    std::thread keeper;

    Impl(ConnectionLimits l, const RouteTable& r, ReplyLog rl, std::function<void(const std::string&)> lg)
        : limits(l), routes(r), replyLog(std::move(rl)), log(std::move(lg)) {}

    void say(const std::string& line) {
        if (log) log(line);
    }

    // Runs before a connection is started and only reads the count; connectionNotice() raises it.
    // With a limit of 16, a client with 15 open connections passes and one with 16 is refused.
    static MHD_Result acceptPolicy(void* self, const sockaddr* address, socklen_t) {
        auto* impl = static_cast<Impl*>(self);
        try {
            const std::string client = addressText(address).first;
            std::unique_lock lock(impl->mutex);
            const auto found = impl->perAddress.find(client);
            if (found == impl->perAddress.end() || found->second < impl->limits.maxConnectionsPerClient) return MHD_YES;
            // Unlocked before logging, so a slow log callback does not hold up the other threads.
            lock.unlock();
            impl->say(client + " refused: already " + std::to_string(impl->limits.maxConnectionsPerClient) +
                      " connections");
        } catch (...) {
            // Out of memory: the connection is refused.
        }
        return MHD_NO;
    }

    // Called by the library when a connection starts and again when it closes. The record made at
    // the start is kept in the library's per-connection context, from which connectionOf() reads
    // it back.
    static void connectionNotice(void* self, MHD_Connection* handle, void** context,
                                 MHD_ConnectionNotificationCode code) {
        auto* impl = static_cast<Impl*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            // Without its record (out of memory) a connection has no deadline; it still has the
            // idle time-out.
            auto* connection = new (std::nothrow) Connection;
            if (!connection) return;
            connection->handle = handle;
            if (const auto* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_CONNECTION_FD)) {
                connection->fd = info->connect_fd;
            }
            if (const auto* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
                std::tie(connection->address, connection->port) = addressText(info->client_addr);
            }
            try {
                bool overLimit = false;
                {
                    std::lock_guard lock(impl->mutex);
                    // The clock starts with the connection, not with its first byte, so a client
                    // that connects and sends nothing is bounded too.
                    connection->deadline = Clock::now() + impl->limits.requestTimeout;
                    impl->connections.insert(connection);
                    // The accept policy counts only connections already started, so two accepted at
                    // once on different event loops can both pass it: the later one is closed here,
                    // before a byte of it is read.
                    overLimit = ++impl->perAddress[connection->address] > impl->limits.maxConnectionsPerClient;
                    *context = connection;
                }
                if (overLimit) {
                    // Shuts the connection down without closing the descriptor, which the library
                    // still owns. The library then closes it and sends the closing notice, which
                    // lowers the count again.
                    if (connection->fd >= 0) ::shutdown(connection->fd, SHUT_RDWR);
                    impl->say(connection->address + " refused: already " +
                              std::to_string(impl->limits.maxConnectionsPerClient) + " connections");
                }
            } catch (...) {
                std::lock_guard lock(impl->mutex);
                impl->connections.erase(connection);
                delete connection;
            }
            return;
        }
        auto* connection = static_cast<Connection*>(*context);
        // No record was made at the start, so nothing was counted and there is nothing to undo.
        if (!connection) return;
        {
            std::lock_guard lock(impl->mutex);
            // Leaves the set before the delete below, under the same mutex keep() holds during its
            // walk, so the keeper cannot meet a freed record.
            impl->connections.erase(connection);
            if (const auto found = impl->perAddress.find(connection->address);
                found != impl->perAddress.end() && --found->second <= 0) {
                impl->perAddress.erase(found);
            }
        }
        delete connection;
        *context = nullptr;
    }

    // Null when the connection has no record, which callers must check.
    static Connection* connectionOf(MHD_Connection* handle) {
        const auto* info = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    void setDeadline(MHD_Connection* handle, Clock::time_point deadline) {
        Connection* connection = connectionOf(handle);
        if (!connection) return;
        std::lock_guard lock(mutex);
        connection->deadline = deadline;
    }

    // The library calls this when a request ends, whether it was answered or broken off, so the
    // Exchange made in answer() is freed here in both cases.
    static void requestDone(void* self, MHD_Connection* handle, void** context, MHD_RequestTerminationCode) {
        auto* impl = static_cast<Impl*>(self);
        delete static_cast<Exchange*>(*context);
        *context = nullptr;
        // The next request on this connection has the whole allowance again.
        impl->setDeadline(handle, Clock::now() + impl->limits.requestTimeout);
    }

    // The refusal of a body the route does not take, judged from the headers alone; none when
    // the body is accepted.
    static std::optional<HttpReply> refusedBody(const HttpRequest& request, const BodyRule& rule) {
        HttpReply refusal;
        // A chunked body declares no length to judge in advance, so it gets 411 whatever the
        // method. A GET without Content-Length passes, while a POST without one is refused.
        if (request.hasHeader("Transfer-Encoding") || (!request.hasHeader("Content-Length") && mayCarryBody(request.method))) {
            refusal.set(411, "send the body with a Content-Length", "text/plain");
            return refusal;
        }
        if (!request.hasHeader("Content-Length")) return std::nullopt;
        const std::string value = request.header("Content-Length");
        std::size_t length = 0;
        // from_chars takes neither a sign nor spaces and reports overflow. "12abc" parses 12 but
        // stops before the end, so it is answered 400, as are "-1", a number too large for size_t,
        // and a repeated header, whose values could disagree.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
            request.headerCount("Content-Length") != 1) {
            refusal.set(400, "unreadable Content-Length", "text/plain");
        } else if (length > rule.maxBytes) {
            // The limit itself is allowed: with maxBytes 100, a length of 100 passes and 101 is
            // answered 413.
            refusal.set(413, "the body may hold at most " + std::to_string(rule.maxBytes) + " bytes", "text/plain");
        } else if (length > 0 && !rule.contentTypes.empty() &&
                   std::find(rule.contentTypes.begin(), rule.contentTypes.end(),
                             mediaType(request.header("Content-Type"))) == rule.contentTypes.end()) {
            refusal.set(415, "send the body as " + rule.contentTypes.front(), "text/plain");
        } else {
            return std::nullopt;
        }
        return refusal;
    }

    MHD_Result send(MHD_Connection* handle, const HttpRequest& request, const HttpReply& reply) {
        // The library copies the body, because it transmits after this function returns, when the
        // caller's reply may be gone; the refusals in answer() are locals.
        MHD_Response* response = MHD_create_response_from_buffer(
            reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        for (const auto& [name, value] : reply.headers) {
            // Already added above, so a route that sets it under this spelling does not cause it
            // to be sent twice.
            if (name != "X-Content-Type-Options") MHD_add_response_header(response, name.c_str(), value.c_str());
        }
        const MHD_Result queued = MHD_queue_response(handle, static_cast<unsigned int>(reply.status), response);
        // Gives up only this function's reference; a queued response keeps its own until it has
        // been transmitted.
        MHD_destroy_response(response);
        if (replyLog) replyLog(request, reply);
        return queued;
    }

    // Both stop the walk, out of memory, rather than throw through the library.
    static MHD_Result collectHeader(void* target, MHD_ValueKind, const char* key, const char* value) noexcept {
        try {
            // Names are stored in lower case, as HttpRequest promises.
            std::string name = key ? key : "";
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            static_cast<HttpRequest*>(target)->headers.emplace_back(std::move(name), value ? value : "");
            return MHD_YES;
        } catch (...) {
            return MHD_NO;
        }
    }

    static MHD_Result collectQuery(void* target, MHD_ValueKind, const char* key, const char* value) noexcept {
        try {
            static_cast<HttpRequest*>(target)->form.emplace(key ? key : "", value ? value : "");
            return MHD_YES;
        } catch (...) {
            return MHD_NO;
        }
    }

    // Nothing may be thrown back into the C library: a failure here closes the connection.
    static MHD_Result onRequest(void* self, MHD_Connection* handle, const char* url, const char* method,
                                const char* version, const char* upload, size_t* uploadSize, void** context) {
        try {
            return static_cast<Impl*>(self)->answer(handle, url, method, version, upload, uploadSize, context);
        } catch (const std::exception& error) {
            static_cast<Impl*>(self)->say(std::string("a connection failed: ") + error.what());
        } catch (...) {
            static_cast<Impl*>(self)->say("a connection failed");
        }
        return MHD_NO;
    }

    // The library calls this several times for one request: first with the headers alone, then
    // with each part of the body, and last with an upload size of zero. A held-back request gets
    // one more call after it is resumed.
    MHD_Result answer(MHD_Connection* handle, const char* url, const char* method, const char*, const char* upload,
                      size_t* uploadSize, void** context) {
        auto* exchange = static_cast<Exchange*>(*context);
        if (!exchange) {
            // Stored in the context at once, so requestDone() frees it even if a later step here
            // throws or refuses the request.
            exchange = new Exchange;
            *context = exchange;
            HttpRequest& request = exchange->request;
            request.method = method;
            request.path = url;
            MHD_get_connection_values(handle, MHD_HEADER_KIND, collectHeader, &request);
            if (const Connection* connection = connectionOf(handle)) request.remoteAddress = connection->address;
            if (request.path.size() > kMaxPathBytes) {
                // No route has such a path, and matching one against the patterns costs stack.
                HttpReply refusal;
                refusal.set(414, "the path may hold at most " + std::to_string(kMaxPathBytes) + " bytes", "text/plain");
                refusal.setHeader("Connection", "close");
                return send(handle, request, refusal);
            }
            // Must come before any body is taken in: the refusal below rests on the headers, and a
            // request that passes has a declared length within the rule's limit.
            exchange->rule = routes.bodyRuleFor(request.method, request.path);
            if (auto refusal = refusedBody(request, exchange->rule)) {
                // The refused body is never read, so the connection cannot carry another request.
                refusal->setHeader("Connection", "close");
                return send(handle, request, *refusal);
            }
            // Accepts the headers without a reply; the library goes on to the body, if there is
            // one, and calls again.
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // The library delivers the body in parts of its own choosing. Setting the size to zero
            // afterwards tells it that the whole part was consumed.
            exchange->request.body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (exchange->heldBack) return send(handle, exchange->request, exchange->reply);

        // The request has been read whole, so neither the route's work nor the wait of a held-back
        // reply counts against the client. requestDone() sets the next deadline.
        setDeadline(handle, kNoDeadline);
        HttpRequest& request = exchange->request;
        // Body fields go in before those of the query, the order HttpRequest documents for its
        // form.
        if (mediaType(request.header("Content-Type")) == "application/x-www-form-urlencoded") {
            addFormFields(request.body, request.form);
        }
        MHD_get_connection_values(handle, MHD_GET_ARGUMENT_KIND, collectQuery, &request);
        HttpReply& reply = exchange->reply;
        try {
            routes.dispatch(request, reply);
        } catch (const std::exception& error) {
            say(request.method + " " + request.path + " failed: " + error.what());
            // Drops whatever the route had filled in before it threw, including headers and a
            // notBefore time, so the error is sent at once.
            reply = {};
            reply.set(500, "server error", "text/plain");
        }
        // A route that leaves notBefore alone has the clock's epoch there, which is past, so its
        // reply is sent directly.
        if (reply.notBefore > Clock::now()) {
            std::lock_guard lock(mutex);
            // Once stopping is set the keeper may have resumed its last connection and ended; one
            // suspended after that would stay so. The reply then goes out early instead.
            if (!stopping) {
                exchange->heldBack = true;
                // Suspended and entered in the map under one lock, so the keeper cannot try to
                // resume a connection that is not yet suspended.
                MHD_suspend_connection(handle);
                heldBack.emplace(reply.notBefore, handle);
                wake.notify_all();
                return MHD_YES;
            }
        }
        return send(handle, request, reply);
    }

    // Closes connections whose request is overdue and resumes the held-back replies that are due.
    void keep() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            const auto now = Clock::now();
            for (Connection* connection : connections) {
                if (connection->deadline > now) continue;
                // Cleared first, so each overdue request is acted on once rather than on every
                // pass until its closing notice arrives.
                connection->deadline = kNoDeadline;
                // A connection whose close we have not heard of yet may have given its descriptor up
                // already: act only while the descriptor still leads to this connection's client.
                sockaddr_storage peer{};
                socklen_t length = sizeof peer;
                if (::getpeername(connection->fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
                    addressText(reinterpret_cast<sockaddr*>(&peer)) == std::pair(connection->address, connection->port)) {
                    ::shutdown(connection->fd, SHUT_RDWR);
                }
            }
            // Resuming makes the library call answer() again, which finds heldBack set and sends
            // the stored reply.
            while (!heldBack.empty() && heldBack.begin()->first <= now) {
                MHD_resume_connection(heldBack.begin()->second);
                heldBack.erase(heldBack.begin());
            }
            // New request deadlines do not wake this thread, so it looks at least every 100 ms and
            // an overdue connection is cut about that much late at most. A reply due in 30 ms
            // shortens the wait to 30 ms.
            auto until = now + std::chrono::milliseconds(100);
            if (!heldBack.empty()) until = std::min(until, heldBack.begin()->first);
            wake.wait_until(lock, until);
        }
        // The library must not be stopped while connections are suspended, so the remaining ones
        // are resumed here, before the destructor goes on to stop the daemon.
        for (const auto& [when, handle] : heldBack) MHD_resume_connection(handle);
        heldBack.clear();
    }
};

LimitedHttpServer::LimitedHttpServer(ConnectionLimits limits, const RouteTable& routes, ReplyLog replyLog,
                                     std::function<void(const std::string&)> log)
    : impl_(std::make_unique<Impl>(limits, routes, std::move(replyLog), std::move(log))) {}

// The order matters: the keeper is joined first, which resumes all held-back replies; then the
// daemon is stopped, which ends the callbacks using impl_; only then is the listening socket
// closed.
LimitedHttpServer::~LimitedHttpServer() {
    {
        // Set under the mutex, so answer() either sees it and sends directly, or has entered its
        // reply in the map before the keeper's last pass.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    if (impl_->keeper.joinable()) impl_->keeper.join();
    // Null when serve() was never called or the daemon did not start.
    if (impl_->daemon) {
        // Quiescing hands the listening socket back, so it is closed here, once.
        MHD_quiesce_daemon(impl_->daemon);
        MHD_stop_daemon(impl_->daemon);
    }
    if (impl_->listenFd >= 0) ::close(impl_->listenFd);
}

// Binds the first address the host name resolves to; later ones are not tried. A constructor that
// throws gets no destructor call, so the failure paths below close the descriptor themselves.
ListeningSocket::ListeningSocket(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); error != 0) {
        throw std::runtime_error("cannot listen on " + host + ": " + ::gai_strerror(error));
    }
    // Frees the address list on every way out, including the exceptions below.
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
    // Non-blocking, as the library's event loops must not stall in accept; close-on-exec, so a
    // program started by this process does not inherit the port.
    fd_ = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, found->ai_protocol);
    if (fd_ < 0) throw std::runtime_error("cannot make a socket: " + std::string(std::strerror(errno)));
    // SO_REUSEADDR lets a restarted server take its port while old connections linger; unlike
    // SO_REUSEPORT it never lets two servers listen on one port.
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd_, found->ai_addr, found->ai_addrlen) != 0) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        // Has its own exception type, so a caller can tell a taken port from other failures.
        if (error == EADDRINUSE) {
            throw PortInUse("port " + std::to_string(port) + " on " + host +
                            " is in use: another program listens there; stop it or pick another --port");
        }
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(error));
    }
    if (::listen(fd_, 1024) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        throw std::runtime_error("cannot listen: " + std::string(std::strerror(error)));
    }
    // Asks the system which port was bound: with port 0 it picks a free one, and port_ then holds
    // the real number.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = addressText(reinterpret_cast<sockaddr*>(&bound)).second;
}

ListeningSocket::~ListeningSocket() {
    if (fd_ >= 0) ::close(fd_);
}

// Hands the descriptor to the caller, who must close it; the destructor then finds -1 and does
// nothing.
int ListeningSocket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void LimitedHttpServer::serve(ListeningSocket socket) {
    const int boundPort = socket.port();
    const int fd = socket.release();
    // Recorded before the daemon starts, so the destructor closes the socket even when the start
    // fails and this function throws.
    impl_->listenFd = fd;
    // The library counts this time-out in whole seconds and takes 0 as none, so the value is
    // rounded up and kept at 1 or more: 1500 ms becomes 2 and 0 ms becomes 1.
    const auto idleSeconds =
        static_cast<unsigned int>(std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(impl_->limits.idleTimeout).count()));
    // The callbacks get a plain pointer to Impl, which stays valid because the destructor stops
    // the daemon before impl_ is destroyed. Each pool thread runs its own event loop, so callbacks
    // for different connections may run at the same time.
    impl_->daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG, 0, Impl::acceptPolicy,
        impl_.get(), Impl::onRequest, impl_.get(), MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE,
        static_cast<unsigned int>(std::max(1, impl_->limits.threads)), MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned int>(impl_->limits.maxConnections), MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_NOTIFY_CONNECTION, Impl::connectionNotice,
        impl_.get(), MHD_OPTION_NOTIFY_COMPLETED, Impl::requestDone, impl_.get(), MHD_OPTION_UNESCAPE_CALLBACK,
        unescape, nullptr, MHD_OPTION_END);
    if (!impl_->daemon) throw std::runtime_error("the HTTP server did not start on port " + std::to_string(boundPort));
    // Started after the daemon; connections accepted in between already have their deadlines
    // recorded, and the first pass of keep() picks them up.
    impl_->keeper = std::thread([impl = impl_.get()] { impl->keep(); });
}

}  // namespace studio
