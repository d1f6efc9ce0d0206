// JsonXmlHelper: file round trips in both formats, the mapping rules (fresh records, ignored
// members, bracket removal, absent records) and the failure paths.
#include "promo/jsonxmlhelper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "promo/orbelgames_records.h"
#include "promo/orbelsettings_records.h"
#include "record_printing.h"
#include "temp_folder.h"

namespace {

// Gives every field a value other than its default, so a field lost on the way to a file and back
// shows up as a difference. A field added to the record should get a value here too, because a
// default that is dropped reads back as the same default. The texts also carry what the two
// formats must escape or keep: outer spaces, quotes, markup characters, line breaks and non-ASCII
// bytes.
OrbelBasicGameSettingsData sampleSettings() {
    OrbelBasicGameSettingsData data;
    data.sno = 7;
    data.adsVisibility = 1;
    data.packageName = "com.orbel.weighinrun";
    data.bigAd = "com.orbel.stackrush";
    data.smallAd = "  padded text  ";
    data.featureAd = "quotes \" and <tags> & 'apostrophes'";
    // An XML parser that follows the standard turns a bare carriage return into a line feed, so
    // the XML round trip can only give this text back if the \r is written in escaped form.
    data.exitAd = "line one\nline two\r\ttabbed";
    data.moregamesAd = "a|b||c";
    // Spelled as UTF-8 bytes, two for the accented letter and three for the check mark, so the
    // test does not depend on the encoding of the source file.
    data.disableAdsVersions = "caf\xc3\xa9 \xe2\x9c\x93";
    data.delayInAds = -45;
    data.adsNetworkPriority = static_cast<int>(priorityType::unityGoogle);
    return data;
}

OrbelGamesList sampleGames() {
    OrbelGamesList list;
    // The second game has an empty appStoreId, which takes the round trips through an element with
    // no text between two filled ones.
    list.gamesdata = {{1, "com.orbel.one", "111"}, {2, "com.orbel.two", ""}, {3, "com.orbel.three", "333"}};
    return list;
}

// Binary mode keeps line endings as they are on disk, and the stream-buffer iterators do not skip
// whitespace. A file that cannot be opened gives an empty string, not an exception.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a folder of its own and a helper that works in it. The order of the members
// matters: helper takes its path from folder, and its log callback writes into errors, so both
// must be built before it and destroyed after it.
class JsonXmlHelperFiles : public ::testing::Test {
protected:
    // The member initialisers have run by now, so folder exists. The two subfolders must be made
    // here because the helper raises an error for a missing folder instead of creating it.
    JsonXmlHelperFiles() {
        std::filesystem::create_directories(folder.path() / "JSON");
        std::filesystem::create_directories(folder.path() / "XML");
    }
    testsupport::TempFolder folder{"weighin-promo"};
    std::vector<std::string> errors;
    // The callback receives a view, so the line is copied into a string that stays valid after the
    // call.
    JsonXmlHelper helper{
        {.dataFolder = folder.path(), .logError = [this](std::string_view line) { errors.emplace_back(line); }}};
};

// Both records are loaded into empty optionals, so a match can come only from what was read from
// disk.
TEST_F(JsonXmlHelperFiles, JsonRoundTripGivesAnEqualRecord) {
    const OrbelBasicGameSettings settings{sampleSettings()};
    helper.SetToJson(settings, "settings");
    std::optional<OrbelBasicGameSettings> loadedSettings;
    helper.LoadFromJson(loadedSettings, "settings");
    ASSERT_TRUE(loadedSettings);
    EXPECT_EQ(*loadedSettings, settings);

    helper.SetToJson(sampleGames(), "games");
    std::optional<OrbelGamesList> loadedGames;
    helper.LoadFromJson(loadedGames, "games");
    ASSERT_TRUE(loadedGames);
    EXPECT_EQ(*loadedGames, sampleGames());
    // The caller gives a bare name; the helper adds the subfolder and the extension, so "games"
    // becomes JSON/games.json.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "JSON" / "games.json"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(JsonXmlHelperFiles, XmlRoundTripGivesAnEqualRecord) {
    const OrbelBasicGameSettings settings{sampleSettings()};
    helper.SetToXml(settings, "settings");
    std::optional<OrbelBasicGameSettings> loadedSettings;
    helper.LoadFromXml(loadedSettings, "settings");
    ASSERT_TRUE(loadedSettings);
    EXPECT_EQ(*loadedSettings, settings);

    helper.SetToXml(sampleGames(), "games");
    std::optional<OrbelGamesList> loadedGames;
    helper.LoadFromXml(loadedGames, "games");
    ASSERT_TRUE(loadedGames);
    EXPECT_EQ(*loadedGames, sampleGames());

    // The same holds for an empty list and texts that are only spaces.
    OrbelGamesList empty;
    helper.SetToXml(empty, "empty");
    // loadedGames still holds the three games read above. An empty list afterwards shows that
    // reading replaces the old record and does not add to it.
    helper.LoadFromXml(loadedGames, "empty");
    ASSERT_TRUE(loadedGames);
    EXPECT_TRUE(loadedGames->gamesdata.empty());
    OrbelBasicGameSettings spaces;
    // XML parsers often drop text made of nothing but whitespace, so this value needs its own
    // check beside the padded text in sampleSettings.
    spaces.basicSettings.bigAd = "   ";
    helper.SetToXml(spaces, "spaces");
    helper.LoadFromXml(loadedSettings, "spaces");
    EXPECT_EQ(loadedSettings->basicSettings.bigAd, "   ");
    EXPECT_TRUE(errors.empty());
}

// Checks the file text itself, since a round trip would also pass if writer and reader agreed on
// wrong names. The values 1, com.orbel.one and 111 all belong to the first game, so the positions
// are compared within one item.
TEST_F(JsonXmlHelperFiles, XmlElementsAreNamedAfterTypeAndFieldsInDeclarationOrder) {
    helper.SetToXml(sampleGames(), "games");
    const std::string xml = readFile(folder.path() / "XML" / "games.xml");
    const auto root = xml.find("<OrbelGamesList>");
    const auto list = xml.find("<gamesdata>");
    const auto item = xml.find("<OrbelGameListData>");
    const auto sno = xml.find("<sno>1</sno>");
    const auto package = xml.find("<packageName>com.orbel.one</packageName>");
    const auto appStore = xml.find("<appStoreId>111</appStoreId>");
    ASSERT_NE(root, std::string::npos) << xml;
    EXPECT_LT(root, list);
    EXPECT_LT(list, item);
    EXPECT_LT(item, sno);
    EXPECT_LT(sno, package);
    EXPECT_LT(package, appStore);
}

// The two formats differ here: a missing JSON file passes without a word, a missing XML file logs
// one line. In both cases the caller keeps the record it passed in.
TEST_F(JsonXmlHelperFiles, MissingFiles) {
    std::optional<OrbelBasicGameSettings> record = OrbelBasicGameSettings{sampleSettings()};
    helper.LoadFromJson(record, "absent");
    EXPECT_TRUE(errors.empty()) << "a missing JSON file is silent";
    EXPECT_EQ(record->basicSettings, sampleSettings());

    helper.LoadFromXml(record, "absent");
    // Comparing the whole vector also shows that the line was logged once.
    EXPECT_EQ(errors, std::vector<std::string>{"File Not Exist"});
    EXPECT_EQ(record->basicSettings, sampleSettings());
}

// An empty file is not treated like a missing one: the record is cleared, although nothing is
// logged or raised.
TEST_F(JsonXmlHelperFiles, EmptyJsonFileLeavesNoRecord) {
    std::ofstream(folder.path() / "JSON" / "empty.json").close();
    std::optional<OrbelBasicGameSettings> record = OrbelBasicGameSettings{sampleSettings()};
    helper.LoadFromJson(record, "empty");
    EXPECT_FALSE(record);
    EXPECT_TRUE(errors.empty());
}

TEST_F(JsonXmlHelperFiles, BrokenFilesRaiseAndKeepTheRecord) {
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the helper opens the file.
    std::ofstream(folder.path() / "JSON" / "broken.json") << R"({"basicSettings": {"sno": )";
    std::ofstream(folder.path() / "XML" / "broken.xml") << "<OrbelBasicGameSettings><basicSettings>";
    // Well-formed XML, but its root element is named after another record type. The name of the
    // root has to match, or a wrong file would load as a record full of defaults.
    std::ofstream(folder.path() / "XML" / "other.xml") << "<OrbelGamesList/>";
    std::ofstream(folder.path() / "XML" / "badnumber.xml")
        << "<OrbelBasicGameSettings><basicSettings><sno>seven</sno></basicSettings></OrbelBasicGameSettings>";
    std::optional<OrbelBasicGameSettings> record = OrbelBasicGameSettings{sampleSettings()};
    EXPECT_THROW(helper.LoadFromJson(record, "broken"), promo::RecordParseError);
    EXPECT_THROW(helper.LoadFromXml(record, "broken"), promo::RecordParseError);
    EXPECT_THROW(helper.LoadFromXml(record, "other"), promo::RecordParseError);
    EXPECT_THROW(helper.LoadFromXml(record, "badnumber"), promo::RecordParseError);
    // The record must survive all four failures, which holds if the new value is parsed completely
    // before it is assigned.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->basicSettings, sampleSettings());
}

// Uses a second helper whose data folder does not exist. The error must reach the caller, and the
// last check makes sure that the attempt left no folder behind.
TEST_F(JsonXmlHelperFiles, WritingIntoAMissingFolderRaisesAnIoError) {
    JsonXmlHelper elsewhere{{.dataFolder = folder.path() / "nowhere"}};
    EXPECT_THROW(elsewhere.SetToJson(sampleGames(), "games"), promo::RecordIoError);
    EXPECT_THROW(elsewhere.SetToXml(sampleGames(), "games"), promo::RecordIoError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere"));
}

// A name must be a single file name, not a path. Each refused name is tried with all four file
// operations, and the folders are then inspected for anything read or written in the wrong place.
TEST_F(JsonXmlHelperFiles, OnlyPlainFileNamesReachTheFileSystem) {
    // Files the names below would reach if they were used as paths.
    std::filesystem::create_directories(folder.path() / "JSON" / "sub");
    std::filesystem::create_directories(folder.path() / "XML" / "sub");
    // Creates JSON/inside.json, the file that "../JSON/inside" and the absolute name would find.
    // Without a real target, a name used as a path would look the same as a missing file.
    helper.SetToJson(OrbelBasicGameSettings{sampleSettings()}, "inside");
    std::ofstream(folder.path() / "outside.json") << "{}";
    const std::string absolute = (folder.path() / "JSON" / "inside").string();
    // The explicit length of 7 keeps the zero byte inside the last name; built from the literal
    // alone, the string would end after "in".
    const std::string names[] = {"../outside", "../JSON/inside", "sub/x", "..", ".", "", absolute,
                                 "sub\\x", std::string("in\0side", 7)};
    for (const std::string& name : names) {
        std::optional<OrbelBasicGameSettings> record;
        EXPECT_THROW(helper.LoadFromJson(record, name), promo::RecordIoError) << name;
        EXPECT_THROW(helper.LoadFromXml(record, name), promo::RecordIoError) << name;
        EXPECT_THROW(helper.SetToJson(OrbelBasicGameSettings{}, name), promo::RecordIoError) << name;
        EXPECT_THROW(helper.SetToXml(OrbelBasicGameSettings{}, name), promo::RecordIoError) << name;
        EXPECT_FALSE(record) << name;
    }
    // A missing XML file would have logged "File Not Exist", so an empty log shows that the names
    // were turned down before the lookup.
    EXPECT_TRUE(errors.empty()) << "a refused name is not a missing file";
    EXPECT_EQ(readFile(folder.path() / "outside.json"), "{}");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "JSON" / "sub"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "XML" / "sub"));

