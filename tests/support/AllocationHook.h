// Counts every heap allocation of the process: all forms of operator new and the C allocation
// functions (malloc, calloc, realloc, aligned forms), which the standard library, SQLite and
// the other C libraries use directly.
//
// Include it in exactly one source file of an executable, outside any namespace:
//   #include "support/AllocationHook.h"
//   VORN_ALLOCATION_HOOK()
//   ... const long before = vorn::test::Allocations(); ... Allocations() - before
//
// A sanitizer build keeps its own allocator (it intercepts malloc), so there the hook is left
// out and `AllocationHookActive()` is false: callers skip with that reason.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
#define VORN_ALLOCATION_HOOK_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VORN_ALLOCATION_HOOK_OFF 1
#endif
#endif

namespace vorn::test {

inline std::atomic<long> g_allocationCount{0};
inline std::atomic<bool> g_traceNext{false};

inline long Allocations() { return g_allocationCount.load(std::memory_order_relaxed); }
// The next allocation writes its call stack to stderr (once), naming what allocated.
void TraceNextAllocation();

#ifdef VORN_ALLOCATION_HOOK_OFF
constexpr bool AllocationHookActive() { return false; }
#else
constexpr bool AllocationHookActive() { return true; }
#endif

}  // namespace vorn::test

#ifdef VORN_ALLOCATION_HOOK_OFF
#define VORN_ALLOCATION_HOOK() \
    void vorn::test::TraceNextAllocation() {}
#else
#include <execinfo.h>

// glibc's own entry points: the replacements below forward to them.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace vorn::test::detail {
inline void Count() {
    g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (g_traceNext.load(std::memory_order_relaxed) && g_traceNext.exchange(false)) {
        void* frames[40];
        const int n = backtrace(frames, 40);
        backtrace_symbols_fd(frames, n, 2);
    }
}
inline void* Aligned(std::size_t align, std::size_t n) {
    return __libc_memalign(align < alignof(std::max_align_t) ? alignof(std::max_align_t) : align, n ? n : 1);
}
inline void* NewOrThrow(std::size_t n) {
    Count();
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
inline void* NewAlignedOrThrow(std::size_t n, std::align_val_t a) {
    Count();
    if (void* p = Aligned(static_cast<std::size_t>(a), n)) return p;
    throw std::bad_alloc();
}
}  // namespace vorn::test::detail

#define VORN_ALLOCATION_HOOK()                                                                                  \
    void vorn::test::TraceNextAllocation() {                                                                    \
        void* warm[1];                                                                                          \
        backtrace(warm, 1); /* loads the unwinder now, not inside the traced allocation */                    \
        g_traceNext = true;                                                                                     \
    }                                                                                                           \
    extern "C" void* malloc(std::size_t n) {                                                                    \
        vorn::test::detail::Count();                                                                            \
        return __libc_malloc(n);                                                                                \
    }                                                                                                           \
    extern "C" void* calloc(std::size_t n, std::size_t s) {                                                     \
        vorn::test::detail::Count();                                                                            \
        return __libc_calloc(n, s);                                                                             \
    }                                                                                                           \
    extern "C" void* realloc(void* p, std::size_t n) {                                                          \
        vorn::test::detail::Count();                                                                            \
        return __libc_realloc(p, n);                                                                            \
    }                                                                                                           \
    extern "C" void* memalign(std::size_t a, std::size_t n) {                                                   \
        vorn::test::detail::Count();                                                                            \
        return __libc_memalign(a, n);                                                                           \
    }                                                                                                           \
    extern "C" void* aligned_alloc(std::size_t a, std::size_t n) {                                              \
        vorn::test::detail::Count();                                                                            \
        return __libc_memalign(a, n);                                                                           \
    }                                                                                                           \
    extern "C" int posix_memalign(void** out, std::size_t a, std::size_t n) {                                   \
        vorn::test::detail::Count();                                                                            \
        void* p = __libc_memalign(a, n);                                                                        \
        if (!p) return 12; /* ENOMEM */                                                                         \
        *out = p;                                                                                               \
        return 0;                                                                                               \
    }                                                                                                           \
    extern "C" void free(void* p) { __libc_free(p); }                                                          \
    void* operator new(std::size_t n) { return vorn::test::detail::NewOrThrow(n); }                             \
    void* operator new[](std::size_t n) { return vorn::test::detail::NewOrThrow(n); }                           \
    void* operator new(std::size_t n, const std::nothrow_t&) noexcept {                                         \
        vorn::test::detail::Count();                                                                            \
        return __libc_malloc(n ? n : 1);                                                                        \
    }                                                                                                           \
    void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {                                       \
        vorn::test::detail::Count();                                                                            \
        return __libc_malloc(n ? n : 1);                                                                        \
    }                                                                                                           \
    void* operator new(std::size_t n, std::align_val_t a) { return vorn::test::detail::NewAlignedOrThrow(n, a); } \
    void* operator new[](std::size_t n, std::align_val_t a) {                                                   \
        return vorn::test::detail::NewAlignedOrThrow(n, a);                                                     \
    }                                                                                                           \
    void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {                     \
        vorn::test::detail::Count();                                                                            \
        return vorn::test::detail::Aligned(static_cast<std::size_t>(a), n);                                     \
    }                                                                                                           \
    void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {                   \
        vorn::test::detail::Count();                                                                            \
        return vorn::test::detail::Aligned(static_cast<std::size_t>(a), n);                                     \
    }                                                                                                           \
    void operator delete(void* p) noexcept { __libc_free(p); }                                                  \
    void operator delete[](void* p) noexcept { __libc_free(p); }                                                \
    void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }                                     \
    void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }                                   \
    void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }                           \
    void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }                         \
    void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }                                \
    void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }                              \
    void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }                   \
    void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }                 \
    void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }         \
    void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }

#endif
