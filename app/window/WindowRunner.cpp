#include "app/window/WindowRunner.h"

#include "app/AdOverlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <time.h>

#include "app/HeadlessRunner.h"
#include "app/driver/Driver.h"
#include "app/driver/Recording.h"
#include "app/driver/Session.h"
#if VORN_HAVE_INSPECTOR
#include "app/inspector/Inspector.h"
#endif
#include "engine/audio/AudioWorld.h"
#include "engine/core/Core.h"
#include "engine/core/Profiler.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/text/Format.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/SdlAudio.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"

namespace vorn {
namespace {

const ProfileSection kProfEvents("Window events");
const ProfileSection kProfSwap("Swap");

struct WindowArgs {
    std::string screenshot;
    int width = 1280, height = 720;
    bool vsync = true;
    bool frameStats = false;  // print median and p99 frame times at the end
    bool emptyFrames = false;  // draw only a clear: the baseline for --frame-stats
    int shadowResolution = 0;  // 0: from the window size
    bool batching = true;
};

// Process CPU time (every thread: the software rasteriser's too), in milliseconds.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Frame times, CPU time and draw calls of the frames measured so far. The CPU time of a frame
// is the work done apart from how busy the machine is (with LP_NUM_THREADS=0 the software
// rasteriser works on the game's own thread, so it is what an idle core would take).
struct FrameStats {
    std::vector<double> ms, cpu;
    std::vector<int> draws, shadowDraws;
    void Clear() { ms.clear(), cpu.clear(), draws.clear(), shadowDraws.clear(); }

    template <class T>
    static T Rank(std::vector<T> v, double q) {
        if (v.empty()) return T{};
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, (size_t)(v.size() * q))];
    }
    std::string Text() const {
        if (ms.empty()) return "no frames";
        return "median " + FormatFixed(Rank(ms, 0.5), 3) + " ms, p99 " + FormatFixed(Rank(ms, 0.99), 3) + " ms over " +
               std::to_string(ms.size()) + " frames, draw calls " + std::to_string(Rank(draws, 0.5)) + " + " +
               std::to_string(Rank(shadowDraws, 0.5)) + " shadow (medians); cpu median " + FormatFixed(Rank(cpu, 0.5), 3) +
               " ms, p99 " + FormatFixed(Rank(cpu, 0.99), 3) + " ms";
    }
    Json ToJson() const {
        return {{"ok", true},           {"frames", ms.size()},           {"median_ms", Rank(ms, 0.5)},
                {"p99_ms", Rank(ms, 0.99)}, {"draw_calls", Rank(draws, 0.5)}, {"shadow_draw_calls", Rank(shadowDraws, 0.5)},
                {"cpu_median_ms", Rank(cpu, 0.5)}, {"cpu_p99_ms", Rank(cpu, 0.99)}};
    }
};

bool ParseArgs(const CommandLine& cmd, WindowArgs& out, std::string& error) {
    for (const std::string& e : cmd.extra) {
        auto value = [&](const char* name) -> const char* {
            const std::string prefix = std::string(name) + "=";
            return e.rfind(prefix, 0) == 0 ? e.c_str() + prefix.size() : nullptr;
        };
        if (const char* v = value("--screenshot")) {
            out.screenshot = v;
            if (out.screenshot.empty()) return error = "--screenshot needs a file name", false;
        } else if (e == "--screenshot") {
            return error = "write --screenshot=FILE", false;
        } else if (const char* v = value("--width")) {
            int64_t n = 0;
            if (!ParseInt64(v, n) || n < 64 || n > 7680) return error = "--width needs 64..7680", false;
            out.width = (int)n;
        } else if (const char* v = value("--height")) {
            int64_t n = 0;
            if (!ParseInt64(v, n) || n < 64 || n > 4320) return error = "--height needs 64..4320", false;
            out.height = (int)n;
        } else if (const char* v = value("--shadow-resolution")) {
            int64_t n = 0;
            if (!ParseInt64(v, n) || n < 256 || n > 4096) return error = "--shadow-resolution needs 256..4096", false;
            out.shadowResolution = (int)n;
        } else if (e == "--no-batching") {
            out.batching = false;
        } else if (e == "--no-vsync") {
            out.vsync = false;
        } else if (e == "--frame-stats") {
            out.frameStats = true;
        } else if (e == "--empty-frames") {
            out.emptyFrames = true;
        }
    }
    return true;
}

}  // namespace

