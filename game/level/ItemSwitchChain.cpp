/*
 * Runs one lever pull as a chain of tweens, each step started by the end of the one before.
 * Interact() calls MoveTransform() for the way up and hands it a callback that waits and calls it
 * again for the way down. isOpen stays true from the first call until the downward move ends,
 * which keeps further pulls out.
 */
#include "game/level/ItemSwitchChain.h"

#include "engine/tween/Tween.h"
#include "game/audio/ManagerAudio.h"

namespace vorn {

void ItemSwitchChain::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("swtich", &ItemSwitchChain::swtich)
        .Field("rotate", &ItemSwitchChain::rotate)
        .Field("transMove", &ItemSwitchChain::transMove)
        .Field("distanceMove", &ItemSwitchChain::distanceMove);
}

void ItemSwitchChain::Awake() {
    Items::Awake();
    // Angles read back from a rotation fold into [0, 360): the pull is measured from the rest.
    if (swtich) leverRestX_ = swtich->localEulerAngles().x;
}

void ItemSwitchChain::Interact() {
    if (isOpen) return;
    ManagerAudio::PlaySoundOne("Lever");
    MoveTransform(kTimeUp, false, [this] {
        Tween::DelayedCall(kTimeWait, [this] { MoveTransform(kTimeDown, true, nullptr); }, true).SetLink(gameObject());
    });
}

void ItemSwitchChain::MoveTransform(float timeMove, bool moveBack, std::function<void()> comple) {
    isOpen = true;
    auto platform = [this, timeMove, moveBack, comple] {
        auto done = [this, moveBack, comple] {
            if (moveBack) isOpen = false;
            if (comple) comple();
        };
        // Without a platform the step counts as done at once, so the chain still reaches the reset
        // of isOpen.
        if (!transMove) return done();
        // Relative to where the platform stands now: from y 1 with distanceMove 3 it goes to 4,
        // and later back to 1.
        const float y = transMove->localPosition().y + (moveBack ? -distanceMove : distanceMove);
        Tween::LocalMoveY(transMove.get(), y, timeMove).SetEase(Ease::Linear).SetLink(gameObject()).OnComplete(done);
    };
    if (!swtich) return platform();
    const float x = leverRestX_ + (moveBack ? 0.0f : rotate);
    Tween::LocalRotate(swtich.get(), Vector3(x, 0, 0), kTimeLever).SetEase(Ease::Linear).SetLink(gameObject()).OnComplete(platform);
}

VORN_COMPONENT(ItemSwitchChain)

}  // namespace vorn
