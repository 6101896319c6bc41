// LaserBoss: a spot boss's laser (pooled as "LaserBoss"). Meeting anything off the "Default"
// layer it bursts ("ExplosionLaser") and goes back to its pool, once per shot; meeting the
// unshielded player it lowers the player's bar by damage / 100 and kills on an empty bar.
#pragma once

#include "engine/core/Core.h"

namespace vorn {

class LaserBoss : public Script {
public:
    float damage = 25;

    void OnEnable() override { exploded_ = hitPlayer_ = false; }
    void OnTriggerEnter(Collider* other) override;
    void SetDamageLaser(float d) { damage = d; }
    // "laser_boss_cp_{checkpoint + 1}".
    static std::string DefeatReason();

    static void Reflect(Reflector& r);

private:
    bool exploded_ = false;
    bool hitPlayer_ = false;  // one shot hurts the player once
};

}  // namespace vorn