    // Dots, spaces and other characters inside a name are fine.
    for (const char* name : {".hidden", "settings.v2", "name with spaces", "...", "caf\xc3\xa9"}) {
        helper.SetToJson(OrbelBasicGameSettings{sampleSettings()}, name);
        std::optional<OrbelBasicGameSettings> record;
        helper.LoadFromJson(record, name);
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(record->basicSettings, sampleSettings()) << name;
    }
}

TEST_F(JsonXmlHelperFiles, XmlReadingLeavesMissingElementsAtDefaults) {
    std::ofstream(folder.path() / "XML" / "partial.xml")
        << "<?xml version=\"1.0\"?><OrbelBasicGameSettings><basicSettings><smallAd>icon</smallAd>"
           "<unknown>x</unknown><delayInAds> 12 </delayInAds></basicSettings></OrbelBasicGameSettings>";
    // Starts from a filled record, so any sample value left after the load would show that the
    // reader merged into the old record instead of building a new one.
    std::optional<OrbelBasicGameSettings> record = OrbelBasicGameSettings{sampleSettings()};
    helper.LoadFromXml(record, "partial");
    OrbelBasicGameSettingsData expected;
    expected.smallAd = "icon";
    // The file has " 12 " with a space on both sides; number elements are read without the
    // surrounding whitespace.
    expected.delayInAds = 12;
    EXPECT_EQ(record->basicSettings, expected);
}

