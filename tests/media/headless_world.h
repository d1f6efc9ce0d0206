// A headless world with an in-memory store, an in-memory trace and a quiet console, for the
// media tests.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/memory_prefs.h"
#include "platform/world.h"

namespace mediatest {

constexpr double kStep = 1.0 / 60.0;

inline std::unique_ptr<engine::World> makeWorld() {
    auto w = std::make_unique<engine::World>(engine::WorldOptions{}, std::make_unique<engine::MemoryPrefs>());
    w->trace().keepInMemory();
    w->log().setConsole(false);
    return w;
}

}  // namespace mediatest
