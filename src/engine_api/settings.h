// Settings: every address, identifier and tuning value, from one JSON file over built-in defaults.
// Only the JSON forward declarations come with it (see trace.h); a file that passes or reads JSON
// values includes <nlohmann/json.hpp> itself.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// Thrown for a settings file that cannot be used; the message reads "<file>: <key>: <problem>".
struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A setting named once, with its built-in value beside it. `T` is bool, int, double or
/// const char* (a text). Settings::value() reads it, the built-in value standing in when the
/// settings lack the key (a bare world in a test).
template <class T>
struct Setting {
    const char* key;
    T builtIn;
};

/// The application's identity, read by the studio layer, the share message, the HTTP client's
/// user agent and the window title.
inline constexpr Setting<const char*> kProductNameSetting{"app.productName", "Weigh-In Run"};
inline constexpr Setting<const char*> kPackageIdSetting{"app.packageId", "com.orbel.weighinrun"};
inline constexpr Setting<const char*> kVersionSetting{"app.version", "1.0.0"};

/// A flat map of dotted keys ("studio.baseUrl") to values. The defaults fix the set of keys and
/// each key's type; a file may only override known keys with values of the same type.
class Settings {
public:
    Settings();
    /// Starts from these defaults (a flat JSON object).
    explicit Settings(const nlohmann::json& defaults);
    Settings(const Settings& other);
    Settings(Settings&& other);
    Settings& operator=(const Settings& other);
    Settings& operator=(Settings&& other) noexcept;
    ~Settings();
    /// Adds defaults for more keys (each subsystem brings its own); a key defined twice is an error.
    void addDefaults(const nlohmann::json& defaults);
    /// Overrides values from a JSON object; throws SettingsError naming an unknown key or a value
    /// of the wrong type. `source` names the file in the message.
    void overlay(const nlohmann::json& values, const std::string& source);
    /// Reads a JSON file and overlays it; throws SettingsError when it is missing or malformed.
    void overlayFile(const std::string& path);

    bool has(const std::string& key) const;
    /// The value of a key; throws SettingsError for an unknown key or a wrong type (a bug).
    std::string getString(const std::string& key) const;
    int getInt(const std::string& key) const;
    double getDouble(const std::string& key) const;
    bool getBool(const std::string& key) const;
    const nlohmann::json& get(const std::string& key) const;
    /// The value of a named setting, or its built-in value when these settings lack the key;
    /// throws SettingsError for a value of another type (a bug).
    std::string value(const Setting<const char*>& setting) const;
    int value(const Setting<int>& setting) const;
    double value(const Setting<double>& setting) const;
    bool value(const Setting<bool>& setting) const;
    /// Refuses the value of `key` for a reason only its reader knows (a range, an address):
    /// throws SettingsError "settings: <key>: <problem>".
    [[noreturn]] static void refuse(const std::string& key, const std::string& problem);

    /// Sets a known key in code (command-line flags); same checks as overlay.
    void set(const std::string& key, const nlohmann::json& value);
    const nlohmann::json& all() const { return *values_; }

private:
    std::unique_ptr<nlohmann::json> values_;  // a flat object; never null (a moved-from one is empty)
};

}  // namespace engine
