// Frames of the UI demo scene (panels, wrapped text, a grid of cards in a scroll view, a
// world-space health bar) against the bare frame loop of an empty runtime. Reports the heap
// allocations per steady frame and the share of a frame spent laying the UI out.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "engine/core/Core.h"
#include "engine/render/Screen.h"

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

using Clock = std::chrono::steady_clock;

// The bare loop: a runtime with no scene, stepped frame by frame.
void BM_BareFrameLoop(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Runtime rt;
    rt.Boot();
    rt.RunFrames(60, 1.0 / 60);
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_BareFrameLoop);

// The demo's frames; the UI layout pass (a render-phase system at order -1000) is timed by
// two systems just around it.
void BM_UIDemoFrame(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Screen::SetResolution(1920, 1080);
    Runtime rt;
    rt.Boot("UIDemo");
    Clock::time_point start;
    double layoutSeconds = 0;
    rt.AddSystem(FramePhase::Render, -1001, [&] { start = Clock::now(); });
    rt.AddSystem(FramePhase::Render, -999, [&] {
        layoutSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    });
    rt.RunFrames(600, 1.0 / 60);  // warm up: lists grown, texts laid out
    layoutSeconds = 0;
    const long before = g_allocations.load();
    long frames = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        rt.Frame(1.0 / 60);
        ++frames;
    }
    const double total = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames));
    state.counters["layout_us_per_frame"] = benchmark::Counter(layoutSeconds * 1e6 / static_cast<double>(frames));
    state.counters["layout_share_pct"] = benchmark::Counter(total > 0 ? 100.0 * layoutSeconds / total : 0);
    rt.Shutdown();
}
BENCHMARK(BM_UIDemoFrame);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
