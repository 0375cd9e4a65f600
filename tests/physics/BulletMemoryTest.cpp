#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/physics/BulletMemory.h"

using namespace ts;

// Blocks of any size and alignment come back aligned and whole, and a block made the way
// Bullet's own allocator makes one (before the engine's was installed) is released the
// same way, not taken for one of ours.
TEST(BulletMemory, BlocksOfEverySizeAndAForeignOneAreReleased) {
    for (std::size_t bytes : {1, 48, 744, 1008, 1009, 5000})
        for (int alignment : {16, 64}) {
            auto* p = static_cast<unsigned char*>(bullet::allocate(bytes, alignment));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::uintptr_t(alignment), 0u) << bytes;
            std::memset(p, 0xAB, bytes);
            bullet::release(p);
        }
    // Bullet's default: malloc'd with room for the pointer it keeps just before the block.
    void* real = std::malloc(64 + sizeof(void*) + 15);
    auto at = (reinterpret_cast<std::uintptr_t>(real) + sizeof(void*) + 15) & ~std::uintptr_t(15);
    reinterpret_cast<void**>(at)[-1] = real;
    bullet::release(reinterpret_cast<void*>(at));  // a leak or a bad free shows under the sanitizers
    bullet::release(nullptr);
}
