// Autoplay: plays the game through the driver's controls only (joystick, jump button,
// popups' buttons): no teleporting, no writing the player's position.
//   goto: steers along a navmesh path to a target, jumping when stuck or at a gap, climbing
//         ladders by pushing on, stopping on red in Green Light Red Light.
//   PlayMode: from the menu to the win screen, checkpoint after checkpoint, then the end pad,
//         walking into the mechanisms' buttons and vehicles where the way on is shut, around
//         laser fences and sleeping beasts, and taking up a launcher against a boss on the way.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace vorn {

using Json = nlohmann::json;
class AIEnemy;
class Driver;
class EnemyAttackSpot;
class ItemBazooka;
class Transform;

class Autoplay {
public:
    explicit Autoplay(Driver& d) : d_(d) {}

    // {"cmd": "goto", "path": "Map/CheckPoints/p_Checkpoint_1"} or {"position": [x, y, z]},
    // optional "timeout" (simulated seconds, default 60) and "within" (metres, default 1.2).
    Json Goto(const Json& c);
    // {"cmd": "path", "to": [x, y, z]} (from the player, or "from"): the navmesh path's corners,
    // its status and which stretches are links.
    Json Path(const Json& c);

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
    enum class Outcome { Reached, TimedOut, Ended, Died, Interrupted, NoPlayer, Blocked };
    Outcome Steer(const Vector3& target, float within, double timeout, bool stopOnPopup, bool avoidHazards = true);
    // Answers a popup that holds the run; true when one was answered.
    bool AnswerPopups();
    bool RedLight() const;
    // Waits at the near edge for a swinging deck, rides it standing still and steps off at
    // the far edge (from and to: the link over the gap).
    Outcome RideDeck(const Vector3& from, const Vector3& to, Transform* deck);
    // Walks to the nearest thing that carries the run on where the way is shut (a chapter or
    // teleport pad, a vehicle, a mechanism's button); false when there is none to reach.
    bool TakeWayOn(int checkpoint);
    // Jumps back up onto the course from below it (a revive where a fall into a pit ended),
    // heading for target; false when the player is on the course already or stays below.
    bool ClimbOut(const Vector3& target);

    // Boss fights (AutoplayBoss.cpp).
    // Takes a launcher lying near a standing boss and keeps in the fight until the boss is down;
    // nothing when there is no such fight here.
    std::optional<Outcome> FightBoss();
    // Jogs across a spot boss's line of fire and steps off the line of a laser in flight.
    Outcome FightSpotBoss(ItemBazooka* pick, EnemyAttackSpot* spot, const Vector3& from);
    // Keeps outside a chasing boss's area (where it cannot hunt) while the launcher fires.
    Outcome FightChasingBoss(AIEnemy* boss, const Vector3& cameFrom);
    // A popup or a death that ends the fight; answers the popups that only pause it.
    std::optional<Outcome> BossFightInterrupted();

    Driver& d_;
    int deaths_ = 0;
    bool reviveTried_ = false;
    std::vector<const void*> used_;  // ways on already taken
};

}  // namespace vorn
