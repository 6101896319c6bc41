/*
 * Turns calls into animator parameters: lasting poses are booleans with a Set and an Exit method,
 * while Jump and Die are triggers that need no exit. While the animator is missing or disabled,
 * these calls change no parameter.
 */
#include "game/bots/AnimatorBot.h"

namespace vorn {

void AnimatorBot::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("animator", &AnimatorBot::animator);
}

void AnimatorBot::Awake() {
    TickBehaviour::Awake();
    if (!animator) animator = GetComponent<Animator>();
}

void AnimatorBot::SetIdle() {
    if (Live()) animator->SetBool("Idle", true);
    ChangeFoot(Random::Range(0, 4));
}
void AnimatorBot::ExitIdle() {
    if (Live()) animator->SetBool("Idle", false);
}
void AnimatorBot::SetRun() {
    if (Live()) animator->SetBool("Run", true);
}
void AnimatorBot::ExitRun() {
    if (Live()) animator->SetBool("Run", false);
}
void AnimatorBot::SetJump() {
    if (Live()) animator->SetTrigger("Jump");
}
void AnimatorBot::SetLadder() {
    if (!Live()) return;
    animator->SetBool("Ladder", true);
    animator->SetFloat("MultiplierLadder", 1);
}
void AnimatorBot::ExitLadder() {
    if (Live()) animator->SetBool("Ladder", false);
}
void AnimatorBot::SetDie() {
    if (Live()) animator->SetTrigger("Die");
}

void AnimatorBot::ChangeFoot(int endValue) {
    // A blend still running would pull "Foot" towards its own value, so it ends first.
    StopCoroutine(corChangeFoot);
    if (gameObject()->activeInHierarchy()) corChangeFoot = StartCoroutine(IEChangeFoot(static_cast<float>(endValue)), "ChangeFoot");
}

Routine AnimatorBot::IEChangeFoot(float endValue) {
    float elapsed = 0;
    while (elapsed < kFootBlend) {
        if (animator) {
            const float current = animator->GetFloat("Foot");
            // The factor grows from 0 to 1 over the 0.25 s and applies to the gap that is left: at
            // 0.125 s, half of it is closed in one frame.
            animator->SetFloat("Foot", current + Mathf::Clamp01(elapsed * 4) * (endValue - current));
        }
        elapsed += Time::deltaTime();
        co_await NextFrame();
    }
    // The loop can end before the factor reaches 1, so the exact value is set here.
    if (Live()) animator->SetFloat("Foot", endValue);
}

void SkinBaseBot::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("AnimatorBot", &SkinBaseBot::AnimatorBot);
}

VORN_COMPONENT(AnimatorBot)
VORN_COMPONENT(SkinBaseBot)

}  // namespace vorn
