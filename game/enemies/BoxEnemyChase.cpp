/*
 * Reacts to the player entering and leaving a trigger volume, with TypeBoss choosing the reaction.
 * For BossOnSpot it switches the bazooka panel and the attack spot's shooting together; for
 * EnemyChase it gives or withdraws the linked enemy's permission to chase. The enemy and the
 * attack spot are optional, and the rest of a reaction still runs without them.
 */
#include "game/enemies/BoxEnemyChase.h"

#include "engine/physics/Collider.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/enemies/EnemyHooks.h"

namespace vorn {

void BoxEnemyChase::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("enemyAI", &BoxEnemyChase::enemyAI)
        .Field("isBoss", &BoxEnemyChase::isBoss)
        .Field("enemyAttackSpot", &BoxEnemyChase::enemyAttackSpot)
        .Field("TypeBoss", &BoxEnemyChase::TypeBoss);
    r.Method("ActivePanelBazooka", &BoxEnemyChase::ActivePanelBazooka);
}

void BoxEnemyChase::ActivePanelBazooka() { EnemyHooks::ActivePanelShootBazoka(true); }

void BoxEnemyChase::OnTriggerEnter(Collider* other) {
    // Only colliders whose own object carries the Player tag count; parents are not searched.
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    switch (TypeBoss) {
        case vorn::TypeBoss::BossOnSpot:
            ActivePanelBazooka();
            if (enemyAttackSpot) enemyAttackSpot->SetShooting(true);
            break;
        case vorn::TypeBoss::EnemyChase:
            // This does not start the chase itself: the enemy still needs a complete path to the
            // player.
            if (enemyAI) enemyAI->SetChasePlayer(true);
            if (isBoss) ActivePanelBazooka();
            break;
        case vorn::TypeBoss::None: break;
    }
}

void BoxEnemyChase::OnTriggerExit(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    switch (TypeBoss) {
        case vorn::TypeBoss::BossOnSpot:
            EnemyHooks::ActivePanelShootBazoka(false);
            if (enemyAttackSpot) enemyAttackSpot->SetShooting(false);
            break;
        case vorn::TypeBoss::EnemyChase:
            // Besides withdrawing the permission, this sends the enemy straight back to patrol.
            if (enemyAI) enemyAI->SetChasePlayer(false);
            break;
        case vorn::TypeBoss::None: break;
    }
}

VORN_COMPONENT(BoxEnemyChase)

}  // namespace vorn
