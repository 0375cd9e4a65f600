#pragma once
// Bullet's objects (bodies, shapes, broadphase entries, tree nodes) come from the engine's
// object pool: a course's colliders lie next to each other, and a course going frees
// them without the heap's bookkeeping.
#include <cstddef>

namespace ts::bullet {

// Bullet's aligned allocation functions. Each block carries a 16-byte header with its
// size and a mark; release() hands a block without the mark (made by Bullet's own
// allocator before ours was installed) back the way Bullet's allocator would.
void* allocate(std::size_t bytes, int alignment);
void release(void* block);
// Makes them Bullet's, once per run (the first physics world does).
void useEnginePool();

}  // namespace ts::bullet
