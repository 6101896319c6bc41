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
    bool ok = false;
};

RunReport RunHeadless(const CommandLine& cmd, const std::string& firstScene);
std::string FormatReport(const RunReport& r);

}  // namespace vorn
