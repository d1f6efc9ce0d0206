// Settings: defaults fix the keys and types; files and flags may only override them.
#include "engine_api/settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
bool sameKind(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) {
        // An integer setting must stay whole; a float setting takes any number.
        return !(a.is_number_integer() && !b.is_number_integer());
    }
    return a.type() == b.type();
}
}  // namespace

Settings::Settings() : values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

Settings::Settings(const nlohmann::json& defaults) : Settings() { addDefaults(defaults); }

Settings::Settings(const Settings& other) : values_(std::make_unique<nlohmann::json>(*other.values_)) {}

Settings::Settings(Settings&& other) : values_(std::move(other.values_)) {
    other.values_ = std::make_unique<nlohmann::json>(nlohmann::json::object());
}

Settings& Settings::operator=(const Settings& other) {
    if (this != &other) *values_ = *other.values_;
    return *this;
}

Settings& Settings::operator=(Settings&& other) noexcept {
    std::swap(values_, other.values_);
    return *this;
}

Settings::~Settings() = default;

bool Settings::has(const std::string& key) const { return values_->contains(key); }

void Settings::addDefaults(const nlohmann::json& defaults) {
    if (!defaults.is_object()) throw SettingsError("settings defaults must be a JSON object");
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (values_->contains(it.key())) throw SettingsError("setting \"" + it.key() + "\" is defined twice");
        (*values_)[it.key()] = it.value();
    }
}

void Settings::overlay(const nlohmann::json& values, const std::string& source) {
    if (!values.is_object()) throw SettingsError(source + ": settings must be a JSON object");
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!values_->contains(it.key())) throw SettingsError(source + ": unknown setting \"" + it.key() + "\"");
        if (!sameKind((*values_)[it.key()], it.value()))
            throw SettingsError(source + ": setting \"" + it.key() + "\" must be of type " +
                                (*values_)[it.key()].type_name() + ", not " + it.value().type_name());
    }
    for (auto it = values.begin(); it != values.end(); ++it) (*values_)[it.key()] = it.value();
}

void Settings::overlayFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw SettingsError("cannot read settings file " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(ss.str(), nullptr, false);
    if (parsed.is_discarded()) throw SettingsError(path + ": not valid JSON");
    overlay(parsed, path);
}

const nlohmann::json& Settings::get(const std::string& key) const {
    auto it = values_->find(key);
    if (it == values_->end()) throw SettingsError("unknown setting \"" + key + "\"");
    return *it;
}

std::string Settings::getString(const std::string& key) const {
    const auto& v = get(key);
    if (!v.is_string()) throw SettingsError("setting \"" + key + "\" is not a string");
    return v.get<std::string>();
}

int Settings::getInt(const std::string& key) const {
    const auto& v = get(key);
    if (!v.is_number_integer()) throw SettingsError("setting \"" + key + "\" is not a whole number");
    return v.get<int>();
}

double Settings::getDouble(const std::string& key) const {
    const auto& v = get(key);
    if (!v.is_number()) throw SettingsError("setting \"" + key + "\" is not a number");
    return v.get<double>();
}

bool Settings::getBool(const std::string& key) const {
    const auto& v = get(key);
    if (!v.is_boolean()) throw SettingsError("setting \"" + key + "\" is not true or false");
    return v.get<bool>();
}

void Settings::set(const std::string& key, const nlohmann::json& value) { overlay({{key, value}}, "command line"); }

}  // namespace engine
