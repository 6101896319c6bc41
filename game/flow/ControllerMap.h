// ControllerMap: one per mode scene. Knows the mode's checkpoints in order, its coins and skin
// pickups, restores their look from the profile when the scene starts, and tells which
// checkpoint is the current one (the stored index clamped to the map).
#pragma once

#include <string>
#include <vector>

#include "framework/core/Singleton.h"

namespace vorn {

class BoxCheckPoint;
class Coin;
class ItemTakeSkinCharacter;

class ControllerMap : public Singleton<ControllerMap> {
public:
    std::vector<Ref<BoxCheckPoint>> ArrCheckPoint;
    Ref<Transform> checkPointParent;
    Ref<Transform> TransReviveGame;
    std::vector<Ref<ItemTakeSkinCharacter>> ArrTakeSkinCharacter;
    std::vector<Ref<Coin>> ArrCoin;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;

    // Stored checkpoint of the current mode clamped to [0, TotalCheckPoint() - 1] (0 when the
    // map has none).
    int CheckPointCurrent() const;
    int TotalCheckPoint() const { return static_cast<int>(ArrCheckPoint.size()); }
    void SetCheckPOintCompleted(int numberCheckPoint);
    void HideTakeSkinCharacterUnlocked();

    // The map of the loaded scene without an error line when there is none.
    static ControllerMap* Current();
    // The checkpoint number of the live map, 0 without one.
    static int CurrentCheckPoint();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
