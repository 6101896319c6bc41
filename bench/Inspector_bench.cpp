// What the F1 inspector costs while closed: a mode's headless frame with the inspector's two
// hooks of the window loop (its event filter over a frame's worth of input events, and its
// after-frame call) against the bare frame, in the same run. Also one closed profiler section
// against an empty loop, and the frame with the profiler switched on (the inspector open,
// minus its drawing).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/HeadlessRunner.h"
#include "engine/core/Core.h"
#include "engine/core/Profiler.h"
#include "services/API.h"

#if VORN_HAVE_INSPECTOR
#include <SDL.h>

#include "app/inspector/Inspector.h"
#endif

namespace vorn {
namespace {

constexpr double kFrame = 1.0 / 60;
const ProfileSection kBenchSection("Bench section");

enum class Variant { Bare, InspectorClosed, ProfilerOn };

void BM_ModeFrame(benchmark::State& state, const char* scene, Variant variant) {
    Log::SetMinimumLevel(LogLevel::Warning);
    API::SetInitBlockSeconds(0);
    const std::string data =
        (std::filesystem::temp_directory_path() / ("vorn_inspector_bench_" + std::string(scene))).string();
    CommandLine cmd;
    cmd.headless = true;
    cmd.seed = 5;
    cmd.dataDir = data;
    {
        HeadlessSession session(cmd, scene);
        if (!session.ok()) {
            state.SkipWithError("the mode did not boot");
            return;
        }
        for (int i = 0; i < 300; ++i) session.Frame();
#if VORN_HAVE_INSPECTOR
        Inspector inspector(nullptr);
        // A frame's input as the window delivers it: the pointer moves, a key goes down and up.
        SDL_Event events[4]{};
        events[0].type = SDL_MOUSEMOTION;
        events[1].type = SDL_MOUSEMOTION;
        events[2].type = SDL_KEYDOWN;
        events[2].key.keysym.sym = SDLK_w;
        events[3].type = SDL_KEYUP;
        events[3].key.keysym.sym = SDLK_w;
#endif
        if (variant == Variant::ProfilerOn) Profiler::SetEnabled(true);
        for (auto _ : state) {
            switch (variant) {
                case Variant::Bare: session.Frame(); break;
                case Variant::InspectorClosed: {
#if VORN_HAVE_INSPECTOR
                    bool kept = false;
                    for (const SDL_Event& e : events) kept |= inspector.OnEvent(&e);
                    benchmark::DoNotOptimize(kept);
                    session.Frame();
                    inspector.Frame(kFrame);
#else
                    state.SkipWithError("built without the inspector");
#endif
                    break;
                }
                case Variant::ProfilerOn:
                    session.Frame();
                    Profiler::EndFrame();
                    break;
            }
        }
        Profiler::SetEnabled(false);
        state.counters["objects"] = static_cast<double>(session.runtime().allObjects().size());
    }
    API::Reset();
    std::filesystem::remove_all(data);
}
BENCHMARK_CAPTURE(BM_ModeFrame, M1_bare, "M1", Variant::Bare);
BENCHMARK_CAPTURE(BM_ModeFrame, M1_inspector_closed, "M1", Variant::InspectorClosed);
BENCHMARK_CAPTURE(BM_ModeFrame, M1_profiler_on, "M1", Variant::ProfilerOn);

// Twenty sections, as many as a frame passes through, with the profiler off.
void BM_ClosedSections(benchmark::State& state) {
    Profiler::SetEnabled(false);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            ProfileScope s(kBenchSection);
            benchmark::DoNotOptimize(++n);
        }
    }
}
BENCHMARK(BM_ClosedSections);

void BM_EmptyLoop(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(++n);
    }
}
BENCHMARK(BM_EmptyLoop);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
