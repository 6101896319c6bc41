// BoxEnemyChase: a chase or boss area (a trigger volume). While the player is inside, its
// chasing enemy may hunt (EnemyChase) or its spot boss fires (BossOnSpot); a boss area also shows
// the shoot-bazooka panel.
#pragma once

#include "game/enemies/EnemyAIState.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class AIEnemy;
class EnemyAttackSpot;

class BoxEnemyChase : public TickBehaviour {
public:
    Ref<AIEnemy> enemyAI;
    bool isBoss = false;
    Ref<EnemyAttackSpot> enemyAttackSpot;
    vorn::TypeBoss TypeBoss = vorn::TypeBoss::None;

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void ActivePanelBazooka();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
