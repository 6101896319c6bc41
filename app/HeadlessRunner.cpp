/*
 * Plays the game without a window, as fast as frames can be computed, and measures the run.
 * RunHeadless sets up a HeadlessSession, steps it either for a computed number of frames or
 * through the callbacks of a DriverHost, and closes it with Finish; the resulting RunReport feeds
 * ExitCode and FormatReport. The settings store opens before the runtime boots and closes after it
 * shuts down, so the game can use it from first scene to quit.
 */
#include "app/HeadlessRunner.h"

#include "app/AdOverlay.h"
#include "app/driver/Session.h"

#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "engine/core/Core.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"

namespace vorn {

namespace {
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Each failed step leaves runtime_ empty and finished_ set, so ok() is false and Finish returns
// the untouched report.
HeadlessSession::HeadlessSession(const CommandLine& cmd, const std::string& firstScene) : cmd_(cmd) {
    // The command line refuses these; a caller that builds its own must not make the frame
    // count overflow.
    if (!(cmd.seconds >= 0 && cmd.seconds <= CommandLine::kMaxSeconds && cmd.frameTime >= CommandLine::kMinFrameTime &&
          cmd.frameTime <= 1)) {
        // NaN ends up here too, since comparisons with it are false and the condition is negated.
        Log::Error("headless run: seconds or frame time out of range");
        finished_ = true;
        return;
    }
    const std::string dataDir = cmd.dataDir.empty() ? DefaultDataDir() : cmd.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("cannot create the data folder " + dataDir + ": " + ec.message());
        finished_ = true;
        return;
    }
    Application::SetPersistentDataPath(dataDir);
    // A store that fails to open does not stop the run; Finish reports it through saved.
    opened_ = PlayerPrefs::Open(dataDir + "/prefs.db");
    if (std::string error; !SeedPrefs(cmd, error)) {
        Log::Error(error);
        PlayerPrefs::Close();
        finished_ = true;
        return;
    }
    Random::InitState(cmd.seed.value_or(static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count())));

    startSeconds_ = Now();
    runtime_ = std::make_unique<Runtime>();
    if (!runtime_->Boot(firstScene)) {
        Log::Error("the first scene '" + firstScene + "' could not be loaded");
        runtime_.reset();
        PlayerPrefs::Close();
        finished_ = true;
        return;
    }
    AdOverlay::Install();
}

HeadlessSession::~HeadlessSession() { Finish(); }

bool HeadlessSession::Frame(double dt) {
    if (!runtime_ || finished_ || Application::isQuitRequested()) return false;
    runtime_->Frame(dt > 0 ? dt : cmd_.frameTime);
    ++report_.frames;
    return true;
}

RunReport HeadlessSession::Finish() {
    if (finished_) return report_;
    finished_ = true;
    report_.simulatedSeconds = report_.frames * cmd_.frameTime;
    runtime_->Shutdown();
    runtime_.reset();
    // Close stands first so that it runs even when opened_ is false.
    report_.saved = PlayerPrefs::Close() && opened_;
    report_.wallSeconds = Now() - startSeconds_;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB.
    report_.peakMemoryKiB = usage.ru_maxrss;
    report_.ok = true;
    return report_;
}

RunReport RunHeadless(const CommandLine& cmd, const std::string& firstScene) {
    HeadlessSession session(cmd, firstScene);
    if (!session.ok()) return {};
    int automationCode = -1;
    if (cmd.automated()) {
        Runtime& rt = session.runtime();
        DriverHost host;
        host.frameTime = cmd.frameTime;
        // Frame looks for a quit request before it steps, so one made during the step is caught
        // here.
        host.frame = [&](double dt) { return session.Frame(dt) && !Application::isQuitRequested(); };
        host.app = [&](const std::string& what) {
            if (what == "focus_lost" || what == "focus_gained") rt.NotifyFocus(what == "focus_gained");
            if (what == "pause" || what == "resume") rt.NotifyPause(what == "pause");
        };
        automationCode = RunSession(cmd, rt, host);
    } else {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient a hair under 600 is not cut
        // to 599. At the limits, 1e6 / 1e-4 gives 1e10 frames, which needs a 64-bit long.
        const long frames = static_cast<long>(cmd.seconds / cmd.frameTime + 0.5);
        for (long i = 0; i < frames && session.Frame(); ++i) {
        }
    }
    RunReport report = session.Finish();
    report.automationCode = automationCode;
    return report;
}

// A positive automation code wins even over unsaved data; 0 and -1 leave the decision to saved,
// and a failed run gives 1.
int ExitCode(const RunReport& r) {
    if (r.ok && r.automationCode > 0) return r.automationCode;
    return r.ok && r.saved ? 0 : 1;
}

std::string FormatReport(const RunReport& r) {
    const double ratio = r.wallSeconds > 0 ? r.simulatedSeconds / r.wallSeconds : 0;
    return "frames run: " + std::to_string(r.frames) + "\nsimulated seconds: " + FormatFixed(r.simulatedSeconds, 3) +
           "\nwall seconds: " + FormatFixed(r.wallSeconds, 3) + "\nsimulated-to-wall ratio: " + FormatFixed(ratio, 1) +
           "\npeak memory: " + FormatFixed(r.peakMemoryKiB / 1024.0, 1) + " MiB\n";
}

}  // namespace vorn
