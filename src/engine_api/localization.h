// The localization package: the languages, the table of texts per key and language, the current
// language (kept in the preference store) and the observers that follow it.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine_api/component.h"
#include "engine_api/notification.h"
#include "engine_api/saved_game_data.h"
#include "engine_api/settings.h"

namespace engine {

class World;
class Log;

/// One language of the table.
struct Language {
    std::string code;  ///< short code, "en", "es", ...
    std::string name;  ///< the language's name in itself ("Español")
};

/// Texts per key and language. The first language is complete by definition: its keys are the
/// table's keys, and a key another language lacks reads as the first language's text.
class TextTable {
public:
    /// Reads a table from JSON of the form
    ///   {"languages": [{"code": "en", "name": "English", "texts": {"key": "text", ...}}, ...]}
    /// (one object per language, in the order the player cycles them). Checks it as it reads:
    /// a language without a code, a name or a texts object, a second language with the same
    /// code, a text that is not a string, a key the first language lacks and a key a language
    /// lacks are each described once in `problems`, as "<where>: <field>: <problem>"; what can
    /// be used is kept. Throws std::invalid_argument when nothing usable is left (no language
    /// with texts).
    static TextTable fromJson(const nlohmann::json& j, std::vector<std::string>& problems,
                              const std::string& where = "texts");
    /// Parses `jsonText` (read from `source`, which names it in the problems) with fromJson.
    /// Throws std::invalid_argument for text that is not JSON or a table with nothing usable.
    static TextTable parse(const std::string& jsonText, const std::string& source, std::vector<std::string>& problems);
    /// parse, writing each problem as one error line of `log`.
    static TextTable load(const std::string& jsonText, const std::string& source, Log& log);

    /// The languages, in table order; never empty for a table made by fromJson.
    const std::vector<Language>& languages() const { return languages_; }
    /// Index of the language with this code (case-insensitive), or -1.
    int indexOf(const std::string& code) const;
    /// True when the first language has a text for `key`.
    bool has(const std::string& key) const;
    /// The text of `key` in language `index`; the first language's text when that language
    /// lacks it; null for a key the table does not have or an index out of range.
    const std::string* find(const std::string& key, int index) const;
    /// Every key of the table (the first language's), sorted.
    std::vector<std::string> keys() const;
    /// The longest text of a language, counted in code points (for checking the font).
    std::string longestText(int index) const;
    /// Every text of a language, keyed (after the fallback to the first language).
    std::map<std::string, std::string> texts(int index) const;

private:
    std::vector<Language> languages_;
    std::vector<std::map<std::string, std::string>> texts_;  // per language, as read
};

class LanguageObserver;

/// The package of one world, registered as its `Localization` service
/// (`world.service<engine::Localization>()`); it must be destroyed before its world.
///
/// The current language is the index stored under "LanguageIndex" (read at every use, 0 when
/// nothing is stored; a stored value that is not a whole number of a language in the table
/// reads as 0, with one log line). Observers join when they are enabled and leave when they are
/// disabled; the package calls `OnLanguageChanged` with the text of the observer's key:
///   - on the observer's enable, unless a scene is being loaded (the old one going and the new
///     one not finished);
///   - for every joined observer, in joining order, when the language is set and when a scene
///     has finished loading.
class Localization {
public:
    /// The key of the current language's index in the preference store.
    static constexpr const char* kLanguageIndexKey = "LanguageIndex";

    /// A language code set at start; "" keeps the stored one.
    static constexpr Setting<const char*> kLanguageSetting{"lang.language", ""};
    /// A table file to use in place of the one shipped with the game; "" for the shipped one.
    static constexpr Setting<const char*> kTextsFileSetting{"lang.textsFile", ""};
    /// The settings this package reads, with their defaults: the two above.
    static nlohmann::json defaultSettings();

    /// A package over `table` for `world`: joins the world's scene-loaded notification and
    /// provides itself as the world's Localization service.
    Localization(World& world, TextTable table);
    ~Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    /// The table in use.
    const TextTable& table() const { return table_; }
    /// The languages, in the order the player cycles them.
    const std::vector<Language>& languages() const { return table_.languages(); }
    /// The current language's index (see the class comment).
    int currentLanguageIndex();
    /// The current language.
    const Language& currentLanguage();
    /// Makes language `index` current: stores it (one write), traces it and calls every joined
    /// observer. An index out of range is refused with a log line and returns false.
    bool setLanguage(int index);
    /// The same by code (case-insensitive); an unknown code is refused with a log line.
    bool setLanguage(const std::string& code);
    /// Makes the next language of the list current (after the last comes the first).
    void nextLanguage();

    /// The text of `key` in the current language (falling back to the first language). A key the
    /// table lacks is logged once and reads as the key itself, so that the mistake shows.
    std::string text(const std::string& key);
    /// The text of `key` with "{0}" replaced by `arg`.
    std::string format(const std::string& key, const std::string& arg);

    /// Adds an observer (again: nothing); it is called from then on.
    void join(LanguageObserver& observer);
    /// Removes an observer; one not joined is ignored.
    void leave(LanguageObserver& observer);
    /// Number of observers joined now.
    std::size_t observerCount() const { return observers_.size(); }
    /// Calls one observer with the text of its key.
    void apply(LanguageObserver& observer);
    /// Calls every joined observer (the call made when the language is set or a scene loaded).
    void applyAll();

    /// The saved-game-data service that comes with the package: currency balances.
    SavedGameData& savedGameData() { return saved_; }

private:
    World& world_;
    TextTable table_;
    SavedGameData saved_;
    std::vector<Ref<LanguageObserver>> observers_;
    Notification::ListenerId sceneListener_ = 0;
    std::set<std::string> reportedKeys_;
    bool reportedIndex_ = false;
};

/// Base of the components that follow the language: the text key `key` (set in the scene),
/// joined to the world's package while enabled. Without a package in the world it does nothing.
class LanguageObserver : public Component {
public:
    /// The key of the text this observer shows.
    std::string key;
    /// Applies the current language; `val` is the text of `key` in it.
    virtual void OnLanguageChanged(const std::string& val) = 0;

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
