// The writer that takes file writes off the game's thread: its jobs run on its own
// thread in the order they were posted, drain() waits for them, and nothing posted is
// lost when it goes.
#include "engine/core/BackgroundWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

TEST(BackgroundWriter, RunsJobsInPostingOrderOnItsOwnThreadAndLosesNoneWhenItGoes) {
    std::vector<int> done;  // written by the writer's thread only, read after drain or its end
    std::thread::id ran;
    std::atomic<bool> release{false};
    {
        ts::BackgroundWriter w;
        EXPECT_EQ(w.threadId(), std::thread::id()) << "no thread before the first job";
        // The first job holds the writer while the others queue up behind it.
        w.post([&] {
            ran = std::this_thread::get_id();
            while (!release) std::this_thread::sleep_for(std::chrono::microseconds(50));
            done.push_back(0);
        });
        for (int i = 1; i < 100; ++i) w.post([&done, i] { done.push_back(i); });
        release = true;
        w.drain();
        ASSERT_EQ(done.size(), 100u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(done[size_t(i)], i);
        EXPECT_NE(ran, std::this_thread::get_id());
        EXPECT_EQ(ran, w.threadId());

        // Jobs still waiting when the writer goes run before its destructor returns.
        release = false;
        w.post([&] {
            while (!release) std::this_thread::sleep_for(std::chrono::microseconds(50));
        });
        for (int i = 100; i < 150; ++i) w.post([&done, i] { done.push_back(i); });
        release = true;
    }
    ASSERT_EQ(done.size(), 150u);
    EXPECT_EQ(done.back(), 149);
}
