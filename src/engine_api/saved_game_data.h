// Saved game data of the localization package: named currency balances in the preference store.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Prefs;
class Log;

/// Currency balances by name ("coins" first), each a whole number of 0 or more stored under
/// "Currency_" + name. A stored value that is not a whole number of 0 or more reads as 0. Every
/// change is one stored value; a balance never goes below zero nor past the largest int.
class SavedGameData {
public:
    /// The currencies the game keeps, "coins" first.
    static const std::vector<std::string>& currencies();
    /// The store key of a currency's balance.
    static std::string keyOf(const std::string& currency);

    SavedGameData(Prefs& prefs, Log& log) : prefs_(prefs), log_(log) {}

    /// The balance of a currency (read from the store at every call); 0 for an unknown one,
    /// which is logged.
    int balance(const std::string& currency);
    /// Stores a balance; a negative amount stores 0. An unknown currency is refused with a log
    /// line and returns false.
    bool setBalance(const std::string& currency, int amount);
    /// Adds `amount` (negative to take away); the result is kept within 0 and the largest int.
    /// Returns the new balance (0 for an unknown currency, which stores nothing).
    int add(const std::string& currency, int amount);
    /// Takes `amount` away only if the balance covers it; returns false, storing nothing, when it
    /// does not, for a negative amount and for an unknown currency.
    bool spend(const std::string& currency, int amount);

private:
    bool known(const std::string& currency);
    Prefs& prefs_;
    Log& log_;
};

}  // namespace engine
