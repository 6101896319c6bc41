// ItemDropTower: a ride down a tower. The player is seated on the carriage, which starts
// 0.5 s later and takes 10 s to targetMoveDropTower, bouncing at both ends; the dead zone
// below is off for the ride and the player stands up at the bottom.
#pragma once

#include "engine/physics/Collider.h"
#include "game/level/Items.h"

namespace vorn {

class ItemDropTower : public Items {
public:
    static constexpr float kDelay = 0.5f;
    static constexpr float kTimeRide = 10;

    Ref<GameObject> boxDeadZone;
    Ref<Transform> targetSitDropTower;
    Ref<Transform> targetMoveDropTower;
    Ref<Transform> dropTower;
    Ref<Collider> colliderDropTower;

    void Awake() override;
    void Interact() override;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
