/*
 * Kills the player and bots that are inside the trigger. It works on stay and not on enter, so a
 * player who came in shielded or while the game was paused dies once that ends, if he is still
 * inside. A player's death can also send a lose-by event naming the trap.
 */
#include "game/flow/BoxDeadZone.h"

#include "game/bots/AIBot.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void BoxDeadZone::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("typeTrap", &BoxDeadZone::typeTrap);
    r.Field("numberTrap", &BoxDeadZone::numberTrap);
    r.Field("canUseShieldBooster", &BoxDeadZone::canUseShieldBooster);
    r.Field("panelRevive", &BoxDeadZone::panelRevive);
}

// With numberTrap 2 and checkpoint index 0 the text is the trap's name followed by "_2_cp_1".
std::string BoxDeadZone::LoseByText(int checkPointCurrent) const {
    return std::string(TypeTrapName(typeTrap)) + "_" + std::to_string(numberTrap) + "_cp_" +
           std::to_string(checkPointCurrent + 1);
}

void BoxDeadZone::OnTriggerStay(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    if (go->CompareTag("Player")) {
        MovementPlayer* mp = go->GetComponentInParent<MovementPlayer>();
        // Falls back to the registered player when the tagged collider has no MovementPlayer on
        // itself or above it.
        if (!mp) mp = PlayerManager::GetPlayer<MovementPlayer>();
        const ControllerPlayer* cp = PlayerManager::GetPlayer<ControllerPlayer>();
        const bool shielded = canUseShieldBooster && cp && cp->IsShield();
        // The IsPlayerDie check keeps a body lying in the zone from dying, and being reported,
        // again at every step.
        if (mp && !shielded && !ControllerGame::IsPause() && !mp->IsPlayerDie()) {
            mp->Die(panelRevive);
            if (numberTrap > 0)
                AnalyticFirebase::LogLoseBy(LoseByText(ControllerMap::CurrentCheckPoint()), ManagerGame::CurrentNameMode());
        }
    }
    if (AIBot* bot = go->GetComponentInParent<AIBot>()) bot->SetBotDie();
}

VORN_COMPONENT(BoxDeadZone)

}  // namespace vorn
