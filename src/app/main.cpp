// weighin: the game's entry point. Subcommands choose how it runs; the choice is made only here.
// Built twice: `weighin` runs sim itself and hands play and shot to `weighin-window`, which holds
// the window backend (WEIGHIN_HEADLESS_PROGRAM is defined for the first).
#include <CLI/CLI.hpp>

#include "app/play_command.h"
#include "app/shot_command.h"
#include "app/sim_command.h"
#include "app/window_program.h"

// Binds the options of three subcommands to three plain structs through CLI11, parses the command
// line once, then dispatches on the subcommand that was given. Parsing both fills and checks the
// structs, so a runner starts only after its whole command line was accepted. The runner's result
// becomes the exit code. The build with WEIGHIN_HEADLESS_PROGRAM parses play and shot too, but
// passes on the raw arguments instead of the structs.
int main(int argc, char** argv) {
    CLI::App cli{"Weigh-In Run"};
    // Exactly one subcommand must be given; without this rule a bare call would parse, match none
    // of the branches below and end with 0.
    cli.require_subcommand(1);

    app::SimOptions sim;
    CLI::App* simCmd = cli.add_subcommand("sim", "Run the game headless on a fixed time step");
    simCmd->add_option("--seconds", sim.seconds, "Seconds of game time to run")->check(CLI::PositiveNumber);
    // Both bounds are allowed, zero is not: 0.02 gives 50 steps per second of game time, while a
    // step of 0 would never advance it.
    simCmd->add_option("--dt", sim.dt, "Fixed time step in seconds")->check(CLI::Range(1e-6, 1.0));
    simCmd->add_option("--seed", sim.seed, "Seed of the random generator");
    simCmd->add_option("--scenario", sim.scenario, "Scenario file (JSON)")->check(CLI::ExistingFile);
    simCmd->add_option("--trace", sim.trace, "Write the trace (JSON lines) to this file");
    auto* data = simCmd->add_option("--data", sim.data, "Data folder");
    // CLI11 applies an exclusion both ways, so the two options clash in either order.
    simCmd->add_flag("--fresh", sim.fresh, "Start from an empty data folder")->excludes(data);
    simCmd->add_option("--settings", sim.settings, "Settings file (JSON)")->check(CLI::ExistingFile);
    simCmd->add_flag("--editor", sim.editor, "Write development log lines");
    simCmd->add_option("--studio", sim.studio, "Address of the studio server (http://host:port)");
    auto* autopilot =
        simCmd->add_flag("--autopilot", sim.autopilot, "The autopilot plays the real game (what sim runs by default)");
    auto* levels = simCmd->add_option("--levels", sim.levels, "Levels the autopilot plays, one line each")
                       ->check(CLI::PositiveNumber);
    // Refused together with either autopilot option, which is why their pointers were kept above.
    simCmd->add_flag("--demo", sim.demo, "Run the demonstration scene instead of the game")
        ->excludes(autopilot)
        ->excludes(levels);

    app::PlayOptions play;
    CLI::App* playCmd = cli.add_subcommand("play", "Play the game in a window");
    playCmd->add_option("--studio", play.studio, "Address of the studio's server");
    playCmd->add_option("--data", play.data, "Data folder");
    playCmd->add_option("--seed", play.seed, "Seed of the random generator");
    playCmd->add_option("--settings", play.settings, "Settings file (JSON)")->check(CLI::ExistingFile);
    playCmd->add_flag("--editor", play.editor, "Write development log lines");
    playCmd->add_flag("--autopilot", play.autopilot, "Let the autopilot play");
    // Left out, the optional stays empty and the session sets no deadline.
    playCmd->add_option("--seconds", play.seconds, "Seconds of wall time to play, then end as if the window closed")
        ->check(CLI::PositiveNumber);

    app::ShotOptions shot;
    CLI::App* shotCmd = cli.add_subcommand("shot", "Run to a moment on the fixed step and save the picture as PNG");
    shotCmd->add_option("--out", shot.out, "PNG file to write")->required();
    // Zero is allowed: runShot then skips its fast-forward and draws the very first step.
    shotCmd->add_option("--at", shot.at, "Seconds of game time before the picture")->check(CLI::NonNegativeNumber);
    shotCmd->add_option("--scenario", shot.scenario, "Scenario file (JSON)")->check(CLI::ExistingFile);
    // Taken as plain text here; runShot parses it, so a malformed size ends with its exit code 2,
    // not as a parse error.
    shotCmd->add_option("--size", shot.size, "Picture size, WIDTHxHEIGHT");
    shotCmd->add_option("--settings", shot.settings, "Settings file (JSON)")->check(CLI::ExistingFile);

    // The macro returns from main on a parse error and also after printing help, so the lines
    // below see only accepted options.
    CLI11_PARSE(cli, argc, argv);
    if (simCmd->parsed()) return app::runSim(sim);
#ifdef WEIGHIN_HEADLESS_PROGRAM
    // A missing window program is a display the game cannot use, as far as play's caller knows.
    if (playCmd->parsed()) return app::runWindowProgram(argv, app::kNoWindow);
    // The same code runShot returns for its own errors.
    if (shotCmd->parsed()) return app::runWindowProgram(argv, 2);
#else
    if (playCmd->parsed()) return app::runPlay(play);
    if (shotCmd->parsed()) return app::runShot(shot);
#endif
    return 0;
}
