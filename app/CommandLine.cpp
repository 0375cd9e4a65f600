/*
 * Turns argv into run options and checks an explicitly given data folder. Parsing goes in two
 * stages: CLI11 checks each option by itself with the validators defined first, along with which
 * options need or exclude each other, and then hand-written tests refuse combinations it was not
 * told about. Options are bound by reference, so the caller's structure is filled while parsing
 * runs and may be partly filled when an error code comes back. The folder check is separate and
 * reports by exception rather than by exit code.
 */
#include "app/CommandLine.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ts {

namespace {

std::string show(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// CLI11's own range checks let NaN through and print their bounds in full (a 309-digit
// DBL_MAX); these say what is wrong in words.
CLI::Validator wholeNumber(long lo, long hi) {
    // LONG_MAX stands for no upper limit, so (1, 100) reads "1 to 100" and (0, LONG_MAX) reads "0
    // or more".
    std::string range = hi == LONG_MAX ? std::to_string(lo) + " or more" : std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& s) -> std::string {
            // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would reject a good number.
            errno = 0;
            char* end = nullptr;
            long v = std::strtol(s.c_str(), &end, 10);
            if (s.empty() || end == s.c_str()) return "'" + s + "' is not a number";
            if (*end != '\0') {
                // A second reading as a decimal picks the better message: "2.5" is a number but
                // not a whole one, while "2x" fails both ways.
                char* dend = nullptr;
                std::strtod(s.c_str(), &dend);
                if (dend != s.c_str() && *dend == '\0') return s + " is not a whole number";
                return "'" + s + "' is not a number";
            }
            // The ERANGE test is needed besides the bounds: on overflow strtol returns LONG_MAX,
            // which would pass when hi is LONG_MAX too.
            if (errno == ERANGE || v < lo || v > hi) return s + " is out of range (" + range + ")";
            // For CLI11 an empty string means the value is accepted; other text is the error
            // message.
            return {};
        },
        range);
}

enum class Low { Inclusive, Exclusive };

// The default hi, HUGE_VAL, means no upper limit. With an exclusive low of 0 and a hi of 1 the
// range reads "more than 0 up to 1"; hi itself is accepted.
CLI::Validator finiteNumber(double lo, Low low, double hi = HUGE_VAL) {
    std::string range;
    if (hi == HUGE_VAL) range = (low == Low::Inclusive ? show(lo) + " or more" : "more than " + show(lo));
    else range = (low == Low::Inclusive ? "from " + show(lo) : "more than " + show(lo)) + " up to " + show(hi);
    return CLI::Validator(
        [lo, low, hi, range](std::string& s) -> std::string {
            char* end = nullptr;
            double v = std::strtod(s.c_str(), &end);
            if (s.empty() || end == s.c_str() || *end != '\0') return "'" + s + "' is not a number";
            // strtod reads "nan" and "inf" as numbers and turns "1e999" into infinity. NaN must be
            // stopped here, because both range comparisons below are false for it.
            if (!std::isfinite(v)) return s + " is not a finite number";
            bool below = low == Low::Inclusive ? v < lo : v <= lo;
            if (below || v > hi) return s + " is out of range (" + range + ")";
            return {};
        },
        range);
}

const CLI::Validator kNotEmpty(
    [](std::string& s) -> std::string { return s.empty() ? std::string("an empty folder name is not a folder") : std::string(); },
    "DIR");

}  // namespace

const char* gameVersion() { return TS_VERSION; }