int RunWindowed(const CommandLine& cmd, const std::string& firstScene) {
    WindowArgs args;
    std::string error;
    if (!ParseArgs(cmd, args, error)) {
        std::fprintf(stderr, "vornrun: %s\n", error.c_str());
        return 2;
    }
    const bool shot = !args.screenshot.empty();

    WindowOptions wo;
    wo.width = args.width;
    wo.height = args.height;
    wo.hidden = shot;
    wo.allowOffscreen = shot;
    wo.vsync = args.vsync && !shot;
    std::unique_ptr<Window> window = Window::Open(wo, &error);
    GlRenderer renderer;
    renderer.shadowResolution = args.shadowResolution;
    renderer.staticBatching = args.batching;
    if (window && !renderer.Init(&error)) window.reset();
    if (!window) {
        std::fprintf(stderr, "vornrun: %s; running headless\n", error.c_str());
        if (shot) {
            std::fprintf(stderr, "vornrun: a screenshot needs a display\n");
            return 1;
        }
        const RunReport report = RunHeadless(cmd, firstScene);
        if (report.ok) std::printf("%s", FormatReport(report).c_str());
        return ExitCode(report);
    }

    const std::string dataDir = cmd.dataDir.empty() ? DefaultDataDir() : cmd.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("cannot create the data folder " + dataDir + ": " + ec.message());
        return 1;
    }
    Application::SetPersistentDataPath(dataDir);
    PlayerPrefs::Open(dataDir + "/prefs.db");
    if (std::string seedError; !SeedPrefs(cmd, seedError)) {
        Log::Error(seedError);
        PlayerPrefs::Close();
        return 1;
    }
    Random::InitState(
        cmd.seed.value_or(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));

    UiRenderer ui;
    if (ui.Init(&error)) {
        renderer.overlay = [&ui](int w, int h) { ui.Draw(w, h); };
        renderer.afterCamera = [&ui](const Camera& cam) { ui.DrawWorld(cam); };
        ui.textureName = [&renderer](const Texture* t) { return renderer.TextureName(t); };
    }
    else
        Log::Warning("no UI drawing: " + error);

    std::shared_ptr<SdlAudio> audio = shot ? nullptr : SdlAudio::Open(&error);
    if (!shot && !audio) Log::Warning("no sound device (" + error + "); running silent");

    int code = 0;
#if VORN_HAVE_INSPECTOR
    // F1 opens it; closed it costs nothing. Made after the renderers, so it lets go of GL first.
    std::unique_ptr<Inspector> inspector = Inspector::Attach(*window, &renderer, &ui);
