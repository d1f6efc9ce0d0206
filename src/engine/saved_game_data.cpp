// Currency balances in the preference store: whole numbers kept within 0 and the largest int.
#include "engine_api/saved_game_data.h"

#include <algorithm>
#include <climits>

#include "engine_api/log.h"
#include "platform/prefs.h"

namespace engine {

// Reads and changes balances stored as integers in the preferences, one key per currency. Every
// operation passes through known() first, so a name outside the currencies() list is logged and
// never reaches the store. Nothing is cached: add() and spend() read the stored balance through
// balance() and write the new one back.
const std::vector<std::string>& SavedGameData::currencies() {
    static const std::vector<std::string> names{"coins"};
    return names;
}

// Stored balances are found by this exact key, such as "Currency_coins"; changing the prefix would
// orphan them.
std::string SavedGameData::keyOf(const std::string& currency) { return "Currency_" + currency; }

bool SavedGameData::known(const std::string& currency) {
    const auto& names = currencies();
    if (std::find(names.begin(), names.end(), currency) != names.end()) return true;
    log_.error("saved game data: unknown currency \"" + currency + "\"");
    return false;
}

int SavedGameData::balance(const std::string& currency) {
    if (!known(currency)) return 0;
    // A value of another type reads as the default; a negative one cannot be a balance.
    return std::max(0, prefs_.getInt(keyOf(currency), 0));
}

bool SavedGameData::setBalance(const std::string& currency, int amount) {
    if (!known(currency)) return false;
    prefs_.setInt(keyOf(currency), std::max(0, amount));
    return true;
}

int SavedGameData::add(const std::string& currency, int amount) {
    if (!known(currency)) return 0;
    // Summed in long long so that INT_MAX + 1 is clamped to INT_MAX instead of overflowing. A
    // negative amount lowers the balance, down to 0.
    const long long sum = static_cast<long long>(balance(currency)) + amount;
    const int result = static_cast<int>(std::clamp(sum, 0LL, static_cast<long long>(INT_MAX)));
    prefs_.setInt(keyOf(currency), result);
    return result;
}

bool SavedGameData::spend(const std::string& currency, int amount) {
    // A negative amount would otherwise raise the balance. Spending 0 succeeds.
    if (!known(currency) || amount < 0) return false;
    const int now = balance(currency);
    if (now < amount) return false;
    prefs_.setInt(keyOf(currency), now - amount);
    return true;
}

}  // namespace engine
