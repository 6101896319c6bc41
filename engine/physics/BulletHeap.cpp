#include "engine/physics/detail/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define VORN_BULLET_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_BULLET_HEAP_ASAN 1
#endif
#endif
#ifdef VORN_BULLET_HEAP_ASAN
#include <sanitizer/asan_interface.h>
#define VORN_HEAP_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VORN_HEAP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VORN_HEAP_POISON(p, n) ((void)(p), (void)(n))
#define VORN_HEAP_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vorn::physics_detail {

namespace {

// 16 bytes before each block. `tag` sits right before the block: its top half is a value no
// user-space pointer has, which tells our blocks from those of Bullet's default allocator (it
// keeps the malloc'd pointer there). `base` is what malloc returned for a block of its own, and
// the free list's link while a class block is kept.
struct alignas(16) HeapHeader {
    void* base;
    uint64_t tag;
};
static_assert(sizeof(HeapHeader) == 16);

constexpr uint64_t kTagMark = 0xB7E5'1A0C'0000'0000ull;
constexpr uint64_t kTagMarkMask = 0xFFFF'FFFF'0000'0000ull;
constexpr uint32_t kOwnBlock = 0xFFFF;  // from malloc, freed to malloc

HeapHeader* HeapHeaderOf(void* block) noexcept { return static_cast<HeapHeader*>(block) - 1; }

// 16-byte steps to 256 bytes, then four classes per doubling up to kPooledLimit.
constexpr uint32_t kFineClasses = 16;

uint32_t HeapClassOf(std::size_t size) noexcept {
    if (size <= 256) return size == 0 ? 0 : static_cast<uint32_t>((size + 15) / 16 - 1);
    const int b = std::bit_width(size - 1) - 1;  // 2^b < size <= 2^(b+1)
    const std::size_t p = std::size_t(1) << b, quarter = p / 4;
    const std::size_t idx = (size - p + quarter - 1) / quarter;  // 1..4
    return kFineClasses + static_cast<uint32_t>(b - 8) * 4 + static_cast<uint32_t>(idx) - 1;
}

std::size_t HeapClassBytes(uint32_t c) noexcept {
    if (c < kFineClasses) return (c + 1) * 16;
    const uint32_t k = c - kFineClasses;
    const std::size_t p = std::size_t(1) << (8 + k / 4);
    return p + (k % 4 + 1) * (p / 4);
}

}  // namespace

struct BulletHeap::FreeBlock {
    FreeBlock* next;
};

// A slab's first bytes link it to the next; blocks follow.
struct BulletHeap::Slab {
    Slab* next;
    std::size_t bytes;
};

std::size_t BulletHeap::ClassBytesFor(std::size_t size) noexcept {
    return size > kPooledLimit ? 0 : HeapClassBytes(HeapClassOf(size));
}

void BulletHeap::Lock() noexcept {
    while (lock_.exchange(true, std::memory_order_acquire))
        while (lock_.load(std::memory_order_relaxed)) std::this_thread::yield();
}

void* BulletHeap::Allocate(std::size_t size, std::size_t alignment) {
    void* p = AllocateUninitialised(size, alignment);
    // Zeroed as Bullet's own allocator does, so Bullet sees the same memory either way.
    if (p) std::memset(p, 0, size);
    return p;
}

void* BulletHeap::AllocateUninitialised(std::size_t size, std::size_t alignment) {
    Lock();
    void* p = AllocateLocked(size, alignment);
    Unlock();
    return p;
}

