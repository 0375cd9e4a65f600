// Ten thousand scene loads in one process, as a long session plays them: the menu, then a
// level (all hundred in turn), then the menu again, with a store on disk. Once the first
// loads have filled what is meant to fill (generated pictures and meshes, the log and the
// ad record, which keep their last 10,000 entries), the heap may not grow by more than 1 MB
// over the remaining 6,000: a leak of 170 bytes a load fails it.
//
// TS_SOAK_LOADS (default 10000) sets the number of loads; the figures go to standard output.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>

#include "app/GameSetup.h"
#include "content/Scenes.h"
#include "engine/core/Runtime.h"
#include "tests/support/TempDir.h"

using namespace ts;

namespace {

size_t heapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

}  // namespace

TEST(Soak, TenThousandSceneLoadsDoNotGrowTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap figures are the address sanitizer's here; its leak check covers this build";
#endif
    const long loads = envNumber("TS_SOAK_LOADS", 10000);
    // The ad record fills in the first loads (a call or two a load, up to its 10,000).
    const long warmUp = loads * 2 / 5;
    test::TempDir dir;
    game::Setup setup;
    setup.dataDir = dir.path();
    game::Session session(setup);
    Runtime& rt = session.runtime();

    size_t atWarmUp = 0, highest = 0;
    for (long n = 0; n < loads; ++n) {
        if (n % 2 == 0) {
            rt.requestLoad(content::kMenuScene, false);
        } else {
            game::setLevelNo(int((n / 2) % 100) + 1);
            rt.requestLoad(content::kDrivingScene, false);
        }
        for (int f = 0; f < 3; ++f) rt.frame(1.0 / 60);  // the load, the start steps, one more frame
        ASSERT_EQ(rt.currentScene(), n % 2 == 0 ? content::kMenuScene : content::kDrivingScene);
        if (n + 1 == warmUp) atWarmUp = heapInUse();
        if (n + 1 > warmUp) highest = std::max(highest, heapInUse());
    }
    const size_t end = heapInUse();
    const double growthMB = (double(highest) - double(atWarmUp)) / (1 << 20);
    std::printf("soak: %ld scene loads, heap %.1f MB after %ld (warm-up), at most %.1f MB after, %.1f MB at the end: "
                "growth %.3f MB\n",
                loads, double(atWarmUp) / (1 << 20), warmUp, double(highest) / (1 << 20), double(end) / (1 << 20),
                growthMB);
    EXPECT_LE(growthMB, 1.0);
}
