// The shot command end to end: a PNG of the asked size with the game in it, taken at the asked
// moment of a scenario; bad sizes and unwritable files stop it with an error.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/shot_command.h"
#include "png_file.h"
#include "temp_folder.h"

namespace sdltest {
namespace {

namespace fs = std::filesystem;

// A file in this test program's own temporary folder, removed with it when the program ends.
fs::path tempFile(const std::string& name) {
    static const testsupport::TempFolder folder("weighin-shot");
    return folder.path() / name;
}

TEST(ShotCommand, WritesThePictureOfTheMomentAtTheAskedSize) {
    const fs::path scenario = tempFile("start.json");
    std::ofstream(scenario) << R"({"seed": 3, "taps": [{"at": 13, "button": "starttoplay"}]})";
    app::ShotOptions o;
    o.out = tempFile("run.png").string();
    o.at = 15;
    o.scenario = scenario.string();
    o.size = "180x320";
    ASSERT_EQ(app::runShot(o), 0);
    const Picture p = loadPng(o.out);
    EXPECT_EQ(p.width, 180);
    EXPECT_EQ(p.height, 320);
    EXPECT_GT(p.colourCount(), 40u);
    EXPECT_EQ(p.count([](const Pixel& q) { return q.a != 255; }), 0) << "opaque, as the window shows it";

    // The loader at the very start looks nothing like the running game.
    app::ShotOptions early = o;
    early.at = 0;
    early.out = tempFile("start.png").string();
    ASSERT_EQ(app::runShot(early), 0);
    const Picture q = loadPng(early.out);
    EXPECT_LT(q.colourCount(), p.colourCount());
    fs::remove(o.out);
    fs::remove(early.out);
    fs::remove(scenario);
}

TEST(ShotCommand, RefusesBadSizesAndUnwritableFiles) {
    for (const char* size : {"0x100", "100", "100x", "x100", "9000x10", "12x-4", "abcxdef", "10x10x10"}) {
        EXPECT_FALSE(app::parsePictureSize(size)) << size;
        app::ShotOptions o;
        o.out = tempFile("never.png").string();
        o.size = size;
        EXPECT_EQ(app::runShot(o), 2) << size;
        EXPECT_FALSE(fs::exists(o.out));
    }
    EXPECT_EQ(app::parsePictureSize("540x960"), (std::pair{540, 960}));
    EXPECT_EQ(app::parsePictureSize("1X2"), (std::pair{1, 2}));

    app::ShotOptions o;
    o.out = "/nonexistent-folder/shot.png";
    o.size = "32x32";
    EXPECT_EQ(app::runShot(o), 2);
}

}  // namespace
}  // namespace sdltest
