/*
 * Runs the speed booster: a click passes X2SpeedBooster to ShowRewardedThen as the reward, which
 * logs the use and speeds the player up.
 */
#include "game/player/X2Speed.h"

#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void X2Speed::BtnClickBooster() {
    Booster::BtnClickBooster();
    ShowRewardedThen("btn_speed_", [this] { X2SpeedBooster(); });
}

void X2Speed::X2SpeedBooster() {
    AnalyticFirebase::LogBoosterSpeed(ControllerMap::CurrentCheckPoint(), ManagerGame::CurrentNameMode());
    const float t = RemoteSeconds("Time_Booster_Speed", 15);
    // Movement and button countdown share t, so the boost and its timer match.
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>()) mp->SpeedUp(t);
    StartCountDown(t);
}

VORN_COMPONENT(X2Speed)

}  // namespace vorn
