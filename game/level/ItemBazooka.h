// ItemBazooka: one component, two roles. The pickup lying in the level (bazookaPickUp) arms
// the player and hides until the player dies (then it comes back) or its boss dies (then it
// is gone). The launcher on the player's body fires a rocket at targetEnemy every
// timeShooting seconds while the HUD's shoot-bazooka panel is shown.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/level/Items.h"

namespace vorn {

class MovementPlayer;

class ItemBazooka : public Items {
public:
    bool bazookaPickUp = false;
    Ref<EnemyAttackSpot> attackSpot;
    Ref<AIEnemy> aiEnemy;
    Ref<GameObject> vfx;
    Ref<MeshRenderer> meshBazooka;
    Ref<BoxCollider> boxCollider;
    float damageBazooka = 0;
    Ref<Transform> targetEnemy;
    Ref<Transform> hitPoint;
    float timeShooting = 5;
    float timeWaitShooting = 0;
    CoroutineHandle corActiveBazooka;

    void Awake() override;
    void OnUpdate() override;
    void Interact() override;

    void PickUpBazooka(bool isActive);
    void WaitActiveBazooka();
    void StopCorBazooka();
    void HideBazooka();
    void SetTarget(Transform* target) { targetEnemy = target; }
    void SetDamageBazooka(float damage) { damageBazooka = damage; }

    static void Reflect(Reflector& r);

private:
    Routine IEActiveBazooka(Ref<MovementPlayer> armed);
    bool BossDie() const;
    void Shoot();
};

}  // namespace vorn
