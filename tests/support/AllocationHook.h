// Counts every heap allocation of the process: all forms of operator new and the C allocation
// functions (malloc, calloc, realloc, aligned forms), which the standard library, SQLite and
// the other C libraries use directly.
//
// Include it in exactly one source file of an executable, outside any namespace:
//   #include "support/AllocationHook.h"
//   VORN_ALLOCATION_HOOK()
//   ... const long before = vorn::test::Allocations(); ... Allocations() - before
//
// To find what allocates, record the call stacks of a stretch of frames and print them
// grouped, most frequent first, named through addr2line when it is installed:
//   StartRecordingAllocations(); ... StopRecordingAllocations(); std::string r = RecordedAllocations();
//
// A sanitizer build keeps its own allocator (it intercepts malloc), so there the hook is left
// out and `AllocationHookActive()` is false: callers skip with that reason.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
#define VORN_ALLOCATION_HOOK_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
// The __has_feature test is nested because a compiler without it could not parse the call, even
// after a false defined() in the same condition.
#define VORN_ALLOCATION_HOOK_OFF 1
#endif
#endif

namespace vorn::test {

// Being inline, this is one counter for all source files that include the header. It is set to
// zero before dynamic initialisation starts, so allocations made by static constructors are
// counted and not wiped later.
inline std::atomic<long> g_allocationCount{0};
inline std::atomic<bool> g_traceNext{false};

// Covers all threads, so a difference between two readings includes what other threads allocated
// meanwhile. Relaxed order is enough because the number guards no other data.
inline long Allocations() { return g_allocationCount.load(std::memory_order_relaxed); }
// The next allocation writes its call stack to stderr (once), naming what allocated.
void TraceNextAllocation();

// Call stacks of the allocations between Start and Stop (the first kMaxRecorded of them),
// kept in fixed storage so that recording allocates nothing itself.
constexpr int kMaxRecorded = 4096;
// Includes the two hook frames that the report drops, so at most 26 are shown. backtrace() stores
// the innermost frames first, so a deeper stack loses its outermost callers.
constexpr int kRecordedDepth = 28;
// `tag` (a frame number, say) is kept with each stack recorded until the next Start.
void StartRecordingAllocations(long tag = 0);
void StopRecordingAllocations();
// Recording again after a Stop keeps what was recorded so far.
void ResumeRecordingAllocations(long tag);
// Forgets the stacks recorded last under `tag`.
void DropRecordedAllocations(long tag);
// Counts attempts, not stored stacks: after 5000 allocations while recording it returns 5000
// although 4096 were kept.
int RecordedAllocationCount();
// The recorded stacks grouped by identical stack, each with its count and frames.
std::string RecordedAllocations();

#ifdef VORN_ALLOCATION_HOOK_OFF
constexpr bool AllocationHookActive() { return false; }
#else
constexpr bool AllocationHookActive() { return true; }
#endif

}  // namespace vorn::test

#ifdef VORN_ALLOCATION_HOOK_OFF
// Empty definitions let callers link unchanged in a sanitizer build. Nothing calls Count() there,
// so Allocations() stays at 0 and a difference of zero proves nothing; check
// AllocationHookActive() first.
#define VORN_ALLOCATION_HOOK()                      \
    void vorn::test::TraceNextAllocation() {}      \
    void vorn::test::StartRecordingAllocations(long) {} \
    void vorn::test::StopRecordingAllocations() {}  \
    void vorn::test::ResumeRecordingAllocations(long) {} \
    void vorn::test::DropRecordedAllocations(long) {} \
    int vorn::test::RecordedAllocationCount() { return 0; } \
    std::string vorn::test::RecordedAllocations() { return {}; }
#else
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

// glibc's own entry points: the replacements below forward to them.
extern "C" {
// Calling malloc or free by name from the replacements would enter them again without end; these
// symbols lead straight to glibc's allocator.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
// Releases blocks from all four functions above, the aligned one included, so every form of delete
// can share it.
void __libc_free(void*);
}

