// AnimControllerPlayer: on the skin's animated model, beside its animator and its state
// behaviour; the states reach the animator through it.
#pragma once

#include "framework/core/TickBehaviour.h"
#include "game/player/AnimatorPlayer.h"

namespace vorn {

class AnimBehaviorPlayer;

class AnimControllerPlayer : public TickBehaviour {
public:
    Ref<AnimatorPlayer> playerAnimator;
    Ref<AnimBehaviorPlayer> playerAnimBehavior;

    AnimatorPlayer* PlayerAnimator() const { return playerAnimator.get(); }

    void Awake() override;
    static void Reflect(Reflector& r);
};

}  // namespace vorn
