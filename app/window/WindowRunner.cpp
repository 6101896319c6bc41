/*
 * Reads the window's own options, sets up what the game needs and then drives the runtime through
 * one shared lambda, oneFrame. Interactive play, screenshots and scripted sessions all step
 * through it, with different time steps and stopping rules. Setup goes from window and renderer to
 * data folder, preferences, random seed, UI and sound, and only then to the runtime, which is shut
 * down before the preferences close. Missing UI or sound costs a warning, a bad option returns 2,
 * and a data folder or first scene that fails returns 1.
 */
#include "app/window/WindowRunner.h"

#include "app/AdOverlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/HeadlessRunner.h"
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
};

// Takes its own copy because it sorts, so the caller's frame order is kept. Both figures are
// picked by index with no interpolation: 150 frames give ms[75] as the median and ms[148] as p99,
// since 148.5 is cut to 148.
std::string Stats(std::vector<double> ms) {
    if (ms.empty()) return "no frames";
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, (size_t)(ms.size() * 0.99))];
    return "median " + FormatFixed(median, 3) + " ms, p99 " + FormatFixed(p99, 3) + " ms over " +
           std::to_string(ms.size()) + " frames";
}

// Options not matched here are passed over without an error. On failure, out may already hold the
// values of earlier options.
bool ParseArgs(const CommandLine& cmd, WindowArgs& out, std::string& error) {
    for (const std::string& e : cmd.extra) {
        // Returns the text after "name=", or null when e is another option. "--width=800" gives
        // "800", while "--width=" gives an empty string, which is not null and so still enters its
        // branch.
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
            // The range is checked on the 64-bit value, so the cast to int below cannot truncate.
            if (!ParseInt64(v, n) || n < 64 || n > 7680) return error = "--width needs 64..7680", false;
            out.width = (int)n;
        } else if (const char* v = value("--height")) {
            int64_t n = 0;
            if (!ParseInt64(v, n) || n < 64 || n > 4320) return error = "--height needs 64..4320", false;
            out.height = (int)n;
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
    // A screenshot run has no one watching, so it neither waits for the display here nor sleeps
    // between frames later.
    wo.vsync = args.vsync && !shot;
    std::unique_ptr<Window> window = Window::Open(wo, &error);
    // Declared after the window, so it is destroyed before it on every return path.
    GlRenderer renderer;
    // Dropping the window here lets one fallback below serve both failures, with error holding the
    // message of whichever step failed.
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
    // Without a given seed the clock's tick count is cut to 32 bits, so runs differ. Pass a seed
    // for a repeatable run.
    Random::InitState(
        cmd.seed.value_or(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));

    UiRenderer ui;
    if (ui.Init(&error)) {
        // The three callbacks hold references to locals of this function, so they must not be
        // called after it returns. If Init fails they stay unset and the game runs on.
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
        // Drawing is a system of the Render phase, so it happens inside rt.Frame and the picture
        // is complete by the time oneFrame reads or swaps it.
        rt.AddSystem(FramePhase::Render, 0, [&] {
            if (args.emptyFrames)
                renderer.RenderEmpty(window->drawableWidth(), window->drawableHeight());
            else
                renderer.Render(world, window->drawableWidth(), window->drawableHeight());
        });
        std::vector<double> frameMs;
        if (!rt.Boot(firstScene)) {
            Log::Error("the first scene '" + firstScene + "' could not be loaded");
            code = 1;
        } else {
            AdOverlay::Install();
            using Clock = std::chrono::steady_clock;
            // Adding 0.5 rounds to the nearest frame: 2 seconds at 1/60 give 120. The lower bound
            // of 1 means a picture is taken even for zero seconds.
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
                // Checked straight after the events, so a close request is not followed by one
                // more game step.
                if (window->quitRequested() || Application::isQuitRequested()) return false;
                const auto now = Clock::now();
                const double real = std::chrono::duration<double>(now - last).count();
                last = now;
                // A positive fixed step wins, then the screenshot's constant step, then measured
                // time. The plain loop passes 0 and so gets one of the last two.
                const double dt = fixed > 0 ? fixed : shot ? cmd.frameTime : real;
                // The recorder is given the step the game is about to use, which need not be the
                // measured time.
                if (Recorder* r = Recorder::Active()) r->FrameLength(dt);
                rt.Frame(dt);
#if VORN_HAVE_INSPECTOR
                inspector->Frame(real);
#endif
                ++frames;
                if (shot && frames >= shotFrames) {
                    // The pixels are read before Swap, because OpenGL leaves the back buffer
                    // undefined after it.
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
                    // The sample runs from just after the events to the end of Finish, so it
                    // includes Swap but not the pacing sleep. A screenshot's last frame returns
                    // earlier and is not counted: 120 frames give 119 samples.
                    renderer.Finish();
                    frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - now).count());
                }
                if (!shot) {
                    // Our own pacing: many drivers ignore the swap interval.
                    const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
                    // The deadline advances from the previous deadline, not from now, so small
                    // delays are made up. At 60 fps a first frame of 20 ms misses 16.7 ms and does
                    // not sleep, and the next deadline, at 33.3 ms, is only 13.3 ms away.
                    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                    const auto after = Clock::now();
                    if (next > after)
                        std::this_thread::sleep_until(next);
                    else if (after - next > std::chrono::milliseconds(100))
                        next = after;  // fell far behind (debugger, minimised): do not race to catch up
                }
                // Asked again because the game may have requested quitting during this frame.
                return !window->quitRequested() && !Application::isQuitRequested();
            };
            if (cmd.automated()) {
                DriverHost host;
                host.frameTime = 1.0 / 60.0;
                host.frame = oneFrame;
                host.app = [&](const std::string& what) {
                    // Each pair of names maps to one call with true or false. Any other name is
                    // ignored.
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
                // The session calls oneFrame through the host, and its result replaces code.
                code = RunSession(cmd, rt, host);
            } else {
                while (oneFrame(0)) {
                }
            }
        }
        if (args.frameStats)
            std::printf("frame time (%s, %dx%d): %s\n", args.emptyFrames ? "empty frame" : "scene",
                        window->drawableWidth(), window->drawableHeight(), Stats(frameMs).c_str());
        // Must come before PlayerPrefs::Close, so the preferences are still open while the game
        // shuts down. It also runs when the first scene failed to load.
        rt.Shutdown();
    }
    PlayerPrefs::Close();
    return code;
}

}  // namespace vorn
