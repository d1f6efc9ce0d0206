// The start-up check of the texts against the font: which languages need characters the font
// lacks, the first few of them each once, and the one log line per such language; and the UTF-8
// reading it rests on.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/missing_glyphs.h"
#include "engine/utf8.h"
#include "engine_api/log.h"
#include "engine_api/trace.h"

namespace {

using nlohmann::json;

// A font that draws Latin letters (up to U+024F) and nothing else.
bool latinOnly(char32_t c) { return c < 0x250; }

engine::TextTable tableOf(const json& languages, engine::Log& log) {
    return engine::TextTable::load(json{{"languages", languages}}.dump(), "test texts", log);
}

TEST(MissingGlyphs, NamesEachLanguageThatNeedsThemWithItsFirstCharactersOnce) {
    engine::Trace trace;
    trace.keepInMemory();
    engine::Log log(trace);
    log.setConsole(false);
    const engine::TextTable table = tableOf(
        json::array({{{"code", "en"}, {"name", "English"}, {"texts", {{"a", "PLAY"}, {"b", "Two\nlines"}}}},
                     {{"code", "ja"}, {"name", "日本語"}, {"texts", {{"a", "日本日本語"}, {"b", "ゲーム"}}}},
                     {{"code", "fr"}, {"name", "Français"}, {"texts", {{"a", "JOUER"}, {"b", "Ça\tva"}}}},
                     {{"code", "xx"}, {"name", "Emoji"}, {"texts", {{"a", "GO 🏃"}, {"b", "🏃 ☃"}}}}}),
        log);
    trace.clear();

    const auto missing = engine::findMissingGlyphs(table, latinOnly, 3);
    ASSERT_EQ(missing.size(), 2u) << "line breaks and tabs are layout; Latin is drawn";
    EXPECT_EQ(missing[0].code, "ja");
    EXPECT_EQ(missing[0].count, 6u) << "日 本 語 ゲ ー ム, each once";
    EXPECT_EQ(missing[1].code, "xx");
    EXPECT_EQ(missing[1].count, 2u) << "the runner and the snowman";
    // The texts are keyed: "a" before "b", and inside a text in its order.
    EXPECT_EQ(missing[0].first, (std::vector<char32_t>{U'日', U'本', U'語'}));
    EXPECT_EQ(missing[1].first, (std::vector<char32_t>{U'🏃', U'☃'}));

    EXPECT_EQ(engine::logMissingGlyphs(table, log, "Latin.ttf", latinOnly), 2u);
    const auto lines = trace.linesOf("log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["level"], "error");
    EXPECT_EQ(lines[0]["msg"],
              "localization: the font \"Latin.ttf\" has no glyph for 6 characters of \"ja\" (日本語), shown as empty "
              "boxes: \"日\" U+65E5, \"本\" U+672C, \"語\" U+8A9E, \"ゲ\" U+30B2, \"ー\" U+30FC, ...");
    EXPECT_EQ(lines[1]["msg"],
              "localization: the font \"Latin.ttf\" has no glyph for 2 characters of \"xx\" (Emoji), shown as empty "
              "boxes: \"🏃\" U+1F3C3, \"☃\" U+2603");

    trace.clear();
    EXPECT_EQ(engine::logMissingGlyphs(table, log, "All.ttf", [](char32_t) { return true; }), 0u);
    EXPECT_TRUE(trace.linesOf("log").empty()) << "a font that draws everything: nothing to say";
}

// Whole sequences of one to four bytes come back as written; a broken or cut-off one is one
// U+FFFD per byte, and what follows it is read again from the next byte.
TEST(Utf8, DecodesWholeSequencesAndReplacesBrokenOnesByteByByte) {
    const struct {
        std::string text;
        std::vector<char32_t> points;
    } cases[] = {
        {"aé日🏃", {U'a', U'é', U'日', U'🏃'}},
        {"\xC3", {0xFFFD}},                         // cut off
        {"\xE6\x97", {0xFFFD, 0xFFFD}},             // cut off after two of three
        {"\xC3x", {0xFFFD, U'x'}},                  // no continuation
        {"\x80" "a", {0xFFFD, U'a'}},               // a continuation alone
        {"\xFF" "b", {0xFFFD, U'b'}},               // no such lead byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::decodeUtf8(c.text), c.points) << c.text;
        std::string again;
        for (char32_t cp : c.points) again += engine::encodeUtf8(cp);
        EXPECT_EQ(engine::decodeUtf8(again), c.points) << "encoded again: " << c.text;
    }
    EXPECT_EQ(engine::encodeUtf8(U'🏃'), "🏃");
    EXPECT_EQ(engine::encodeUtf8(U'é'), "é");
}

}  // namespace
