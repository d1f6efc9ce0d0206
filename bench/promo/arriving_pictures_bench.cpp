// The worst frame while six maximal promotional pictures arrive: a headless world stepped as fast
// as it goes, replies handed over as they come (as in the window), takes in both big pictures,
// the icon and three more-games icons from a studio-server on loopback. Each picture is an
// 8192 × 8192 PNG bomb of about 200 KB, the largest the size limits let through. Reports the
// slowest frame's wall time, the frames run and the process's peak memory over the case.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ads/orbelbridge.h"
#include "app/app_settings.h"
#include "app/game_world.h"
#include "content/promo_screens.h"
#include "picture_bombs.h"
#include "platform/http.h"
#include "promo/orbelinhouseads.h"
#include "promo/orbelsettings.h"
#include "studio_server_process.h"
#include "test_world.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBombSide = 8192;

const std::filesystem::path& dataFolder() {
    static const auto folder =
        std::filesystem::temp_directory_path() / ("weighin-arriving-pictures-" + std::to_string(::getpid()));
    return folder;
}

// The studio's image host with a bomb in every folder the record below names.
studio::StudioServerProcess& server() {
    static studio::StudioServerProcess* process = [] {
        const std::string bomb = testsupport::pngBomb(kBombSide, kBombSide);
        for (const char* folder : {"bigadlandscape", "bigadportrait", "icons", "moregames"}) {
            std::filesystem::create_directories(dataFolder() / "imgads" / folder);
            for (const char* id : {"big", "small", "one", "two", "three"})
                std::ofstream(dataFolder() / "imgads" / folder / (std::string(id) + ".jpg"), std::ios::binary) << bomb;
        }
        return new studio::StudioServerProcess({.dataFolder = dataFolder(), .seedDemo = false});
    }();
    return *process;
}

// Peak resident memory of the process since the last reset, in bytes.
double peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_Frames_SixMaximalPicturesArrive(benchmark::State& state) {
    const std::string imageBase = server().baseUrl() + "/mobilegames/datagames/imgads/";
    double worst = 0, peak = 0, frames = 0, taken = 0;
    for (auto _ : state) {
        testworld::TestGame headless;
        engine::Settings settings = app::loadSettings(std::nullopt, "");
        settings.overlay({{"studio.imageBaseUrl", imageBase}}, "bench");
        headless.open({.settings = std::move(settings), .keepTrace = false});
        headless.owner().enableStudio(nlohmann::json::object(), false);
        engine::World& world = headless.world();
        world.registerScene(0, "promo", [](engine::World& w) {
            engine::Object& studio = w.createObject("Studio");
            w.dontDestroyOnLoad(studio);
            studio.addComponent<OrbelBridge>();
            studio.addComponent<OrbelInHouseAds>();
            content::buildPromotionCanvas(w);
        });
        world.loadSceneNow(0);
        world.step(1.0 / 60.0);

        resetPeakResident();
        OrbelBasicGameSettingsData record;
        record.adsVisibility = 1;
        record.bigAd = "big";
        record.smallAd = "small";
        record.moregamesAd = "one|two|three";
        OrbelSettings::basicSettings = record;
        OrbelSettings::GameSettingsFetchNotifies.notify("Success");

        OrbelInHouseAds& ads = *OrbelInHouseAds::instance.get();
        auto arrived = [&ads] {
            int n = (ads.bigAdData->sprite ? 1 : 0) + (ads.bigAdDataPortrait->sprite ? 1 : 0) +
                    (ads.smallAdData->sprite ? 1 : 0);
            for (const auto& entry : ads.moregamesAdData) n += entry->sprite ? 1 : 0;
            return n;
        };
        engine::HttpClient* http = world.service<engine::HttpClient>();
        worst = 0;
        frames = 0;
        // Until every picture is in, or (for pictures refused) three seconds after the last reply.
        Clock::time_point repliesDone{};
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(120);
        while (arrived() < 6 && Clock::now() < giveUp) {
            const Clock::time_point begin = Clock::now();
            world.step(1.0 / 60.0);
            worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            ++frames;
            if (http->pendingCount() == 0) {
                if (repliesDone == Clock::time_point{}) repliesDone = Clock::now();
                if (Clock::now() - repliesDone > std::chrono::seconds(3)) break;
            }
        }
        taken = arrived();
        peak = peakResidentBytes();
    }
    state.counters["worstFrameMs"] = worst;
    state.counters["frames"] = frames;
    state.counters["picturesTaken"] = taken;
    state.counters["peakResidentMB"] = peak / (1024.0 * 1024.0);
}
BENCHMARK(BM_Frames_SixMaximalPicturesArrive)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
