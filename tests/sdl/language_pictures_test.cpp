// Languages on screen: the font has a glyph for every character of every shipped language (no
// missing-glyph box, checked by the font and by drawing), a texts file with characters it lacks
// is named at start, and pictures of the start panel and the level-complete screen in English
// and Spanish show each language's own words.
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <set>


#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_settings.h"
#include "app/shot_command.h"
#include "backends/sdl/text_rasterizer.h"
#include "content/builtin_texts.h"
#include "engine/utf8.h"
#include "engine_api/localization.h"
#include "engine_api/trace.h"
#include "png_file.h"
#include "temp_folder.h"

namespace sdltest {
namespace {

namespace fs = std::filesystem;

std::string fontPath() { return app::applicationDefaults()["ui.fontPath"].get<std::string>(); }

struct Texts {
    engine::Trace trace;
    engine::Log log{trace};
    engine::TextTable table = engine::TextTable::load(content::builtInTexts(), "built-in texts", log);
};

using engine::decodeUtf8;
using engine::encodeUtf8;

TEST(LanguageFont, EveryCharacterOfEveryLanguageHasAGlyphAndIsNotDrawnAsTheMissingBox) {
    Texts texts;
    backends::sdl::TextRasterizer rasterizer(fontPath(), texts.log);
    ASSERT_TRUE(rasterizer.usable()) << fontPath();
    TTF_Font* font = TTF_OpenFont(fontPath().c_str(), 48);
    ASSERT_NE(font, nullptr);
    // The reference: a private-use character the font lacks is drawn as its missing-glyph box.
    constexpr char32_t kMissing = 0xE000;
    ASSERT_FALSE(TTF_GlyphIsProvided32(font, kMissing));
    const auto box = rasterizer.render(encodeUtf8(kMissing), 48, 0, backends::sdl::LineAlign::Left);
    ASSERT_TRUE(box.has_value());

    for (int i = 0; i < static_cast<int>(texts.table.languages().size()); ++i) {
        const std::string& code = texts.table.languages()[static_cast<std::size_t>(i)].code;
        for (const auto& [key, text] : texts.table.texts(i))
            for (char32_t cp : decodeUtf8(text))
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << code << " " << key << ": U+" << std::hex << static_cast<std::uint32_t>(cp);
        // The longest text drawn whole, and each of its letters drawn alone unlike the box.
        const std::string longest = texts.table.longestText(i);
        const auto drawn = rasterizer.render(longest, 48, 0, backends::sdl::LineAlign::Left);
        ASSERT_TRUE(drawn.has_value()) << code;
        EXPECT_GT(drawn->width, 48 * 5) << code << ": " << longest;
        std::set<char32_t> letters;
        for (char32_t cp : decodeUtf8(longest))
            if (cp != U' ' && cp != 0xA0) letters.insert(cp);
        for (char32_t cp : letters) {
            const auto one = rasterizer.render(encodeUtf8(cp), 48, 0, backends::sdl::LineAlign::Left);
            ASSERT_TRUE(one.has_value()) << code << ": U+" << std::hex << static_cast<std::uint32_t>(cp);
            const bool sameAsBox = one->width == box->width && one->height == box->height && one->rgba == box->rgba;
            EXPECT_FALSE(sameAsBox) << code << ": U+" << std::hex << static_cast<std::uint32_t>(cp) << " is drawn as the missing-glyph box";
        }
    }
    TTF_CloseFont(font);
}

// A file in this test program's own temporary folder, removed with it when the program ends.
fs::path tempFile(const std::string& name) {
    static const testsupport::TempFolder folder("weighin-lang");
    return folder.path() / name;
}

// A box of the 540 × 960 picture, in pixels (the canvas is laid out at half its 1080 × 1920).
struct Box {
    int x0, y0, x1, y1;
};
constexpr int kWidth = 540, kHeight = 960;
// A canvas rectangle of `w` × `h` units whose pivot sits at its anchor (fractions of the screen).
Box at(float ax, float ay, float w, float h) {
    const float x = ax * kWidth - ax * w * 0.5f, y = ay * kHeight - ay * h * 0.5f;
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w * 0.5f), static_cast<int>(y + h * 0.5f)};
}

// A canvas rectangle of `w` × `h` units, centred across the screen, whose top edge is `offset`
// units under the point at `fraction` of the screen's height.
Box under(float fraction, float offset, float w, float h) {
    const float x = (kWidth - w * 0.5f) * 0.5f, y = fraction * kHeight + offset * 0.5f;
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w * 0.5f), static_cast<int>(y + h * 0.5f)};
}

// The widest run of `test` pixels in the box, over its rows.
int widest(const Picture& p, Box b, const std::function<bool(const Pixel&)>& test) {
    int best = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        int first = -1, last = -1;
        for (int x = b.x0; x < b.x1; ++x)
            if (test(p.at(x, y))) {
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) best = std::max(best, last - first + 1);
    }
    return best;
}

