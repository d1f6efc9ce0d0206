// `weighin play`: the game in a window, on real time, with mouse or touch, sound and the
// renderer; closing the window ends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine_api/settings.h"

namespace app {

struct PlayOptions {
    std::optional<std::string> studio;
    std::optional<std::string> data;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> settings;
    bool editor = false;
    /// Let the autopilot play (the same one as sim's), with the window's own input still read;
    /// the test ads close by themselves, as a watching player would close them.
    bool autopilot = false;
    /// Seconds of wall time after which the play ends as if the window were closed.
    std::optional<double> seconds;
};

/// The exit code of a play that could not open its window (no display, no OpenGL 3.3), so that
/// a launcher can fall back to the headless game.
constexpr int kNoWindow = 3;

/// Runs the windowed game until the window is closed (or `seconds` have passed); returns the process exit code: 0, 2 for
/// an error (a bad settings file, ...), kNoWindow without a usable display. Errors are printed
/// with their reason.
int runPlay(const PlayOptions& options);

/// Sets the studio server's address in `settings` (the setting "studio.baseUrl"); false when
/// the settings have no such key.
bool setStudioAddress(engine::Settings& settings, const std::string& url);

}  // namespace app
