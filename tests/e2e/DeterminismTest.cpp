// One script, physics driving included, gives the same dumps to the byte: run after run,
// and in processes running side by side (each with a data folder of its own).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Run.h"

using e2e::DataDir;

namespace {

// The built-in driver along the course, then manual driving with steering, the
// handbrake and reverse until the car runs into the props; a dump after each part.
const char* kDrive = R"(set-int TotalCash 100
level 12
load 2
frames 1
wait 2.5
autopilot on
wait 12
dump
autopilot off
drive 1 0.6 1.2
handbrake on
drive 0.3 -0.5 0.6
handbrake off
drive -1 0 0.8
drive 1 -1 2
dump
wait 3
dump
)";
}  // namespace

TEST(Determinism, DrivingGivesTheSameDumpsInEveryRunAndSideBySide) {
    DataDir first;
    const e2e::Result reference = e2e::run(first, kDrive);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    ASSERT_EQ(reference.dumps.size(), 3u);
    // The car drove and physics had its say, or the test would prove nothing.
    ASSERT_FALSE(reference.dumps[0]["vehicle"].is_null());
    EXPECT_GT(reference.dumps[0]["vehicle"]["speed"].get<double>(), 5.0);
    EXPECT_NE(reference.dumps[0]["vehicle"]["position"], reference.dumps[1]["vehicle"]["position"]);

    DataDir again;
    EXPECT_EQ(e2e::run(again, kDrive).out, reference.out) << "a second run differs";

    constexpr int kSideBySide = 8;
    std::vector<std::unique_ptr<DataDir>> dirs;
    std::vector<e2e::Result> results(kSideBySide);
    std::vector<std::thread> runs;
    for (int i = 0; i < kSideBySide; ++i) dirs.push_back(std::make_unique<DataDir>());
    for (int i = 0; i < kSideBySide; ++i)
        runs.emplace_back([&, i] { results[size_t(i)] = e2e::run(*dirs[size_t(i)], kDrive); });
    for (auto& t : runs) t.join();
    for (int i = 0; i < kSideBySide; ++i) {
        EXPECT_EQ(results[size_t(i)].exitCode, 0) << results[size_t(i)].err;
        EXPECT_TRUE(results[size_t(i)].out == reference.out) << "side-by-side run " << i << " differs";
    }
}
