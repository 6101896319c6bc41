/*
 * Writes the player's animation parameters to an Animator, and skips the write when there is none.
 * Looping states set a bool on entry and clear it on exit, while one-shot states fire a trigger
 * and need no exit call. Entering idle also starts a coroutine that blends the "Foot" parameter to
 * a randomly chosen pose.
 */
#include "game/player/AnimatorPlayer.h"

#include "framework/input/Joystick.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void AnimatorPlayer::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("animator", &AnimatorPlayer::animator);
}

void AnimatorPlayer::Awake() {
    TickBehaviour::Awake();
    if (!animator) animator = GetComponent<Animator>();
}

void AnimatorPlayer::Bool(const char* name, bool value) {
    if (animator) animator->SetBool(name, value);
}

void AnimatorPlayer::Trigger(const char* name) {
    if (animator) animator->SetTrigger(name);
}

void AnimatorPlayer::SetIdle() {
    Bool("Idle", true);
    ChangeFoot(static_cast<float>(Random::Range(0, 4)));
}
void AnimatorPlayer::ExitIdle() { Bool("Idle", false); }
void AnimatorPlayer::SetWalk() { Bool("Walk", true); }
void AnimatorPlayer::ExitWalk() { Bool("Walk", false); }
void AnimatorPlayer::SetRun() { Bool("Run", true); }
void AnimatorPlayer::ExitRun() { Bool("Run", false); }
void AnimatorPlayer::SetLadder() { Bool("Ladder", true); }
void AnimatorPlayer::ExitLadder() { Bool("Ladder", false); }
void AnimatorPlayer::SetJump() { Trigger("Jump"); }
void AnimatorPlayer::SetFalling() { Trigger("Falling"); }
void AnimatorPlayer::SetLanding() { Trigger("Landing"); }
void AnimatorPlayer::SetJetPack() { Trigger("Jetpack"); }
void AnimatorPlayer::SetDie() { Trigger("Die"); }
void AnimatorPlayer::SetAttack() { Trigger("Attack"); }
void AnimatorPlayer::SetButtonPushing() { Trigger("ButtonPushing"); }
void AnimatorPlayer::SetSit() { Trigger("Sit"); }

void AnimatorPlayer::SetSpeedAnimMove(float claimMin) {
    if (!animator) return;
    const float m = 2 * InputManager<BaseJoystick>::GetValue().magnitude();
    const MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>();
    const bool energy = mp && mp->isEnergy;
    // With a floor of 0.5, a deflection of 0.1 gives 0.2 and is raised to 0.5, 0.3 gives 0.6, and
    // a full 1 gives 2, cut to 1. In energy mode the 2 stays. Without a player the normal limits
    // apply.
    animator->SetFloat("MultiplierMove", energy ? Mathf::Max(m, claimMin) : Mathf::Clamp(m, claimMin, 1));
}

void AnimatorPlayer::OnUpdateLadder() {
    if (animator) animator->SetFloat("MultiplierLadder", InputManager<BaseJoystick>::GetValue().y);
}

void AnimatorPlayer::ChangeFoot(float endValue) {
    // Ends the previous blend first, or two coroutines would pull "Foot" towards different poses.
    StopCoroutine(corChangeFoot);
    // An inactive object gets the final pose at once instead of a blend.
    if (!gameObject()->activeInHierarchy()) {
        if (animator) animator->SetFloat("Foot", endValue);
        return;
    }
    corChangeFoot = StartCoroutine(IEChangeFoot(endValue), "IEChangeFoot");
}

Routine AnimatorPlayer::IEChangeFoot(float endValue) {
    float elapsed = 0;
    while (elapsed < 0.25f) {
        if (animator) {
            const float f = animator->GetFloat("Foot");
            // The weight applies to what is left of the gap, not to the starting value: at 0.125 s
            // it is 0.5, so that frame covers half of the remaining distance. The first pass has
            // weight 0 and changes nothing.
            animator->SetFloat("Foot", f + Mathf::Clamp01(elapsed * 4) * (endValue - f));
        }
        elapsed += Time::deltaTime();
        co_await NextFrame();
    }
    // The loop may end before a frame with full weight, so this write makes the pose exact.
    if (animator) animator->SetFloat("Foot", endValue);
}

VORN_COMPONENT(AnimatorPlayer)

}  // namespace vorn
