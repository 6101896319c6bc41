// FanPush: the wind volume of a fan. Each physics step the player spends inside is pushed
// along the fan's forward axis (lifted when fanFly); leaving stops the push in that step.
#pragma once

#include "engine/physics/Collider.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class FanPush : public TickBehaviour {
public:
    Ref<GameObject> objBlockFan;
    bool fanFly = false;

    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
