/*
 * Turns the player's touch into a sound, a pooled effect, a profile credit, a log entry and a
 * counter refresh, then hides the coin.
 */
#include "game/level/Coin.h"

#include "framework/core/PoolManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/DataManager.h"
#include "game/flow/ManagerGame.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void Coin::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("idCoin", &Coin::idCoin);
    r.Field("valueCoin", &Coin::valueCoin);
}

void Coin::OnTriggerEnter(Collider* other) {
    // One collection, even with two contacts in one step.
    if (!level::IsPlayer(other) || !gameObject()->activeInHierarchy()) return;
    ManagerAudio::PlaySoundOne("CollectCoin");
    PoolManager::Instance()->GetFromPool("ColliderCoin", transform()->position(), Quaternion::identity);
    // With no coin utility nothing is credited, but the remaining steps still run.
    if (UtilityCoin* coins = DataManager::CoinUtility()) coins->Profile.IncreaseCoin(idCoin, valueCoin);
    AnalyticFirebase::LogCoin(idCoin, ManagerGame::CurrentNameMode());
    LevelSeams::OnChangedTextCoin();
    // Being inactive is what makes the check at the top turn away a second contact.
    gameObject()->SetActive(false);
}

VORN_COMPONENT(Coin)

}  // namespace vorn
