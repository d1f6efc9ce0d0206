// Reading the studio server's replies: "Not Found", the one-row settings array behind the
// configured prefix, bracket removal, absent members and replies that do not parse.
#include "promo/server_reply.h"

#include <gtest/gtest.h>

#include "promo/orbelgames_records.h"
#include "promo/orbelsettings_records.h"
#include "record_printing.h"

namespace {

constexpr std::string_view kSettingsPrefix = R"({"basicSettings":)";
using SettingsReply = promo::ServerReply<OrbelBasicGameSettings>;

TEST(ServerReply, OneRowArrayFillsTheSettingsRecord) {
    const auto reply = promo::readServerReply<OrbelBasicGameSettings>(
        kSettingsPrefix,
        R"([{"sno":1,"adsVisibility":1,"packageName":"com.orbel.weighinrun","bigAd":"com.orbel.stackrush",)"
        R"("smallAd":"s","featureAd":"f","exitAd":"e","moregamesAd":"a|b","disableAdsVersions":"0.9.0",)"
        R"("delayInAds":30,"adsNetworkPriority":1}])",
        false);
    ASSERT_EQ(reply.kind, SettingsReply::Kind::Parsed) << reply.error;
    const auto& data = reply.record->basicSettings;
    EXPECT_EQ(data.adsVisibility, 1);
    EXPECT_EQ(data.bigAd, "com.orbel.stackrush");
    EXPECT_EQ(data.moregamesAd, "a|b");
    EXPECT_EQ(data.delayInAds, 30);
    EXPECT_EQ(data.adsNetworkPriority, 1);
}

TEST(ServerReply, BracketsInsideTextsVanishAndAbsentMembersAreZero) {
    const auto reply = promo::readServerReply<OrbelBasicGameSettings>(
        kSettingsPrefix, R"([{"bigAd":"[big] ad","disableAdsVersions":"[1.0.0]","adsVisibility":1}])", false);
    ASSERT_EQ(reply.kind, SettingsReply::Kind::Parsed) << reply.error;
    EXPECT_EQ(reply.record->basicSettings.bigAd, "big ad");
    EXPECT_EQ(reply.record->basicSettings.disableAdsVersions, "1.0.0");
    EXPECT_EQ(reply.record->basicSettings.delayInAds, 0);
}

TEST(ServerReply, NotFoundAnywhereCarriesNoData) {
    for (const char* text : {"Not Found", "<html>404 Not Found</html>", R"([{"bigAd":"Not Found"}])"}) {
        const auto reply = promo::readServerReply<OrbelBasicGameSettings>(kSettingsPrefix, text, false);
        EXPECT_EQ(reply.kind, SettingsReply::Kind::NotFound) << text;
        EXPECT_FALSE(reply.record);
    }
    // Only the whole words, in their letter case, mean "no data": a record that merely mentions
    // "Not", or a differently written phrase, is read as a reply.
    for (const char* text : {"not found", "Not found", "NotFound", "Not  Found"}) {
        const auto reply = promo::readServerReply<OrbelBasicGameSettings>(kSettingsPrefix, text, false);
        EXPECT_EQ(reply.kind, SettingsReply::Kind::Invalid) << text;
    }
    for (const char* text : {R"([{"sno":1,"adsVisibility":1,"bigAd":"Nothing to see","delayInAds":5}])",
                             R"([{"sno":1,"adsVisibility":1,"bigAd":"Not Foun","delayInAds":5}])"}) {
        const auto reply = promo::readServerReply<OrbelBasicGameSettings>(kSettingsPrefix, text, false);
        ASSERT_EQ(reply.kind, SettingsReply::Kind::Parsed) << text << ": " << reply.error;
        EXPECT_EQ(reply.record->basicSettings.delayInAds, 5) << text;
    }
}

TEST(ServerReply, RepliesThatDoNotParseSayWhy) {
    for (const char* text : {"", "<html>Internal error</html>", R"([{"delayInAds":"thirty"}])", "[{}]}"}) {
        const auto reply = promo::readServerReply<OrbelBasicGameSettings>(kSettingsPrefix, text, false);
        EXPECT_EQ(reply.kind, SettingsReply::Kind::Invalid) << text;
        EXPECT_FALSE(reply.record);
        EXPECT_FALSE(reply.error.empty()) << text;
    }
}

TEST(ServerReply, ARepliesWithoutASettingsRowIsInvalid) {
    // Each reads as JSON once the brackets are gone, but none of them holds a row to put in force.
    for (const char* text : {"null", "{}", "[null]", "[]", "[{}", "[{}]", R"([{"unknown":1}])", R"([{"sno":null}])"}) {
        const auto reply = promo::readServerReply<OrbelBasicGameSettings>(kSettingsPrefix, text, false);
        EXPECT_EQ(reply.kind, SettingsReply::Kind::Invalid) << text;
        EXPECT_FALSE(reply.record) << text;
        EXPECT_FALSE(reply.error.empty()) << text;
    }
    const auto row = promo::readServerReply<OrbelBasicGameSettings>(kSettingsPrefix, R"([{"sno":0}])", false);
    EXPECT_EQ(row.kind, SettingsReply::Kind::Parsed) << "a row with one member is a row: " << row.error;

    const auto noList = promo::readServerReply<OrbelGamesList>(R"({"gamesdata":)", "null", true);
    EXPECT_EQ(noList.kind, promo::ServerReply<OrbelGamesList>::Kind::Invalid);
    const auto emptyList = promo::readServerReply<OrbelGamesList>(R"({"gamesdata":)", "[]", true);
    EXPECT_EQ(emptyList.kind, promo::ServerReply<OrbelGamesList>::Kind::Parsed) << emptyList.error;
}

TEST(ServerReply, ParseErrorsArePlacedInTheReply) {
    struct Case {
        std::string reply;
        bool isArray;
        std::string position;
    };
    const Case cases[] = {
        {"<html>maintenance</html>", false, "at line 1, column 1 of the reply"},
        {"\xef\xbb\xbf[{}]", false, "at line 1, column 1 of the reply"},  // a byte order mark
        {R"([{"sno":1,}])", false, "at line 1, column 11 of the reply"},  // brackets before it removed
        {R"([{"sno":1,}])", true, "at line 1, column 11 of the reply"},
        {"[{\"sno\":1,\n \"bigAd\": x}]", false, "at line 2, column 11 of the reply"},
        {"{}}x", false, "at line 1, column 4 of the reply"},
        {"{}}", false, "at the end of the reply"},  // the reply closed our wrapper: our brace is extra
        {R"({"sno":1)", false, "at the end of the reply"},  // cut short: the closing brace is ours
        {"", false, "at the end of the reply"},
    };
    for (const Case& c : cases) {
        const auto reply = promo::readServerReply<OrbelBasicGameSettings>(kSettingsPrefix, c.reply, c.isArray);
        ASSERT_EQ(reply.kind, SettingsReply::Kind::Invalid) << c.reply;
        EXPECT_TRUE(reply.error.starts_with("parse error " + c.position + ": ")) << c.reply << " -> " << reply.error;
        EXPECT_EQ(reply.error.find("basicSettings"), std::string::npos) << "nothing quoted from the prefix";
    }
}

TEST(ServerReply, ADeeplyNestedReplyIsInvalidWithAShortError) {
    std::string deep = R"([{"delayInAds":)";
    for (int i = 0; i < 60'000; ++i) deep += R"({"a":)";
    deep += "1";
    deep.append(60'000, '}');
    deep += "}]";
    const auto reply = promo::readServerReply<OrbelBasicGameSettings>(kSettingsPrefix, deep, false);
    EXPECT_EQ(reply.kind, SettingsReply::Kind::Invalid);
    EXPECT_LT(reply.error.size(), 200u) << reply.error.substr(0, 200);
}

TEST(ServerReply, GamesListKeepsItsArray) {
    const auto reply = promo::readServerReply<OrbelGamesList>(
        R"({"gamesdata":)", R"([{"sno":1,"packageName":"a","appStoreId":"1"},{"sno":2,"packageName":"b"}])", true);
    ASSERT_EQ(reply.kind, promo::ServerReply<OrbelGamesList>::Kind::Parsed) << reply.error;
    ASSERT_EQ(reply.record->gamesdata.size(), 2u);
    EXPECT_EQ(reply.record->gamesdata[1], (OrbelGameListData{2, "b", ""}));
}

}  // namespace
