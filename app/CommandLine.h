// Command line of vornrun.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct CommandLine {
    // Bounds of the headless run, so that the frame count (seconds / frame time) stays a
    // sane whole number.
    static constexpr double kMaxSeconds = 1e6;
    static constexpr double kMinFrameTime = 1e-4;

    bool headless = false;
    bool help = false;
    double seconds = 10.0;
    double frameTime = 1.0 / 60.0;
    std::string scene;  // empty: the game's first scene
    std::optional<uint32_t> seed;
    std::string dataDir;  // empty: the XDG data folder
    bool offline = false;
    bool dev = false;  // developer keyboard shortcuts (key I: jetpack)
    std::vector<std::string> extra;  // options for later subsystems (--ads-fill-rate=..., ...)

    // Parses argv; on a bad option returns false and sets `error`.
    bool Parse(int argc, const char* const* argv, std::string& error);
    static std::string Usage();
};

// $XDG_DATA_HOME/vornrun, else ~/.local/share/vornrun.
std::string DefaultDataDir();

}  // namespace vorn
