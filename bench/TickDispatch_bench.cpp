// Tick dispatch over 10 000 objects against a bare loop of virtual calls over the same
// objects, and heap allocations in steady-state frames of the real headless runner (its own
// set-up: settings store, ad overlay) on the sandbox and on a mode.
#include <benchmark/benchmark.h>

#include "app/HeadlessRunner.h"
#include "framework/core/TickUpdateManager.h"
#include "tests/support/AllocationHook.h"

#include <filesystem>

VORN_ALLOCATION_HOOK()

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

// Whole frames of the runner; reports heap allocations (every operator new form and malloc)
// per steady-state frame.
void BM_RunnerFrame(benchmark::State& state, const char* scene) {
    Log::SetMinimumLevel(LogLevel::Warning);
    const std::string data = std::filesystem::temp_directory_path() / ("vorn_tick_bench_" + std::string(scene));
    CommandLine cmd;
    cmd.headless = true;
    cmd.seed = 3;
    cmd.dataDir = data;
    {
        HeadlessSession session(cmd, scene);
        if (!session.ok()) {
            state.SkipWithError("the runner did not boot");
            return;
        }
        for (int i = 0; i < 600; ++i) session.Frame();  // warm up: pools filled, lists grown
        const long before = test::Allocations();
        long frames = 0;
        for (auto _ : state) {
            session.Frame();
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(test::Allocations() - before) / static_cast<double>(frames));
    }
    std::filesystem::remove_all(data);
}
BENCHMARK_CAPTURE(BM_RunnerFrame, Sandbox, "Sandbox");
BENCHMARK_CAPTURE(BM_RunnerFrame, M0, "M0");

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
