#include "platform/ObjectPool.h"

#include <atomic>
#include <cstdint>

namespace ts::objectPool {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kSizes = kLargest / kGrain;
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kPrefetchBytes = 512;

struct Block {
    Block* next;
};

// Each chunk starts with a link to the one before, so every chunk stays reachable.
struct alignas(16) ChunkHead {
    ChunkHead* previous;
};

struct Pool {
    std::atomic_flag busy;
    Block* free[kSizes] = {};
    char* at = nullptr;  // the rest of the newest chunk
    char* end = nullptr;
    ChunkHead* chunks = nullptr;
};

constinit Pool g_pool;

struct Hold {
    Hold() {
        while (g_pool.busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Hold() { g_pool.busy.clear(std::memory_order_release); }
};

}  // namespace

bool pooled() { return kPooled; }

void* take(std::size_t bytes) {
    if (!kPooled || bytes > kLargest) return ::operator new(bytes);
    const std::size_t size = bytes == 0 ? 0 : (bytes - 1) / kGrain;  // the size's index
    const std::size_t rounded = (size + 1) * kGrain;
    Hold hold;
    if (Block* b = g_pool.free[size]) {
        g_pool.free[size] = b->next;
        // The next block of this size is wanted soon (many are made in a row) and has
        // long left the cache: fetched now (its first lines, for writing), its link and
        // most of what its constructor writes are there when it is taken.
        if (const char* next = reinterpret_cast<const char*>(b->next))
            for (std::size_t at = 0; at < rounded && at < kPrefetchBytes; at += 64) __builtin_prefetch(next + at, 1);
        return b;
    }
    if (std::size_t(g_pool.end - g_pool.at) < rounded) {
        // The rest of the old chunk (under kLargest bytes) is left unused.
        auto* head = static_cast<ChunkHead*>(::operator new(kChunk));
        head->previous = g_pool.chunks;
        g_pool.chunks = head;
        g_pool.at = reinterpret_cast<char*>(head) + sizeof(ChunkHead);
        g_pool.end = reinterpret_cast<char*>(head) + kChunk;
    }
    void* block = g_pool.at;
    g_pool.at += rounded;
    return block;
}

void give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!kPooled || bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t size = bytes == 0 ? 0 : (bytes - 1) / kGrain;
    Hold hold;
    auto* b = static_cast<Block*>(block);
    b->next = g_pool.free[size];
    g_pool.free[size] = b;
}

}  // namespace ts::objectPool
