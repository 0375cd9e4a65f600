#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/Component.h"
#include "platform/ObjectPool.h"

using namespace ts;

namespace {

bool alignedTo(const void* p, size_t a) { return reinterpret_cast<uintptr_t>(p) % a == 0; }

struct WideComponent : Component {
    alignas(64) unsigned char bytes[64];
};

}  // namespace

// Blocks of every size are 16-byte aligned and never overlap while taken; a freed block
// serves the next one of its size class; sizes past the largest and over-aligned classes
// still get memory of their own, aligned as they ask.
TEST(ObjectPool, BlocksAreAlignedApartAndReused) {
    struct Taken { unsigned char* at; size_t bytes; };
    std::vector<Taken> taken;
    for (size_t bytes : {1, 15, 16, 17, 72, 160, 392, 511, 512, 513, 4096})
        for (int i = 0; i < 300; ++i) {
            auto* p = static_cast<unsigned char*>(objectPool::take(bytes));
            ASSERT_TRUE(alignedTo(p, 16)) << bytes;
            std::memset(p, int(taken.size() % 251), bytes);
            taken.push_back({p, bytes});
        }
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t k = 0; k < taken[i].bytes; ++k)
            ASSERT_EQ(taken[i].at[k], i % 251) << "block " << i << " of " << taken[i].bytes << " bytes was overwritten";
    for (auto& t : taken) objectPool::give(t.at, t.bytes);
    void* again = objectPool::take(392);
    if (objectPool::pooled()) {
        EXPECT_EQ(again, taken[taken.size() - 1 - 300 * 4].at) << "the last 392-byte block freed serves the next";
    }
    objectPool::give(again, 392);

    auto wide = std::make_unique<WideComponent>();
    EXPECT_TRUE(alignedTo(wide.get(), 64));
}

// Objects made and freed on several threads at once never share a block.
TEST(ObjectPool, ThreadsTakeAndGiveAtOnce) {
    auto work = [](unsigned char mark, bool& ok) {
        std::vector<unsigned char*> mine;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 50; ++i) {
                auto* p = static_cast<unsigned char*>(objectPool::take(48));
                std::memset(p, mark, 48);
                mine.push_back(p);
            }
            for (auto* p : mine)
                for (int k = 0; k < 48; ++k) ok = ok && p[k] == mark;
            for (auto* p : mine) objectPool::give(p, 48);
            mine.clear();
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work, static_cast<unsigned char>(t + 1), std::ref(ok[t]));
    for (auto& t : threads) t.join();
    for (bool o : ok) EXPECT_TRUE(o);
}
