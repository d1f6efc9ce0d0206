// The one reader of typed JSON members: paths of members and items, the typed reads and their
// limits, and the one form of refusal that the settings, the scenarios and the text table share.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine_api/json_fields.h"
#include "engine_api/localization.h"
#include "engine_api/scenario.h"
#include "engine_api/settings.h"

namespace {

using engine::FieldError;
using engine::JsonField;
using nlohmann::json;

// The text of the refusal `read` throws, or "accepted".
std::string refusal(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::exception& e) {
        // Any standard exception counts here and its type is lost; the test below catches
        // FieldError by itself to check the type and its parts.
        return e.what();
    }
    return "accepted";
}

TEST(JsonFields, RefusalsNameWhereTheMemberAndTheProblem) {
    // Most members are wrong for one particular read: 3000000000 lies above the int limit of
    // 2147483647, 30.0 is stored as a floating-point number although its value is whole, and
    // "list" holds an object.
    const json doc = json::parse(R"({"taps": [{"at": 1}, {"at": "soon"}], "name": 3, "on": "yes", "big": 3000000000,
                                     "half": 2.5, "whole": 30.0, "neg": -1, "list": {}})");
    // "f.json" is just a label put in front of each refusal; the document was parsed from memory.
    const JsonField root(doc, "f.json");
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* refused;
    };
    // The reads are lambdas so that they throw inside refusal() and not while the table is being
    // built. The expected path grows with the chain of calls: "taps", item 1 and "at" give
    // taps[1].at, with items counted from 0. When the document itself is refused there is no path,
    // and the problem follows the label directly.
    const Case cases[] = {
        {"item of a list", [&] { root["taps"].item(1)["at"].nonNegative(); }, "f.json: taps[1].at: must be a number, not a text"},
        {"absent member", [&] { root["taps"].item(0)["button"].text(); }, "f.json: taps[0].button: is missing"},
        {"item past the end", [&] { root["taps"].item(2).object(); }, "f.json: taps[2]: is missing"},
        {"text", [&] { root["name"].text(); }, "f.json: name: must be a text, not a whole number"},
        {"flag", [&] { root["on"].flag(); }, "f.json: on: must be true or false, not a text"},
        {"int out of range", [&] { root["big"].integer(); }, "f.json: big: must be a whole number from -2147483648 to 2147483647"},
        {"fraction", [&] { root["half"].integer(); }, "f.json: half: must be a whole number, not a number"},
        {"written with .0", [&] { root["whole"].integer(); }, "f.json: whole: must be a whole number, not a number"},
        {"negative count", [&] { root["neg"].count(); }, "f.json: neg: must be a whole number of 0 or more"},
        {"negative", [&] { root["neg"].nonNegative(); }, "f.json: neg: must be a number of 0 or more"},
        {"list", [&] { root["list"].size(); }, "f.json: list: must be a list, not an object"},
        {"member of a non-object", [&] { root["name"]["x"].text(); }, "f.json: name.x: is missing"},
        {"unknown member", [&] { root.onlyMembers({"taps", "name", "on", "big", "half", "whole", "neg"}); },
         "f.json: list: unknown field"},
        {"whole text", [&] { JsonField(json::array(), "f.json").object(); }, "f.json: must be an object, not a list"},
        {"not JSON", [&] { engine::parseJson("{", "f.json"); }, "f.json: not valid JSON"},
        {"no file", [&] { engine::readJsonFile("/nonexistent/f.json"); }, "/nonexistent/f.json: cannot be read"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.read), c.refused) << c.what;

    // The message is made of three parts that a caller can also read one by one: where, field and
    // problem, joined by ": ".
    try {
        root["taps"].item(1)["at"].number();
        ADD_FAILURE() << "accepted a text as a number";
    } catch (const FieldError& e) {
        EXPECT_EQ(e.where(), "f.json");
        EXPECT_EQ(e.field(), "taps[1].at");
        EXPECT_EQ(e.problem(), "must be a number, not a text");
    }
}

