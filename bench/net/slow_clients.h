// What the slow-client benchmark needs on both sides of the comparison: a crowd of slow
// connections that trickle a request header byte by byte and reconnect when dropped, and one
// normal client's settings fetch on a fresh connection, timed.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace bench {

/// `connections` slow connections to 127.0.0.1:port spread over `addresses` loopback addresses
/// (127.0.0.2 upwards). Each sends a request line and then one header byte every half second;
/// one the server drops is opened again, so the crowd keeps its size until it is stopped.
class SlowClientCrowd {
public:
    SlowClientCrowd(int port, int connections, int addresses);
    ~SlowClientCrowd();
    SlowClientCrowd(const SlowClientCrowd&) = delete;
    SlowClientCrowd& operator=(const SlowClientCrowd&) = delete;

    /// Connections open right now.
    int open() const { return open_.load(); }
    /// Connections the server dropped or refused so far (each was opened again).
    long dropped() const { return dropped_.load(); }

private:
    void run();
    int connect(int index);

    int port_;
    int addresses_;
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::atomic<int> open_{0};
    std::atomic<long> dropped_{0};
    std::thread thread_;
};

/// One settings fetch from 127.0.0.1 on a new connection: the milliseconds until the whole
/// reply came, or none when it did not come within `timeout` or was not the game's row.
std::optional<double> normalFetchMs(int port, std::chrono::milliseconds timeout);

/// Runs `iterations` normal fetches as the benchmark's iterations and reports their p50, p99
/// and worst latency and the number that failed (counted at `timeout`) as counters.
void measureNormalFetches(benchmark::State& state, int port, std::chrono::milliseconds timeout);

/// Raises this process's open-file limit to its hard limit (a crowd of 1,000 needs it; the
/// server started afterwards inherits it).
void raiseOpenFileLimit();

}  // namespace bench
