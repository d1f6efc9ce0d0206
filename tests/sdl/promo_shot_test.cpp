// Pictures of the promotion screens taken with the shot command against a real studio-server
// holding the test's own pictures: the splash's big picture in portrait and landscape, the toast
// over the more-games list and a scenario's menu ad. Each is checked where the layout puts it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "app/shot_command.h"
#include "png_file.h"
#include "studio_pictures.h"
#include "temp_folder.h"

namespace sdltest {
namespace {

namespace fs = std::filesystem;
using promotest::Rgb;

constexpr Rgb kRed{220, 30, 30}, kBlue{30, 40, 220}, kGreen{30, 200, 60}, kYellow{230, 210, 30};

engine::Color colour(Rgb c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }

class PromoShots : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::TempFolder("weighin-promo-shot");
        studio_ = new promotest::Studio(folder_->path() / "studio",
                                        promotest::settingsRow(1, "big.game", "small.game", "one.game|two.game"));
        studio_->picture("bigadlandscape", "big.game", 320, 180, kRed, kBlue);
        studio_->picture("bigadportrait", "big.game", 180, 320, kGreen, kYellow);
        studio_->picture("icons", "small.game", 64, 64, kBlue, kBlue);
        studio_->picture("moregames", "one.game", 96, 96, kRed, kRed);
        studio_->picture("moregames", "two.game", 96, 96, kBlue, kBlue);
    }
    static void TearDownTestSuite() {
        delete studio_;
        delete folder_;
    }