namespace vorn::test::detail {
// One slot per recorded allocation. Only the first `depth` frames belong to it, since a reused
// slot can still hold old addresses above them.
struct RecordedStack {
    long tag = 0;
    int depth = 0;
    void* frames[kRecordedDepth];
};
// Static storage of about 983 KB on 64-bit Linux: 8 bytes for the tag, 8 for the depth with
// padding and 28 * 8 for the frames make 240 per slot, times 4096.
inline RecordedStack g_recorded[kMaxRecorded];
inline std::atomic<int> g_recordedCount{0};
inline std::atomic<bool> g_recording{false};
inline std::atomic<long> g_recordTag{0};
// Set while this thread is inside backtrace(), which may allocate and so come back into Count().
// Being per thread, it does not suppress records of other threads.
inline thread_local bool t_inRecord = false;

// Runs ahead of the real allocation in each replacement, so a request that then fails is counted
// as well. The operator new forms call glibc directly instead of malloc, which keeps one `new`
// from counting twice.
inline void Count() {
    g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    // The plain load keeps the usual case cheap; the exchange then lets just one thread print, and
    // clears the flag before backtrace() so that an allocation in there does not trace again.
    if (g_traceNext.load(std::memory_order_relaxed) && g_traceNext.exchange(false)) {
        void* frames[40];
        const int n = backtrace(frames, 40);
        backtrace_symbols_fd(frames, n, 2);
    }
    if (g_recording.load(std::memory_order_relaxed) && !t_inRecord) {
        // The atomic increment gives each thread its own slot without a lock. Index 4095 is the
        // last one stored; from 4096 on the allocation is only counted.
        const int i = g_recordedCount.fetch_add(1, std::memory_order_relaxed);
        if (i < kMaxRecorded) {
            t_inRecord = true;
            g_recorded[i].tag = g_recordTag.load(std::memory_order_relaxed);
            g_recorded[i].depth = backtrace(g_recorded[i].frames, kRecordedDepth);
            t_inRecord = false;
        }
    }
}

// "function file:line" of each address, through one addr2line run per module.
inline std::map<void*, std::string> NameFrames(const std::vector<void*>& addresses) {
    std::map<std::string, std::vector<std::pair<void*, unsigned long>>> byModule;
    std::map<void*, std::string> names;
    for (void* a : addresses) {
        Dl_info info{};
        // An address outside any loaded object gets "?" so that it still has an entry;
        // RecordedAllocations looks names up with at(), which throws on a missing key.
        if (!dladdr(a, &info) || !info.dli_fname) {
            names[a] = "?";
            continue;
        }
        // A return address points behind its call, possibly at the next source line, so 1 is taken
        // off to land inside the call. With base 0x1000, address 0x1235 gives 0x234.
        const auto offset = static_cast<unsigned long>(reinterpret_cast<const char*>(a) -
                                                       reinterpret_cast<const char*>(info.dli_fbase) - 1);
        byModule[info.dli_fname].emplace_back(a, offset);
        // Fallback name, with the offset in decimal (0x234 becomes +564). It stays when addr2line
        // is not installed.
        names[a] = std::string(info.dli_fname) + "+" + std::to_string(offset);
    }
    for (const auto& [module, list] : byModule) {
        // Each address is followed by a marker line, so inlined frames stay with their address.
        std::string cmd = "addr2line -f -C -i -e '" + module + "'";
        for (const auto& [a, offset] : list) {
            char hex[40];
            std::snprintf(hex, sizeof hex, " 0x%lx 0", offset);
            cmd += hex;
        }
        // Without addr2line the shell's complaint is hidden and the text read is empty, so the
        // search below stops at once and the fallback names remain.
        cmd += " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) continue;
        std::string text;
        char line[4096];
        while (std::fgets(line, sizeof line, p)) text += line;
        pclose(p);
        // Address 0 answers "??" and "??:0": that pair ends each address's block.
        size_t at = 0;
        for (const auto& [a, offset] : list) {
            const size_t end = text.find("??\n??:0\n", at);
            if (end == std::string::npos) break;
            std::string block = text.substr(at, end - at);
            at = end + 8;
            for (char& c : block)
                if (c == '\n') c = ' ';
            if (!block.empty() && block.rfind("??", 0) != 0) names[a] = block;
        }
    }
    return names;
}
}  // namespace vorn::test::detail

