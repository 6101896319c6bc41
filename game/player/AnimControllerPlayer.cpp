#include "game/player/AnimControllerPlayer.h"

#include "game/player/AnimBehaviorPlayer.h"

namespace vorn {

void AnimControllerPlayer::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("playerAnimator", &AnimControllerPlayer::playerAnimator)
        .Field("playerAnimBehavior", &AnimControllerPlayer::playerAnimBehavior);
}

void AnimControllerPlayer::Awake() {
    TickBehaviour::Awake();
    // Both sit on the same model; a template that leaves them out still works.
    if (!playerAnimator) playerAnimator = GetComponent<AnimatorPlayer>();
    if (!playerAnimBehavior) playerAnimBehavior = GetComponent<AnimBehaviorPlayer>();
}

VORN_COMPONENT(AnimControllerPlayer)

}  // namespace vorn
