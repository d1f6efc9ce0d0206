// A preference store decorator that records every write in the trace, and whether it was stored.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/prefs.h"
#include "engine_api/trace.h"

namespace engine {

class TracedPrefs final : public Prefs {
public:
    TracedPrefs(std::unique_ptr<Prefs> inner, Trace& trace) : inner_(std::move(inner)), trace_(trace) {}
    int getInt(const std::string& key, int def) const override { return inner_->getInt(key, def); }
    float getFloat(const std::string& key, float def) const override { return inner_->getFloat(key, def); }
    std::string getString(const std::string& key, const std::string& def) const override {
        return inner_->getString(key, def);
    }
    void setInt(const std::string& key, int value) override {
        inner_->setInt(key, value);
        record({{"key", key}, {"value", value}});
    }
    void setFloat(const std::string& key, float value) override {
        inner_->setFloat(key, value);
        record({{"key", key}, {"value", value}});
    }
    void setString(const std::string& key, const std::string& value) override {
        inner_->setString(key, value);
        record({{"key", key}, {"value", value}});
    }
    bool hasKey(const std::string& key) const override { return inner_->hasKey(key); }
    void deleteKey(const std::string& key) override {
        inner_->deleteKey(key);
        record({{"key", key}, {"value", nullptr}});
    }
    void deleteAll() override {
        inner_->deleteAll();
        record({{"key", nullptr}, {"value", nullptr}});
    }
    std::string storeError() const override { return inner_->storeError(); }

private:
    // One "prefs" line per change; a change the store could not keep says so, and the moments the
    // store stops and starts taking changes again get a "prefsStore" line of their own.
    void record(Trace::Fields fields) {
        std::string error = inner_->storeError();
        if (!error.empty()) {
            fields["stored"] = false;
            fields["error"] = error;
        }
        trace_.emit("prefs", fields);
        if (error != lastError_) {
            if (error.empty())
                trace_.emit("prefsStore", {{"ok", true}});
            else
                trace_.emit("prefsStore", {{"ok", false}, {"error", error}});
            lastError_ = error;
        }
    }

    std::unique_ptr<Prefs> inner_;
    Trace& trace_;
    std::string lastError_;
};

}  // namespace engine
