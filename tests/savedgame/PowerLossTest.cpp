// The game's store on a disk that loses power: the play script runs in this process on
// the crash VFS (CrashVfs.h), which cuts the power at a seeded random write, sync,
// truncation or deletion and keeps the disk as the cut leaves it. Every image, reopened,
// must be a state of the uninterrupted run (SavedGameHarness.h), never set aside. Normal
// sync may lose the newest commits to a cut; it never half-applies one.
//
// TS_POWERLOSS_RUNS (default 100) sets how many cuts, TS_POWERLOSS_SEED (default 1) where
// they fall and what they keep. The figures go to standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "tests/savedgame/CrashVfs.h"
#include "tests/savedgame/SavedGameHarness.h"
#include "tests/support/RunWide.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace ts;
using namespace ts::test;

namespace {

std::function<std::unique_ptr<PreferenceStore>()> storeOnCrashDisk(const fs::path& file) {
    return [file] {
        StoreOptions o;
        o.vfs = CrashVfs::kName;
        o.quietBeforeSync = std::chrono::milliseconds(0);  // the log synced after every commit, as in slow play
        return std::make_unique<PreferenceStore>(file, o);
    };
}

}  // namespace

TEST(PowerLossTest, EveryCutLeavesAStateOfTheRunNeverSetAside) {
    CrashVfs::install();
    TempDir dir;
    const fs::path script = dir / "play.txt";
    std::ofstream(script) << playScript(10);

    CrashVfs::arm(0, dir / "disk", {}, 0);
    const Reference ref = referenceRun(script, dir / "data", storeOnCrashDisk(dir / "disk" / "prefs.sqlite"));
    resetRunWide();
    const long events = CrashVfs::events();
    ASSERT_GT(ref.states.size(), 40u);
    ASSERT_GT(events, 40);
    const std::string broken = ruleBreaks(ref);
    ASSERT_TRUE(broken.empty()) << broken;

    const long runs = envNumber("TS_POWERLOSS_RUNS", 100);
    const uint32_t seed = uint32_t(envNumber("TS_POWERLOSS_SEED", 1));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> point(1, events);
    long cut = 0, empty = 0;
    std::set<size_t> seen;
    for (long n = 0; n < runs; ++n) {
        const fs::path disk = dir / ("disk" + std::to_string(n)), image = dir / ("image" + std::to_string(n));
        const long at = point(rng);
        SCOPED_TRACE("cut " + std::to_string(n) + " at event " + std::to_string(at) + " of " + std::to_string(events));
        CrashVfs::arm(at, disk, image, seed * 7919u + uint32_t(n));
        referenceRun(script, dir / ("data" + std::to_string(n)), storeOnCrashDisk(disk / "prefs.sqlite"));
        resetRunWide();
        if (!CrashVfs::crashed()) continue;  // this run had fewer events (the folding thread's timing)
        ++cut;
        ASSERT_EQ(CrashVfs::lastError(), "");
        if (!fs::exists(image / "prefs.sqlite")) {
            ++empty;  // cut before the new store was renamed into place
            seen.insert(0);
        } else {
            PreferenceStore reopened(image / "prefs.sqlite");
            EXPECT_TRUE(reopened.setAside().empty());
            EXPECT_TRUE(ref.contains(reopened.values())) << describe(reopened.values());
            for (size_t i = 0; i < ref.states.size(); ++i)
                if (ref.states[i] == reopened.values()) seen.insert(i);
        }
        fs::remove_all(disk);
        fs::remove_all(image);
        fs::remove_all(dir / ("data" + std::to_string(n)));
    }
    std::printf("power-loss test: %ld cuts of %ld runs over %ld events a run, %ld before the store existed, "
                "%zu of %zu reference states met\n",
                cut, runs, events, empty, seen.size(), ref.states.size());
    EXPECT_GT(cut, runs / 2);
}
