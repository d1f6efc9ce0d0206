// weighin: the game's entry point. Subcommands choose how it runs; the choice is made only here.
#include <CLI/CLI.hpp>

#include "app/sim_command.h"

int main(int argc, char** argv) {
    CLI::App cli{"Weigh-In Run"};
    cli.require_subcommand(1);

    app::SimOptions sim;
    CLI::App* simCmd = cli.add_subcommand("sim", "Run the game headless on a fixed time step");
    simCmd->add_option("--seconds", sim.seconds, "Seconds of game time to run")->check(CLI::PositiveNumber);
    simCmd->add_option("--dt", sim.dt, "Fixed time step in seconds")->check(CLI::Range(1e-6, 1.0));
    simCmd->add_option("--seed", sim.seed, "Seed of the random generator");
    simCmd->add_option("--scenario", sim.scenario, "Scenario file (JSON)")->check(CLI::ExistingFile);
    simCmd->add_option("--trace", sim.trace, "Write the trace (JSON lines) to this file");
    auto* data = simCmd->add_option("--data", sim.data, "Data folder");
    simCmd->add_flag("--fresh", sim.fresh, "Start from an empty data folder")->excludes(data);
    simCmd->add_option("--settings", sim.settings, "Settings file (JSON)")->check(CLI::ExistingFile);
    simCmd->add_flag("--editor", sim.editor, "Write development log lines");
    auto* autopilot = simCmd->add_flag("--autopilot", sim.autopilot, "Let the autopilot play the real game");
    simCmd->add_option("--levels", sim.levels, "Levels the autopilot plays, one line each")
        ->check(CLI::PositiveNumber)
        ->needs(autopilot);

    CLI11_PARSE(cli, argc, argv);
    if (simCmd->parsed()) return app::runSim(sim);
    return 0;
}
