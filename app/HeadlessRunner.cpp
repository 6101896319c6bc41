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

RunReport RunHeadless(const CommandLine& cmd, const std::string& firstScene) {
    RunReport report;
    // The command line refuses these; a caller that builds its own must not make the frame
    // count overflow.
    if (!(cmd.seconds >= 0 && cmd.seconds <= CommandLine::kMaxSeconds && cmd.frameTime >= CommandLine::kMinFrameTime &&
          cmd.frameTime <= 1)) {
        Log::Error("headless run: seconds or frame time out of range");
        return report;
    }
    const std::string dataDir = cmd.dataDir.empty() ? DefaultDataDir() : cmd.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("cannot create the data folder " + dataDir + ": " + ec.message());
        return report;
    }
    Application::SetPersistentDataPath(dataDir);
    const bool opened = PlayerPrefs::Open(dataDir + "/prefs.db");
    if (std::string error; !SeedPrefs(cmd, error)) {
        Log::Error(error);
        PlayerPrefs::Close();
        return report;
    }
    Random::InitState(cmd.seed.value_or(static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count())));

    const auto start = std::chrono::steady_clock::now();
    {
        Runtime rt;
        if (!rt.Boot(firstScene)) {
            Log::Error("the first scene '" + firstScene + "' could not be loaded");
            PlayerPrefs::Close();
            return report;
        }
        AdOverlay::Install();
        if (cmd.automated()) {
            DriverHost host;
            host.frameTime = cmd.frameTime;
            host.frame = [&](double dt) {
                rt.Frame(dt > 0 ? dt : cmd.frameTime);
                ++report.frames;
                return !Application::isQuitRequested();
            };
            host.app = [&](const std::string& what) {
                if (what == "focus_lost" || what == "focus_gained") rt.NotifyFocus(what == "focus_gained");
                if (what == "pause" || what == "resume") rt.NotifyPause(what == "pause");
            };
            report.automationCode = RunSession(cmd, rt, host);
        }
        const long frames = cmd.automated() ? 0 : static_cast<long>(cmd.seconds / cmd.frameTime + 0.5);
        for (long i = 0; i < frames && !Application::isQuitRequested(); ++i) {
            rt.Frame(cmd.frameTime);
            ++report.frames;
        }
        report.simulatedSeconds = report.frames * cmd.frameTime;
        rt.Shutdown();
    }
    report.saved = PlayerPrefs::Close() && opened;
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    report.peakMemoryKiB = usage.ru_maxrss;
    report.ok = true;
    return report;
}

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
