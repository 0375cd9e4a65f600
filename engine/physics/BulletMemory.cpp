#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/ObjectPool.h"

namespace ts::bullet {

namespace {

// No pointer has these bits: a block of ours is told from one of Bullet's own allocator,
// which keeps the pointer malloc gave it in the same place.
constexpr std::uint64_t kMark = 0xB0D1E5F00DB10C5Cull;

struct alignas(16) Header {
    std::size_t bytes;  // the whole block, header included
    std::uint64_t mark;
};

}  // namespace

void* allocate(std::size_t bytes, int alignment) {
    const std::size_t total = bytes + sizeof(Header);
    void* block = alignment > 16 ? ::operator new(total + std::size_t(alignment), std::align_val_t(alignment))
                                 : objectPool::take(total);
    if (alignment > 16) {
        // Rare (Bullet asks for 16): the header sits just before an aligned start.
        auto* base = static_cast<char*>(block);
        auto* user = base + std::size_t(alignment);
        auto* h = reinterpret_cast<Header*>(user) - 1;
        h->bytes = 0;  // not the pool's
        h->mark = kMark;
        reinterpret_cast<void**>(h)[-1] = base;
        reinterpret_cast<std::size_t*>(h)[-2] = std::size_t(alignment);
        return user;
    }
    auto* h = static_cast<Header*>(block);
    h->bytes = total;
    h->mark = kMark;
    return h + 1;
}

void release(void* block) {
    if (!block) return;
    auto* h = static_cast<Header*>(block) - 1;
    if (h->mark != kMark) {
        // Made by Bullet's default allocator: the pointer malloc gave sits just before.
        std::free(static_cast<void**>(block)[-1]);
        return;
    }
    if (h->bytes == 0) {
        void* base = reinterpret_cast<void**>(h)[-1];
        const auto alignment = reinterpret_cast<std::size_t*>(h)[-2];
        ::operator delete(base, std::align_val_t(alignment));
        return;
    }
    objectPool::give(h, h->bytes);
}

void useEnginePool() {
    static const bool installed = (btAlignedAllocSetCustomAligned(allocate, release), true);
    (void)installed;
}

}  // namespace ts::bullet
