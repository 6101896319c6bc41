/*
 * Runs a one-time button or lever in two stages, each chosen by its own enum. An accepted push
 * calls ActiveButton3dOrLever, which plays the control's own sound and shows it being operated.
 * That stage calls ActiveButton, at once for a round button or after the handle's slide for a
 * lever, and ActiveButton applies the effect to the level. ActiveButton can also be called by
 * name, which skips the push and the collider check.
 */
#include "game/level/ItemButtonPushing.h"

#include "engine/tween/Tween.h"
#include "game/audio/ManagerAudio.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void ItemButtonPushing::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("typeButton", &ItemButtonPushing::typeButton)
        .Field("soundButton", &ItemButtonPushing::soundButton)
        .Field("meshButton", &ItemButtonPushing::meshButton)
        .Field("arrowTut", &ItemButtonPushing::arrowTut)
        .Field("lever", &ItemButtonPushing::lever)
        .Field("distanceMoveLever", &ItemButtonPushing::distanceMoveLever)
        .Field("typeActiveButton", &ItemButtonPushing::typeActiveButton)
        .Field("soundActive", &ItemButtonPushing::soundActive)
        .Field("objectMove", &ItemButtonPushing::objectMove)
        .Field("targetMove", &ItemButtonPushing::targetMove)
        .Field("rotateObject", &ItemButtonPushing::rotateObject)
        .Field("objectActive", &ItemButtonPushing::objectActive)
        .Field("objectTwoDoor", &ItemButtonPushing::objectTwoDoor);
    r.Method("ActiveButton", &ItemButtonPushing::ActiveButton);
}

void ItemButtonPushing::Awake() {
    Items::Awake();
    // A collider set in the level data wins; the component's own one is the fallback.
    if (!boxCollider) boxCollider = GetComponent<BoxCollider>();
}

void ItemButtonPushing::Interact() {
    if (boxCollider && !boxCollider->enabled()) return;
    // The button is used up only by a push the player takes.
    if (LevelSeams::PlayerButtonPushing(level::Movement(), transform(), [this] { ActiveButton3dOrLever(); }))
        if (boxCollider) boxCollider->SetEnabled(false);
}

// First stage. For TypeButton::None it plays the sound and hides the arrow, and the second stage
// does not run.
void ItemButtonPushing::ActiveButton3dOrLever() {
    ManagerAudio::PlaySoundOne(soundButton);
    switch (typeButton) {
        case TypeButton::ButtonCircle:
            level::ColorRenderer(meshButton.get(), level::kGreen);
            ActiveButton();
            break;
        case TypeButton::Lever:
            if (lever) {
                // distanceMoveLever is the local position the handle ends at, not an offset,
                // because the tween is not made relative. The effect waits for the handle: a moved
                // object arrives 0.5 + 2 = 2.5 s after this stage starts.
                Tween::LocalMove(lever.get(), distanceMoveLever, kTimeLever).SetEase(Ease::Linear).OnComplete([this] {
                    ActiveButton();
                });
            } else {
                Log::Warning("[ItemButtonPushing] " + gameObject()->name() + ": a lever without its handle");
                // A lever without a handle still has its effect, just without the slide, so the
                // level can go on.
                ActiveButton();
            }
            break;
        case TypeButton::None:
            break;
    }
    // Runs right after the slide is started, so the arrow disappears while the handle is still
    // moving.
    if (arrowTut) arrowTut->SetActive(false);
}

// Second stage. The sound comes before the checks, so it is heard even when a reference is unset
// and the effect ends with a warning.
void ItemButtonPushing::ActiveButton() {
    ManagerAudio::PlaySoundOne(soundActive);
    auto missing = [this](const char* what) {
        Log::Warning("[ItemButtonPushing] " + gameObject()->name() + ": " + what + " is not set; nothing moves");
    };
    switch (typeActiveButton) {
        case TypeActiveButton::MoveObject:
            if (!objectMove || !targetMove) return missing("objectMove or targetMove");
            Tween::Move(objectMove.get(), targetMove->position(), kTimeActive).SetEase(Ease::Linear);
            break;
        case TypeActiveButton::RotateObject:
            if (!objectMove) return missing("objectMove");
            // rotateObject holds the local angles to end at, not an amount to add: an object at 30
            // degrees with 90 set here turns by 60.
            Tween::LocalRotate(objectMove.get(), rotateObject, kTimeActive).SetEase(Ease::Linear);
            break;
        case TypeActiveButton::ActiveObject:
            if (!objectActive) return missing("objectActive");
            objectActive->SetActive(true);
            break;
        case TypeActiveButton::RotateTwoDoor:
            // Swaps one object for another. Either may be left unset, and no warning is logged for
            // it.
            if (objectTwoDoor) objectTwoDoor->SetActive(false);
            if (objectActive) objectActive->SetActive(true);
            break;
        case TypeActiveButton::None:
            break;
    }
}

VORN_COMPONENT(ItemButtonPushing)

}  // namespace vorn
