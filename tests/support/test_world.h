// A headless world for tests: an in-memory store, an in-memory trace and a quiet console.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/memory_prefs.h"
#include "platform/world.h"

namespace testworld {

/// The fixed step most tests run on.
constexpr double kStep = 1.0 / 60.0;

inline std::unique_ptr<engine::World> makeWorld(std::uint64_t seed = 1) {
    auto w = std::make_unique<engine::World>(engine::WorldOptions{seed}, std::make_unique<engine::MemoryPrefs>());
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

}  // namespace testworld
