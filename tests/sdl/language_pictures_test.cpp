// Languages on screen: the font has a glyph for every character of every shipped language (no
// missing-glyph box, checked by the font and by drawing), and pictures of the start panel and
// the level-complete screen in English and Spanish show each language's own words.
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "app/shot_command.h"
#include "backends/sdl/text_rasterizer.h"
#include "content/builtin_texts.h"
#include "engine_api/localization.h"
#include "engine_api/trace.h"
#include "png_file.h"

namespace sdltest {
namespace {

namespace fs = std::filesystem;

std::string fontPath() { return app::applicationDefaults()["ui.fontPath"].get<std::string>(); }

struct Texts {
    engine::Trace trace;
    engine::Log log{trace};
    engine::TextTable table = engine::TextTable::load(content::builtInTexts(), "built-in texts", log);
};

std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

std::string utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

TEST(LanguageFont, EveryCharacterOfEveryLanguageHasAGlyphAndIsNotDrawnAsTheMissingBox) {
    Texts texts;
    backends::sdl::TextRasterizer rasterizer(fontPath(), texts.log);
    ASSERT_TRUE(rasterizer.usable()) << fontPath();
    TTF_Font* font = TTF_OpenFont(fontPath().c_str(), 48);
    ASSERT_NE(font, nullptr);
    // The reference: a private-use character the font lacks is drawn as its missing-glyph box.
    constexpr char32_t kMissing = 0xE000;
    ASSERT_FALSE(TTF_GlyphIsProvided32(font, kMissing));
    const auto box = rasterizer.render(utf8(kMissing), 48, 0, backends::sdl::LineAlign::Left);
    ASSERT_TRUE(box.has_value());

    for (int i = 0; i < static_cast<int>(texts.table.languages().size()); ++i) {
        const std::string& code = texts.table.languages()[static_cast<std::size_t>(i)].code;
        for (const auto& [key, text] : texts.table.texts(i))
            for (char32_t cp : codePoints(text))
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << code << " " << key << ": U+" << std::hex << static_cast<std::uint32_t>(cp);
        // The longest text drawn whole, and each of its letters drawn alone unlike the box.
        const std::string longest = texts.table.longestText(i);
        const auto drawn = rasterizer.render(longest, 48, 0, backends::sdl::LineAlign::Left);
        ASSERT_TRUE(drawn.has_value()) << code;
        EXPECT_GT(drawn->width, 48 * 5) << code << ": " << longest;
        std::set<char32_t> letters;
        for (char32_t cp : codePoints(longest))
            if (cp != U' ' && cp != 0xA0) letters.insert(cp);
        for (char32_t cp : letters) {
            const auto one = rasterizer.render(utf8(cp), 48, 0, backends::sdl::LineAlign::Left);
            ASSERT_TRUE(one.has_value()) << code << ": U+" << std::hex << static_cast<std::uint32_t>(cp);
            const bool sameAsBox = one->width == box->width && one->height == box->height && one->rgba == box->rgba;
            EXPECT_FALSE(sameAsBox) << code << ": U+" << std::hex << static_cast<std::uint32_t>(cp) << " is drawn as the missing-glyph box";
        }
    }
    TTF_CloseFont(font);
}

fs::path tempFile(const std::string& name) {
    return fs::temp_directory_path() / ("weighin-lang-" + std::to_string(::getpid()) + "-" + name);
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

TEST(LanguagePictures, StartPanelAndLevelCompleteScreenShowEachLanguagesWords) {
    Texts texts;
    backends::sdl::TextRasterizer rasterizer(fontPath(), texts.log);
    // NEXT sits under the glass display, which the camera shows down to 58% of the screen.
    const Box tap = at(0.5f, 0.72f, 1000, 140), next = under(0.6f, 245, 560, 150);
    const Box menu{445, 20, 520, 75};
    std::map<std::string, std::map<std::string, int>> measured;
    for (const std::string code : {"en", "es"}) {
        const int lang = texts.table.indexOf(code);
        auto text = [&](const char* key) { return *texts.table.find(key, lang); };
        const fs::path scenario = tempFile(code + ".json");
        // No interstitial over the level-complete screen; the offer, if any, is declined.
        std::ofstream(scenario) << R"({"seed": 3, "language": ")" << code
                                << R"(", "ads": {"interstitial": {"fill": 0}},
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
