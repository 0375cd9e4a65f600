// The real program plays wins, purchases, credits and the daily reward in its own data
// folder and is killed with SIGKILL at seeded random moments; every store it leaves must
// be one the uninterrupted run passed through (SavedGameHarness.h), never set aside.
//
// TS_KILL_RUNS (default 250) sets how many kills, TS_KILL_SEED (default 1) where the
// moments fall. The figures go to standard output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "tests/savedgame/SavedGameHarness.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace ts;
using namespace ts::test;

namespace {

// Starts the program on `script` in `dataDir`, its output thrown away.
pid_t start(const fs::path& script, const fs::path& dataDir) {
    pid_t pid = fork();
    if (pid == 0) {
        FILE* null = std::fopen("/dev/null", "w");
        if (null) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        execl(TIGHTSPOT_BIN, TIGHTSPOT_BIN, "--headless", "--data-dir", dataDir.c_str(), "--script", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool setAsideIn(const fs::path& dir) {
    if (!fs::exists(dir)) return false;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(KillTest, EveryKilledRunLeavesAStateOfTheUninterruptedRun) {
    TempDir dir;
    const fs::path script = dir / "play.txt";
    std::ofstream(script) << playScript(24);

    const Reference ref = referenceRun(script, dir / "reference");
    ASSERT_GT(ref.states.size(), 100u);
    const std::string broken = ruleBreaks(ref);
    ASSERT_TRUE(broken.empty()) << broken;

    // The program itself, uninterrupted: the same last state, and how long a run takes.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(finish(start(script, dir / "whole")), 0);
    const double wholeUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(PreferenceStore(dir / "whole" / "prefs.sqlite").values(), ref.states.back());

    const long runs = envNumber("TS_KILL_RUNS", 250);
    std::mt19937 rng(uint32_t(envNumber("TS_KILL_SEED", 1)));
    // A quarter of the kills fall in the first 60 ms (start-up, the store being made),
    // the rest anywhere in a run.
    // The moments are drawn as shares of a run's length, which follows the machine's load:
    // a run that ended before its kill shortens the estimate, one killed late lengthens it.
    std::uniform_real_distribution<double> early(0, 60000), share(0, 1.05);
    std::uniform_int_distribution<int> pick(0, 3);
    double runUs = wholeUs;
    long midRun = 0;
    std::set<size_t> seen;
    for (long n = 0; n < runs; ++n) {
        const fs::path data = dir / ("kill" + std::to_string(n));
        const bool inStartUp = pick(rng) == 0;
        const double s = share(rng);
        const double after = inStartUp ? early(rng) : s * runUs;
        const pid_t pid = start(script, data);
        std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(after));
        kill(pid, SIGKILL);
        const int status = finish(pid);
        midRun += WIFSIGNALED(status);
        if (!inStartUp && !WIFSIGNALED(status)) runUs *= 0.9;
        else if (!inStartUp && s > 0.9) runUs *= 1.02;

        SCOPED_TRACE("kill " + std::to_string(n) + " after " + std::to_string(int(after)) + " us");
        if (!fs::exists(data / "prefs.sqlite")) {
            seen.insert(0);  // killed before a store was there: the empty state
        } else {
            PreferenceStore reopened(data / "prefs.sqlite");
            EXPECT_TRUE(reopened.setAside().empty());
            EXPECT_TRUE(ref.contains(reopened.values())) << describe(reopened.values());
            for (size_t i = 0; i < ref.states.size(); ++i)
                if (ref.states[i] == reopened.values()) seen.insert(i);
        }
        EXPECT_FALSE(setAsideIn(data));
        fs::remove_all(data);
    }
    std::printf("kill test: %ld kills (%ld mid-run), %zu of %zu reference states met, run %.0f ms (%.0f ms at the end)\n", runs, midRun,
                seen.size(), ref.states.size(), wholeUs / 1000, runUs / 1000);
    // Not vacuous: most kills land while the program runs.
    EXPECT_GT(midRun, runs / 2);
}