// With the last argument false, square brackets are taken out of the text before it is parsed. The
// array [{...}] becomes the object {...}, which fits the nested record. The rule does not spare
// string values, so "promo[1]" arrives as "promo1" and "[[x]]" as "x".
TEST(JsonXmlHelperText, BracketRuleTurnsAOneRowArrayIntoItsObject) {
    std::optional<OrbelBasicGameSettings> record;
    JsonXmlHelper::LoadFromString(
        record, R"({"basicSettings":[{"sno":3,"bigAd":"promo[1]","smallAd":"[[x]]","delayInAds":20}]})", false);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->basicSettings.sno, 3);
    EXPECT_EQ(record->basicSettings.bigAd, "promo1");
    EXPECT_EQ(record->basicSettings.smallAd, "x");
    EXPECT_EQ(record->basicSettings.delayInAds, 20);
}

// With the last argument true the text is parsed as it stands, so the brackets in "[22]" survive.
// The rows keep the order of the text: sno 2 stays ahead of sno 1.
TEST(JsonXmlHelperText, ArrayModeKeepsBracketsAndFillsTheListInOrder) {
    std::optional<OrbelGamesList> list;
    JsonXmlHelper::LoadFromString(list,
                                  R"({"gamesdata":[{"sno":2,"packageName":"b","appStoreId":"[22]"},)"
                                  R"({"sno":1,"packageName":"a","appStoreId":"11"}]})",
                                  true);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->gamesdata.size(), 2u);
    EXPECT_EQ(list->gamesdata[0], (OrbelGameListData{2, "b", "[22]"}));
    EXPECT_EQ(list->gamesdata[1], (OrbelGameListData{1, "a", "11"}));
}

