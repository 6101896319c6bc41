/*
 * Kills a living player who enters the trigger and plays the attack as one timed coroutine.
 * OnTriggerEnter filters the visitor, EnemyAttack refuses a second start, and IEEnemyAttack kills,
 * shows the camera, turns the beast and puts it back to sleep. canAttack is true while an attack
 * is running, which is what blocks another.
 */
#include "game/enemies/EnemySleep.h"

#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void EnemySleep::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("enemyAnimator", &EnemySleep::enemyAnimator)
        .Field("cameraAttack", &EnemySleep::cameraAttack)
        .Field("timeAnimAttack", &EnemySleep::timeAnimAttack)
        .Field("numberEnemy", &EnemySleep::numberEnemy);
    r.Method("EnemyAttack", &EnemySleep::EnemyAttack);
}

void EnemySleep::Awake() {
    TickBehaviour::Awake();
    audioSleep = GetComponent<AudioSource>();
}

void EnemySleep::OnEnable() {
    TickBehaviour::OnEnable();
    // An attack cut off by a deactivation is over.
    canAttack = false;
    if (enemyAnimator) enemyAnimator->SetSleep();
}

void EnemySleep::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    const MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>();
    // Without this test, a dead body touching the trigger would start another attack and log
    // another defeat.
    if (!mp || mp->IsPlayerDie()) return;
    EnemyAttack();
}

void EnemySleep::EnemyAttack() {
    if (canAttack) return;
    StopCoroutine(corEnemyAttack);
    if (gameObject()->activeInHierarchy()) corEnemyAttack = StartCoroutine(IEEnemyAttack(), "IEEnemyAttack");
}

std::string EnemySleep::DefeatReason() const {
    // Checkpoints count from 1 in the text: numberEnemy 2 at checkpoint 0 gives "enemy_2_cp_1".
    return "enemy_" + std::to_string(numberEnemy) + "_cp_" + std::to_string(ControllerMap::CurrentCheckPoint() + 1);
}

void EnemySleep::DogRotateLookPlayer() {
    const ControllerPlayer* player = PlayerManager::GetPlayer<ControllerPlayer>();
    if (!player) return;
    const Vector3 d = player->transform()->position() - transform()->position();
    // Two positions this close give no usable direction, so the beast keeps its rotation.
    if (d.magnitude() < 0.00001f) return;
    Tween::RotateQuaternion(transform(), Quaternion::LookRotation(d.normalized()), 0.1f);
}

Routine EnemySleep::IEEnemyAttack() {
    AnalyticFirebase::LogLoseBy(DefeatReason(), ManagerGame::CurrentNameMode());
    canAttack = true;
    // The sleeping sound is off for the whole attack and returns with the sleep animation.
    if (audioSleep) audioSleep->SetEnabled(false);
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>()) mp->Die(true);
    if (cameraAttack) cameraAttack->SetActive(true);
    DogRotateLookPlayer();
    if (enemyAnimator) enemyAnimator->SetAttack();
    // With timeAnimAttack 1.5 the camera closes after 1.5 s, and the beast sleeps and can attack
    // again after 2.5 s.
    co_await WaitForSeconds(timeAnimAttack);
    if (cameraAttack) cameraAttack->SetActive(false);
    co_await WaitForSeconds(1);
    if (audioSleep) audioSleep->SetEnabled(true);
    if (enemyAnimator) enemyAnimator->SetSleep();
    canAttack = false;
}

VORN_COMPONENT(EnemySleep)

}  // namespace vorn