inline void vorn::test::StartRecordingAllocations(long tag) {
    // The first backtrace() call can load a library and allocate. Doing that before the flag goes
    // up keeps it out of the records.
    void* warm[1];
    backtrace(warm, 1);
    detail::g_recordedCount = 0;
    detail::g_recordTag = tag;
    detail::g_recording = true;
}
// Leaves the counter alone, so new stacks are appended. There is no warm-up call here; it counts
// on an earlier Start for that.
inline void vorn::test::ResumeRecordingAllocations(long tag) {
    detail::g_recordTag = tag;
    detail::g_recording = true;
}
inline void vorn::test::StopRecordingAllocations() { detail::g_recording = false; }
// Walks back from the end and stops at the first other tag: with tags 1, 1, 2, 2, dropping 2
// leaves two stacks, while dropping 1 leaves all four. A count above kMaxRecorded first falls to
// 4096, because there is no slot to look at beyond that, and the size test has to come before the
// array access.
inline void vorn::test::DropRecordedAllocations(long tag) {
    int n = detail::g_recordedCount.load();
    while (n > 0 && (n > kMaxRecorded || detail::g_recorded[n - 1].tag == tag)) --n;
    detail::g_recordedCount = n;
}
inline int vorn::test::RecordedAllocationCount() { return detail::g_recordedCount.load(); }
// Stop recording before this call: the maps and strings built here allocate through the hook and
// would be recorded themselves.
inline std::string vorn::test::RecordedAllocations() {
    const int n = std::min(detail::g_recordedCount.load(), kMaxRecorded);
    // Frame 0 and 1 are the hook itself.
    std::map<std::vector<void*>, std::vector<long>> groups;
    for (int i = 0; i < n; ++i) {
        const auto& r = detail::g_recorded[i];
        // The min() handles stacks shorter than two frames: depth 10 keeps 8 frames, depth 1 gives
        // an empty key instead of a reversed range. Keys compare raw addresses, so two call sites
        // in one function form two groups.
        groups[std::vector<void*>(r.frames + std::min(r.depth, 2), r.frames + r.depth)].push_back(r.tag);
    }
    std::vector<std::pair<std::vector<long>, std::vector<void*>>> sorted;
    for (const auto& [stack, tags] : groups) sorted.emplace_back(tags, stack);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::vector<void*> addresses;
    for (const auto& [tags, stack] : sorted) addresses.insert(addresses.end(), stack.begin(), stack.end());
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const std::map<void*, std::string> names = detail::NameFrames(addresses);
    std::string out;
    // With 5000 counted and 4096 kept this prints "(only the first 4096 of 5000 were recorded)".
    if (detail::g_recordedCount.load() > n)
        out += "(only the first " + std::to_string(n) + " of " + std::to_string(detail::g_recordedCount.load()) +
               " were recorded)\n";
    for (const auto& [tags, stack] : sorted) {
        out += std::to_string(tags.size()) + " x, tags";
        for (size_t i = 0; i < tags.size() && i < 8; ++i) out += " " + std::to_string(tags[i]);
        out += tags.size() > 8 ? " ...\n" : "\n";
        for (void* f : stack) out += "    " + names.at(f) + "\n";
    }
    return out;
}

namespace vorn::test::detail {
// Raises small alignments to that of max_align_t, 16 on x86-64, so 8 becomes 16 and 64 stays. Size
// 0 becomes 1, because operator new has to return a non-null pointer even then.
inline void* Aligned(std::size_t align, std::size_t n) {
    return __libc_memalign(align < alignof(std::max_align_t) ? alignof(std::max_align_t) : align, n ? n : 1);
}
// Null from glibc becomes the std::bad_alloc that callers of the plain operator new expect; the
// nothrow forms in the macro return the null.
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

// A macro because replacement operators may not be inline and must be defined once per program.
// The whole family is replaced together so that each block obtained through a __libc_ function
// also goes back through __libc_free. The C functions hand size 0 on as it is, while the operators
// ask for 1 byte. posix_memalign returns its error code and leaves *out untouched on failure.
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
