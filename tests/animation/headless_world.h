// A headless world with an in-memory store, an in-memory trace and a quiet console, for the
// animation tests.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/memory_prefs.h"
#include "platform/world.h"

namespace animationtest {

constexpr double kStep = 1.0 / 60.0;

inline std::unique_ptr<engine::World> makeWorld() {
    auto w = std::make_unique<engine::World>(engine::WorldOptions{}, std::make_unique<engine::MemoryPrefs>());
    w->trace().keepInMemory();
    w->log().setConsole(false);
    return w;
}

/// True when an error line containing `text` was logged.
inline bool loggedError(engine::World& w, const std::string& text) {
    for (const auto& l : w.trace().linesOf("log"))
        if (l.value("level", "") == "error" && l.value("msg", "").find(text) != std::string::npos) return true;
    return false;
}

}  // namespace animationtest
