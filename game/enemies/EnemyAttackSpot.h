// EnemyAttackSpot: a boss fixed in place. It keeps facing the player and, while its area has
// the fight on (isShooting), fires a laser from the pool "LaserBoss" every timeShootLaser
// seconds towards the player's chest; only the laser fired last flies (30 m/s).
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class EnemyAttackSpot : public TickBehaviour {
public:
    Ref<Transform> hitPoint;
    float damage = 25;
    Ref<Transform> laser;
    Vector3 posPlayer;
    float timeShootLaserCur = 0;
    float timeShootLaser = 3;
    bool isShooting = false;
    bool isDeath = false;
    Vector3 directionLaser;

    static constexpr float kLaserSpeed = 30;

    void OnUpdate() override;

    bool GetEnemyDie() const { return isDeath; }
    void SetShooting(bool shooting) { isShooting = shooting; }
    void SetEnemyDeath(bool isEnemyDeath) { isDeath = isEnemyDeath; }
    // For a death event wired in content (the boss's ControllerEnemy.monsterDie).
    void SetDeath() { isDeath = true; }

    static void Reflect(Reflector& r);

private:
    void ShootLaser(const Quaternion& facing, const Transform* player);
};

}  // namespace vorn
