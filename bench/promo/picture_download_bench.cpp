// One promotional picture over loopback from a local studio-server with its demo pictures:
// through our client as bytes (kept connection), the same plus decoding into the display picture
// the in-house ads keep, and a plain `curl` command fetching the same file, for comparison. A
// last case downloads the whole demo set and reports the memory the display pictures hold when
// decoded, as the game does, to the panels that show them on a 1080 × 1920 screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/orbelbridge.h"
#include "backends/net/curl_http_client.h"
#include "backends/sdl/picture_file_decoder.h"
#include "curl_command.h"
#include "engine_api/texture.h"
#include "studio_server_process.h"

namespace {

studio::StudioServerProcess& server() {
    static const auto folder =
        std::filesystem::temp_directory_path() / ("weighin-promo-bench-" + std::to_string(::getpid()));
    static studio::StudioServerProcess process({.dataFolder = folder});
    return process;
}

std::string pictureUrl(const std::string& folder, const std::string& id) {
    return server().baseUrl() + "/mobilegames/datagames/imgads/" + folder + "/" + id + ".jpg";
}

const std::string kBigPicture = "bigadlandscape";
const std::string kGame = "com.orbel.stackrush";

engine::HttpRequest fetch(backends::CurlHttpClient& client, const std::string& url, benchmark::State& state) {
    const auto request = client.get(url);
    client.poll();
    while (!request.isDone()) {
        client.waitForActivity(std::chrono::milliseconds(100));
        client.poll();
    }
    if (!request.succeeded() || request.bytes().empty()) state.SkipWithError(("download failed: " + request.error()).c_str());
    return request;
}

std::shared_ptr<engine::Sprite> displayPicture(backends::sdl::PictureFileDecoder& decoder, const engine::HttpRequest& r,
                                               benchmark::State& state, engine::PictureFit fit = {}) {
    std::string why;
    auto texture = engine::Texture::decode(decoder, r.bytes(), fit, &why);
    if (!texture) {
        state.SkipWithError(("cannot decode: " + why).c_str());
        return nullptr;
    }
    return OrbelBridge::ConvertTextureToSprite(*texture);
}

void BM_Picture_OurClient_Bytes(benchmark::State& state) {
    const std::string url = pictureUrl(kBigPicture, kGame);
    backends::CurlHttpClient client;
    std::size_t bytes = 0;
    for (auto _ : state) bytes = fetch(client, url, state).bytes().size();
    state.counters["replyBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Picture_OurClient_Bytes)->Unit(benchmark::kMicrosecond);

void BM_Picture_OurClient_DisplayPicture(benchmark::State& state) {
    const std::string url = pictureUrl(kBigPicture, kGame);
    backends::CurlHttpClient client;
    backends::sdl::PictureFileDecoder decoder;
    for (auto _ : state) {
        auto sprite = displayPicture(decoder, fetch(client, url, state), state);
        benchmark::DoNotOptimize(sprite);
    }
}
BENCHMARK(BM_Picture_OurClient_DisplayPicture)->Unit(benchmark::kMicrosecond);

void BM_Picture_CurlCommand_Bytes(benchmark::State& state) {
    bench::runCommandEachIteration(state,
                                   {"/usr/bin/curl", "-s", "-f", "-o", "/dev/null", pictureUrl(kBigPicture, kGame)});
}
BENCHMARK(BM_Picture_CurlCommand_Bytes)->Unit(benchmark::kMicrosecond);

// What one settings outcome of the demo record downloads, side by side as the in-house ads do:
// both big pictures, the icon and the four more-games icons.
void BM_Pictures_DemoSet_SideBySide(benchmark::State& state) {
    const std::vector<std::pair<std::string, std::string>> set{
        {"bigadlandscape", "com.orbel.stackrush"}, {"bigadportrait", "com.orbel.stackrush"},
        {"icons", "com.orbel.colorhop"},           {"moregames", "com.orbel.stackrush"},
        {"moregames", "com.orbel.colorhop"},       {"moregames", "com.orbel.jellyjump"},
        {"moregames", "com.orbel.pianodash"}};
    backends::CurlHttpClient client;
    backends::sdl::PictureFileDecoder decoder;
    std::size_t held = 0;
    for (auto _ : state) {
        std::vector<engine::HttpRequest> requests;
        for (const auto& [folder, id] : set) requests.push_back(client.get(pictureUrl(folder, id)));
        client.poll();
        while (client.pendingCount() > 0) {
            client.waitForActivity(std::chrono::milliseconds(100));
            client.poll();
        }
        held = 0;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const std::string& folder = set[i].first;
            const engine::PictureFit fit = folder == "bigadlandscape" ? engine::PictureFit{1344, 756}
                                           : folder == "bigadportrait" ? engine::PictureFit{900, 1600}
                                                                       : engine::PictureFit{260, 260};
            auto sprite = displayPicture(decoder, requests[i], state, fit);
            if (!sprite) break;
            held += sprite->texture()->pixels().size() * sizeof(engine::Rgba8);
        }
    }
    state.counters["pictures"] = static_cast<double>(set.size());
    state.counters["heldBytes"] = static_cast<double>(held);
}
BENCHMARK(BM_Pictures_DemoSet_SideBySide)->Unit(benchmark::kMicrosecond);

}  // namespace
