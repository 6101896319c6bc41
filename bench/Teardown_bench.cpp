// Teardown of N scheduled objects against the same number of objects carrying a plain script
// (the engine's own teardown, the floor), in the same run. Two ways down:
//   /Runtime: the whole runtime goes (the scheduler's persistent object dies first, so every
//             object unregisters without its manager);
//   /Scene:   the scene is unloaded while the scheduler lives.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Core.h"
#include "framework/core/TickUpdateManager.h"

namespace vorn {
namespace {

class Scheduled : public TickBehaviour {
public:
    long ticks = 0;
    void OnUpdate() override { ++ticks; }
};
VORN_COMPONENT(Scheduled)

class Plain : public Script {
public:
    long ticks = 0;
    void Update() override { ++ticks; }
};
VORN_COMPONENT(Plain)

template <class T>
std::unique_ptr<Runtime> Populate(int n) {
    Log::SetMinimumLevel(LogLevel::Warning);
    auto rt = std::make_unique<Runtime>();
    TickUpdateManager::Init();
    rt->Frame(1.0 / 60);
    for (int i = 0; i < n; ++i) GameObject::Create("o")->AddComponent<T>();
    rt->Frame(1.0 / 60);
    return rt;
}

template <class T>
void BM_RuntimeTeardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = Populate<T>(n);
        state.ResumeTiming();
        rt.reset();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void BM_SceneTeardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = Populate<T>(n);
        Scene* s = rt->activeScene();
        state.ResumeTiming();
        rt->UnloadScene(s);
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK_TEMPLATE(BM_RuntimeTeardown, Plain)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_RuntimeTeardown, Scheduled)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_SceneTeardown, Plain)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(BM_SceneTeardown, Scheduled)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
