// Autoplay: plays the game through the driver's controls only (joystick, jump button,
// popups' buttons): no teleporting, no writing the player's position.
//   goto: steers along a navmesh path to a target, jumping when stuck or at a gap, climbing
//         ladders by pushing on, stopping on red in Green Light Red Light.
//   PlayMode: from the menu to the win screen, checkpoint after checkpoint, then the end pad,
//         walking into the mechanisms' buttons and vehicles where the way on is shut.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/math/Vector.h"

namespace vorn {

using Json = nlohmann::json;
class Driver;

class Autoplay {
public:
    explicit Autoplay(Driver& d) : d_(d) {}

    // {"cmd": "goto", "path": "Map/CheckPoints/p_Checkpoint_1"} or {"position": [x, y, z]},
    // optional "timeout" (simulated seconds, default 60) and "within" (metres, default 1.2).
    Json Goto(const Json& c);

    struct Report {
        bool won = false;
        double simulatedSeconds = 0;
        double wallSeconds = 0;
        int checkpointsReached = 0;
        int checkpoints = 0;
        int deaths = 0;
        std::string failure;
    };
    Report PlayMode(int mode, double timeout);

private:
    enum class Outcome { Reached, TimedOut, Ended, Died, Interrupted, NoPlayer };
    Outcome Steer(const Vector3& target, float within, double timeout, bool stopOnPopup, bool avoidHazards = true);
    // Answers a popup that holds the run; true when one was answered.
    bool AnswerPopups();
    bool RedLight() const;

    Driver& d_;
    int deaths_ = 0;
};

}  // namespace vorn
