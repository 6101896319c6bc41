#include "game/enemies/AnimatorEnemy.h"

namespace vorn {

void AnimatorEnemy::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("animator", &AnimatorEnemy::animator);
}

void AnimatorEnemy::Awake() {
    TickBehaviour::Awake();
    if (!animator) animator = GetComponent<Animator>();
}

void AnimatorEnemy::SetIdle(bool isState) {
    if (animator) animator->SetBool("Idle", isState);
}
void AnimatorEnemy::SetWalk(bool isState) {
    if (animator) animator->SetBool("Walk", isState);
}
void AnimatorEnemy::SetRun(bool isState) {
    if (animator) animator->SetBool("Run", isState);
}
void AnimatorEnemy::SetAttack() {
    if (animator) animator->SetTrigger("Attack");
}
void AnimatorEnemy::SetDie() {
    if (animator) animator->SetTrigger("Die");
}
void AnimatorEnemy::SetSleep() {
    if (animator) animator->SetTrigger("Sleep");
}
void AnimatorEnemy::SetSpeedAnimatorRun(float speed) {
    if (animator) animator->SetSpeed(speed);
}

VORN_COMPONENT(AnimatorEnemy)

}  // namespace vorn
