#pragma once
// Scene objects, components and the engine's per-component records are small, made by
// the thousand as a scene or a course is built and freed together when it goes. They come
// from one pool of fixed-size blocks (multiples of 16 bytes up to kLargest, 1 KB) carved one after
// the other from 64 KB chunks: an object lies next to the components made with it, with no
// allocator header between them, and freeing one is a push onto its size's free list,
// however many go at once. Freed blocks serve later ones of the same size; chunks stay for
// the run. Larger sizes, and builds under the address or thread sanitizer (which must see
// every block freed), use the global allocator. Safe from any thread.
#include <cstddef>
#include <new>

namespace ts::objectPool {

constexpr std::size_t kLargest = 1024;

void* take(std::size_t bytes);
// `bytes` as given to take().
void give(void* block, std::size_t bytes) noexcept;
// False in sanitizer builds, where every block is the global allocator's.
bool pooled();

// Class-scope allocation functions for a pooled class and everything derived from it
// (the derived size reaches delete through a virtual destructor). Classes aligned beyond
// 16 bytes go to the global allocator.
#define TS_POOLED_ALLOCATION                                                                   \
    static void* operator new(std::size_t bytes) { return ::ts::objectPool::take(bytes); }    \
    static void operator delete(void* block, std::size_t bytes) noexcept {                    \
        ::ts::objectPool::give(block, bytes);                                                  \
    }                                                                                          \
    static void* operator new(std::size_t bytes, std::align_val_t a) { return ::operator new(bytes, a); } \
    static void operator delete(void* block, std::size_t, std::align_val_t a) noexcept {       \
        ::operator delete(block, a); /* the sized form needs -fsized-deallocation in clang */ \
    }

}  // namespace ts::objectPool
