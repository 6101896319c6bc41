// AnimatorEnemy: the enemy's animator wrapper; the states of StateMachineEnemy call it.
//   enemyAnimator->SetWalk(true);  enemyAnimator->SetAttack();
// Every call is skipped while no animator is set.
#pragma once

#include "engine/anim/Animator.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class AnimatorEnemy : public TickBehaviour {
public:
    Ref<Animator> animator;

    void Awake() override;

    void SetIdle(bool isState);
    void SetWalk(bool isState);
    void SetRun(bool isState);
    void SetAttack();
    void SetDie();
    void SetSleep();
    // Playback speed of the animator.
    void SetSpeedAnimatorRun(float speed);
    Animator* GetAnimator() const { return animator.get(); }

    static void Reflect(Reflector& r);

private:
    // An animator not awake yet (its object is being enabled after ours) has no parameters; it
    // starts from its controller's defaults anyway.
    bool Live() const { return animator && animator->isActiveAndEnabled(); }
};

}  // namespace vorn
