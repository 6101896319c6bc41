/*
 * Passes animation requests on to the Animator: Idle, Walk and Run are switches that hold until
 * cleared, while Attack, Die and Sleep are one-time triggers. A request made while the animator is
 * not live is dropped, not stored for later.
 */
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
    if (Live()) animator->SetBool("Idle", isState);
}
void AnimatorEnemy::SetWalk(bool isState) {
    if (Live()) animator->SetBool("Walk", isState);
}
void AnimatorEnemy::SetRun(bool isState) {
    if (Live()) animator->SetBool("Run", isState);
}
void AnimatorEnemy::SetAttack() {
    if (Live()) animator->SetTrigger("Attack");
}
void AnimatorEnemy::SetDie() {
    if (Live()) animator->SetTrigger("Die");
}
void AnimatorEnemy::SetSleep() {
    if (Live()) animator->SetTrigger("Sleep");
}
// Applies to the whole animator, so the value also affects later states until it is set again.
void AnimatorEnemy::SetSpeedAnimatorRun(float speed) {
    if (Live()) animator->SetSpeed(speed);
}

VORN_COMPONENT(AnimatorEnemy)

}  // namespace vorn
