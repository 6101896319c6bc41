// BoxDeadZone: a trigger that kills the player (unless a shield protects him here, the game is
// paused or he is already dead) and any bot standing in it, every physics step.
#pragma once

#include <string>

#include "engine/physics/Collider.h"
#include "engine/core/Script.h"
#include "game/flow/TypeTrap.h"

namespace vorn {

class BoxDeadZone : public Script {
public:
    TypeTrap typeTrap = TypeTrap::none;
    int numberTrap = 0;  // 0: no lose-by event
    bool canUseShieldBooster = false;
    bool panelRevive = true;

    void OnTriggerStay(Collider* other) override;

    // "{trap}_{number}_cp_{checkpoint}" of the lose-by event.
    std::string LoseByText(int checkPointCurrent) const;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
