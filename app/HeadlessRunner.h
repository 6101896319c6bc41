// Headless runner: N simulated seconds at a fixed frame time, then the closing sequence of
// an application (focus loss, quit).
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace vorn {

struct RunReport {
    long frames = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    long peakMemoryKiB = 0;
    bool ok = false;     // the run happened
    bool saved = false;  // and the settings store kept what it was given
    int automationCode = -1;  // exit code of --drive, --script, --autoplay, --record or --replay
};

RunReport RunHeadless(const CommandLine& cmd, const std::string& firstScene);
std::string FormatReport(const RunReport& r);
// 0 for a run whose data was saved; 1 when the run failed or nothing could be saved.
int ExitCode(const RunReport& r);

}  // namespace vorn
