// `weighin sim`: the game headless on a fixed step, driven by a scenario, writing a trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct SimOptions {
    std::optional<double> seconds;
    std::optional<double> dt;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> scenario;
    std::optional<std::string> trace;
    std::optional<std::string> data;
    std::optional<std::string> settings;
    std::optional<std::string> studio;  ///< the studio server's address, over the scenario's
    bool fresh = false;
    bool editor = false;
    /// Levels the autopilot plays, from the intro to NEXT.
    std::optional<int> levels;
    /// The real game (loader, then the game scene) with the autopilot at the controls is what a
    /// sim runs unless `demo` is set; `--autopilot` says so explicitly.
    bool autopilot = false;
    /// Runs the demonstration scene (every scene facility, none of the game's screens) instead
    /// of the game; refused with `levels` or `autopilot`.
    bool demo = false;
};

/// Runs the simulation; returns the process exit code. Errors are printed with their reason.
int runSim(const SimOptions& options);

}  // namespace app
