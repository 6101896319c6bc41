// Whole game, headless: each mode run frame by frame through the real runner's set-up, against
// the bare engine loop with an empty scene. The counter sim_per_wall is simulated seconds per
// wall second (frame time / wall time of a frame).
//   BM_Mode/Mn/direct: the mode's scene booted on its own (no menu, no persistent managers).
//   BM_ModeIdle/Mn:    reached as a player does (menu, the mode's card), the player standing.
//   BM_ModeRunning/Mn: the same, the player running to and fro along the first stretch of the
//                      course (towards the next checkpoint and back, on the ground; counter
//                      grounded is the share of frames with ground underfoot).
//   .../dynamic_cast:  the same with component lookups by plain dynamic_cast (no type table).
//   BM_ModeLookups/..: entered modes, frames alternating between the two kinds of lookup.
//   BM_ModePlayed/Mn:  the autoplay running the course (bots, monsters, traps, checkpoints all
//                      act); only the game's frames are timed, not the driver's work between them.
//   BM_ModeScriptCaches/..: entered modes, frames alternating with and without the player's and
//                      the on-screen keys' kept answers (BM_ModePlayedCaches: the same, autoplayed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/HeadlessRunner.h"
#include "app/driver/Autoplay.h"
#include "app/driver/AutoplaySteer.h"
#include "app/driver/Driver.h"
#include "app/driver/Session.h"
#include "engine/core/Core.h"
#include "engine/nav/NavMesh.h"
#include "framework/input/KeyboardTouch.h"
#include "game/flow/BoxCheckPoint.h"
#include "game/flow/ControllerMap.h"
#include "game/player/ColliderReach.h"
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

CommandLine BenchCommandLine(const std::string& tag) {
    CommandLine cmd;
    cmd.headless = true;
    cmd.seed = 5;
    // One folder per process: two runs at once would otherwise share (and wipe) saved data.
    cmd.dataDir = (std::filesystem::temp_directory_path() /
                   ("vorn_game_bench_" + std::to_string(::getpid()) + "_" + tag))
                      .string();
    std::filesystem::remove_all(cmd.dataDir);
    return cmd;
}

void BM_Mode(benchmark::State& state, const char* scene) {
    Log::SetMinimumLevel(LogLevel::Error);
    API::SetInitBlockSeconds(0);  // the services' own start-up wait
    const CommandLine cmd = BenchCommandLine(scene);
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
    std::filesystem::remove_all(cmd.dataDir);
}
BENCHMARK_CAPTURE(BM_Mode, M0/direct, "M0");
BENCHMARK_CAPTURE(BM_Mode, M1/direct, "M1");
BENCHMARK_CAPTURE(BM_Mode, M2/direct, "M2");

// A game booted to the menu and taken into mode `mode` through its card, 120 frames past the
// start of the run; with `run`, the player runs to and fro between its start and a point up to
// 5 m along the way to the next checkpoint (the first leg of a navigation path, so on walkable
// ground), steered each frame as the autoplay steers.
struct EnteredMode {
    HeadlessSession session;
    DriverHost host;
    std::unique_ptr<Driver> driver;
    std::unique_ptr<Autoplay> autoplay;
    bool run = false;
    Vector3 ends[2];
    int goal = 1;
    long frames = 0, grounded = 0;

    EnteredMode(const CommandLine& cmd, int mode, bool running) : session(cmd, "Start"), run(running) {
        if (!session.ok()) return;
        RegisterGameStatics();
        host.frameTime = kFrame;
        host.frame = [this](double dt) { return session.Frame(dt); };
        driver = std::make_unique<Driver>(host);
        autoplay = std::make_unique<Autoplay>(*driver);
        autoplay->PlayMode(mode, 0);  // to the start of the run only
        if (run) PlanShuttle();
        for (int i = 0; i < 120; ++i) Step();
        frames = grounded = 0;
    }
    bool ok() const { return driver != nullptr; }

    void PlanShuttle() {
        MovementPlayer* mp = autoplaysteer::Player();
        ControllerMap* map = ControllerMap::Current();
        if (!mp) return;
        ends[0] = ends[1] = mp->transform()->position();
        const int next = ControllerMap::CurrentCheckPoint() + 1;
        if (!map || next >= map->TotalCheckPoint() || !map->ArrCheckPoint[next]) return;
        NavMeshPath path;
        if (!NavMesh::CalculatePath(ends[0], map->ArrCheckPoint[next]->transform()->position(), NavMesh::AllAreas, path) ||
            path.corners().size() < 2)
            return;
        const Vector3 leg = path.corners()[1] - path.corners()[0];
        ends[1] = path.corners()[0] + leg * std::min(1.0f, 5.0f / std::max(leg.magnitude(), 1e-3f));
    }

