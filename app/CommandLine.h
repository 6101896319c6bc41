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
    // Automation (app/driver): JSON commands on stdin, a script, autoplay of a mode, record
    // and replay, a profile to start from.
    bool drive = false;
    bool trace = false;  // scripts: print every answer
    std::string script;
    std::string autoplay;  // "M0", "M1", ...
    std::string recordFile;
    std::string replayFile;
    std::string prefsFile;
    std::string prefsJson;  // the same, as text (a replay's header carries it)
    std::vector<std::string> extra;  // options for later subsystems (--ads-fill-rate=..., ...)

    // Parses argv; on a bad option returns false and sets `error`.
    bool Parse(int argc, const char* const* argv, std::string& error);
    static std::string Usage();
    // Any of --drive, --script, --autoplay, --record, --replay.
    bool automated() const {
        return drive || !script.empty() || !autoplay.empty() || !recordFile.empty() || !replayFile.empty();
    }
};

// $XDG_DATA_HOME/vornrun, else ~/.local/share/vornrun.
std::string DefaultDataDir();

}  // namespace vorn
