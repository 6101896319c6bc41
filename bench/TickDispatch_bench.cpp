// Tick dispatch over 10 000 objects against a bare loop of virtual calls over the same
// objects, and heap allocations in steady-state frames of the sandbox scene.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/core/TickUpdateManager.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vorn {
namespace {

class Counter : public TickBehaviour {
public:
    long ticks = 0;
    void OnUpdate() override { ++ticks; }
};
VORN_COMPONENT(Counter)

constexpr int kObjects = 10000;

struct World {
    Runtime rt;
    std::vector<Counter*> counters;
    World() {
        Log::SetMinimumLevel(LogLevel::Warning);
        TickUpdateManager::Init();
        rt.Frame(1.0 / 60);
        counters.reserve(kObjects);
        for (int i = 0; i < kObjects; ++i) counters.push_back(GameObject::Create("c")->AddComponent<Counter>());
    }
};

void BM_BareVirtualLoop(benchmark::State& state) {
    World w;
    std::vector<TickBehaviour*> objects(w.counters.begin(), w.counters.end());
    for (auto _ : state) {
        for (TickBehaviour* b : objects) b->OnUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_BareVirtualLoop);

void BM_TickUpdateManagerDispatch(benchmark::State& state) {
    World w;
    TickUpdateManager* m = TickUpdateManager::Instance();
    for (auto _ : state) {
        m->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_TickUpdateManagerDispatch);

// Whole frames of the sandbox scene; reports heap allocations per steady-state frame.
void BM_SandboxFrame(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Runtime rt;
    rt.Boot("Sandbox");
    rt.RunFrames(600, 1.0 / 60);  // warm up: pools filled, lists grown
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_SandboxFrame);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
