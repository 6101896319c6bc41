// AnimatorBot: a bot skin's animator wrapper. Becoming idle also blends "Foot" (which idle pose)
// to a random whole value 0..3 over 0.25 s.
#pragma once

#include "engine/anim/Animator.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class AnimatorBot : public TickBehaviour {
public:
    Ref<Animator> animator;
    CoroutineHandle corChangeFoot;

    static constexpr float kFootBlend = 0.25f;

    void Awake() override;

    void SetIdle();
    void ExitIdle();
    void SetRun();
    void ExitRun();
    void SetJump();
    void SetLadder();
    void ExitLadder();
    void SetDie();
    void ChangeFoot(int endValue);

    static void Reflect(Reflector& r);

private:
    Routine IEChangeFoot(float endValue);
    // An animator not awake yet (its object is being enabled after ours) has no parameters; it
    // starts from its controller's defaults anyway.
    bool Live() const { return animator && animator->isActiveAndEnabled(); }
};

// SkinBaseBot: the root component of a bot skin template; names the skin's animator wrapper.
class SkinBaseBot : public Script {
public:
    Ref<vorn::AnimatorBot> AnimatorBot;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
