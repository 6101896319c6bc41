/*
 * Runs both roles of the bazooka from one component, split by bazookaPickUp. On the pickup,
 * Interact passes the target and damage to the player's controller, then starts a wait that hides
 * the pickup and checks once a second for a death. On the launcher, OnUpdate counts time and calls
 * Shoot, which takes a pooled rocket and gives it the current target and damage. The wait's
 * handle, corActiveBazooka, is the state shared by the methods that start, stop and finish the
 * wait.
 */
#include "game/level/ItemBazooka.h"

#include "framework/core/PoolManager.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/ControllerGame.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void ItemBazooka::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("bazookaPickUp", &ItemBazooka::bazookaPickUp)
        .Field("attackSpot", &ItemBazooka::attackSpot)
        .Field("aiEnemy", &ItemBazooka::aiEnemy)
        .Field("vfx", &ItemBazooka::vfx)
        .Field("meshBazooka", &ItemBazooka::meshBazooka)
        .Field("boxCollider", &ItemBazooka::boxCollider)
        .Field("damageBazooka", &ItemBazooka::damageBazooka)
        .Field("targetEnemy", &ItemBazooka::targetEnemy)
        .Field("hitPoint", &ItemBazooka::hitPoint)
        .Field("timeShooting", &ItemBazooka::timeShooting);
    // The player's controller hands the launcher its target and damage by name.
    r.Method("SetTarget", &ItemBazooka::SetTarget);
    r.Method("SetDamageBazooka", &ItemBazooka::SetDamageBazooka);
}

void ItemBazooka::Awake() {
    Items::Awake();
    if (!meshBazooka) meshBazooka = GetComponentInChildren<MeshRenderer>(true);
    if (!boxCollider) boxCollider = GetComponent<BoxCollider>();
}

void ItemBazooka::OnUpdate() {
    if (bazookaPickUp) return;
    timeWaitShooting += Time::deltaTime();
    // The timer restarts from zero and not from the remainder: with timeShooting 5, a frame that
    // reaches 5.02 fires, and the next turn is a full 5 s away.
    if (timeWaitShooting < timeShooting) return;
    timeWaitShooting = 0;
    // A missed turn waits a whole interval again.
    if (!LevelSeams::IsActivePanelShootBazooka() || level::IsPlayerDie() || ControllerGame::IsPause()) return;
    Shoot();
}

void ItemBazooka::Shoot() {
    ManagerAudio::PlaySoundOne("BazookaShooting");
    Transform* from = hitPoint ? hitPoint.get() : transform();
    GameObject* rocket = PoolManager::Instance()->GetFromPool("Rocket", from->position(), from->rotation());
    // The pool may hand back nothing; the sound has then played but no rocket is set up.
    if (rocket) LevelSeams::SetPosAndDamageRocket(rocket, targetEnemy.get(), damageBazooka);
}

void ItemBazooka::Interact() {
    if (!bazookaPickUp) return;
    MovementPlayer* mp = level::Movement();
    // A dead player is refused, since the wait would see that death at its first check and bring
    // the pickup back.
    if (!mp || mp->IsPlayerDie()) return;
    ManagerAudio::PlaySoundOne("CollectItem");
    LevelSeams::SetTargetBazooka(level::Controller(), targetEnemy.get(), damageBazooka);
    WaitActiveBazooka();
}

// Switches the collider, the mesh and the effect one by one and leaves the game object alone,
// because this component still has to run the wait while the pickup is out of sight.
void ItemBazooka::PickUpBazooka(bool isActive) {
    if (boxCollider) boxCollider->SetEnabled(isActive);
    if (meshBazooka) meshBazooka->SetEnabled(isActive);
    if (vfx) vfx->SetActive(isActive);
}

void ItemBazooka::WaitActiveBazooka() {
    // Drops an earlier wait first, so two loops never run at once and bring the pickup back for a
    // player armed before.
    StopCorBazooka();
    corActiveBazooka = StartCoroutine(IEActiveBazooka(level::Movement()), "IEActiveBazooka");
}

void ItemBazooka::StopCorBazooka() {
    if (corActiveBazooka.IsNull()) return;
    StopCoroutine(corActiveBazooka);
    corActiveBazooka = {};
}

void ItemBazooka::HideBazooka() {
    StopCorBazooka();
    gameObject()->SetActive(false);
}

bool ItemBazooka::BossDie() const {
    // With neither reference set the boss never counts as dead, and the pickup can then come back
    // after each death of the player.
    return (aiEnemy && aiEnemy->IsMonsterDie()) || (attackSpot && attackSpot->isDeath);
}

Routine ItemBazooka::IEActiveBazooka(Ref<MovementPlayer> armed) {
    PickUpBazooka(false);
    for (;;) {
        co_await WaitForSeconds(1);
        // The boss is checked before the player, so if both died within the same second the pickup
        // goes for good.
        if (BossDie()) {
            HideBazooka();
            co_return;
        }
        // The armed player gone (a new one spawned after a death) counts as dead too.
        if (!armed || armed->IsPlayerDie()) {
            PickUpBazooka(true);
            // The handle is cleared as the routine ends by itself, so a later StopCorBazooka has
            // nothing to stop.
            corActiveBazooka = {};
            co_return;
        }
    }
}

VORN_COMPONENT(ItemBazooka)

}  // namespace vorn