    // One frame; while running, the stick first turns towards the current end (the other one
    // once within 0.6 m of it).
    bool Step() {
        if (run) {
            if (MovementPlayer* mp = autoplaysteer::Player()) {
                const Vector3 at = mp->transform()->position();
                if (autoplaysteer::FlatDistance(at, ends[goal]) < 0.6f) goal ^= 1;
                const Vector3 to = autoplaysteer::Flat(ends[goal] - at);
                driver->HoldJoystick(to.magnitude() > 1e-3f ? autoplaysteer::StickFor(to.normalized()) : Vector2::zero);
                grounded += mp->isGround ? 1 : 0;
            }
        }
        ++frames;
        return driver->Step(1);
    }
    double groundedShare() const { return frames ? static_cast<double>(grounded) / frames : 0; }
};

// From the menu into mode `mode` through its card, then frames timed one by one.
void BM_ModeEntered(benchmark::State& state, int mode, bool run, bool castTable = true) {
    Log::SetMinimumLevel(LogLevel::Error);
    detail::componentCastTable = castTable;
    API::SetInitBlockSeconds(0);
    const CommandLine cmd = BenchCommandLine("M" + std::to_string(mode) + (run ? "run" : "idle"));
    {
        EnteredMode game(cmd, mode, run);
        if (!game.ok()) {
            state.SkipWithError("the game did not boot");
            return;
        }
        long frames = 0;
        for (auto _ : state) {
            if (!game.Step()) {
                state.SkipWithError("the game ended");
                break;
            }
            ++frames;
        }
        state.counters["sim_per_wall"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
        state.counters["objects"] = static_cast<double>(game.session.runtime().allObjects().size());
        if (run) state.counters["grounded"] = game.groundedShare();
        game.session.Finish();
    }
    API::Reset();
    std::filesystem::remove_all(cmd.dataDir);
    detail::componentCastTable = true;
}
BENCHMARK_CAPTURE(BM_ModeEntered, Idle/M0, 0, false);
BENCHMARK_CAPTURE(BM_ModeEntered, Idle/M1, 1, false);
BENCHMARK_CAPTURE(BM_ModeEntered, Idle/M2, 2, false);
BENCHMARK_CAPTURE(BM_ModeEntered, Running/M0, 0, true);
BENCHMARK_CAPTURE(BM_ModeEntered, Running/M1, 1, true);
BENCHMARK_CAPTURE(BM_ModeEntered, Running/M2, 2, true);
BENCHMARK_CAPTURE(BM_ModeEntered, Idle/M0/dynamic_cast, 0, false, false);
BENCHMARK_CAPTURE(BM_ModeEntered, Idle/M1/dynamic_cast, 1, false, false);
BENCHMARK_CAPTURE(BM_ModeEntered, Idle/M2/dynamic_cast, 2, false, false);
BENCHMARK_CAPTURE(BM_ModeEntered, Running/M0/dynamic_cast, 0, true, false);
BENCHMARK_CAPTURE(BM_ModeEntered, Running/M1/dynamic_cast, 1, true, false);
BENCHMARK_CAPTURE(BM_ModeEntered, Running/M2/dynamic_cast, 2, true, false);

// Frames of one entered mode with a switch off and on alternately in one session (the machine's
// load falls on both alike): counters <on>_us and <off>_us a frame, and <ratio> = on / off.
void AlternateFrames(benchmark::State& state, int mode, bool run, const std::string& tag, void (*set)(bool),
                     const std::string& on, const std::string& off, const std::string& ratio) {
    Log::SetMinimumLevel(LogLevel::Error);
    API::SetInitBlockSeconds(0);
    const CommandLine cmd = BenchCommandLine("M" + std::to_string(mode) + (run ? "run" : "idle") + tag);
    {
        EnteredMode game(cmd, mode, run);
        if (!game.ok()) {
            state.SkipWithError("the game did not boot");
            return;
        }
        using Clock = std::chrono::steady_clock;
        double seconds[2] = {0, 0};
        long frames = 0;
        for (auto _ : state) {
            for (int switched = 0; switched < 2; ++switched) {
                set(switched == 1);
                const auto t0 = Clock::now();
                const bool going = game.Step();
                seconds[switched] += std::chrono::duration<double>(Clock::now() - t0).count();
                if (!going) {
                    state.SkipWithError("the game ended");
                    break;
                }
            }
            ++frames;
        }
        set(true);
        if (frames) {
            state.counters[on + "_us"] = seconds[1] / frames * 1e6;
            state.counters[off + "_us"] = seconds[0] / frames * 1e6;
            state.counters[ratio] = seconds[1] / seconds[0];
        }
        game.session.Finish();
    }
    API::Reset();
    std::filesystem::remove_all(cmd.dataDir);
}

// Component lookups with and without the type table: counters table_us, dynamic_cast_us.
void BM_ModeLookups(benchmark::State& state, int mode, bool run) {
    AlternateFrames(state, mode, run, "lookups", [](bool on) { detail::componentCastTable = on; }, "table",
                    "dynamic_cast", "table_ratio");
}
BENCHMARK_CAPTURE(BM_ModeLookups, Idle/M0, 0, false);
BENCHMARK_CAPTURE(BM_ModeLookups, Idle/M1, 1, false);
BENCHMARK_CAPTURE(BM_ModeLookups, Idle/M2, 2, false);
BENCHMARK_CAPTURE(BM_ModeLookups, Running/M0, 0, true);
BENCHMARK_CAPTURE(BM_ModeLookups, Running/M1, 1, true);
BENCHMARK_CAPTURE(BM_ModeLookups, Running/M2, 2, true);

void SetScriptCaches(bool on) {
    detail::keyboardTouchCaches = on;
    detail::playerFrameCaches = on;
}

// The player's and the keys' kept answers on and off: counters cached_us, uncached_us.
void BM_ModeScriptCaches(benchmark::State& state, int mode, bool run) {
    AlternateFrames(state, mode, run, "caches", SetScriptCaches, "cached", "uncached", "cached_ratio");
}
BENCHMARK_CAPTURE(BM_ModeScriptCaches, Idle/M0, 0, false);
BENCHMARK_CAPTURE(BM_ModeScriptCaches, Idle/M1, 1, false);
BENCHMARK_CAPTURE(BM_ModeScriptCaches, Idle/M2, 2, false);
BENCHMARK_CAPTURE(BM_ModeScriptCaches, Running/M0, 0, true);
BENCHMARK_CAPTURE(BM_ModeScriptCaches, Running/M1, 1, true);
BENCHMARK_CAPTURE(BM_ModeScriptCaches, Running/M2, 2, true);

// The autoplay playing the mode for up to 60 simulated seconds a run; each iteration is one run
// from the menu, its time the sum of the run's frames.
void BM_ModePlayed(benchmark::State& state, int mode, bool alternate = false) {
    Log::SetMinimumLevel(LogLevel::Error);
    API::SetInitBlockSeconds(0);
    long frames = 0;
    double wall = 0;
    double split[2] = {0, 0};  // with alternate: wall of the frames without and with the caches
    long splitFrames[2] = {0, 0};
    for (auto _ : state) {
        const CommandLine cmd = BenchCommandLine("M" + std::to_string(mode) + "played");
        {
            HeadlessSession session(cmd, "Start");
            if (!session.ok()) {
                state.SkipWithError("the game did not boot");
                break;
            }
            RegisterGameStatics();
            bool playing = false;
            double runWall = 0;
            DriverHost host;
            host.frameTime = kFrame;
            host.frame = [&](double dt) {
                const int cached = alternate ? static_cast<int>(frames & 1) : 1;
                if (alternate) SetScriptCaches(cached == 1);
                const auto t0 = std::chrono::steady_clock::now();
                const bool going = session.Frame(dt);
                if (playing) {
                    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                    runWall += s;
                    split[cached] += s;
                    ++splitFrames[cached];
                    ++frames;
                }
                return going;
            };
            Driver driver(host);
            Autoplay autoplay(driver);
            autoplay.PlayMode(mode, 0);
            playing = true;
            autoplay.PlayMode(mode, 60);
            state.SetIterationTime(runWall);
            wall += runWall;
            session.Finish();
        }
        API::Reset();
        std::filesystem::remove_all(cmd.dataDir);
    }
    state.counters["sim_per_wall"] = wall > 0 ? frames * kFrame / wall : 0;
    state.counters["frames"] = static_cast<double>(frames);
    if (alternate) SetScriptCaches(true);
    if (alternate && splitFrames[0] && splitFrames[1]) {
        const double on = split[1] / splitFrames[1], off = split[0] / splitFrames[0];
        state.counters["cached_us"] = on * 1e6;
        state.counters["uncached_us"] = off * 1e6;
        state.counters["cached_ratio"] = on / off;
    }
}
BENCHMARK_CAPTURE(BM_ModePlayed, M0, 0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModePlayed, M1, 1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModePlayed, M2, 2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModePlayed, M0/caches_alternating, 0, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModePlayed, M1/caches_alternating, 1, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModePlayed, M2/caches_alternating, 2, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
