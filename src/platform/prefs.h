// The persistent key-value preference store: whole numbers, floats and texts by key.
#pragma once

#include <string>

namespace engine {

/// A key-value store that survives restarts. A backend must make every set durable before it
/// returns (no flush at exit), and must never read back a half-written value. Reading a key that
/// holds a value of another type answers the default, as if the key were missing. A value that
/// cannot be stored is still read back for the rest of the run, and `storeError` says why.
class Prefs {
public:
    virtual ~Prefs() = default;
    /// The whole number under key, or def when there is none.
    virtual int getInt(const std::string& key, int def = 0) const = 0;
    /// The float under key, or def when there is none.
    virtual float getFloat(const std::string& key, float def = 0) const = 0;
    /// The text under key, or def when there is none.
    virtual std::string getString(const std::string& key, const std::string& def = "") const = 0;
    /// Stores a whole number (replacing a value of any type).
    virtual void setInt(const std::string& key, int value) = 0;
    /// Stores a float.
    virtual void setFloat(const std::string& key, float value) = 0;
    /// Stores a text.
    virtual void setString(const std::string& key, const std::string& value) = 0;
    /// True when the key holds a value of any type.
    virtual bool hasKey(const std::string& key) const = 0;
    /// Removes the key; a missing key is not an error.
    virtual void deleteKey(const std::string& key) = 0;
    /// Removes every key.
    virtual void deleteAll() = 0;
    /// Why changes are not reaching durable storage at the moment (they are kept in memory for
    /// the run); empty while every change so far is stored.
    virtual std::string storeError() const { return {}; }
};

}  // namespace engine
