/*
 * Handles what a boss laser touches, in two independent steps. Contact with an object outside
 * layer 0 bursts the laser and returns it to its pool; contact with the player passes on damage
 * and, if that empties the bar, kills and logs the defeat. Each step has its own flag, so one
 * contact can do both.
 */
#include "game/enemies/LaserBoss.h"

#include "engine/physics/Collider.h"
#include "framework/core/PoolManager.h"
#include "game/audio/ManagerAudio.h"
#include "game/enemies/EnemyHooks.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void LaserBoss::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("damage", &LaserBoss::damage);
    r.Method("SetDamageLaser", &LaserBoss::SetDamageLaser);
}

std::string LaserBoss::DefeatReason() {
    return "laser_boss_cp_" + std::to_string(ControllerMap::CurrentCheckPoint() + 1);
}

void LaserBoss::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    // Several colliders can meet the laser in one step: it bursts once per shot.
    if (go->layer() != 0 && !exploded_) {
        exploded_ = true;
        const Vector3 at = transform()->position();
        ManagerAudio::PlaySoundOne("ExplosionLaser");
        if (PoolManager* pools = PoolManager::Instance()) {
            if (!pools->GetFromPool("ExplosionLaser", at, Quaternion::identity))
                Log::Warning("[LaserBoss] no effect from the pool \"ExplosionLaser\"");
            // The rest of the method still runs after the return to the pool, so this same contact
            // can hurt the player.
            pools->ReturnToPool("LaserBoss", gameObject());
        }
    }
    if (!go->CompareTag("Player") || hitPlayer_) return;
    const ControllerPlayer* cp = PlayerManager::GetPlayer<ControllerPlayer>();
    // Leaves before hitPlayer_ is set, so a shielded contact does not use up the hit.
    if (cp && cp->IsShield()) return;
    hitPlayer_ = true;
    // The player's bar runs from 0 to 1: damage 25 becomes 0.25.
    EnemyHooks::TakeDamagePlayer(damage / 100, [] {
        // Looks the player up when the bar empties and captures nothing from the laser, which may
        // be back in its pool by then.
        MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>();
        if (!mp || mp->IsPlayerDie()) return;
        mp->Die(true);
        AnalyticFirebase::LogLoseBy(DefeatReason(), ManagerGame::CurrentNameMode());
    });
}

VORN_COMPONENT(LaserBoss)

}  // namespace vorn
