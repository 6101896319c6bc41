// Whole game, headless: each mode's scene (its bots, enemies, level) run frame by frame through
// the real runner's set-up, against the bare engine loop with an empty scene. The counter
// sim_per_wall is simulated seconds per wall second (frame time / wall time of a frame).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/HeadlessRunner.h"
#include "engine/core/Core.h"
#include "services/API.h"

namespace vorn {
namespace {

constexpr double kFrame = 1.0 / 60;

void BM_BareEngineLoop(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Warning);
    StartupHooks::SetAllEnabled(false);
    {
        Runtime rt;
        rt.RunFrames(300, kFrame);
        long frames = 0;
        for (auto _ : state) {
            rt.Frame(kFrame);
            ++frames;
        }
        state.counters["sim_per_wall"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
    }
    StartupHooks::SetAllEnabled(true);
}
BENCHMARK(BM_BareEngineLoop);

void BM_Mode(benchmark::State& state, const char* scene) {
    Log::SetMinimumLevel(LogLevel::Warning);
    API::SetInitBlockSeconds(0);  // the services' own start-up wait
    const std::string data = (std::filesystem::temp_directory_path() / ("vorn_game_bench_" + std::string(scene))).string();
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
        for (int i = 0; i < 300; ++i) session.Frame();  // past the level's start
        long frames = 0;
        for (auto _ : state) {
            session.Frame();
            ++frames;
        }
        state.counters["sim_per_wall"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
        state.counters["objects"] = static_cast<double>(session.runtime().allObjects().size());
    }
    API::Reset();
    std::filesystem::remove_all(data);
}
BENCHMARK_CAPTURE(BM_Mode, M0, "M0");
BENCHMARK_CAPTURE(BM_Mode, M1, "M1");
BENCHMARK_CAPTURE(BM_Mode, M2, "M2");

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
