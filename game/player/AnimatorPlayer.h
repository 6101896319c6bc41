// AnimatorPlayer: the player's animation parameters, written by the animation states.
// Bools for the looping states, triggers for the one-shots, two speed multipliers fed while a
// state is current, and the idle pose ("Foot") blended in over 0.25 s.
//   animatorPlayer->SetIdle();        // "Idle" = true and a new idle pose 0..3
#pragma once

#include "engine/anim/Animator.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class AnimatorPlayer : public TickBehaviour {
public:
    Ref<Animator> animator;
    CoroutineHandle corChangeFoot;

    void Awake() override;

    void SetIdle();
    void ExitIdle();
    void SetWalk();
    void ExitWalk();
    void SetRun();
    void ExitRun();
    void SetLadder();
    void ExitLadder();
    void SetJump();
    void SetFalling();
    void SetLanding();
    void SetJetPack();
    void SetDie();
    void SetAttack();
    void SetButtonPushing();
    void SetSit();

    void OnFixedUpdateWalk() { SetSpeedAnimMove(0.5f); }
    void OnFixedUpdateRun() { SetSpeedAnimMove(0); }
    // "MultiplierMove" = 2 x the stick's deflection in [claimMin, 1]; no upper bound in energy mode.
    void SetSpeedAnimMove(float claimMin);
    // "MultiplierLadder" = the stick's vertical axis (negative climbs the clip backwards).
    void OnUpdateLadder();
    void ChangeFoot(float endValue);

    static void Reflect(Reflector& r);

private:
    Routine IEChangeFoot(float endValue);
    void Bool(const char* name, bool value);
    void Trigger(const char* name);
};

}  // namespace vorn
