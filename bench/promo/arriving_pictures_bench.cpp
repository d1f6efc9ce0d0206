// The worst frame while six maximal promotional pictures arrive: a headless world on a phone's
// 1080 × 1920 screen, stepped as fast as it goes, replies and pictures taken in as they come (as
// in the window), takes in both big pictures, the icon and three more-games icons from a
// studio-server on loopback. Each picture is a PNG bomb: 8192 × 8192 (about 200 KB, the largest
// the side limit lets through, over the pixel budget) or 4096 × 4096 (the largest the pixel
// budget lets through). A last case takes in the demo set and reports the memory the pictures
// held take. Reported: the slowest frame's wall time, the frames run, the pictures taken in and
// the process's peak memory over the case.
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
#include "platform/screen.h"
#include "promo/orbelinhouseads.h"
#include "promo/orbelsettings.h"
#include "studio_server_process.h"
#include "test_world.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSides[] = {8192, 4096};

const std::filesystem::path& dataFolder() {
    static const auto folder =
        std::filesystem::temp_directory_path() / ("weighin-arriving-pictures-" + std::to_string(::getpid()));
    return folder;
}

// The studio's image host with a bomb of each size in every folder, named by its side, and the
// demo pictures.
studio::StudioServerProcess& server() {
    static studio::StudioServerProcess* process = [] {
        for (int side : kSides) {
            const std::string bomb = testsupport::pngBomb(side, side);
            for (const char* folder : {"bigadlandscape", "bigadportrait", "icons", "moregames"}) {
                std::filesystem::create_directories(dataFolder() / "imgads" / folder);
                for (const char* id : {"big", "small", "one", "two", "three"})
                    std::ofstream(dataFolder() / "imgads" / folder / (std::string(id) + std::to_string(side) + ".jpg"),
                                  std::ios::binary)
                        << bomb;
            }
        }
        return new studio::StudioServerProcess({.dataFolder = dataFolder(), .seedDemo = true});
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

struct Arrival {
    double worstMs = 0, frames = 0, taken = 0, peakBytes = 0, heldBytes = 0;
};

// Runs one world until the pictures of `record` are in (or, for pictures refused, three seconds
// after the last reply).
Arrival arrive(const OrbelBasicGameSettingsData& record, std::size_t pictures) {
    const std::string imageBase = server().baseUrl() + "/mobilegames/datagames/imgads/";
    testworld::TestGame headless;
    engine::Settings settings = app::loadSettings(std::nullopt, "");
    settings.overlay({{"studio.imageBaseUrl", imageBase}}, "bench");
    headless.open({.settings = std::move(settings), .keepTrace = false});
    headless.owner().enableStudio(nlohmann::json::object(), false);
    headless.owner().takePicturesInWhenDecoded();
    engine::World& world = headless.world();
    engine::Screen phone(1080, 1920, engine::ScreenOrientation::Portrait);
    world.provide<engine::Screen>(&phone);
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
    OrbelSettings::basicSettings = record;
    OrbelSettings::GameSettingsFetchNotifies.notify("Success");
    OrbelInHouseAds& ads = *OrbelInHouseAds::instance.get();
    auto held = [&ads] {
        std::vector<const InHouseAdsData*> all{ads.bigAdData.get(), ads.bigAdDataPortrait.get(), ads.smallAdData.get()};
        for (const auto& entry : ads.moregamesAdData) all.push_back(entry.get());
        Arrival a;
        for (const InHouseAdsData* d : all)
            if (d->sprite) {
                ++a.taken;
                a.heldBytes += static_cast<double>(d->sprite->texture()->pixels().size() * sizeof(engine::Rgba8));
            }
        return a;
    };
    engine::HttpClient* http = world.service<engine::HttpClient>();
    Arrival result;
    Clock::time_point repliesDone{};
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(120);
    while (held().taken < static_cast<double>(pictures) && Clock::now() < giveUp) {
        const Clock::time_point begin = Clock::now();
        world.step(1.0 / 60.0);
        result.worstMs = std::max(result.worstMs, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        ++result.frames;
        if (http->pendingCount() == 0) {
            if (repliesDone == Clock::time_point{}) repliesDone = Clock::now();
            if (Clock::now() - repliesDone > std::chrono::seconds(3)) break;
        }
    }
    const Arrival h = held();
    result.taken = h.taken;
    result.heldBytes = h.heldBytes;
    result.peakBytes = peakResidentBytes();
    world.provide<engine::Screen>(nullptr);
    return result;
}

void report(benchmark::State& state, const Arrival& a) {
    state.counters["worstFrameMs"] = a.worstMs;
    state.counters["frames"] = a.frames;
    state.counters["picturesTaken"] = a.taken;
    state.counters["peakResidentMB"] = a.peakBytes / (1024.0 * 1024.0);
    state.counters["heldMB"] = a.heldBytes / (1024.0 * 1024.0);
}

void BM_Frames_SixMaximalPicturesArrive(benchmark::State& state) {
    const std::string side = std::to_string(state.range(0));
    OrbelBasicGameSettingsData record;
    record.adsVisibility = 1;
    record.bigAd = "big" + side;
    record.smallAd = "small" + side;
    record.moregamesAd = "one" + side + "|two" + side + "|three" + side;
    Arrival a;
    for (auto _ : state) a = arrive(record, 6);
    report(state, a);
}
BENCHMARK(BM_Frames_SixMaximalPicturesArrive)->Arg(8192)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);

// The demo set: both big pictures, the icon and four more-games icons.
void BM_Frames_DemoSetArrives(benchmark::State& state) {
    OrbelBasicGameSettingsData record;
    record.adsVisibility = 1;
    record.bigAd = "com.orbel.stackrush";
    record.smallAd = "com.orbel.colorhop";
    record.moregamesAd = "com.orbel.stackrush|com.orbel.colorhop|com.orbel.jellyjump|com.orbel.pianodash";
    Arrival a;
    for (auto _ : state) a = arrive(record, 7);
    report(state, a);
}
BENCHMARK(BM_Frames_DemoSetArrives)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