#endif
    {
        Runtime rt;
        if (audio) AudioWorld::Get().SetBackend(audio);
        RenderWorld& world = RenderWorld::Get();
        rt.AddSystem(FramePhase::Render, 0, [&] {
            if (args.emptyFrames)
                renderer.RenderEmpty(window->drawableWidth(), window->drawableHeight());
            else
                renderer.Render(world, window->drawableWidth(), window->drawableHeight());
        });
        FrameStats stats;
        if (!rt.Boot(firstScene)) {
            Log::Error("the first scene '" + firstScene + "' could not be loaded");
            code = 1;
        } else {
            AdOverlay::Install();
            using Clock = std::chrono::steady_clock;
            const long shotFrames = std::max(1L, static_cast<long>(cmd.seconds / cmd.frameTime + 0.5));
            long frames = 0;
            auto last = Clock::now();
            auto next = last;
            // One frame of the window: events, the game (`fixed` seconds, else the wall clock's),
            // the picture, the pacing. False once the window or the game is closing.
            auto oneFrame = [&](double fixed) {
                Profiler::EndFrame();  // the last frame's sections, for the inspector (off: nothing)
                {
                    ProfileScope timed(kProfEvents);
                    window->PumpEvents(rt);
                }
                if (window->quitRequested() || Application::isQuitRequested()) return false;
                const auto now = Clock::now();
                const double cpuAtStart = args.frameStats ? CpuMs() : 0.0;
                const double real = std::chrono::duration<double>(now - last).count();
                last = now;
                // Measured runs step the game by the fixed frame time too, so every run plays the
                // same frames however long each takes to draw.
                const double dt = fixed > 0 ? fixed : (shot || args.frameStats) ? cmd.frameTime : real;
                if (Recorder* r = Recorder::Active()) r->FrameLength(dt);
                rt.Frame(dt);
#if VORN_HAVE_INSPECTOR
                inspector->Frame(real);
#endif
                ++frames;
                if (shot && frames >= shotFrames) {
                    std::vector<uint8_t> px;
                    const int w = window->drawableWidth(), h = window->drawableHeight();
                    if (renderer.ReadPixels(w, h, px) && GlRenderer::WritePng(args.screenshot, w, h, px)) {
                        std::printf("screenshot: %s (%dx%d, %ld frames)\n", args.screenshot.c_str(), w, h, frames);
                    } else {
                        Log::Error("could not write the screenshot " + args.screenshot);
                        code = 1;
                    }
                    return false;
                }
                {
                    ProfileScope timed(kProfSwap);
                    window->Swap();
                }
                if (args.frameStats) {
                    renderer.Finish();
                    stats.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - now).count());
                    stats.cpu.push_back(CpuMs() - cpuAtStart);
                    stats.draws.push_back(renderer.drawCalls());
                    stats.shadowDraws.push_back(renderer.shadowDrawCalls());
                }
                if (!shot) {
                    // Our own pacing: many drivers ignore the swap interval.
                    const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
                    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                    const auto after = Clock::now();
                    if (next > after)
                        std::this_thread::sleep_until(next);
                    else if (after - next > std::chrono::milliseconds(100))
                        next = after;  // fell far behind (debugger, minimised): do not race to catch up
                }
                return !window->quitRequested() && !Application::isQuitRequested();
            };
            if (cmd.automated()) {
                DriverHost host;
                host.frameTime = 1.0 / 60.0;
                host.frame = oneFrame;
                host.app = [&](const std::string& what) {
                    if (what == "focus_lost" || what == "focus_gained") rt.NotifyFocus(what == "focus_gained");
                    if (what == "pause" || what == "resume") rt.NotifyPause(what == "pause");
                };
                host.screenshot = [&](const std::string& file, std::string& err) {
                    std::vector<uint8_t> px;
                    const int w = window->drawableWidth(), h = window->drawableHeight();
                    if (renderer.ReadPixels(w, h, px) && GlRenderer::WritePng(file, w, h, px)) return true;
                    err = "could not write the screenshot " + file;
                    return false;
                };
                if (args.frameStats)
                    host.frameStats = [&](bool reset) {
                        Json answer = stats.ToJson();
                        if (reset) stats.Clear();
                        return answer;
                    };
                code = RunSession(cmd, rt, host);
            } else {
                while (oneFrame(0)) {
                }
            }
        }
        if (args.frameStats)
            std::printf("frame time (%s, %dx%d): %s\n", args.emptyFrames ? "empty frame" : "scene",
                        window->drawableWidth(), window->drawableHeight(), stats.Text().c_str());
        rt.Shutdown();
    }
    PlayerPrefs::Close();
    return code;
}

}  // namespace vorn
