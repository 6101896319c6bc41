/*
 * Turns the player's entry into the volume, or a reflected call of ActivePopupSupport, into a
 * booster popup. ActivePopupSupport first rules out a missing or dead player and a paused game,
 * then gathers the remote values and the last closing time for its booster and lets CanOffer
 * decide. An offer that passes is shown and then logged with the current checkpoint and mode name.
 */
#include "game/level/BoxBoosterSupport.h"

#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"
#include "services/API.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {

namespace {
// Asks the registered service first, then the static one. With neither, T{} makes a switch false,
// so nothing is offered whatever the cool-down.
template <class T>
T Remote(const std::string& key) {
    if (auto* s = API::Get<ServiceRemoteConfig>()) return s->GetValue<T>(key);
    if (auto* p = ServiceRemoteConfig::remoteConfigService()) return p->GetValue<T>(key);
    return T{};
}
}  // namespace

void BoxBoosterSupport::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("typeBooster", &BoxBoosterSupport::typeBooster);
    r.Method("ActivePopupSupport", &BoxBoosterSupport::ActivePopupSupport);
}

void BoxBoosterSupport::OnTriggerEnter(Collider* other) {
    if (level::IsPlayer(other)) ActivePopupSupport();
}

namespace {
// Built once: each is longer than a short string, and a trigger entry should not allocate.
const std::string kOnOffBoosterJetpack = "On_Off_Booster_Jetpack";
const std::string kTimeShowPopupJetpack = "Time_Show_Popup_Jetpack";
const std::string kOnOffBoosterShield = "On_Off_Booster_Shield";
const std::string kTimeShowPopupShield = "Time_Show_Popup_Shield";
}  // namespace

void BoxBoosterSupport::ActivePopupSupport() {
    MovementPlayer* mp = level::Movement();
    if (!mp || mp->IsPlayerDie() || ControllerGame::IsPause()) return;
    const ControllerGame* game = ControllerGame::Current();
    const float now = Time::time();
    switch (typeBooster) {
        case TypeBooster::Jetpack:
            // Without a current game the last closing counts as time 0. As an example, a popup
            // closed at 40 s with a cool-down of 30 is refused at 65 s and allowed from 70 s.
            if (CanOffer(Remote<bool>(kOnOffBoosterJetpack), now, game ? game->TimeShowPopupJetpack() : 0,
                         Remote<float>(kTimeShowPopupJetpack), mp->isJetpack)) {
                LevelSeams::ShowPopupJetpack();
                AnalyticFirebase::LogPopupJetpack(ControllerMap::CurrentCheckPoint(), ManagerGame::CurrentNameMode());
            }
            break;
        case TypeBooster::Shield: {
            const ControllerPlayer* cp = level::Controller();
            // A missing controller counts as no shield in use, so it does not block the offer.
            if (CanOffer(Remote<bool>(kOnOffBoosterShield), now, game ? game->TimeShowPopupShield() : 0,
                         Remote<float>(kTimeShowPopupShield), cp && cp->IsShield())) {
                LevelSeams::ShowPopupShield();
                AnalyticFirebase::LogPopupShield(ControllerMap::CurrentCheckPoint(), ManagerGame::CurrentNameMode());
            }
            break;
        }
        case TypeBooster::None:
            break;
    }
}

VORN_COMPONENT(BoxBoosterSupport)

}  // namespace vorn