// wholeNumber is more lenient than integer(), which refuses 30.0 in the test above. The caller's
// `describe` supplies the text after "got", so a refusal can show the value in the caller's own
// form.
TEST(JsonFields, WholeNumbersOfRecordsMayBeWrittenWithAZeroFraction) {
    const auto describe = [](const json& v) { return v.dump(); };
    // A zero fraction alone is not enough: 1e12 is whole and is still refused, with the same
    // wording as 30.5. The text "30" is not converted, and dump() keeps its quotes in the message.
    const json doc = json::parse(R"({"a": 30.0, "b": -7, "c": 30.5, "d": 1e12, "e": "30"})");
    const JsonField root(doc, "R");
    EXPECT_EQ(root["a"].wholeNumber(describe), 30);
    EXPECT_EQ(root["b"].wholeNumber(describe), -7);
    EXPECT_EQ(refusal([&] { root["c"].wholeNumber(describe); }), "R: c: must be a whole number, got 30.5");
    EXPECT_EQ(refusal([&] { root["d"].wholeNumber(describe); }), "R: d: must be a whole number, got 1000000000000.0");
    EXPECT_EQ(refusal([&] { root["e"].wholeNumber(describe); }), "R: e: must be a whole number, got \"30\"");
}

TEST(JsonFields, SettingsScenariosAndTextTablesRefuseInTheOneForm) {
    // These defaults fix which keys exist and of which type: "studio.baseurl" is unknown because
    // its case differs, and 2.5 can't replace the whole number 10.
    engine::Settings settings(json{{"studio.baseUrl", "http://x/"}, {"http.maxReplyBytes", 10}});
    std::vector<std::string> problems;
    // French gives a number for "a" and nothing for "b", so it has one text of the wrong type and
    // one that is absent.
    const char* texts = R"({"languages": [{"code": "en", "name": "English", "texts": {"a": "A", "b": "B"}},
                                          {"code": "fr", "name": "Français", "texts": {"a": 1}}]})";
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* refused;
    };
    const Case cases[] = {
        {"unknown setting", [&] { settings.overlay({{"studio.baseurl", "x"}}, "s.json"); },
         "s.json: studio.baseurl: unknown setting"},
        {"setting of another type", [&] { settings.overlay({{"http.maxReplyBytes", 2.5}}, "s.json"); },
         "s.json: http.maxReplyBytes: must be a whole number, not a number"},
        {"setting read as another type", [&] { settings.getString("http.maxReplyBytes"); },
         "settings: http.maxReplyBytes: must be a text, not a whole number"},
        {"setting its reader refuses", [] { engine::Settings::refuse("http.maxReplyBytes", "must be above 0"); },
         "settings: http.maxReplyBytes: must be above 0"},
        {"scenario field", [] { engine::Scenario::fromJson(json::parse(R"({"drags": [{"at": 1, "duration": 1}]})")); },
         "scenario: drags[0].dx: is missing"},
        {"scenario unknown field", [] { engine::Scenario::fromJson(json::parse(R"({"sede": 1})")); },
         "scenario: sede: unknown field"},
        {"text table", [&] { engine::TextTable::fromJson(json::parse(R"({"languages": {}})"), problems, "t.json"); },
         "t.json: languages: must be a list, not an object"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.read), c.refused) << c.what;

    // The text table case above was handed this same list, so it is emptied to compare the lines
    // of parse alone.
    problems.clear();
    engine::TextTable::parse(texts, "t.json", problems);
    // Flaws in single texts are collected and do not refuse the table. "a" yields two lines, since
    // a value of the wrong type is dropped and then counts as missing, and "b" yields one; both
    // fall back to the "en" text.
    EXPECT_EQ(problems, (std::vector<std::string>{"t.json: languages[1].texts.a: must be a text; it is not used",
                                                  "t.json: languages[1].texts.a: missing in \"fr\"; the \"en\" text is used",
                                                  "t.json: languages[1].texts.b: missing in \"fr\"; the \"en\" text is used"}));
}

}  // namespace
