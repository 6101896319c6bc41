/*
 * Reads the command line into the fields of a CommandLine, and supplies the usage text and the
 * default data folder. Parse walks the arguments once from left to right, checking values as they
 * come, and looks for options that exclude each other after the last one, so their order does not
 * matter. Double-dash options it does not know are kept in extra rather than refused, for
 * ConfigureSdk to sort out.
 */
#include "app/CommandLine.h"

#include <cstdlib>

#include "engine/text/Format.h"

namespace vorn {

// Ranges and defaults are written out by hand: a change to kMaxSeconds, kMinFrameTime, a field's
// initial value or a check in Parse has to be repeated here.
std::string CommandLine::Usage() {
    return "usage: vornrun [--headless] [--seconds N] [--frame-time S] [--scene NAME] [--seed S]\n"
           "               [--data-dir DIR] [--offline] [--dev] [--prefs FILE]\n"
           "               [--drive | --script FILE | --autoplay M<n>] [--record FILE | --replay FILE]\n"
           "  --headless       run without a window at a fixed frame time, as fast as possible\n"
           "  --seconds N      simulated seconds to run headless, 0 to 1000000 (default 10)\n"
           "  --frame-time S   seconds per headless frame, 0.0001 to 1 (default 1/60)\n"
           "  --scene NAME     first scene (default: Start, the game; Sandbox and UIDemo are demos)\n"
           "  --seed S         seed of the random generator\n"
           "  --data-dir DIR   where saved data lives (default: $XDG_DATA_HOME/vornrun)\n"
           "  --offline        report no internet connection\n"
           "  --dev            developer keys: I starts 10 s of jetpack in a run\n"
           "  --prefs FILE     seed the settings store from a JSON object of keys and values first\n"
           "  --drive          automation: JSON commands on stdin, one JSON answer a line on stdout\n"
           "  --script FILE    run driver commands from FILE; exit 0 only if every one held (--trace)\n"
           "  --autoplay M<n>  play mode n from the menu to the win screen through the controls\n"
           "  --record FILE    write the seed, options and every input with its frame to FILE\n"
           "  --replay FILE    play a recording back and check its final state hash\n"
           "window: --width=W --height=H, --screenshot FILE (renders --seconds, writes a PNG), --no-vsync,\n"
           "        --frame-stats, --empty-frames, --shadow-resolution=N (texels, default from the window),\n"
           "        --no-batching\n";
}

// Fields are written as options are met, so after a false result they may be partly filled. A
// repeated --seconds or --scene keeps the last value.
bool CommandLine::Parse(int argc, const char* const* argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string value;
        bool hasValue = false;
        // Cuts at the first equals sign, so --name=a=b gives the name --name and the value a=b;
        // words without the leading dashes stay whole.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasValue = true;
        }
        // Yields the part after the equals sign, or else the following word, stepping i so that
        // the loop does not read it again. The value may be empty, so callers that cannot use an
        // empty one check for it.
        auto next = [&](std::string& out) {
            if (hasValue) {
                out = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            headless = true;
        } else if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--offline") {
            offline = true;
        } else if (a == "--dev") {
            dev = true;
        } else if (a == "--drive") {
            drive = true;
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--script" || a == "--record" || a == "--replay" || a == "--prefs" || a == "--autoplay") {
            if (!next(v)) return false;
            // An empty string in these fields means the option was not given, so --script= has to
            // be refused. The comma expression sets error and then returns false.
            if (v.empty()) return error = a + " needs a value", false;
            if (a == "--script") script = v;
            if (a == "--record") recordFile = v;
            if (a == "--replay") replayFile = v;
            if (a == "--prefs") prefsFile = v;
            if (a == "--autoplay") {
                int64_t n = -1;
                // M0 to M999 pass; M, 7 and M1000 do not. The text is kept, not the number.
                if (v.size() < 2 || v[0] != 'M' || !ParseInt64(v.substr(1), n) || n < 0 || n > 999)
                    return error = "--autoplay needs a mode name: M0, M1, ...", false;
                autoplay = v;
            }
        } else if (a == "--seconds") {
            if (!next(v)) return false;
            if (!ParseDouble(v, seconds) || seconds < 0 || seconds > kMaxSeconds)
                return error = "--seconds needs a number from 0 to 1000000", false;
        } else if (a == "--frame-time") {
            if (!next(v)) return false;
            if (!ParseDouble(v, frameTime) || frameTime < kMinFrameTime || frameTime > 1)
                return error = "--frame-time needs a number from 0.0001 to 1", false;
        } else if (a == "--scene") {
            if (!next(scene)) return false;
            if (scene.empty()) return error = "--scene needs a scene name", false;
        } else if (a == "--seed") {
            if (!next(v)) return false;
            int64_t s = 0;
            // Held in 64 bits for the range check: 4294967295 is the largest seed taken, and
            // 4294967296 is refused instead of wrapping to 0 in the cast.
            if (!ParseInt64(v, s) || s < 0 || s > 0xFFFFFFFFll) return error = "--seed needs a whole number", false;
            seed = static_cast<uint32_t>(s);
        } else if (a == "--data-dir") {
            if (!next(dataDir)) return false;
            if (dataDir.empty()) return error = "--data-dir needs a folder", false;
        } else if (!hasValue && (a == "--screenshot" || a == "--width" || a == "--height")) {
            // Window options that take a value also come as two words: --screenshot shot.png
            if (!next(v)) return false;
            // Joined into the one-word form, so --width 1280 is stored as --width=1280, just as if
            // it had been typed that way.
            extra.push_back(a + "=" + v);
        } else if (a.rfind("--", 0) == 0) {
            extra.push_back(hasValue ? a + "=" + value : a);
        } else {
            error = "unexpected argument '" + a + "'";
            return false;
        }
    }
    // Each term counts as 0 or 1, so a sum of 2 means two of them were asked for.
    if (drive + !script.empty() + !autoplay.empty() > 1)
        return error = "--drive, --script and --autoplay exclude each other", false;
    if (!recordFile.empty() && !replayFile.empty()) return error = "--record and --replay exclude each other", false;
    if (!replayFile.empty() && (drive || !script.empty() || !autoplay.empty()))
        return error = "--replay plays a recording alone", false;
    return true;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vornrun";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/vornrun";
    return ".vornrun";
}

}  // namespace vorn
