/*
 * Turns the saved checkpoint index and coin flags into the state of the objects in a mode's scene.
 * Awake makes sure the checkpoint list is filled, and Start then numbers the boxes and coins and
 * marks or hides those the profile already counts. ControllerGame uses CheckPointCurrent as an
 * index into the same list when it spawns a player, so the order of the list is the order of
 * progress through the mode.
 */
#include "game/flow/ControllerMap.h"

#include "game/flow/BoxCheckPoint.h"
#include "game/flow/DataManager.h"
#include "game/flow/ProfileRules.h"
#include "game/level/Coin.h"
#include "game/level/ItemTakeSkinCharacter.h"

namespace vorn {

void ControllerMap::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("ArrCheckPoint", &ControllerMap::ArrCheckPoint);
    r.Field("checkPointParent", &ControllerMap::checkPointParent);
    r.Field("TransReviveGame", &ControllerMap::TransReviveGame);
    r.Field("ArrTakeSkinCharacter", &ControllerMap::ArrTakeSkinCharacter);
    r.Field("ArrCoin", &ControllerMap::ArrCoin);
}

ControllerMap* ControllerMap::Current() {
    return FindStored();
}

int ControllerMap::CurrentCheckPoint() {
    const ControllerMap* map = Current();
    return map ? map->CheckPointCurrent() : 0;
}

void ControllerMap::Awake() {
    TickBehaviour::Awake();
    stored() = this;
    // The boxes under the design-time parent, in hierarchy order, when the list is not given.
    if (ArrCheckPoint.empty() && checkPointParent)
        for (BoxCheckPoint* box : checkPointParent->gameObject()->GetComponentsInChildren<BoxCheckPoint>(true))
            ArrCheckPoint.emplace_back(box);
    if (ArrCheckPoint.empty()) {
        const Scene* scene = gameObject()->scene();
        Log::Error("[ControllerMap] scene \"" + (scene ? scene->name() : std::string("?")) +
                   "\": ArrCheckPoint is empty (no checkpoint box under checkPointParent)");
    }
}

void ControllerMap::OnDestroy() {
    TickBehaviour::OnDestroy();
    // The next scene's map may register itself before this one is destroyed; clearing without the
    // test would lose the new map.
    if (stored().get() == this) stored() = nullptr;
}

void ControllerMap::Start() {
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    // Without a profile the value is -1, which is below every index, so no box is marked
    // completed.
    const int stored = gp ? gp->Profile.CheckPointCurrent() : -1;
    for (int i = 0; i < TotalCheckPoint(); ++i) {
        if (!ArrCheckPoint[i]) continue;
        ArrCheckPoint[i]->SetCheckPoint(i);
        // With 2 stored in a map of 5, boxes 0, 1 and 2 are marked and 3 and 4 stay open.
        if (stored >= i) SetCheckPOintCompleted(i);
    }
    if (ArrCoin.empty()) return;
    const UtilityCoin* coins = DataManager::CoinUtility();
    const int map = gp ? gp->Profile.Map : 0;
    // Stays null when the profile has no coin list for this mode, and then every coin is shown.
    const CoinMap* taken = nullptr;
    if (coins && profile::InRange(coins->Profile.ListCoin, map) && coins->Profile.ListCoin[map])
        taken = &*coins->Profile.ListCoin[map];
    for (int i = 0; i < static_cast<int>(ArrCoin.size()); ++i) {
        Coin* coin = ArrCoin[i].get();
        if (!coin) continue;
        // The ID is the coin's place in ArrCoin and also its index in the saved flags. Reordering
        // the list in a scene would make old saves hide different coins.
        coin->SetIDCoin(i);
        const bool isTaken = taken && profile::InRange(taken->ListCoinMap, i) && taken->ListCoinMap[i];
        coin->gameObject()->SetActive(!isTaken);
    }
}

int ControllerMap::CheckPointCurrent() const {
    if (ArrCheckPoint.empty()) return 0;
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    const int stored = gp ? gp->Profile.CheckPointCurrent() : -1;
    // In a map of 5 a stored 7 gives 4, and -1 gives 0. The empty list is handled above because
    // the upper bound would be -1.
    return Mathf::Clamp(stored, 0, TotalCheckPoint() - 1);
}

void ControllerMap::SetCheckPOintCompleted(int numberCheckPoint) {
    if (ArrCheckPoint.empty()) return;
    const int i = Mathf::Clamp(numberCheckPoint, 0, TotalCheckPoint() - 1);
    if (ArrCheckPoint[i]) ArrCheckPoint[i]->SetCheckPointCompleted();
}

void ControllerMap::HideTakeSkinCharacterUnlocked() {
    for (const auto& pickup : ArrTakeSkinCharacter)
        if (pickup && pickup->gameObject()->activeSelf()) pickup->HideSkinUnlock();
}

VORN_COMPONENT(ControllerMap)

}  // namespace vorn
