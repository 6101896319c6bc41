// Bullet's memory: every allocation Bullet makes (arrays of pairs, manifolds, solver pools,
// broadphase nodes, shapes) goes through one recycling heap of size classes, so that an array
// growing while objects meet, or a pair's algorithm made and dropped, reuses a block freed
// earlier instead of going to malloc.
//
//   BulletHeap heap;                       // or SharedBulletHeap(), which Bullet uses
//   void* p = heap.Allocate(100, 16);      // 16-byte aligned, from the 112-byte class
//   heap.Free(p);                          // back on its class's list for the next request
//
// Small blocks (up to kSlabClassLimit) are cut from slabs of kSlabBytes, so even a block of a
// size never seen before rarely calls malloc; the slabs taken are bounded by the peak of the
// live small blocks (plus the rest of a slab left behind by Reserve). Larger blocks up to kPooledLimit come from malloc one by one
// and up to kKeepLargeBytes of each class are kept; bigger ones go to malloc and back. All of it
// goes back to malloc on Release(), which the shared heap does when the last world has ended and
// no block is out, and at process end.
//
// Threads: Bullet runs on the thread that steps the world (the main thread in the game, a test's
// thread in tests). A short spin lock guards each call, so a world on another thread is safe too.
// Under AddressSanitizer kept blocks are poisoned, so a read of a freed Bullet block is reported.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vorn::physics_detail {

inline constexpr std::size_t kSlabBytes = std::size_t(1) << 20;
inline constexpr std::size_t kSlabClassLimit = std::size_t(64) << 10;
inline constexpr std::size_t kPooledLimit = std::size_t(1) << 20;
inline constexpr std::size_t kKeepLargeBytes = std::size_t(4) << 20;

struct BulletHeapStats {
    std::size_t liveBlocks = 0;  // handed out and not freed
    std::size_t keptBlocks = 0;  // on the free lists
    std::size_t keptBytes = 0;
    std::size_t slabs = 0;
    std::size_t slabBytes = 0;
    std::size_t heapCalls = 0;  // mallocs made for slabs and large blocks since the start
};

class BulletHeap {
public:
    static constexpr int kClasses = 64;

    // Zero-initialised and trivially destructible, so the shared heap is usable during static
    // construction and after its owner's destructor has run (it then forwards to malloc).
    constexpr BulletHeap() = default;
    BulletHeap(const BulletHeap&) = delete;
    BulletHeap& operator=(const BulletHeap&) = delete;

    // Zeroed, as Bullet's own allocator gives them; null when malloc fails. `alignment` is a
    // power of two; up to 16 the block comes from its class's list.
    void* Allocate(std::size_t size, std::size_t alignment = 16);
    void* AllocateUninitialised(std::size_t size, std::size_t alignment = 16);
    // Also takes blocks made by Bullet's own default allocator (installed before this heap).
    // Returns how many blocks are still out.
    std::size_t Free(void* block) noexcept;
    // Makes sure `bytes` of slab are ready to cut, taking a new slab now if not: called when
    // objects join a world, so growth in the frames after needs no malloc. The old slab's rest
    // is cut into blocks for the free lists.
    void Reserve(std::size_t bytes);
    // Gives every slab and kept block back to malloc when no block is out; false otherwise.
    bool Release() noexcept;
    // After this, the heap keeps nothing: new blocks go to malloc and back (used at process end).
    void Close() noexcept;
    BulletHeapStats Stats() const noexcept;

    // Payload bytes of the class serving `size` (what a block can hold), 0 past kPooledLimit.
    static std::size_t ClassBytesFor(std::size_t size) noexcept;

private:
    struct FreeBlock;
    struct Slab;
    void* AllocateLocked(std::size_t size, std::size_t alignment);
    void FreeLocked(void* block) noexcept;
    void* CutFromSlab(std::size_t blockBytes);
    bool NewSlab();
    void Lock() noexcept;
    void Unlock() noexcept { lock_.store(false, std::memory_order_release); }

    std::atomic<bool> lock_{false};
    bool closed_ = false;
    FreeBlock* head_[kClasses] = {};
    std::size_t classKept_[kClasses] = {};
    Slab* slabs_ = nullptr;  // newest first; the first has the unused tail
    char* tail_ = nullptr;
    char* tailEnd_ = nullptr;
    std::size_t live_ = 0;
    std::size_t kept_ = 0;
    std::size_t keptBytes_ = 0;
    std::size_t slabCount_ = 0;
    std::size_t slabBytes_ = 0;
    std::size_t heapCalls_ = 0;
};

// For the physics layer's own lists, which grow as pairs and contacts do: the same heap.
template <class T>
struct BulletHeapAllocator {
    using value_type = T;
    BulletHeapAllocator() noexcept = default;
    template <class U>
    BulletHeapAllocator(const BulletHeapAllocator<U>&) noexcept {}
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t) noexcept;
    template <class U>
    bool operator==(const BulletHeapAllocator<U>&) const noexcept {
        return true;
    }
};
template <class T>
using HeapList = std::vector<T, BulletHeapAllocator<T>>;

// The heap Bullet allocates from once InstallBulletHeap has run.
BulletHeap& SharedBulletHeap() noexcept;
// Routes Bullet's allocations to the shared heap (once per process; later calls do nothing).
// Done at start-up, so raw Bullet code (benchmarks' baselines) and worlds share one allocator.
void InstallBulletHeap() noexcept;
// Worlds count themselves in and out: when the last one has ended, the shared heap is released
// as soon as no Bullet block is out any more.
void BulletHeapWorldStarted() noexcept;
void BulletHeapWorldEnded() noexcept;

template <class T>
T* BulletHeapAllocator<T>::allocate(std::size_t n) {
    static_assert(alignof(T) <= 16, "the heap's classes are 16-byte aligned");
    if (n > std::size_t(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
    void* p = SharedBulletHeap().AllocateUninitialised(n * sizeof(T), 16);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
}
template <class T>
void BulletHeapAllocator<T>::deallocate(T* p, std::size_t) noexcept {
    SharedBulletHeap().Free(p);
}

}  // namespace vorn::physics_detail
