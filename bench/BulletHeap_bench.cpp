// Bullet's heap against malloc, in the pattern Bullet's steps make: a working set of blocks of
// mixed sizes in which blocks are freed and new ones asked for. The bare baselines are plain
// malloc/free and Bullet's own default allocator (malloc with room to align, then zeroed), in
// the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/physics/detail/BulletHeap.h"

namespace {

using vorn::physics_detail::BulletHeap;

constexpr int kWorkingSet = 512;

// Sizes as Bullet's arrays and objects have them: mostly small, some kilobytes, a few larger.
std::vector<std::size_t> Sizes() {
    std::vector<std::size_t> s;
    uint32_t x = 12345;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1664525u + 1013904223u;
        const uint32_t r = x >> 8;
        s.push_back(r % 10 < 7 ? 16 + r % 240 : r % 10 < 9 ? 256 + r % 4000 : 4096 + r % 60000);
    }
    return s;
}

template <class Alloc, class Free>
void Churn(benchmark::State& state, Alloc alloc, Free release) {
    const std::vector<std::size_t> sizes = Sizes();
    std::vector<void*> set(kWorkingSet);
    for (int i = 0; i < kWorkingSet; ++i) set[i] = alloc(sizes[i]);
    std::size_t k = 0;
    for (auto _ : state) {
        const std::size_t slot = (k * 7) % kWorkingSet;
        release(set[slot]);
        set[slot] = alloc(sizes[k % sizes.size()]);
        benchmark::DoNotOptimize(set[slot]);
        ++k;
    }
    for (void* p : set) release(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_Churn_Malloc(benchmark::State& state) {
    Churn(state, [](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

// What Bullet does without a custom allocator.
void* DefaultAlloc(std::size_t n) {
    char* real = static_cast<char*>(std::malloc(n + sizeof(void*) + 15));
    auto at = (reinterpret_cast<std::uintptr_t>(real) + sizeof(void*) + 15) & ~std::uintptr_t(15);
    void* p = reinterpret_cast<void*>(at);
    static_cast<void**>(p)[-1] = real;
    std::memset(p, 0, n);
    return p;
}
void DefaultFree(void* p) {
    std::free(static_cast<void**>(p)[-1]);
}

void BM_Churn_BulletDefault(benchmark::State& state) {
    Churn(state, DefaultAlloc, DefaultFree);
}

void BM_Churn_BulletHeap(benchmark::State& state) {
    static BulletHeap heap;
    Churn(state, [](std::size_t n) { return heap.Allocate(n, 16); }, [](void* p) { heap.Free(p); });
}

void BM_Churn_BulletHeapUninitialised(benchmark::State& state) {
    static BulletHeap heap;
    Churn(state, [](std::size_t n) { return heap.AllocateUninitialised(n, 16); }, [](void* p) { heap.Free(p); });
}

// Small blocks only (pairs' algorithms, manifolds' arrays): where per-call overhead shows.
template <class Alloc, class Free>
void Small(benchmark::State& state, Alloc alloc, Free release) {
    std::size_t n = 0;
    for (auto _ : state) {
        void* p = alloc(32 + (n & 127));
        benchmark::DoNotOptimize(p);
        release(p);
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Small_Malloc(benchmark::State& state) {
    Small(state, [](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}
void BM_Small_BulletDefault(benchmark::State& state) {
    Small(state, DefaultAlloc, DefaultFree);
}
void BM_Small_BulletHeap(benchmark::State& state) {
    static BulletHeap heap;
    Small(state, [](std::size_t n) { return heap.Allocate(n, 16); }, [](void* p) { heap.Free(p); });
}

}  // namespace

BENCHMARK(BM_Churn_Malloc);
BENCHMARK(BM_Churn_BulletDefault);
BENCHMARK(BM_Churn_BulletHeap);
BENCHMARK(BM_Churn_BulletHeapUninitialised);
BENCHMARK(BM_Small_Malloc);
BENCHMARK(BM_Small_BulletDefault);
BENCHMARK(BM_Small_BulletHeap);

BENCHMARK_MAIN();
