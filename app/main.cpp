// tightspot: the game. Windowed by default; --headless runs the same game on a
// fixed frame time, optionally driven by a script. See docs/command-line.md.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "app/RunGame.h"
#include "app/ScriptPlayer.h"

int main(int argc, char** argv) {
    ts::markProcessStart();
    ts::RunOptions opt;
    CLI::App cli{"Tight Spot, a car-parking game"};
    cli.add_flag("--headless", opt.headless, "Run without a window on a fixed frame time");
    cli.add_option("--data-dir", opt.dataDir, "Folder of the saved state (default: the per-user data folder)");
    cli.add_option("--script", opt.script, "Script to play (headless or windowed)")->check(CLI::ExistingFile);
    cli.add_option("--level", opt.level, "Start the driving scene at this level (1-100)")->check(CLI::Range(0, 100));
    cli.add_option("--vehicle", opt.vehicle, "Vehicle index for --level (0-7)")->check(CLI::Range(0, 7));
    cli.add_option("--dt", opt.dt, "Frame time of headless runs, seconds")->check(CLI::Range(1e-4, 1.0));
    cli.add_option("--frames", opt.frames, "Stop a headless run after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", opt.seconds, "Stop a headless run after S seconds of frame time")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--memory-mb", opt.device.memoryMB, "Pretend the device has this much memory")
        ->check(CLI::Range(0, 1 << 24));
    cli.add_flag("--offline", opt.device.offline, "Pretend the network is unreachable");
    cli.add_flag("--dev-build", opt.device.developmentBuild, "Run as a development build");
    cli.add_flag("--verbose", opt.verbose, "Echo every engine log line to standard error");
    cli.add_flag("--autopilot", opt.autopilot, "Let the built-in driver play the level");
    cli.add_flag("--all-levels", opt.allLevels, "With --autopilot: play every level in turn");
    cli.add_option("--jobs", opt.jobs, "With --all-levels: levels played at once (default: cores)")
        ->check(CLI::Range(1, 64));
    cli.add_flag("--stats", opt.stats, "Print frame-time and memory figures at exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return cli.exit(e);  // --help
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }
    opt.program = argv[0];
    try {
        return ts::runGame(opt);
    } catch (const ts::ScriptError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tightspot: %s\n", e.what());
        return 2;
    }
}
