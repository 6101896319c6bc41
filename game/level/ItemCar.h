// ItemCar: a car the player rides along waypoints. Touching it parks the player in the car
// (the game pauses), the car drives each leg at 15 m/s measured from its start (10 s a leg
// on a ride to the end of the mode), and the last leg's completion ends the ride by
// typeTeleport: the player resumes at targetSpawnPlayer, the mode is won, or a chapter ends.
// The car and its waypoints share a parent, so local positions line up.
#pragma once

#include <vector>

#include "engine/tween/Tween.h"
#include "game/flow/TypeTeleport.h"
#include "game/level/Items.h"

namespace vorn {

class ItemCar : public Items {
public:
    static constexpr float kSpeed = 15;
    static constexpr float kTimeLegEndGame = 10;
    static constexpr float kTimeTurn = 0.5f;

    TypeTeleport typeTeleport = TypeTeleport::None;
    Ref<GameObject> camCar;
    Ref<Transform> car;
    std::vector<Ref<Transform>> listTargetMove;
    Ref<Transform> targetSpawnPlayer;
    Ref<Transform> targetTele;
    std::vector<float> distanceMoveCar;
    bool isStart = false;
    Tween tweenMoveBus;

    void OnDisable() override;
    void Interact() override;

    void MoveCar();
    void MoveEndCar();
    void MoveCarEndRoad();
    void MoveCarEndGame();
    void NewChapter();

    // Seconds of leg i for a waypoint that far from the start.
    static float LegDuration(TypeTeleport type, float distanceFromStart) {
        return type == TypeTeleport::EndGame ? kTimeLegEndGame : distanceFromStart / kSpeed;
    }

    static void Reflect(Reflector& r);

private:
    Routine IEMoveCar();
    bool ended_ = false;
};

}  // namespace vorn
