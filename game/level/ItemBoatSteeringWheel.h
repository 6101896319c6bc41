// ItemBoatSteeringWheel: a ship's wheel. The player pushes it once, it spins two full turns
// (1 s) and then a door slides to targetMoveDoor in 1.5 s.
#pragma once

#include "engine/physics/Collider.h"
#include "game/level/Items.h"

namespace vorn {

class ItemBoatSteeringWheel : public Items {
public:
    static constexpr float kTimeTurn = 0.5f;
    static constexpr float kTimeDoor = 1.5f;

    Ref<Transform> wheel;
    Ref<Transform> door;
    Ref<Transform> targetMoveDoor;
    Ref<GameObject> arrowTut;
    Ref<Collider> colliderWheel;

    void Awake() override;
    void Interact() override;
    void RotateWheelAndOpenDoor();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
