// The localization package of a world: the current language in the store, the text lookups and
// the calls of the observers.
#include "engine_api/localization.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "engine_api/object.h"
#include "engine_api/world.h"

namespace engine {

nlohmann::json Localization::defaultSettings() {
    return {{kLanguageSetting.key, kLanguageSetting.builtIn}, {kTextsFileSetting.key, kTextsFileSetting.builtIn}};
}

Localization::Localization(World& world, TextTable table)
    : world_(world), table_(std::move(table)), saved_(world.prefs(), world.log()) {
    sceneListener_ = world_.sceneLoaded.join([this](const std::string&) { applyAll(); });
    world_.provide<Localization>(this);
}

Localization::~Localization() {
    world_.sceneLoaded.leave(sceneListener_);
    if (world_.service<Localization>() == this) world_.provide<Localization>(nullptr);
}

int Localization::currentLanguageIndex() {
    Prefs& prefs = world_.prefs();
    // A value of another type reads as the default, so INT_MIN marks one that is not a number
    // (or none at all: only then is the store asked a second time).
    const int stored = prefs.getInt(kLanguageIndexKey, INT_MIN);
    if (stored >= 0 && stored < static_cast<int>(languages().size())) return stored;
    if (stored == INT_MIN && !prefs.hasKey(kLanguageIndexKey)) return 0;
    if (!reportedIndex_) {
        reportedIndex_ = true;
        // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "(" + std::string.
        std::string line = std::string("localization: the stored \"") + kLanguageIndexKey + "\" ";
        if (stored == INT_MIN) {
            line += "is not a whole number";
        } else {
            line += '(';
            line += std::to_string(stored);
            line += ") names no language";
        }
        line += "; " + languages().front().name + " is shown";
        world_.log().error(line);
    }
    return 0;
}

const Language& Localization::currentLanguage() {
    return languages()[static_cast<std::size_t>(currentLanguageIndex())];
}

bool Localization::setLanguage(int index) {
    if (index < 0 || index >= static_cast<int>(languages().size())) {
        world_.log().error("localization: there is no language " + std::to_string(index));
        return false;
    }
    world_.prefs().setInt(kLanguageIndexKey, index);
    reportedIndex_ = false;
    const Language& l = languages()[static_cast<std::size_t>(index)];
    world_.trace().emit("language", {{"index", index}, {"code", l.code}});
    applyAll();
    return true;
}

bool Localization::setLanguage(const std::string& code) {
    const int index = table_.indexOf(code);
    if (index < 0) {
        world_.log().error("localization: there is no language \"" + code + "\"");
        return false;
    }
    return setLanguage(index);
}

void Localization::nextLanguage() {
    setLanguage((currentLanguageIndex() + 1) % static_cast<int>(languages().size()));
}

std::string Localization::text(const std::string& key) {
    if (const std::string* s = table_.find(key, currentLanguageIndex())) return *s;
    if (reportedKeys_.insert(key).second) world_.log().error("localization: no text for \"" + key + "\"");
    return key;
}

std::string Localization::format(const std::string& key, const std::string& arg) {
    std::string s = text(key);
    if (auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, arg);
    return s;
}

void Localization::join(LanguageObserver& observer) {
    std::erase_if(observers_, [](const Ref<LanguageObserver>& r) { return !r; });
    for (const auto& r : observers_)
        if (r.get() == &observer) return;
    observers_.emplace_back(&observer);
}

void Localization::leave(LanguageObserver& observer) {
    std::erase_if(observers_, [&observer](const Ref<LanguageObserver>& r) { return !r || r.get() == &observer; });
}

void Localization::apply(LanguageObserver& observer) {
    // An observer's failure is its own: logged, and the others are still called.
    try {
        observer.OnLanguageChanged(observer.key.empty() ? std::string() : text(observer.key));
    } catch (...) {
        world_.log().error("localization: the observer on " + observer.name() + " failed: " + currentErrorText());
    }
}

void Localization::applyAll() {
    // An observer may disable others (or itself) while it is called: one that left is skipped.
    const std::vector<Ref<LanguageObserver>> snapshot = observers_;
    for (const auto& r : snapshot) {
        LanguageObserver* o = r.get();
        if (!o) continue;
        const bool joined = std::any_of(observers_.begin(), observers_.end(),
                                        [o](const Ref<LanguageObserver>& j) { return j.get() == o; });
        if (joined) apply(*o);
    }
}

void LanguageObserver::onEnable() {
    Localization* loc = world().service<Localization>();
    if (!loc) return;
    loc->join(*this);
    // During a scene load the whole new scene is called once it has finished.
    if (!world().loadingScene()) loc->apply(*this);
}

void LanguageObserver::onDisable() {
    if (Localization* loc = world().service<Localization>()) loc->leave(*this);
}

}  // namespace engine
