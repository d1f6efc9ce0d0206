// Settings: defaults fix the keys and types; files and flags may only override them.
#include "engine_api/settings.h"

#include "engine_api/json_fields.h"

namespace engine {

namespace {

// What settings read in code are called in error texts; a file's are called by its path.
constexpr const char* kWhere = "settings";

// `a` is the value held and `b` the one offered, and the order matters: 5 refuses 5.5 and also
// 5.0, while 0.5 accepts 2. Numbers are handled before the type comparison because the JSON
// library gives signed and unsigned integers different types, and 5 must accept -3.
bool sameKind(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) {
        // An integer setting must stay whole; a float setting takes any number.
        return !(a.is_number_integer() && !b.is_number_integer());
    }
    return a.type() == b.type();
}

}  // namespace

// values_ is never null after construction; the other members follow it without a check.
Settings::Settings() : values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

Settings::Settings(const nlohmann::json& defaults) : Settings() { addDefaults(defaults); }

// Copies the JSON itself, so later overlays on one object do not show in the other.
Settings::Settings(const Settings& other) : values_(std::make_unique<nlohmann::json>(*other.values_)) {}

// The source gets a fresh empty object, so it can still be used. That allocation can throw.
Settings::Settings(Settings&& other) : values_(std::move(other.values_)) {
    other.values_ = std::make_unique<nlohmann::json>(nlohmann::json::object());
}

Settings& Settings::operator=(const Settings& other) {
    if (this != &other) *values_ = *other.values_;
    return *this;
}

Settings& Settings::operator=(Settings&& other) noexcept {
    // Swapping keeps both sides non-null; the source ends up with this object's former values.
    std::swap(values_, other.values_);
    return *this;
}

Settings::~Settings() = default;

bool Settings::has(const std::string& key) const { return values_->contains(key); }

// Always throws, which get relies on: it follows its iterator right after the call.
void Settings::refuse(const std::string& key, const std::string& problem) {
    throw SettingsError(FieldError::compose(kWhere, key, problem));
}

// May be called several times to gather defaults from different places, as long as no key comes
// twice.
void Settings::addDefaults(const nlohmann::json& defaults) {
    // Checked first because it.key() works only on the members of an object.
    rethrowAs<SettingsError>([&] { JsonField(defaults, "settings defaults").object(); });
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (values_->contains(it.key()))
            throw SettingsError(FieldError::compose("settings defaults", it.key(), "is defined twice"));
        (*values_)[it.key()] = it.value();
    }
}

// All entries are checked before the first is written, so a refused overlay changes nothing. With
// {"a": 1, "b": 2} and no setting b, a keeps its old value too.
void Settings::overlay(const nlohmann::json& values, const std::string& source) {
    rethrowAs<SettingsError>([&] { JsonField(values, source).object(); });
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!values_->contains(it.key())) throw SettingsError(FieldError::compose(source, it.key(), "unknown setting"));
        // The key is known to exist here, so operator[] does not add one.
        const nlohmann::json& builtIn = (*values_)[it.key()];
        if (!sameKind(builtIn, it.value()))
            throw SettingsError(FieldError::compose(
                source, it.key(), "must be " + JsonField::kindOf(builtIn) + ", not " + JsonField::kindOf(it.value())));
    }
    for (auto it = values.begin(); it != values.end(); ++it) (*values_)[it.key()] = it.value();
}

// The path serves as the source name, so errors in the content point to the file.
void Settings::overlayFile(const std::string& path) {
    overlay(rethrowAs<SettingsError>([&] { return readJsonFile(path); }), path);
}

// The reference points into values_, so a later overlay of the key shows through it. Callers that
// need a fixed value must copy it.
const nlohmann::json& Settings::get(const std::string& key) const {
    auto it = values_->find(key);
    if (it == values_->end()) refuse(key, "unknown setting");
    return *it;
}

// The call to get is there for its error: an unknown key is reported as such before the field's
// type is looked at. The other typed getters do the same.
std::string Settings::getString(const std::string& key) const {
    get(key);
    return rethrowAs<SettingsError>([&] { return JsonField(*values_, kWhere)[key].text(); });
}

int Settings::getInt(const std::string& key) const {
    get(key);
    return rethrowAs<SettingsError>([&] { return JsonField(*values_, kWhere)[key].integer(); });
}

double Settings::getDouble(const std::string& key) const {
    get(key);
    return rethrowAs<SettingsError>([&] { return JsonField(*values_, kWhere)[key].number(); });
}

bool Settings::getBool(const std::string& key) const {
    get(key);
    return rethrowAs<SettingsError>([&] { return JsonField(*values_, kWhere)[key].flag(); });
}

// The built-in value stands in only for a key that is absent. A key that is present with the wrong
// type still throws, as in the overloads below.
std::string Settings::value(const Setting<const char*>& setting) const {
    return has(setting.key) ? getString(setting.key) : std::string(setting.builtIn);
}

int Settings::value(const Setting<int>& setting) const {
    return has(setting.key) ? getInt(setting.key) : setting.builtIn;
}

double Settings::value(const Setting<double>& setting) const {
    return has(setting.key) ? getDouble(setting.key) : setting.builtIn;
}

bool Settings::value(const Setting<bool>& setting) const {
    return has(setting.key) ? getBool(setting.key) : setting.builtIn;
}

// Builds an object with one member and goes through overlay, so an unknown key or a value of
// another kind throws, naming the command line as its source.
void Settings::set(const std::string& key, const nlohmann::json& value) { overlay({{key, value}}, "command line"); }

}  // namespace engine
