// The network answer: asked once on the caller's thread, then given at once, and asked
// again off that thread once it is old.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/NetworkWatch.h"

using namespace std::chrono_literals;

namespace {

struct FakeNetwork {
    std::atomic<bool> up{true};
    std::atomic<int> asked{0};
    std::atomic<bool> askedOnCaller{false};
    std::thread::id caller = std::this_thread::get_id();
    bool ask() {
        ++asked;
        if (std::this_thread::get_id() == caller) askedOnCaller = true;
        return up.load();
    }
};

// Waits (up to two seconds) for `done`.
template <class F>
bool eventually(F done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(1ms);
    return done();
}

}  // namespace

TEST(NetworkWatch, FirstAnswerIsAskedThenFreshOnesComeFromItsThread) {
    FakeNetwork sys;
    {
        ts::NetworkWatch watch([&] { return sys.ask(); }, 20ms);
        EXPECT_TRUE(watch.reachable());
        EXPECT_EQ(sys.asked, 1);
        EXPECT_TRUE(sys.askedOnCaller);
        sys.askedOnCaller = false;

        // Young answers are given as they are.
        sys.up = false;
        EXPECT_TRUE(watch.reachable());
        EXPECT_EQ(sys.asked, 1);

        // An old one is still given at once, and asked again off the caller's thread.
        std::this_thread::sleep_for(30ms);
        EXPECT_TRUE(watch.reachable());
        EXPECT_TRUE(eventually([&] { return !watch.reachable(); }));
        EXPECT_GE(sys.asked, 2);
        EXPECT_FALSE(sys.askedOnCaller);

        sys.up = true;
        EXPECT_TRUE(eventually([&] { return watch.reachable(); }));
    }
    // Gone with the watch: nothing asks any more.
    const int asked = sys.asked;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(sys.asked, asked);
}
