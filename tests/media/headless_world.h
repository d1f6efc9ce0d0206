// The headless test world, under the media tests' own names.
#pragma once

#include <gtest/gtest.h>

#include "test_world.h"

namespace mediatest {
using testworld::kStep;
using testworld::makeWorld;
}  // namespace mediatest
