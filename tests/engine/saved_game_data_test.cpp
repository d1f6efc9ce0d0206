// The saved-game-data service: currency balances as whole numbers of 0 or more in the store,
// each change one stored value.
#include <climits>

#include "engine_api/localization.h"
#include "world_fixture.h"

using namespace engine;

TEST(SavedGameData, BalancesStayWholeAndNeverGoBelowZero) {
    auto w = enginetest::makeWorld();
    SavedGameData data(w->prefs(), w->log());
    ASSERT_EQ(SavedGameData::currencies().front(), "coins");
    EXPECT_EQ(data.balance("coins"), 0);
    EXPECT_EQ(data.add("coins", 50), 50);
    EXPECT_EQ(data.add("coins", 25), 75);
    EXPECT_EQ(w->prefs().getInt(SavedGameData::keyOf("coins")), 75);
    EXPECT_FALSE(data.spend("coins", 80)) << "not enough";
    EXPECT_EQ(data.balance("coins"), 75);
    // A negative amount is refused, not taken as a gain: 75 stays 75, which the spend of 70 down
    // to 5 confirms.
    EXPECT_FALSE(data.spend("coins", -10));
    EXPECT_TRUE(data.spend("coins", 70));
    EXPECT_EQ(data.balance("coins"), 5);
    EXPECT_EQ(data.add("coins", -100), 0) << "a balance stops at zero";
    EXPECT_TRUE(data.setBalance("coins", -3));
    // The fallback of -1 tells a stored 0 from a missing key, so this proves that the clamped
    // value was written.
    EXPECT_EQ(w->prefs().getInt(SavedGameData::keyOf("coins"), -1), 0);
    data.setBalance("coins", INT_MAX - 1);
    EXPECT_EQ(data.add("coins", 10), INT_MAX) << "no overflow";

    // Every change above was exactly one stored value; refused ones stored nothing.
    const auto writes = w->trace().linesOf("prefs");
    // Four adds (50, 25, -100 and 10), the spend of 70 and two setBalance calls make 7; the spends
    // of 80 and -10 add no line.
    EXPECT_EQ(writes.size(), 7u);
    for (const auto& l : writes) EXPECT_EQ(l["key"], "Currency_coins");
}

TEST(SavedGameData, CorruptStoredValuesAndUnknownCurrenciesReadAsZero) {
    auto w = enginetest::makeWorld();
    SavedGameData data(w->prefs(), w->log());
    const std::string key = SavedGameData::keyOf("coins");
    w->prefs().setString(key, "lots");
    EXPECT_EQ(data.balance("coins"), 0);
    EXPECT_EQ(data.add("coins", 5), 5) << "a corrupt balance counts as zero and is replaced";
    w->prefs().setInt(key, -40);
    EXPECT_EQ(data.balance("coins"), 0);
    // A float is not cut down to 12: a value of the wrong type counts as 0, like the text above.
    w->prefs().setFloat(key, 12.5f);
    EXPECT_EQ(data.balance("coins"), 0);

    // The coins calls above left lines of their own, so the trace is emptied to make the check
    // below cover the gems calls alone.
    w->trace().clear();
    EXPECT_EQ(data.balance("gems"), 0);
    // For an unknown currency add returns the balance, 0, and not the 5 asked for.
    EXPECT_EQ(data.add("gems", 5), 0);
    EXPECT_FALSE(data.setBalance("gems", 5));
    EXPECT_FALSE(data.spend("gems", 1));
    EXPECT_TRUE(w->trace().linesOf("prefs").empty());
    EXPECT_TRUE(testworld::loggedError(*w, "unknown currency \"gems\""));
}