// A member that is null counts like one that is absent, so sno ends at its default and not at the
// 7 of the sample. Unknown members are skipped at both levels, whatever they contain.
TEST(JsonXmlHelperText, ReadingBuildsAFreshRecordAndIgnoresUnknownMembers) {
    std::optional<OrbelBasicGameSettings> record = OrbelBasicGameSettings{sampleSettings()};
    JsonXmlHelper::LoadJsonValue(record,
                                 R"({"basicSettings":{"bigAd":"only","extra":[1,2,{"x":null}],"sno":null},"more":1})");
    OrbelBasicGameSettingsData expected;
    expected.bigAd = "only";
    ASSERT_TRUE(record);
    EXPECT_EQ(record->basicSettings, expected);
}

// The two entry points treat an empty text differently: LoadJsonValue returns without touching the
// record, while LoadFromString clears it. In the second, "[]" and "[ ]" count as empty too,
// because removing the brackets leaves nothing or a single space.
TEST(JsonXmlHelperText, EmptyTexts) {
    const OrbelBasicGameSettings before{sampleSettings()};
    std::optional<OrbelBasicGameSettings> record = before;
    JsonXmlHelper::LoadJsonValue(record, "");
    EXPECT_EQ(record, before) << "LoadJsonValue leaves the record for an empty text";

    for (const char* text : {"", "[]", "[ ]", "null"}) {
        // Filled again on each pass, since the pass before has emptied it.
        record = before;
        JsonXmlHelper::LoadFromString(record, text, false);
        EXPECT_FALSE(record) << "text: " << text;
    }
}

