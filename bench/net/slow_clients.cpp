// The slow-client crowd (one thread, poll over every connection) and the timed normal fetch.
#include "slow_clients.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "loopback_connect.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSlowStart = "POST /orbel/mobile/db/getgamesettings.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

}  // namespace

void raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

SlowClientCrowd::SlowClientCrowd(int port, int connections, int addresses)
    : port_(port), addresses_(addresses), fds_(static_cast<std::size_t>(connections), -1) {
    for (int i = 0; i < connections; ++i) fds_[static_cast<std::size_t>(i)] = connect(i);
    thread_ = std::thread([this] { run(); });
}

SlowClientCrowd::~SlowClientCrowd() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_) {
        if (fd >= 0) ::close(fd);
    }
}

int SlowClientCrowd::connect(int index) {
    const std::string source = "127.0.0." + std::to_string(2 + index % addresses_);
    const int fd = testsupport::connectFromLoopback(port_, source.c_str());
    if (fd < 0) return -1;
    ::send(fd, kSlowStart.data(), kSlowStart.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ++open_;
    return fd;
}

void SlowClientCrowd::run() {
    std::vector<pollfd> entries;
    while (!stop_) {
        const auto tickEnd = Clock::now() + std::chrono::milliseconds(500);
        // Whatever the server sends a slow client (a refusal, a time-out) or a close ends it.
        entries.clear();
        for (int fd : fds_) entries.push_back({fd, POLLIN, 0});
        ::poll(entries.data(), entries.size(), 0);
        for (std::size_t i = 0; i < fds_.size() && !stop_; ++i) {
            int& fd = fds_[i];
            const bool ended = fd < 0 || (entries[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 ||
                               ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0;
            if (!ended) continue;
            if (fd >= 0) {
                ::close(fd);
                --open_;
                ++dropped_;
            }
            fd = connect(static_cast<int>(i));
        }
        while (!stop_ && Clock::now() < tickEnd) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<double> normalFetchMs(int port, std::chrono::milliseconds timeout) {
    static constexpr std::string_view form = "tablename=basicsettings&packageName=com.orbel.weighinrun";
    const std::string request = "POST /orbel/mobile/db/getgamesettings.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                std::to_string(form.size()) + "\r\nConnection: close\r\n\r\n" + std::string(form);
    const auto start = Clock::now();
    const auto deadline = start + timeout;
    const int fd = testsupport::connectFromLoopback(port, "127.0.0.1");
    if (fd < 0) return std::nullopt;
    std::string reply;
    bool complete = false;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd entry{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) break;
            char buffer[8192];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                complete = got == 0;
                break;
            }
            reply.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!complete || !reply.starts_with("HTTP/1.1 200") || reply.find("com.orbel.weighinrun") == std::string::npos) {
        return std::nullopt;
    }
    return ms;
}

void measureNormalFetches(benchmark::State& state, int port, std::chrono::milliseconds timeout) {
    std::vector<double> samples;
    int failed = 0;
    for (auto _ : state) {
        const auto ms = normalFetchMs(port, timeout);
        if (!ms) ++failed;
        const double taken = ms.value_or(static_cast<double>(timeout.count()));
        samples.push_back(taken);
        state.SetIterationTime(taken / 1000.0);
    }
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double fraction) {
        return samples[std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["worst_ms"] = samples.back();
    state.counters["failed"] = failed;
}

}  // namespace bench
