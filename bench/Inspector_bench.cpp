// What the F1 inspector costs while closed, against bare baselines in the same run:
//   - its two hooks of the window loop (the event filter over a frame's input events and the
//     after-frame call) against the same loop over the events without them;
//   - twenty closed profiler sections (about what a frame passes through) against an empty loop;
//   - a mode's headless frame with the closed hooks against the bare frame, alternating frame by
//     frame in one session so both sample the same stretch of play (counters: the medians
//     bare_us and closed_us, and their ratio);
//   - the same frames with the profiler on (the inspector open, minus its drawing) against
//     the bare frames, each from a fresh session over the same frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
constexpr int kModeFrames = 3000;
const ProfileSection kBenchSection("Bench section");

// A mode booted through the real runner's set-up, past its start.
struct Mode {
    explicit Mode(const char* scene) {
        Log::SetMinimumLevel(LogLevel::Warning);
        API::SetInitBlockSeconds(0);
        data = (std::filesystem::temp_directory_path() / ("vorn_inspector_bench_" + std::string(scene))).string();
        CommandLine cmd;
        cmd.headless = true;
        cmd.seed = 5;
        cmd.dataDir = data;
        session = std::make_unique<HeadlessSession>(cmd, scene);
        if (session->ok())
            for (int i = 0; i < 300; ++i) session->Frame();
    }
    ~Mode() {
        session.reset();
        API::Reset();
        std::filesystem::remove_all(data);
    }
    std::string data;
    std::unique_ptr<HeadlessSession> session;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

#if VORN_HAVE_INSPECTOR
// A frame's input as the window delivers it: the pointer moves twice, a key goes down and up.
struct FrameEvents {
    SDL_Event e[4]{};
    FrameEvents() {
        e[0].type = e[1].type = SDL_MOUSEMOTION;
        e[2].type = SDL_KEYDOWN;
        e[3].type = SDL_KEYUP;
        e[2].key.keysym.sym = e[3].key.keysym.sym = SDLK_w;
    }
};

void BM_ClosedInspectorHooks(benchmark::State& state) {
    Inspector inspector(nullptr);
    FrameEvents ev;
    for (auto _ : state) {
        bool kept = false;
        for (const SDL_Event& e : ev.e) kept |= inspector.OnEvent(&e);
        inspector.Frame(kFrame);
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_ClosedInspectorHooks);

void BM_NoHooks(benchmark::State& state) {
    FrameEvents ev;
    for (auto _ : state) {
        bool kept = false;
        for (const SDL_Event& e : ev.e) {
            benchmark::DoNotOptimize(&e);
            kept |= e.type == 0;
        }
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_NoHooks);

void BM_ModeFrameClosedVsBare(benchmark::State& state, const char* scene) {
    Mode mode(scene);
    if (!mode.session->ok()) {
        state.SkipWithError("the mode did not boot");
        return;
    }
    Inspector inspector(nullptr);
    FrameEvents ev;
    using Clock = std::chrono::steady_clock;
    std::vector<double> bare, closed;  // per frame; medians shrug off a preempted frame
    bare.reserve(state.max_iterations);
    closed.reserve(state.max_iterations);
    long pairs = 0;
    for (auto _ : state) {
        // Which goes first alternates, so neither always meets the other's cache state.
        for (int k = 0; k < 2; ++k) {
            const bool withHooks = (k == 0) == (pairs % 2 == 0);
            const auto t0 = Clock::now();
            if (withHooks) {
                bool kept = false;
                for (const SDL_Event& e : ev.e) kept |= inspector.OnEvent(&e);
                benchmark::DoNotOptimize(kept);
                mode.session->Frame();
                inspector.Frame(kFrame);
            } else {
                mode.session->Frame();
            }
            (withHooks ? closed : bare).push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        ++pairs;
    }
    const double b = Median(bare), c = Median(closed);
    state.counters["bare_us"] = b;
    state.counters["closed_us"] = c;
    state.counters["ratio"] = c / b;
}
BENCHMARK_CAPTURE(BM_ModeFrameClosedVsBare, M1, "M1")->Iterations(kModeFrames / 2)->Unit(benchmark::kMicrosecond);
#endif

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

void BM_ModeFrame(benchmark::State& state, const char* scene, bool profilerOn) {
    Mode mode(scene);
    if (!mode.session->ok()) {
        state.SkipWithError("the mode did not boot");
        return;
    }
    Profiler::SetEnabled(profilerOn);
    for (auto _ : state) {
        Profiler::EndFrame();
        mode.session->Frame();
    }
    Profiler::SetEnabled(false);
}
BENCHMARK_CAPTURE(BM_ModeFrame, M1_bare, "M1", false)->Iterations(kModeFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ModeFrame, M1_profiler_on, "M1", true)->Iterations(kModeFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