TEST(JsonXmlHelperText, TextsThatDoNotFitRaiseAndKeepTheRecord) {
    const OrbelBasicGameSettings before{sampleSettings()};
    // The reader does not convert between types: a quoted "7" is not a number and 12 is not a
    // text. The value 4294967296 is 2 to the power of 32, which would turn into 0 if it were cut
    // to 32 bits, so it has to be refused.
    const char* cases[] = {
        R"({"basicSettings":)",                     // cut short
        R"({"basicSettings":{"sno":"7"}})",         // text for a whole number
        R"({"basicSettings":{"sno":7.5}})",         // fraction
        R"({"basicSettings":{"sno":4294967296}})",  // out of range
        R"({"basicSettings":{"bigAd":12}})",        // number for a text
        R"({"basicSettings":"row"})",               // text for a nested record
        R"(42)",                                    // not an object
        R"({"basicSettings":{}} trailing)",         // garbage after the object
    };
    for (const char* text : cases) {
        std::optional<OrbelBasicGameSettings> record = before;
        EXPECT_THROW(JsonXmlHelper::LoadFromString(record, text, true), promo::RecordParseError) << text;
        EXPECT_EQ(record, before) << text;
    }
    // A list member needs an array whose items are objects. A single object is not taken as a list
    // of one, and a bare number is not a row.
    std::optional<OrbelGamesList> list;
    EXPECT_THROW(JsonXmlHelper::LoadFromString(list, R"({"gamesdata":{"sno":1}})", true), promo::RecordParseError);
    EXPECT_THROW(JsonXmlHelper::LoadFromString(list, R"({"gamesdata":[1]})", true), promo::RecordParseError);
}

