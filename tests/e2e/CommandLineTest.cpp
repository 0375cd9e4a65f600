// The program's command line: every bad one is refused with a reason and exit code 2.
#include <gtest/gtest.h>

#include <fstream>

#include "Run.h"

using e2e::DataDir;

namespace {

// Runs tightspot with exactly `args`; "@" in them stands for a fresh folder.
e2e::Result runArgs(const DataDir& dir, std::string args) {
    // Each search starts from the front again, so the folder's path must hold no '@' of its own.
    for (size_t at; (at = args.find('@')) != std::string::npos;) args.replace(at, 1, dir.path().string());
    std::filesystem::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    // args goes to the shell unquoted: it splits into words there, and '' arrives as an empty
    // argument, which the row with an empty --data-dir needs.
    std::string cmd = std::string(TIGHTSPOT_BIN) + " " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(cmd.c_str());
    e2e::Result r;
    // system returns a packed status, not the exit code: on Linux an exit with 2 comes back as
    // 512, and WEXITSTATUS gives 2 again. An ending that is not a normal exit becomes -1, which no
    // test expects.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = e2e::readFile(out);
    r.err = e2e::readFile(err);
    r.dumps = e2e::parseDumps(r.out);
    return r;
}

}  // namespace

// Many rows carry --frames 1 because a headless run with nothing to end it is refused too, and
// that refusal could take the place of the one meant.
TEST(CommandLine, BadOptionsSayWhyAndExitTwo) {
    struct Case { const char* args; const char* says; } cases[] = {
        {"--level 101", "--level: 101 is out of range (1 to 100)"},
        {"--level 0 --frames 1", "--level: 0 is out of range (1 to 100)"},
        {"--level abc --frames 1", "--level: 'abc' is not a number"},
        {"--level 1.5 --frames 1", "--level: 1.5 is not a whole number"},
        {"--level 1 --vehicle 9", "--vehicle: 9 is out of range (0 to 7)"},
        {"--vehicle 1 --frames 1", "--vehicle requires --level"},
        {"--any-vehicle --frames 1", "--any-vehicle requires --vehicle"},
        {"--seconds nan", "--seconds: nan is not a finite number"},
        {"--seconds -1", "--seconds: -1 is out of range (0 or more)"},
        {"--frames 1 --dt nan", "--dt: nan is not a finite number"},
        {"--frames 1 --dt inf", "--dt: inf is not a finite number"},
        {"--frames 1 --dt 0", "--dt: 0 is out of range (more than 0 up to 1)"},
        {"--frames 1 --dt 1.01", "--dt: 1.01 is out of range"},
        {"--frames -1", "--frames: -1 is out of range (0 or more)"},
        {"--frames 99999999999999999999", "--frames: 99999999999999999999 is out of range"},
        {"--frames 1 --memory-mb lots", "--memory-mb: 'lots' is not a number"},
        {"--frames 1 --jobs 0", "--jobs: 0 is out of range (1 to 64)"},
        {"--frames 1 --ad-fill 1.5", "--ad-fill: 1.5 is out of range (from 0 up to 1)"},
        {"--frames 1 --ad-fill 0.5 --ad-fill 1", "--ad-fill"},
        {"--frames 1 --ad-latency -0.1", "--ad-latency: -0.1 is out of range (from 0 up to 60)"},
        {"--frames 1 --ad-length 0", "--ad-length: 0 is out of range (more than 0 up to 600)"},
        {"--frames 1 --ad-fail show,crash", "--ad-fail: unknown fault 'crash'"},
        {"--frames 1 --ad-fail show --ad-fail show", "--ad-fail"},
        {"--no-such-option", "--no-such-option"},
        {"--all-levels", "--all-levels needs --autopilot"},
        {"", "--headless needs something that ends the run"},
        {"--level 4", "--headless needs something that ends the run"},
        {"--frames 1 --script @/none.txt", "none.txt"},
        {"--frames 1 --data-dir ''", "--data-dir: an empty folder name is not a folder"},
        {"--frames 1 --data-dir @/out.txt", "out.txt: not a folder"},
        {"--frames 1 --data-dir @/out.txt/sub", "sub: cannot create it"},
        {"--frames 1 --data-dir @/folder", "its prefs.sqlite is not a file"},
        {"--frames 1 --level 1 --vehicle 3 --data-dir @", "--vehicle 3: that vehicle was never bought"},
    };
    for (auto& c : cases) {
        DataDir dir;
        // Obstacles for the --data-dir rows: out.txt is a file where a folder is wanted, nothing
        // can be created below it, and folder holds a folder where the prefs.sqlite file belongs.
        std::ofstream(dir.path() / "out.txt") << "";
        std::filesystem::create_directories(dir.path() / "folder" / "prefs.sqlite");
        auto r = runArgs(dir, std::string("--headless ") + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        // These are the leading digits of the largest double, about 1.797693e308. An option with
        // no upper limit has to say "or more", as the row for --seconds -1 expects, instead of
        // printing that bound.
        EXPECT_EQ(r.err.find("1797693"), std::string::npos) << "a range printed in full: " << r.err;
    }
}

// The accepted side of the limits above: --dt takes 1 itself but only values above 0, hence
// 0.00001, and --frames 0 counts as something that ends the run. Vehicle 7 comes with
// --any-vehicle because nothing was bought in the fresh data folder; vehicle 0 passes without it.
TEST(CommandLine, EdgesOfTheRangesAreAccepted) {
    for (const char* args : {"--frames 0", "--frames 2 --dt 1", "--frames 2 --dt 0.00001", "--seconds 0",
                             "--frames 1 --level 1", "--frames 1 --level 100 --vehicle 0",
                             "--frames 1 --level 1 --vehicle 7 --any-vehicle",
                             "--frames 1 --ad-fill 0 --ad-latency 0 --ad-length 600",
                             "--frames 1 --ad-fail show,init-throws,secondary-init,analytics-deps,analytics-send"}) {
        DataDir dir;
        auto r = runArgs(dir, std::string("--headless --data-dir @/data ") + args);
        EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.err;
    }
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
    DataDir dir;
    auto r = runArgs(dir, "--version");
    EXPECT_EQ(r.exitCode, 0);
    // Compared whole, so nothing else may be printed to the output.
    EXPECT_EQ(r.out, std::string("tightspot ") + TS_VERSION + "\n");
}

// The three runs share one data folder, so what the first stores decides what the later ones
// allow. The vehicle's number picks the pref: --vehicle 3 depends on PlayerLock3.
TEST(CommandLine, OnlyABoughtVehicleIsDriven) {
    DataDir dir;
    std::ofstream(dir.path() / "buy.txt") << "set-int PlayerLock3 1\n";
    ASSERT_EQ(runArgs(dir, "--headless --data-dir @/data --script @/buy.txt").exitCode, 0);
    std::ofstream(dir.path() / "dump.txt") << "frames 1\ndump\n";
    auto r = runArgs(dir, "--headless --data-dir @/data --level 2 --vehicle 3 --script @/dump.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["prefs"]["SelectedPlayer"], 3);
    r = runArgs(dir, "--headless --data-dir @/data --level 2 --vehicle 4 --script @/dump.txt");
    EXPECT_EQ(r.exitCode, 2);
    // Buying vehicle 3 does not open vehicle 4, and the refusal names the pref that is lacking.
    EXPECT_NE(r.err.find("\"PlayerLock4\" is not 1"), std::string::npos) << r.err;
}
