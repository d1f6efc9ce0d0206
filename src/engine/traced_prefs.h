// A preference store decorator that records every write in the trace.
#pragma once

#include <memory>

#include "platform/prefs.h"
#include "platform/trace.h"

namespace engine {

class TracedPrefs final : public Prefs {
public:
    TracedPrefs(std::unique_ptr<Prefs> inner, Trace& trace) : inner_(std::move(inner)), trace_(trace) {}
    int getInt(const std::string& key, int def) override { return inner_->getInt(key, def); }
    float getFloat(const std::string& key, float def) override { return inner_->getFloat(key, def); }
    std::string getString(const std::string& key, const std::string& def) override {
        return inner_->getString(key, def);
    }
    void setInt(const std::string& key, int value) override {
        inner_->setInt(key, value);
        trace_.emit("prefs", {{"key", key}, {"value", value}});
    }
    void setFloat(const std::string& key, float value) override {
        inner_->setFloat(key, value);
        trace_.emit("prefs", {{"key", key}, {"value", value}});
    }
    void setString(const std::string& key, const std::string& value) override {
        inner_->setString(key, value);
        trace_.emit("prefs", {{"key", key}, {"value", value}});
    }
    bool hasKey(const std::string& key) override { return inner_->hasKey(key); }
    void deleteKey(const std::string& key) override {
        inner_->deleteKey(key);
        trace_.emit("prefs", {{"key", key}, {"value", nullptr}});
    }
    void deleteAll() override {
        inner_->deleteAll();
        trace_.emit("prefs", {{"key", nullptr}, {"value", nullptr}});
    }

private:
    std::unique_ptr<Prefs> inner_;
    Trace& trace_;
};

}  // namespace engine
