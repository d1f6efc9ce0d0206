// `weighin shot`: the game run on the fixed step to a moment, and what the window would show
// then written as a PNG picture.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace app {

struct ShotOptions {
    std::string out;
    /// Seconds of game time to run before the picture is taken.
    double at = 0;
    std::optional<std::string> scenario;
    /// Picture size, "WIDTHxHEIGHT".
    std::string size = "540x960";
    std::optional<std::string> settings;
};

/// Width and height from "WIDTHxHEIGHT" (each 1 to 8192); nothing when malformed.
std::optional<std::pair<int, int>> parsePictureSize(const std::string& text);

/// Runs the game headless on a hidden window to the moment and writes the picture; returns the
/// process exit code. Errors are printed with their reason.
int runShot(const ShotOptions& options);

}  // namespace app
