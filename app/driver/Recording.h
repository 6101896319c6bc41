// Record and replay: a run's seed and start options, then every input event and every
// state-changing driver command with the frame it came before, one JSON object a line:
//   {"recording": 1, "seed": 7, "frameTime": 0.0166667, "scene": "Start", "options": [...], "prefs": {...}}
//   {"f": 120, "in": {"kind": "Touch", "contact": 7001, "phase": "Began", "x": 300, "y": 240}}
//   {"f": 121, "dt": 0.0172}                      (window runs: a frame's own length)
//   {"f": 900, "cmd": {"cmd": "app", "do": "focus_lost"}}
//   {"end": 4210, "hash": "9c1e..."}
// Replaying applies the same events before the same frames and ends with the same state hash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace vorn {

using Json = nlohmann::json;

// Positions of the player, the bots and the enemies, and the saved profile, as a hex text.
std::string StateHash();
// What StateHash is made of (for a report when two hashes differ).
std::string StateText();

Json InputEventToJson(const InputEvent& e);
bool InputEventFromJson(const Json& j, InputEvent& out);

struct Recording {
    Json header;
    struct Entry {
        long frame = 0;
        bool isInput = false;
        InputEvent input;
        Json command;      // a driver command, when not an input
        double dt = 0;     // a frame length, when not an input or a command
    };
    std::vector<Entry> entries;  // in frame order
    long endFrame = -1;
    std::string hash;

    static bool Load(const std::string& file, Recording& out, std::string& error);
};

// Writes a recording as the run goes: it watches the injector from Start to Finish.
class Recorder {
public:
    ~Recorder();
    bool Start(const std::string& file, Json header, std::string& error);
    // The frame the next injected event belongs to (frames run so far).
    void SetFrame(long frame) { frame_ = frame; }
    long frame() const { return frame_; }
    void FrameLength(double dt);
    void Command(const Json& command);
    bool Finish(const std::string& hash);
    bool active() const { return out_ != nullptr; }
    // The recorder of this run (the window runner notes each frame's length there).
    static Recorder* Active();

private:
    void Write(const Json& line);
    std::FILE* out_ = nullptr;
    long frame_ = 0;
    bool failed_ = false;
};

}  // namespace vorn
