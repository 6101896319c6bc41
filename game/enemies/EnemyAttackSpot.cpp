/*
 * Turns a fixed boss towards the player each frame, counts up to the next shot and moves the
 * current laser. OnUpdate does all three in that order, and ShootLaser stores the laser and its
 * direction for the following frames to use. A missing player or a set isDeath stops everything,
 * while isShooting gates only the firing and the flight.
 */
#include "game/enemies/EnemyAttackSpot.h"

#include "framework/core/PoolManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/enemies/LaserBoss.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"

namespace vorn {

void EnemyAttackSpot::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("hitPoint", &EnemyAttackSpot::hitPoint)
        .Field("damage", &EnemyAttackSpot::damage)
        .Field("timeShootLaser", &EnemyAttackSpot::timeShootLaser)
        .Field("isShooting", &EnemyAttackSpot::isShooting)
        .Field("isDeath", &EnemyAttackSpot::isDeath);
    r.Method("SetShooting", &EnemyAttackSpot::SetShooting);
    r.Method("SetEnemyDeath", &EnemyAttackSpot::SetEnemyDeath);
    r.Method("SetDeath", &EnemyAttackSpot::SetDeath);
}

void EnemyAttackSpot::OnUpdate() {
    const ControllerPlayer* player = PlayerManager::GetPlayer<ControllerPlayer>();
    if (!player || isDeath) return;
    Transform* t = transform();
    Vector3 flat = player->transform()->position() - t->position();
    // Dropping the height difference keeps the boss upright when the player stands higher or
    // lower.
    flat.y = 0;
    const Quaternion facing = Quaternion::LookRotation(flat);
    // With the player straight above or below there is no direction left, so the last rotation
    // stays.
    if (flat.sqrMagnitude() > 1e-10f) t->SetRotation(facing);
    if (!isShooting) return;
    timeShootLaserCur += Time::deltaTime();
    // While paused the interval keeps counting: the first frame of play fires.
    if (timeShootLaserCur >= timeShootLaser && !ControllerGame::IsPause()) {
        timeShootLaserCur = 0;
        ShootLaser(t->rotation(), player->transform());
    }
    // A laser back in its pool (it hit something) is left alone.
    if (laser && laser->gameObject()->activeInHierarchy())
        laser->SetPosition(laser->position() + directionLaser * (kLaserSpeed * Time::deltaTime()));
}

void EnemyAttackSpot::ShootLaser(const Quaternion& facing, const Transform* player) {
    ManagerAudio::PlaySoundOne("ShootingLaser");
    PoolManager* pools = PoolManager::Instance();
    const Vector3 from = hitPoint ? hitPoint->position() : transform()->position();
    GameObject* shot = pools ? pools->GetFromPool("LaserBoss", from, facing) : nullptr;
    if (!shot) {
        Log::Warning("[EnemyAttackSpot] no laser from the pool \"LaserBoss\"; skipping the shot");
        return;
    }
    // Set on each shot, because a pooled laser may still carry the damage of an earlier one.
    if (auto* l = shot->GetComponent<LaserBoss>()) l->SetDamageLaser(damage);
    laser = shot->transform();
    posPlayer = player->position() + Vector3(0, 1, 0);
    // The direction is fixed at firing and does not follow the player. From (0, 1, 0) to a player
    // at (0, 0, 10) the target is (0, 1, 10) and the direction (0, 0, 1).
    const Vector3 d = posPlayer - laser->position();
    directionLaser = d.magnitude() < 0.00001f ? Vector3::zero : d.normalized();
}

VORN_COMPONENT(EnemyAttackSpot)

}  // namespace vorn