    /// `extra`: more fields of the scenario, each written with its leading comma; `settings`: the
    /// text of a settings file for the run.
    Picture shoot(const std::string& name, double at, const std::string& size, const std::string& taps,
                  const std::string& extra = "", const std::string& settings = "") {
        const fs::path scenario = folder_->path() / (name + ".json");
        // No app-open ad: it would hold the game still while the shot's clock runs on.
        std::ofstream(scenario) << R"({"seed": 3, "studio": ")" << studio_->baseUrl()
                                << R"(", "ads": {"appOpen": {"fill": 0}}, "taps": )" << taps << extra << "}";
        app::ShotOptions o;
        o.out = (folder_->path() / (name + ".png")).string();
        o.at = at;
        o.scenario = scenario.string();
        o.size = size;
        if (!settings.empty()) {
            const fs::path file = folder_->path() / (name + "-settings.json");
            std::ofstream(file) << settings;
            o.settings = file.string();
        }
        EXPECT_EQ(app::runShot(o), 0);
        return loadPng(o.out);
    }
    static std::string bytesOf(const std::string& name) {
        std::ifstream in(folder_->path() / (name + ".png"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    /// The share of the pixels in the rectangle that are near `c`.
    static double share(const Picture& p, int x0, int y0, int x1, int y1, Rgb c) {
        const int n = p.count(x0, y0, x1, y1, [c](const Pixel& q) { return q.near(colour(c), 24); });
        return static_cast<double>(n) / ((x1 - x0) * (y1 - y0));
    }

    static testsupport::TempFolder* folder_;
    static promotest::Studio* studio_;
};

testsupport::TempFolder* PromoShots::folder_ = nullptr;
promotest::Studio* PromoShots::studio_ = nullptr;

TEST_F(PromoShots, TheSplashShowsThePortraitPictureInPortraitAlsoOnAWideScreen) {
    // 540 × 960: the canvas is at half scale, the 900 × 1600 picture area is 450 × 800 pixels
    // in the middle (x 45..495, y 80..880); the left half of the portrait picture is green.
    const Picture portrait = shoot("portrait", 3.3, "540x960", "[]");
    EXPECT_GT(share(portrait, 60, 120, 250, 840, kGreen), 0.95);
    EXPECT_GT(share(portrait, 290, 120, 480, 840, kYellow), 0.95);
    // Beside it the dark veil, in the corner the light close button.
    EXPECT_EQ(share(portrait, 0, 300, 40, 700, kGreen) + share(portrait, 500, 300, 540, 700, kYellow), 0);
    EXPECT_GT(portrait.count(490, 10, 530, 60, [](const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; }),
              600);

    // 960 × 540: the UI has the size it has on the same phone held upright (540 pixels for 1080
    // units), so the portrait picture keeps its shape at the screen's height: 230 × 410 pixels
    // from x 365, y 15, over the download button; the veil and the close button spread over the
    // whole screen.
    const Picture wide = shoot("landscape", 3.3, "960x540", "[]");
    EXPECT_GT(share(wide, 375, 30, 470, 410, kGreen), 0.95);
    EXPECT_GT(share(wide, 490, 30, 585, 410, kYellow), 0.95);
    const auto veil = [](const Pixel& q) { return q.r > 0 && q.r < 90 && q.g < 70 && q.b < 60; };
    EXPECT_GT(wide.count(0, 100, 250, 540, veil), 250 * 440 * 95 / 100) << "the veil left of the picture";
    EXPECT_GT(wide.count(720, 100, 960, 540, veil), 240 * 440 * 95 / 100) << "the veil right of the picture";
    EXPECT_GT(wide.count(880, 15, 940, 80, [](const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; }), 600)
        << "the close button in the screen's corner";
    EXPECT_EQ(share(wide, 375, 30, 585, 410, kRed) + share(wide, 375, 30, 585, 410, kBlue), 0)
        << "not the landscape picture";
}

// The studio's replies reach a shot on the game clock, "sim.httpLatency" after the request, as in
// sim: the picture of a moment is the same however fast the machine or the server is, and with
// settings that come 5 s late there is no big picture yet at 3.3 s (as there is at 0.1 s).
TEST_F(PromoShots, StudioRepliesArriveOnTheGameClockSoThePictureOfAMomentIsAlwaysTheSame) {
    const Picture late = shoot("late", 3.3, "540x960", "[]", "", R"({"sim.httpLatency": 5})");
    EXPECT_EQ(share(late, 60, 120, 250, 840, kGreen), 0) << "the settings naming the picture are not there yet";
    shoot("late-again", 3.3, "540x960", "[]", "", R"({"sim.httpLatency": 5})");
    EXPECT_EQ(bytesOf("late"), bytesOf("late-again"));
    // At the default latency (0.1 s) the same moment shows the picture: the splash test above.
}

TEST_F(PromoShots, AScenariosMenuAdIsShownAsInSim) {
    // The big picture closed at 3.4 s and no app-open ad over the game: the menu ad asked for at
    // the start shows the red picture.
    const std::string taps = R"([{"at": 3.4, "button": "closebigad"}])";
    // (Every shot of this fixture has no app-open ad.)
    const std::string menuAd =
        R"(, "menuAd": {"value": "1", "image": ")" + studio_->imageBaseUrl() + R"(moregames/one.game.jpg"})";
    const Picture with = shoot("menuad", 6, "540x960", taps, menuAd);
    const Picture without = shoot("nomenuad", 6, "540x960", taps);
    EXPECT_GT(share(with, 100, 300, 440, 660, kRed), 0.9);
    EXPECT_LT(share(without, 100, 300, 440, 660, kRed), 0.05);
}

TEST_F(PromoShots, TheToastShowsOverTheMoreGamesListWithTheIconsInTheirOrder) {
    // Close the big picture, then open the list from the start screen: the developer page may
    // not open in a test run, so its address shows in the toast.
    const Picture p = shoot("moregames", 11.5, "540x960",
                            R"([{"at": 3.4, "button": "closebigad"}, {"at": 11, "button": "moregames"}])");
    // The row of icons across the middle: 130-pixel cells from x 20 with 20-pixel gaps.
    EXPECT_GT(share(p, 30, 430, 140, 530, kRed), 0.95);
    EXPECT_GT(share(p, 180, 430, 290, 530, kBlue), 0.95);
    EXPECT_EQ(share(p, 330, 430, 440, 530, kRed) + share(p, 330, 430, 440, 530, kBlue), 0) << "two games only";
    // The toast: a dark panel of 480 × 95 pixels whose point at 82 % of its height sits at 82 %
    // of the screen's (x 30..510, y 709..804), with light text in it.
    const int dark = p.count(35, 714, 505, 800, [](const Pixel& q) { return q.near({0.1f, 0.1f, 0.12f, 1}, 14); });
    const int light = p.count(35, 714, 505, 800, [](const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; });
    EXPECT_GT(dark, 470 * 86 / 2);
    EXPECT_GT(light, 300);
    // Above and below the toast no text of it.
    EXPECT_EQ(p.count(35, 670, 505, 705, [](const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; }), 0);
}

}  // namespace
}  // namespace sdltest
