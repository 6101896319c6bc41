#include "engine/coro/FramePool.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VORN_FRAME_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_FRAME_POOL_ASAN 1
#endif
#endif
#ifdef VORN_FRAME_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define VORN_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VORN_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VORN_POISON(p, n) ((void)(p), (void)(n))
#define VORN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vorn::detail {

namespace {

// Each block starts with a header naming its class, so freeing needs no size (and does not
// trust the size a compiler passes to a frame's delete). 16 bytes keep the frame aligned as
// operator new would.
struct alignas(16) Header {
    uint32_t sizeClass;
    void* next;  // while kept
};
static_assert(sizeof(Header) == 16);

// 64-byte steps up to 2 KiB, then 512-byte steps up to 16 KiB.
constexpr std::size_t kSmallStep = 64, kSmallLimit = 2048;
constexpr std::size_t kLargeStep = 512, kLargeLimit = 16384;
constexpr uint32_t kSmallClasses = kSmallLimit / kSmallStep;
constexpr uint32_t kClasses = kSmallClasses + (kLargeLimit - kSmallLimit) / kLargeStep;
constexpr uint32_t kHeapBlock = UINT32_MAX;

uint32_t ClassOf(std::size_t total) noexcept {
    if (total <= kSmallLimit) return static_cast<uint32_t>((total + kSmallStep - 1) / kSmallStep - 1);
    if (total <= kLargeLimit)
        return kSmallClasses + static_cast<uint32_t>((total - kSmallLimit + kLargeStep - 1) / kLargeStep - 1);
    return kHeapBlock;
}

std::size_t ClassBytes(uint32_t c) noexcept {
    if (c < kSmallClasses) return (c + 1) * kSmallStep;
    return kSmallLimit + (c - kSmallClasses + 1) * kLargeStep;
}

// Trivially destructible and zero-initialised, so it stays usable while the thread ends, after
// the reaper below has released the blocks (a frame freed later goes straight to the heap).
struct Lists {
    Header* head[kClasses];
    std::size_t classBytes[kClasses];
    std::size_t keptBlocks;
    std::size_t keptBytes;
    std::size_t largest;
    bool reaperArmed;
    bool closed;
};
thread_local Lists t_lists;

struct Reaper {
    bool armed = false;
    ~Reaper() {
        Lists& l = t_lists;
        l.closed = true;
        for (uint32_t c = 0; c < kClasses; ++c) {
            Header* h = l.head[c];
            while (h) {
                VORN_UNPOISON(h, sizeof(Header));
                Header* next = static_cast<Header*>(h->next);
                ::operator delete(h);
                h = next;
            }
            l.head[c] = nullptr;
            l.classBytes[c] = 0;
        }
        l.keptBlocks = l.keptBytes = 0;
    }
};
thread_local Reaper t_reaper;

void ArmReaper(Lists& l) noexcept {
    if (l.reaperArmed) return;
    l.reaperArmed = true;
    t_reaper.armed = true;  // first use constructs it and queues its destructor for thread exit
}

}  // namespace

void* AllocateFrame(std::size_t size) {
    const std::size_t total = size + sizeof(Header);
    const uint32_t c = ClassOf(total);
    Header* h = nullptr;
    if (c == kHeapBlock) {
        h = static_cast<Header*>(::operator new(total));
    } else {
        Lists& l = t_lists;
        const std::size_t bytes = ClassBytes(c);
        if (Header* kept = l.head[c]) {
            VORN_UNPOISON(kept, bytes);
            l.head[c] = static_cast<Header*>(kept->next);
            --l.keptBlocks;
            l.keptBytes -= bytes;
            l.classBytes[c] -= bytes;
            h = kept;
        } else {
            h = static_cast<Header*>(::operator new(bytes));
            if (!l.closed) ArmReaper(l);
        }
        if (bytes > l.largest) l.largest = bytes;
    }
    h->sizeClass = c;
    h->next = nullptr;
    return h + 1;
}

void FreeFrame(void* block) noexcept {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    const uint32_t c = h->sizeClass;
    if (c == kHeapBlock) {
        ::operator delete(h);
        return;
    }
    Lists& l = t_lists;
    const std::size_t bytes = ClassBytes(c);
    if (l.closed || l.classBytes[c] + bytes > kFramePoolKeepBytes) {
        ::operator delete(h);
        return;
    }
    ArmReaper(l);
    h->next = l.head[c];
    l.head[c] = h;
    ++l.keptBlocks;
    l.keptBytes += bytes;
    l.classBytes[c] += bytes;
    VORN_POISON(h, bytes);
}

FramePoolStats ThisThreadFramePool() noexcept {
    const Lists& l = t_lists;
    FramePoolStats s{l.keptBlocks, l.keptBytes, 0, l.largest};
    for (uint32_t c = 0; c < kClasses; ++c)
        if (l.classBytes[c] > s.largestClassBytes) s.largestClassBytes = l.classBytes[c];
    return s;
}

}  // namespace vorn::detail
