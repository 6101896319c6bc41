// Headless runner: N simulated seconds at a fixed frame time, then the closing sequence of
// an application (focus loss, quit).
#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace vorn {

class Runtime;

struct RunReport {
    long frames = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    long peakMemoryKiB = 0;
    bool ok = false;     // the run happened
    bool saved = false;  // and the settings store kept what it was given
    int automationCode = -1;  // exit code of --drive, --script, --autoplay, --record or --replay
};

// The runner's set-up, frames and closing one step at a time, for tests and benchmarks that
// must see exactly what a run does.
class HeadlessSession {
public:
    // Data folder, settings store, random seed, boot into `firstScene`, the ad overlay.
    HeadlessSession(const CommandLine& cmd, const std::string& firstScene);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    bool ok() const { return runtime_ != nullptr; }
    Runtime& runtime() { return *runtime_; }
    // One frame of `dt` seconds (the command line's frame time when 0); false once the game
    // asked to quit.
    bool Frame(double dt = 0);
    // Quit sequence, settings store closed, figures filled in. Idempotent.
    RunReport Finish();

private:
    CommandLine cmd_;
    std::unique_ptr<Runtime> runtime_;
    RunReport report_;
    bool opened_ = false;
    bool finished_ = false;
    double startSeconds_ = 0;
};

RunReport RunHeadless(const CommandLine& cmd, const std::string& firstScene);
std::string FormatReport(const RunReport& r);
// 0 for a run whose data was saved; 1 when the run failed or nothing could be saved.
int ExitCode(const RunReport& r);

}  // namespace vorn
