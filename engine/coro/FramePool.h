// Coroutine frames and routine records from per-thread free lists of size classes, so that a
// routine started in a steady frame reuses the block of one that ended before instead of going
// to the heap. Freed blocks are kept (up to kFramePoolKeepBytes of each class a thread, so a
// burst of one size cannot crowd out the others) and released when
// their thread ends. Blocks above the largest class go to the heap as usual.
//
// A frame may be freed on another thread than the one that allocated it (a task finished on a
// worker): the block then joins the freeing thread's lists. Under AddressSanitizer kept blocks
// are poisoned, so a resumed or read dead frame is still reported.
#pragma once

#include <cstddef>
#include <new>

namespace vorn::detail {

inline constexpr std::size_t kFramePoolKeepBytes = std::size_t(1) << 20;

void* AllocateFrame(std::size_t size);
void FreeFrame(void* block) noexcept;

struct FramePoolStats {
    std::size_t keptBlocks = 0;  // free blocks waiting on this thread's lists
    std::size_t keptBytes = 0;
    std::size_t largestClassBytes = 0;  // kept in the fullest class
    std::size_t largest = 0;     // the largest request served from the lists
};
FramePoolStats ThisThreadFramePool() noexcept;

// Allocator for std::allocate_shared (routine records): the same lists.
template <class T>
struct FrameAllocator {
    using value_type = T;
    FrameAllocator() noexcept = default;
    template <class U>
    FrameAllocator(const FrameAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateFrame(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { FreeFrame(p); }
    template <class U>
    bool operator==(const FrameAllocator<U>&) const noexcept {
        return true;
    }
};

// Mixed into promise types: the frame is allocated through the pool.
struct PooledFrame {
    static void* operator new(std::size_t size) { return AllocateFrame(size); }
    static void operator delete(void* block) noexcept { FreeFrame(block); }
};

}  // namespace vorn::detail
