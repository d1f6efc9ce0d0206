// An in-memory preference store, for tests and fresh runs.
#pragma once

#include <map>
#include <variant>

#include "platform/prefs.h"

namespace engine {

// Keeps each preference in a map as an int, a float or a text, whichever was set last. The get
// methods share read(), which returns the default when the key is missing or holds another type.
// hasKey() looks at the key alone, so it can be true while a get still returns its default.
class MemoryPrefs final : public Prefs {
public:
    int getInt(const std::string& key, int def) const override { return read<int>(key, def); }
    float getFloat(const std::string& key, float def) const override { return read<float>(key, def); }
    std::string getString(const std::string& key, const std::string& def) const override {
        return read<std::string>(key, def);
    }
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    void setFloat(const std::string& key, float value) override { values_[key] = value; }
    void setString(const std::string& key, const std::string& value) override { values_[key] = value; }
    bool hasKey(const std::string& key) const override { return values_.contains(key); }
    void deleteKey(const std::string& key) override { values_.erase(key); }
    void deleteAll() override { values_.clear(); }

private:
    template <class T>
    T read(const std::string& key, const T& def) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        // get_if gives null on another type and converts nothing: after setInt("a", 3),
        // getFloat("a", 1.5) returns 1.5.
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : def;
    }
    std::map<std::string, std::variant<int, float, std::string>> values_;
};

}  // namespace engine
