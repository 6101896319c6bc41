// AIBot: the decision logic of a computer-controlled runner.
// Stand-in for the flow: the fields and operations the checkpoint and dead-zone boxes use;
// the bots' own work replaces it (with its real base and state machine).
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class AIBot : public TickBehaviour {
public:
    bool isDie = false;
    bool isMoveDie = false;   // sent towards targetMoveDie
    bool isMoveTele = false;  // the detour starts at once
    Ref<Transform> targetMoveDie;
    int numCheckPoint = 0;

    // Told by a checkpoint box the bot entered.
    void IncreaseTargetMove(int numCheckPoint);
    void SetTargetMoveDie(Transform* targetMove, bool isMoveTele);
    // Called by dead zones; a second call does nothing.
    void SetBotDie();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