// `depth` containers opened by `open`, `inner` inside them, then closed by `close`.
std::string nested(std::size_t depth, std::string_view open, std::string_view inner, std::string_view close) {
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + inner.size());
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(JsonXmlHelperText, DeepNestingIsRefusedBeforeAnythingIsBuilt) {
    // 60,000 levels (about 360 KB) overflowed the stack while the value was built or printed.
    const std::string cases[] = {
        R"({"basicSettings":{"delayInAds":)" + nested(60'000, R"({"a":)", "1", "}") + "}}",
        R"({"basicSettings":{"unknown":)" + nested(60'000, "[", "", "]") + "}}",
        R"({"basicSettings":)" + nested(60'000, "[", "", "]") + "}",
        nested(200'000, "[", "", ""),
    };
    for (const std::string& text : cases) {
        std::optional<OrbelBasicGameSettings> record;
        try {
            JsonXmlHelper::LoadFromString(record, text, true);
            ADD_FAILURE() << "read " << text.size() << " bytes of nesting";
        } catch (const promo::RecordParseError& error) {
            // RecordParseError is raised for other faults too, so the message is checked to make
            // sure that the depth limit was the cause.
            EXPECT_NE(std::string_view(error.what()).find("nested deeper than"), std::string_view::npos)
                << error.what();
            EXPECT_LT(std::string_view(error.what()).size(), 200u);
        }
        EXPECT_FALSE(record);
    }
}

TEST(JsonXmlHelperText, NestingUpToTheLimitIsRead) {
    // The wrapper and the row take two levels; an ignored member may use the rest.
    const std::size_t spare = promo::kMaxJsonDepth - 2;
    std::optional<OrbelBasicGameSettings> record;
    JsonXmlHelper::LoadFromString(
        record, R"({"basicSettings":{"sno":3,"extra":)" + nested(spare, "[", "", "]") + "}}", true);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->basicSettings.sno, 3);
    EXPECT_THROW(JsonXmlHelper::LoadFromString(
                     record, R"({"basicSettings":{"extra":)" + nested(spare + 1, "[", "", "]") + "}}", true),
                 promo::RecordParseError);
    // The refused text had no sno, so a 3 here shows that the record from the first read is still
    // in place.
    EXPECT_EQ(record->basicSettings.sno, 3);
}

TEST(JsonXmlHelperText, ErrorTextsNeverCarryTheRejectedValueWhole) {
    const std::string big(100'000, 'x');
    // Each value is rejected for a different reason, so several error messages are covered. The
    // second case uses nested to write a flat array of 5,001 ones, and the fourth ends in a raw
    // control character, which JSON does not allow inside a string.
    const std::string cases[] = {
        R"({"basicSettings":{"delayInAds":")" + big + R"("}})",                            // long text
        R"({"basicSettings":{"delayInAds":[)" + nested(5'000, "1,", "1", "") + "]}}",      // long array
        R"({"basicSettings":{"delayInAds":)" + nested(60, R"({"k":)", R"("v")", "}") + "}}",  // nested object
        R"({"basicSettings":{"bigAd":")" + big + "\x01\"}}",                                // broken text
        R"({"basicSettings":{"sno":)" + std::string(50'000, '1') + "}}",                    // huge number
    };
    for (const std::string& text : cases) {
        std::optional<OrbelBasicGameSettings> record;
        try {
            JsonXmlHelper::LoadFromString(record, text, true);
            ADD_FAILURE() << "accepted " << text.substr(0, 60);
        } catch (const promo::RecordParseError& error) {
            // The limit is far below the size of the large values, so a message that quoted one of
            // them in full would fail. The test's own output is cut to 60 characters for the same
            // reason.
            EXPECT_LT(std::string_view(error.what()).size(), 300u) << text.substr(0, 60);
        }
    }
}

TEST(JsonXmlHelperText, XmlErrorTextsAndDeepXmlStayBounded) {
    const std::string root = "<OrbelBasicGameSettings><basicSettings>";
    const std::string end = "</basicSettings></OrbelBasicGameSettings>";
    // One text fails on the content of a number element, the other on the name of the root, and
    // both put the oversized part where an error message would tend to quote it.
    for (const std::string& text : {root + "<sno>" + std::string(100'000, '7') + "</sno>" + end,
                                    "<" + std::string(100'000, 'r') + "/>"}) {
        try {
            (void)promo::parseRecordXml<OrbelBasicGameSettings>(text);
            ADD_FAILURE() << "accepted " << text.substr(0, 60);
        } catch (const promo::RecordParseError& error) {
            EXPECT_LT(std::string_view(error.what()).size(), 300u) << text.substr(0, 60);
        }
    }
    // Elements the record does not have are skipped, however deep they go.
    const auto read = promo::parseRecordXml<OrbelBasicGameSettings>(
        root + "<sno>4</sno>" + nested(60'000, "<a>", "", "</a>") + end);
    // This differs from JSON, where an unknown member nested 60,000 levels deep makes the whole
    // text fail.
    EXPECT_EQ(read.basicSettings.sno, 4);
}

// What counts is the value, not the notation: 30.0 is whole and becomes 30, while 7.5 is refused
// in the test of texts that do not fit.
TEST(JsonXmlHelperText, WholeNumbersWithAZeroFractionAreAccepted) {
    std::optional<OrbelBasicGameSettings> record;
    JsonXmlHelper::LoadFromString(record, R"({"basicSettings":{"delayInAds":30.0,"sno":-2}})", false);
    EXPECT_EQ(record->basicSettings.delayInAds, 30);
    EXPECT_EQ(record->basicSettings.sno, -2);
}

// Compares the exact text, so member order, spacing and escaping are all fixed by it. Fields at
// their defaults are written as well, which means that a field added to the record changes the
// second expected text.
TEST(JsonXmlHelperText, ObjectTextIsCompactInDeclarationOrder) {
    OrbelGamesList list;
    list.gamesdata = {{1, "p\"q", "9"}};
    EXPECT_EQ(JsonXmlHelper::LoadFromObjToString(list),
              R"({"gamesdata":[{"sno":1,"packageName":"p\"q","appStoreId":"9"}]})");
    EXPECT_EQ(JsonXmlHelper::LoadFromObjToString(OrbelBasicGameSettings{}),
              R"({"basicSettings":{"sno":0,"adsVisibility":0,"packageName":"","bigAd":"","smallAd":"","featureAd":"",)"
              R"("exitAd":"","moregamesAd":"","disableAdsVersions":"","delayInAds":0,"adsNetworkPriority":0}})");
}

TEST(OrbelGamesList, GetAppStoreIdMatchesThePackageExactly) {
    OrbelGamesList list;
    // The third game repeats the package of the first with another id, which makes the order of
    // the search visible: the answer is "111", not "333". A package that is not in the list gives
    // an empty string.
    list.gamesdata = {{1, "com.orbel.one", "111"}, {2, "com.orbel.two", "222"}, {3, "com.orbel.one", "333"}};
    EXPECT_EQ(list.GetAppStoreId("com.orbel.one"), "111") << "the first match wins";
    EXPECT_EQ(list.GetAppStoreId("com.orbel.two"), "222");
    EXPECT_EQ(list.GetAppStoreId("com.Orbel.one"), "") << "letter case counts";
    EXPECT_EQ(list.GetAppStoreId("com.orbel.none"), "");
}

}  // namespace
