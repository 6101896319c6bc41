// RocketShootEnemy: a rocket of the player's launcher (pooled as "Rocket"). It flies straight at
// its target at 10 m/s, facing it, and explodes once per shot: on hitting an enemy (which takes
// its damage), near the point 1.5 m above the target, or on arriving at the target itself.
//   rocket->SetPosAndDamageRocket(boss->transform(), 25);
#pragma once

#include "framework/core/PoolManager.h"

namespace vorn {

class RocketShootEnemy : public TickBehaviour, public IPooler {
public:
    float damage = 25;
    Ref<Transform> targetRocket;

    static constexpr float kSpeed = 10;

    void OnRequestedFromPool() override { exploded_ = false; }
    void DiscardToPool() override {}
    void OnUpdate() override;
    void OnTriggerEnter(Collider* other) override;

    void SetDamageRocket(float d) { damage = d; }
    void SetPosRocket(Transform* target) { targetRocket = target; }
    void SetPosAndDamageRocket(Transform* target, float d) {
        targetRocket = target;
        damage = d;
    }
    void ExplosionRocket();
    bool exploded() const { return exploded_; }

    static void Reflect(Reflector& r);

private:
    bool exploded_ = false;
};

}  // namespace vorn
