// A settings fetch over loopback from a local studio-server: through our libcurl client (with its
// connection kept, and with a new client each time), against the reference of one kept libcurl
// easy handle doing the same POST in-process (easy_reference.h), and through a plain `curl`
// command with the same form (with and without asking for a compressed reply).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backends/net/curl_http_client.h"
#include "curl_command.h"
#include "easy_reference.h"
#include "studio_server_process.h"

namespace {

const std::vector<engine::FormField> kForm{{"tablename", "basicsettings"}, {"packageName", "com.orbel.weighinrun"}};

// One server for the whole run, started on first use.
studio::StudioServerProcess& server() {
    static const auto folder = std::filesystem::temp_directory_path() / ("weighin-bench-" + std::to_string(::getpid()));
    static studio::StudioServerProcess process({.dataFolder = folder});
    return process;
}

std::string settingsUrl() { return server().baseUrl() + "/orbel/mobile/db/getgamesettings.php"; }

void fetchWith(backends::CurlHttpClient& client, const std::string& url, benchmark::State& state) {
    const auto request = client.postForm(url, kForm);
    client.poll();  // as the frame loop would, right after the request was made
    while (!request.isDone()) {
        client.waitForActivity(std::chrono::milliseconds(100));
        client.poll();
    }
    if (!request.succeeded() || request.text().find("com.orbel.weighinrun") == std::string::npos) {
        state.SkipWithError(("fetch failed: " + request.error()).c_str());
    }
}

void BM_SettingsFetch_OurClient_KeptConnection(benchmark::State& state) {
    const std::string url = settingsUrl();
    backends::CurlHttpClient client;
    for (auto _ : state) fetchWith(client, url, state);
}
BENCHMARK(BM_SettingsFetch_OurClient_KeptConnection)->Unit(benchmark::kMicrosecond);

void BM_SettingsFetch_OurClient_NewClientEachTime(benchmark::State& state) {
    const std::string url = settingsUrl();
    for (auto _ : state) {
        backends::CurlHttpClient client;
        fetchWith(client, url, state);
    }
}
BENCHMARK(BM_SettingsFetch_OurClient_NewClientEachTime)->Unit(benchmark::kMicrosecond);

void BM_SettingsFetch_EasyHandleReference(benchmark::State& state) {
    const std::string url = settingsUrl();
    const std::string body = backends::CurlHttpClient::encodeForm(kForm);
    bench::EasyPost reference;
    for (auto _ : state) {
        if (!reference.post(url, body) || reference.reply().find("com.orbel.weighinrun") == std::string::npos) {
            state.SkipWithError("reference fetch failed");
            break;
        }
    }
}
BENCHMARK(BM_SettingsFetch_EasyHandleReference)->Unit(benchmark::kMicrosecond);

// `compressed` asks for a compressed reply (curl then offers every encoding it decodes).
void runCurlCommand(benchmark::State& state, bool compressed) {
    const std::string url = settingsUrl();
    std::vector<std::string> arguments{"/usr/bin/curl",
                                       "-s",
                                       "-f",
                                       "-o",
                                       "/dev/null",
                                       "-d",
                                       "tablename=basicsettings",
                                       "-d",
                                       "packageName=com.orbel.weighinrun",
                                       url};
    if (compressed) arguments.insert(arguments.begin() + 1, "--compressed");
    bench::runCommandEachIteration(state, std::move(arguments));
}

void BM_SettingsFetch_CurlCommand(benchmark::State& state) { runCurlCommand(state, false); }
BENCHMARK(BM_SettingsFetch_CurlCommand)->Unit(benchmark::kMicrosecond);

void BM_SettingsFetch_CurlCommandCompressed(benchmark::State& state) { runCurlCommand(state, true); }
BENCHMARK(BM_SettingsFetch_CurlCommandCompressed)->Unit(benchmark::kMicrosecond);

}  // namespace