// An empty result means the run goes on; a value is the exit code to stop with.
std::optional<int> parseCommandLine(int argc, char** argv, RunOptions& opt) {
    CLI::App cli{"Tight Spot, a car-parking game"};
    cli.set_version_flag("--version", std::string("tightspot ") + gameVersion(), "Print the version and exit");
    cli.add_flag("--headless", opt.headless, "Run without a window on a fixed frame time");
    cli.add_option("--data-dir", opt.dataDir, "Folder of the saved state (default: the per-user data folder)")
        ->check(kNotEmpty);
    cli.add_option("--script", opt.script, "Script to play (headless or windowed)")->check(CLI::ExistingFile);
    // The option pointer is kept because --vehicle needs it and --replay excludes it. Through
    // --vehicle, --any-vehicle ends up needing --level as well.
    auto* level = cli.add_option("--level", opt.level, "Start the driving scene at this level (1-100)")
                      ->check(wholeNumber(1, 100));
    auto* vehicle = cli.add_option("--vehicle", opt.vehicle, "With --level: drive this vehicle (0-7), if it was bought")
                        ->check(wholeNumber(0, 7))
                        ->needs(level);
    cli.add_flag("--any-vehicle", opt.anyVehicle, "With --vehicle: drive it even if it was never bought")->needs(vehicle);
    cli.add_option("--dt", opt.dt, "Frame time of headless runs, seconds (more than 0, up to 1)")
        ->check(finiteNumber(0, Low::Exclusive, 1));
    cli.add_option("--frames", opt.frames, "Stop a headless run after N frames")->check(wholeNumber(0, LONG_MAX));
    cli.add_option("--seconds", opt.seconds, "Stop the run after S seconds of frame time")
        ->check(finiteNumber(0, Low::Inclusive));
    cli.add_option("--memory-mb", opt.device.memoryMB, "Pretend the device has this much memory")
        ->check(wholeNumber(0, 1 << 24));
    cli.add_flag("--offline", opt.device.offline, "Pretend the network is unreachable");
    cli.add_flag("--dev-build", opt.device.developmentBuild, "Run as a development build");
    cli.add_option("--ad-fill", opt.ads.fill, "Share of ad loads that succeed, 0 to 1 (default 1)")
        ->check(finiteNumber(0, Low::Inclusive, 1));
    cli.add_option("--ad-latency", opt.ads.latency, "Seconds before an ad load or show reports (default 0.5)")
        ->check(finiteNumber(0, Low::Inclusive, services::StandInSettings::kMaxLatency));
    cli.add_option("--ad-length", opt.ads.length, "Seconds an interstitial shows before it closes itself headless (default 5)")
        ->check(finiteNumber(0, Low::Exclusive, services::StandInSettings::kMaxLength));
    // Bound by reference like the other options, so it has to live until parse returns. The text
    // is applied to the settings only after parsing succeeds.
    std::string faults;
    cli.add_option("--ad-fail", faults, "Faults of the ad and analytics stand-ins: show, init-throws, secondary-init, "
                                        "analytics-deps, analytics-send (comma-separated)")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                // The list is tried on a scratch settings object, so a bad one is reported as a
                // command-line error without touching opt.ads.
                services::StandInSettings probe;
                auto why = probe.setFaults(s);
                return why ? *why : std::string();
            },
            "WHAT[,WHAT...]"));
    cli.add_flag("--verbose", opt.verbose, "Echo every engine log line to standard error");
    cli.add_flag("--autopilot", opt.autopilot, "Let the built-in driver play the level");
    cli.add_flag("--all-levels", opt.allLevels, "With --autopilot: play every level in turn");
    cli.add_option("--jobs", opt.jobs, "With --all-levels: levels played at once (default: cores)")
        ->check(wholeNumber(1, 64));
    cli.add_flag("--stats", opt.stats, "Print frame-time and memory figures at exit");
    cli.add_option("--record", opt.record, "Write the last drive of a level to FILE when the run ends")
        ->check(CLI::Validator(
            [](std::string& s) { return s.empty() ? std::string("an empty file name is not a file") : std::string(); },
            "FILE"));
    auto* replay = cli.add_option("--replay", opt.replay, "Play back a recorded drive (headless or windowed)")
                       ->check(CLI::ExistingFile);
    // CLI11 looks up the names given as strings at once and throws if one is not registered, so
    // this line must come after those options are added.
    replay->excludes(level)->excludes("--script")->excludes("--autopilot")->excludes("--all-levels");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Success derives from ParseError, so it must be caught first, or --help would end with
        // the bad-input code.
        return cli.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; CLI11's own exit code is dropped in favour of the
        // documented one.
        cli.exit(e);
        return kExitBadInput;
    }
    opt.program = argv[0];
    if (!faults.empty()) opt.ads.setFaults(faults);

    auto refuse = [](const char* why) {
        std::fprintf(stderr, "tightspot: %s\nRun with --help for more information.\n", why);
        return kExitBadInput;
    };
    if (opt.allLevels && !opt.autopilot) return refuse("--all-levels needs --autopilot");
    // The validators accept only 0 or more for frames and seconds, so a negative value means the
    // option was not given. A limit of 0 frames therefore counts as something that ends the run.
    if (opt.headless && !opt.allLevels && opt.script.empty() && !opt.autopilot && opt.replay.empty() && opt.frames < 0 &&
        opt.seconds < 0)
        return refuse("--headless needs something that ends the run: --script, --frames, --seconds, --autopilot or --replay");
    if (opt.allLevels && !opt.record.empty()) return refuse("--record records one run; --all-levels plays many");
    return std::nullopt;
}

void checkDataDir(const std::filesystem::path& dir) {
    auto bad = [&](const std::string& why) {
        throw std::runtime_error("--data-dir " + dir.string() + ": " + why);
    };
    // The error_code overloads keep the filesystem calls from throwing their own exceptions, so a
    // failure is reported through bad, with the option and folder named.
    std::error_code ec;
    auto st = std::filesystem::status(dir, ec);
    if (!std::filesystem::exists(st)) {
        // Missing parent folders are created too. The status is then read again, because st still
        // describes the missing folder.
        std::filesystem::create_directories(dir, ec);
        if (ec) bad("cannot create it: " + ec.message());
        st = std::filesystem::status(dir, ec);
    }
    if (!std::filesystem::is_directory(st)) bad("not a folder");
    // symlink_status does not follow links, so a prefs.sqlite that is a symbolic link is refused
    // even if it points to a regular file. A missing one is fine.
    auto store = std::filesystem::symlink_status(dir / "prefs.sqlite", ec);
    if (std::filesystem::exists(store) && !std::filesystem::is_regular_file(store))
        bad("its prefs.sqlite is not a file");
    // A saved game on a read-only folder is still played, read-only; an empty one is of no use.
    if (::access(dir.c_str(), W_OK | X_OK) != 0 &&
        !(std::filesystem::exists(store) && ::access((dir / "prefs.sqlite").c_str(), R_OK) == 0))
        bad(std::string("cannot write there: ") + std::strerror(errno));
}

}  // namespace ts
