#include "game/player/Shield.h"

#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "services/API.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {

void Shield::ShieldBooster() {
    ControllerPlayer* player = PlayerManager::GetPlayer<ControllerPlayer>();
    if (!player) return;
    float seconds = 0;
    if (auto* rc = API::Get<ServiceRemoteConfig>()) seconds = static_cast<float>(rc->GetValue<int>("Time_Booster_Shield"));
    if (seconds <= 0) seconds = 15;
    player->ActiveShield(true);
    StopCoroutine(corShield);
    if (gameObject()->activeInHierarchy()) corShield = StartCoroutine(HideAfter(seconds), "HideAfter");
}

Routine Shield::HideAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    if (ControllerPlayer* player = PlayerManager::GetPlayer<ControllerPlayer>()) player->ActiveShield(false);
}

VORN_COMPONENT(Shield)

}  // namespace vorn
