// ItemEnergyDrink: a can of energy drink. The player pushes towards it, the can jumps to the
// player's head and bursts, and the energy mode is on until the player crosses an exit volume
// (isExit), which switches it off once.
#pragma once

#include "engine/physics/Collider.h"
#include "game/level/Items.h"

namespace vorn {

class ItemEnergyDrink : public Items {
public:
    static constexpr float kTimeJump = 0.5f;
    static constexpr float kJumpPower = 2;
    static constexpr float kTimeEffect = 1;

    bool isExit = false;
    Ref<Transform> soda;
    Ref<Transform> vfxExplosion;
    bool isCollider = false;
    Ref<Collider> colliderBox;

    void Awake() override;
    void Interact() override;
    void Drink();

    static void Reflect(Reflector& r);

private:
    Vector3 sodaStart_;
};

}  // namespace vorn
