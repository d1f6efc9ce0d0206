// The game page's arguments (web build): the few the page's script makes from its address, read
// with a small reader of their own, so the page's wasm carries no command-line library.
#pragma once

#include <string>

#include "app/play_command.h"

namespace app {

/// What the page's arguments ask for: the play's options and whether the trace goes to the console.
struct PageArguments {
    PlayOptions play;
    bool trace = false;
};

/// Reads `--studio ADDRESS`, `--seed N`, `--editor`, `--autopilot` and `--trace` (also
/// `--studio=ADDRESS` and `--seed=N`). Returns false with `error` set for an unknown argument, a
/// missing value or a seed that is not a whole number of 64 bits; `out` is then left unchanged.
bool readPageArguments(int argc, const char* const* argv, PageArguments& out, std::string& error);

}  // namespace app
