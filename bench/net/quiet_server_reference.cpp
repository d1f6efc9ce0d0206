// The reference for the slow-client benchmark: the same normal client's settings fetches, on a
// server started the same way, with no slow connections open.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "slow_clients.h"
#include "studio_server_process.h"

namespace {

void BM_NormalClient_QuietServer_Reference(benchmark::State& state) {
    bench::raiseOpenFileLimit();
    const auto folder = std::filesystem::temp_directory_path() / ("weighin-bench-quiet-" + std::to_string(::getpid()));
    studio::StudioServerProcess server({.dataFolder = folder, .extraArguments = {"--max-connections-per-client", "32"}});
    bench::measureNormalFetches(state, server.port(), std::chrono::milliseconds(1000));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NormalClient_QuietServer_Reference)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