// How wide the letters of a text come out in its box: at its size, or smaller until its lines
// fit, as drawn.
int expectedWidth(backends::sdl::TextRasterizer& r, const std::string& text, int pixels, Box b) {
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    auto image = r.render(text, pixels, w, backends::sdl::LineAlign::Center);
    while (image && (image->height > h + 1 || image->width > w) && pixels > 4) {
        pixels = std::min(pixels - 1, pixels * 9 / 10);
        image = r.render(text, pixels, w, backends::sdl::LineAlign::Center);
    }
    if (!image) return 0;
    // Wrapped lines come in a picture as wide as the box: measure the letters themselves.
    const auto alpha = [&image](int x, int y) {
        return image->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) +
                            static_cast<std::size_t>(x)) * 4 + 3];
    };
    int best = 0;
    for (int y = 0; y < image->height; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < image->width; ++x)
            if (alpha(x, y) > 200) {
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) best = std::max(best, last - first + 1);
    }
    return best;
}

bool white(const Pixel& q) { return q.r > 235 && q.g > 235 && q.b > 235; }
bool ink(const Pixel& q) { return q.r < 90 && q.g < 110 && q.b < 110; }

// A translator's table with a language the font cannot draw: the window program says so at start,
// naming that language and its first characters, and nothing about the languages it can draw.
TEST(LanguageFont, ATextsFileWithCharactersTheFontLacksIsNamedAtStart) {
    nlohmann::json table = nlohmann::json::parse(content::builtInTexts());
    nlohmann::json japanese = table["languages"][0];
    japanese["code"] = "ja";
    japanese["name"] = "日本語";
    japanese["texts"]["goal.title"] = "目標体重 🏋";
    japanese["texts"]["start.tap"] = "タップしてプレイ";
    table["languages"].push_back(japanese);
    const fs::path texts = tempFile("ja-texts.json"), settings = tempFile("ja-settings.json");
    const fs::path picture = tempFile("ja.png");
    std::ofstream(texts) << table.dump();
    std::ofstream(settings) << nlohmann::json{{"lang.textsFile", texts.string()}}.dump();
    // As the programs test runs it: the sanitizer's leak check would only see what Mesa keeps.
    const std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                                std::string(WEIGHIN_PROGRAM) + " shot --out " + picture.string() +
                                " --at 0 --size 90x160 --settings " + settings.string() + " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0) << out;
    const std::string expected = "localization: the font \"" + fontPath() +
                                 "\" has no glyph for 12 characters of \"ja\" (日本語), shown as empty boxes: "
                                 "\"目\" U+76EE, \"標\" U+6A19, \"体\" U+4F53, \"重\" U+91CD, \"🏋\" U+1F3CB, ...";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    std::size_t lines = 0;
    for (std::size_t at = out.find("has no glyph"); at != std::string::npos; at = out.find("has no glyph", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << "the shipped languages are all drawn\n" << out;
    fs::remove(texts);
    fs::remove(settings);
    fs::remove(picture);
}

TEST(LanguagePictures, StartPanelAndLevelCompleteScreenShowEachLanguagesWords) {
    Texts texts;
    backends::sdl::TextRasterizer rasterizer(fontPath(), texts.log);
    // NEXT sits under the glass display, which the camera shows down to 58% of the screen.
    const Box tap = at(0.5f, 0.7f, 1000, 140), next = under(0.6f, 264, 560, 150);
    const Box menu{433, 23, 517, 92};
    std::map<std::string, std::map<std::string, int>> measured;
    for (const std::string code : {"en", "es"}) {
        const int lang = texts.table.indexOf(code);
        auto text = [&](const char* key) { return *texts.table.find(key, lang); };
        const fs::path scenario = tempFile(code + ".json");
        // No interstitial over the level-complete screen; the offer, if any, is declined.
        // Nor an app-open ad, which would hold the game while the shot's clock runs on.
        std::ofstream(scenario) << R"({"seed": 3, "language": ")" << code
                                << R"(", "ads": {"interstitial": {"fill": 0}, "appOpen": {"fill": 0}},
            "taps": [{"at": 10, "button": "starttoplay"}, {"at": 40.5, "button": "nothanks"}]})";
        for (const auto& [screen, at] : {std::pair<std::string, double>{"start", 9.8}, {"complete", 43}}) {
            app::ShotOptions o;
            o.out = tempFile(code + "-" + screen + ".png").string();
            o.at = at;
            o.scenario = scenario.string();
            o.size = "540x960";
            ASSERT_EQ(app::runShot(o), 0) << code << " " << screen;
            const Picture p = loadPng(o.out);
            ASSERT_EQ(p.width, kWidth);
            const auto expectNear = [&](const char* what, int got, int want) {
                EXPECT_NEAR(got, want, want * 0.06 + 4) << code << " " << screen << ": " << what;
                measured[screen][code + what] = got;
            };
            expectNear("menu", widest(p, menu, ink), expectedWidth(rasterizer, text("settings.menu"), 24, menu));
            if (screen == "start")
                expectNear("tap", widest(p, tap, white), expectedWidth(rasterizer, text("start.tap"), 50, tap));
            else
                expectNear("next", widest(p, next, ink), expectedWidth(rasterizer, text("complete.next"), 24, next));
            fs::remove(o.out);
        }
        fs::remove(scenario);
    }
    // The two languages' words are told apart on the pictures themselves.
    EXPECT_GT(measured["start"]["estap"], measured["start"]["entap"] * 5 / 4);
    EXPECT_GT(measured["complete"]["esnext"], measured["complete"]["ennext"] * 3 / 2);
}

}  // namespace
}  // namespace sdltest
