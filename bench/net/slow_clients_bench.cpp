// A normal client's settings fetches while 1,000 slow connections from 50 loopback addresses
// trickle their headers at the server; the reference (quiet_server_reference.cpp) makes the
// same fetches with no crowd. Counters: p50, p99 and worst latency, and fetches that failed
// (no whole reply within a second, counted as a second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

#include "slow_clients.h"
#include "studio_server_process.h"

namespace {

void BM_NormalClient_Under1000SlowConnections(benchmark::State& state) {
    bench::raiseOpenFileLimit();
    const auto folder = std::filesystem::temp_directory_path() / ("weighin-bench-slow-" + std::to_string(::getpid()));
    studio::StudioServerProcess server({.dataFolder = folder, .extraArguments = {"--max-connections-per-client", "32"}});
    {
        bench::SlowClientCrowd crowd(server.port(), 1000, 50);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        bench::measureNormalFetches(state, server.port(), std::chrono::milliseconds(1000));
        state.counters["slow_open"] = crowd.open();
        state.counters["slow_dropped"] = static_cast<double>(crowd.dropped());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NormalClient_Under1000SlowConnections)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