void* BulletHeap::AllocateLocked(std::size_t size, std::size_t alignment) {
    if (alignment < 16) alignment = 16;
    if (alignment == 16 && size <= kPooledLimit && !closed_) {
        const uint32_t c = HeapClassOf(size);
        const std::size_t bytes = HeapClassBytes(c);
        HeapHeader* h;
        if (FreeBlock* kept = head_[c]) {
            h = reinterpret_cast<HeapHeader*>(kept);
            VORN_HEAP_UNPOISON(h, sizeof(HeapHeader) + bytes);
            head_[c] = reinterpret_cast<FreeBlock*>(h->base);
            --kept_;
            keptBytes_ -= bytes;
            classKept_[c] -= bytes;
        } else if (bytes <= kSlabClassLimit) {
            h = static_cast<HeapHeader*>(CutFromSlab(sizeof(HeapHeader) + bytes));
            if (!h) return nullptr;
        } else {
            h = static_cast<HeapHeader*>(std::malloc(sizeof(HeapHeader) + bytes));
            if (!h) return nullptr;
            ++heapCalls_;
        }
        h->base = nullptr;
        h->tag = kTagMark | c;
        ++live_;
        return h + 1;
    }
    // Own block from malloc: room for the header and for moving up to the alignment.
    char* base = static_cast<char*>(std::malloc(size + sizeof(HeapHeader) + alignment - 1));
    if (!base) return nullptr;
    ++heapCalls_;
    auto at = reinterpret_cast<std::uintptr_t>(base) + sizeof(HeapHeader);
    at = (at + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    HeapHeader* h = reinterpret_cast<HeapHeader*>(at) - 1;
    h->base = base;
    h->tag = kTagMark | kOwnBlock;
    ++live_;
    return h + 1;
}

bool BulletHeap::NewSlab() {
    static_assert(sizeof(Slab) == 16, "blocks after the slab's link stay 16-byte aligned");
    auto* s = static_cast<Slab*>(std::malloc(kSlabBytes));
    if (!s) return false;
    ++heapCalls_;
    // The old slab's rest becomes kept blocks, largest classes first.
    for (std::size_t left = static_cast<std::size_t>(tailEnd_ - tail_); left >= sizeof(HeapHeader) + 16;
         left = static_cast<std::size_t>(tailEnd_ - tail_)) {
        uint32_t c = HeapClassOf(std::min(left - sizeof(HeapHeader), kSlabClassLimit));
        while (HeapClassBytes(c) + sizeof(HeapHeader) > left) --c;
        const std::size_t bytes = HeapClassBytes(c);
        auto* h = reinterpret_cast<HeapHeader*>(tail_);
        tail_ += sizeof(HeapHeader) + bytes;
        VORN_HEAP_UNPOISON(h, sizeof(HeapHeader));
        h->base = head_[c];
        h->tag = kTagMark | c;
        head_[c] = reinterpret_cast<FreeBlock*>(h);
        ++kept_;
        keptBytes_ += bytes;
        classKept_[c] += bytes;
        VORN_HEAP_POISON(h, sizeof(HeapHeader) + bytes);
    }
    s->next = slabs_;
    s->bytes = kSlabBytes;
    slabs_ = s;
    ++slabCount_;
    slabBytes_ += kSlabBytes;
    tail_ = reinterpret_cast<char*>(s) + sizeof(Slab);
    tailEnd_ = reinterpret_cast<char*>(s) + kSlabBytes;
    VORN_HEAP_POISON(tail_, tailEnd_ - tail_);
    return true;
}

void BulletHeap::Reserve(std::size_t bytes) {
    Lock();
    if (!closed_ && static_cast<std::size_t>(tailEnd_ - tail_) < std::min(bytes, kSlabBytes - sizeof(Slab)))
        NewSlab();
    Unlock();
}

void* BulletHeap::CutFromSlab(std::size_t blockBytes) {
    if (static_cast<std::size_t>(tailEnd_ - tail_) < blockBytes && !NewSlab()) return nullptr;
    char* p = tail_;
    tail_ += blockBytes;
    VORN_HEAP_UNPOISON(p, blockBytes);
    return p;
}

std::size_t BulletHeap::Free(void* block) noexcept {
    Lock();
    if (block) FreeLocked(block);
    const std::size_t live = live_;
    Unlock();
    return live;
}

void BulletHeap::FreeLocked(void* block) noexcept {
    HeapHeader* h = HeapHeaderOf(block);
    const uint64_t tag = h->tag;
    if ((tag & kTagMarkMask) != kTagMark) {
        // Made by Bullet's default allocator before this heap took over: it keeps malloc's
        // pointer right before the block.
        std::free(reinterpret_cast<void**>(block)[-1]);
        return;
    }
    --live_;
    const auto c = static_cast<uint32_t>(tag & 0xFFFF);
    if (c == kOwnBlock) {
        std::free(h->base);
        return;
    }
    const std::size_t bytes = HeapClassBytes(c);
    if (bytes > kSlabClassLimit && (closed_ || classKept_[c] + bytes > kKeepLargeBytes)) {
        std::free(h);
        return;
    }
    // Slab blocks are always kept: they go back with their slab.
    h->base = head_[c];
    head_[c] = reinterpret_cast<FreeBlock*>(h);
    ++kept_;
    keptBytes_ += bytes;
    classKept_[c] += bytes;
    VORN_HEAP_POISON(h, sizeof(HeapHeader) + bytes);
}

bool BulletHeap::Release() noexcept {
    Lock();
    const bool idle = live_ == 0;
    if (idle) {
        for (uint32_t c = 0; c < kClasses; ++c) {
            const bool own = HeapClassBytes(c) > kSlabClassLimit;
            for (FreeBlock* b = head_[c]; b;) {
                HeapHeader* h = reinterpret_cast<HeapHeader*>(b);
                VORN_HEAP_UNPOISON(h, sizeof(HeapHeader));
                b = reinterpret_cast<FreeBlock*>(h->base);
                if (own) std::free(h);
            }
            head_[c] = nullptr;
            classKept_[c] = 0;
        }
        for (Slab* s = slabs_; s;) {
            VORN_HEAP_UNPOISON(s, s->bytes);
            Slab* next = s->next;
            std::free(s);
            s = next;
        }
        slabs_ = nullptr;
        tail_ = tailEnd_ = nullptr;
        kept_ = keptBytes_ = slabCount_ = slabBytes_ = 0;
    }
    Unlock();
    return idle;
}

void BulletHeap::Close() noexcept {
    Release();
    Lock();
    closed_ = true;
    Unlock();
}

BulletHeapStats BulletHeap::Stats() const noexcept {
    auto& self = const_cast<BulletHeap&>(*this);
    self.Lock();
    BulletHeapStats s{live_, kept_, keptBytes_, slabCount_, slabBytes_, heapCalls_};
    self.Unlock();
    return s;
}

// ---- the shared heap ------------------------------------------------------------------------

namespace {

BulletHeap g_sharedHeap;  // constant-initialised: usable before and after static construction
std::atomic<int> g_worlds{0};
std::atomic<bool> g_installed{false};

void* BulletHeapAlloc(size_t size, int alignment) {
    return g_sharedHeap.Allocate(size, static_cast<std::size_t>(alignment));
}

void BulletHeapRelease(void* block) {
    // The last world has ended and this was its last block: give the memory back.
    if (g_sharedHeap.Free(block) == 0 && g_worlds.load(std::memory_order_relaxed) == 0) g_sharedHeap.Release();
}

// Installed before main; at process end nothing more is kept (Bullet blocks freed later go
// straight to malloc).
struct SharedHeapInstaller {
    SharedHeapInstaller() { InstallBulletHeap(); }
    ~SharedHeapInstaller() { g_sharedHeap.Close(); }
} g_installer;

}  // namespace

BulletHeap& SharedBulletHeap() noexcept {
    return g_sharedHeap;
}

void InstallBulletHeap() noexcept {
    if (g_installed.exchange(true)) return;
    btAlignedAllocSetCustomAligned(&BulletHeapAlloc, &BulletHeapRelease);
}

void BulletHeapWorldStarted() noexcept {
    InstallBulletHeap();
    g_worlds.fetch_add(1, std::memory_order_relaxed);
}

void BulletHeapWorldEnded() noexcept {
    if (g_worlds.fetch_sub(1, std::memory_order_relaxed) == 1 && g_sharedHeap.Stats().liveBlocks == 0)
        g_sharedHeap.Release();
}

}  // namespace vorn::physics_detail
