// The headless test world, under the animation tests' own names.
#pragma once

#include <gtest/gtest.h>

#include "test_world.h"

namespace animationtest {
using testworld::kStep;
using testworld::loggedError;
using testworld::makeWorld;
}  // namespace animationtest
