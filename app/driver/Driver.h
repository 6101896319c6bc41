// The automation driver: JSON commands in, one JSON answer out per command, playing the real
// game through the real controls (touches on the on-screen controls, keys, the pointer
// routing). A host (headless or window runner) supplies the frame step.
//
//   > {"cmd": "wait_until", "cond": {"panel": "MenuPanel"}, "timeout": 20}
//   < {"ok": true, "seconds": 3.2}
//   > {"cmd": "tap", "path": "UI ROOT/MenuPanel/*/Card0/Play"}
//   < {"ok": true, "at": [412, 530], "hit": "UI ROOT/MenuPanel/Cards/Card0/Play"}
//
// Commands that take `seconds` hold their input that long and answer after it; without
// `seconds`, `joystick` and `key` (with "down") keep holding until the next such command.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Vector.h"

namespace vorn {

using Json = nlohmann::json;
class Autoplay;
class Recorder;

struct DriverHost {
    // One frame of `dt` seconds (0: the host's own frame time); false once the game should
    // end (quit asked, window closed).
    std::function<bool(double dt)> frame;
    double frameTime = 1.0 / 60.0;
    // Writes a screenshot of the last frame; null without a window.
    std::function<bool(const std::string& file, std::string& error)> screenshot;
    // Notifications the host delivers (the runtime's focus, pause and quit sequence).
    std::function<void(const std::string& what)> app;
    // Frame-time figures gathered so far (window with --frame-stats); `reset` starts afresh.
    std::function<Json(bool reset)> frameStats;
};

class Driver {
public:
    explicit Driver(DriverHost host);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // One command line: a JSON object with "cmd". Never throws; bad input answers ok=false.
    Json HandleLine(const std::string& line);
    Json Handle(const Json& command);
    // True after a quit or the end of the game; the host then shuts down.
    bool finished() const { return finished_; }

    // Runs frames with the held inputs applied; false when the game ended meanwhile.
    bool Step(long frames);
    bool StepSeconds(double seconds);
    double frameTime() const { return host_.frameTime; }

    // Condition of wait_until and expect; `seen` tells what was found.
    bool Evaluate(const Json& cond, Json& seen);

    // The joystick held at a direction (length <= 1); zero releases it.
    bool HoldJoystick(const Vector2& direction);
    // A key held or released.
    bool HoldKey(const std::string& name, bool down, std::string& error);
    // Tap the centre of an on-screen control (an active UI object).
    bool TapObject(const std::string& path, double seconds, std::string& error, Json* answer = nullptr);
    // One finger on the track-pad, moved by `delta` pixels over `seconds`.
    bool Look(const Vector2& delta, double seconds);

    // Static entry points `call` reaches by name ("UIManager.ShowPanel", ...).
    using StaticFn = std::function<Json(const Json& args)>;
    static void RegisterStatic(const std::string& name, StaticFn fn);
    static const std::map<std::string, StaticFn>& Statics();

    Recorder* recorder() const { return recorder_.get(); }
    void SetRecorder(std::unique_ptr<Recorder> r);

private:
    Json Dispatch(const std::string& cmd, const Json& c);
    Json Find(const Json& c);
    Json GetSet(const std::string& cmd, const Json& c);
    Json Wait(const Json& c, bool until);
    Json Events(const Json& c);
    Json Prefs(const Json& c);
    Json LogLines(const Json& c);
    Json Sdk(const Json& c);
    Json App(const Json& c);
    Json Pointer(const Json& c);
    Json Goto(const Json& c);
    Json RecordCmd(const Json& c);
    Json ReplayCmd(const Json& c);
    void ApplyHeld();
    void ReleaseAll();

    DriverHost host_;
    bool finished_ = false;
    long nextContact_ = 7000;

    struct HeldTouch {
        long contact = 0;
        Vector2 origin;
        Vector2 current;
        bool began = false;
    };
    std::optional<HeldTouch> joystick_;
    Vector2 joystickTarget_;
    std::vector<std::string> heldKeys_;
    std::map<int, long> pointerContacts_;  // pointer id -> contact

    std::map<std::string, Json> vars_;  // remembered values
    std::vector<LogLine> log_;
    int logSink_ = 0;
    std::unique_ptr<Autoplay> autoplay_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Recorder> replaying_;
};

// Reads and answers commands from `in` until its end or a quit; each answer is one line on
// `out`. Used by --drive.
void RunDriveLoop(Driver& d, std::istream& in, std::ostream& out);

// Runs a script: one JSON command per line, blank lines and lines starting with "#" skipped,
// {"cmd": "include", "file": "steps/x.drive"} runs another script (relative to this one).
// Stops at the first failed command; `failure` then names file, line and answer.
bool RunScript(Driver& d, const std::string& file, std::string& failure, std::ostream* trace = nullptr);

}  // namespace vorn
