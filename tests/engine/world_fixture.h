// The test world and a hook recorder, for engine tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_api/engine.h"
#include "test_world.h"

namespace enginetest {

using testworld::kStep;
using testworld::makeWorld;

/// A component that writes every hook it receives into a shared journal.
class Recorder : public engine::Component {
public:
    explicit Recorder(std::vector<std::string>* journal, std::string label = "r")
        : journal_(journal), label_(std::move(label)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationFocus(bool f) override { note(f ? "focus" : "unfocus"); }
    void onApplicationPause(bool p) override { note(p ? "pause" : "resume"); }
    void note(const std::string& what) { journal_->push_back(label_ + ":" + what); }

private:
    std::vector<std::string>* journal_;
    std::string label_;
};

}  // namespace enginetest
