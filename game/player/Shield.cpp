/*
 * Runs the shield booster: a click passes ShieldBooster to ShowRewardedThen as the reward, which
 * logs the use and starts the effect.
 */
#include "game/player/Shield.h"

#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"

namespace vorn {

void Shield::BtnClickBooster() {
    Booster::BtnClickBooster();
    ShowRewardedThen("btn_shield_", [this] { ShieldBooster(); });
}

void Shield::ShieldBooster() {
    AnalyticFirebase::LogBoosterShield(ControllerMap::CurrentCheckPoint(), ManagerGame::CurrentNameMode());
    const float t = RemoteSeconds("Time_Booster_Shield", 15);
    // Player effect and button countdown get the same t, so they last equally long.
    if (ControllerPlayer* cp = PlayerManager::GetPlayer<ControllerPlayer>()) cp->Shield(t);
    StartCountDown(t);
}

VORN_COMPONENT(Shield)

}  // namespace vorn
