#include "game/bots/AIBot.h"

namespace vorn {

void AIBot::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("isMoveDie", &AIBot::isMoveDie);
    r.Field("isMoveTele", &AIBot::isMoveTele);
    r.Field("targetMoveDie", &AIBot::targetMoveDie);
}

void AIBot::IncreaseTargetMove(int num) {
    if (num + 1 > numCheckPoint) numCheckPoint = num + 1;
}

void AIBot::SetTargetMoveDie(Transform* targetMove, bool moveTele) {
    targetMoveDie = targetMove;
    isMoveTele = moveTele;
    isMoveDie = true;
}

void AIBot::SetBotDie() {
    if (isDie) return;
    isMoveDie = false;
    isDie = true;
}

VORN_COMPONENT(AIBot)

}  // namespace vorn
