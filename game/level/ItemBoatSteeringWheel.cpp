/*
 * Turns a push by the player into a chain of two tweens: the wheel spins, and its completion plays
 * the door sound and moves the door. Interact starts the chain through the callback it gives to
 * the player's push, and the collider's enabled state serves as the "already used" mark.
 */
#include "game/level/ItemBoatSteeringWheel.h"

#include "engine/tween/Tween.h"
#include "game/audio/ManagerAudio.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void ItemBoatSteeringWheel::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("wheel", &ItemBoatSteeringWheel::wheel)
        .Field("door", &ItemBoatSteeringWheel::door)
        .Field("targetMoveDoor", &ItemBoatSteeringWheel::targetMoveDoor)
        .Field("arrowTut", &ItemBoatSteeringWheel::arrowTut)
        .Field("colliderWheel", &ItemBoatSteeringWheel::colliderWheel);
    r.Method("RotateWheelAndOpenDoor", &ItemBoatSteeringWheel::RotateWheelAndOpenDoor);
}

void ItemBoatSteeringWheel::Awake() {
    Items::Awake();
    if (!colliderWheel) colliderWheel = GetComponent<Collider>();
}

void ItemBoatSteeringWheel::Interact() {
    if (colliderWheel && !colliderWheel->enabled()) return;
    Transform* target = wheel ? wheel.get() : transform();
    // The collider goes off when the push is accepted; a refused push leaves the wheel ready for
    // another try.
    if (LevelSeams::PlayerButtonPushing(level::Movement(), target, [this] { RotateWheelAndOpenDoor(); }))
        if (colliderWheel) colliderWheel->SetEnabled(false);
}

void ItemBoatSteeringWheel::RotateWheelAndOpenDoor() {
    if (arrowTut) arrowTut->SetActive(false);
    auto openDoor = [this] {
        ManagerAudio::PlaySoundOne("VentilationDoor");
        if (door && targetMoveDoor) Tween::Move(door.get(), targetMoveDoor->position(), kTimeDoor);
    };
    // Without a wheel to turn, the door opens at once.
    if (!wheel) return openDoor();
    // Each loop adds -360 degrees about z in 0.5 s, so two loops take 1 s. FastBeyond360 keeps the
    // full circle, which a shortest-path turn would reduce to no movement.
    Tween::LocalRotate(wheel.get(), Vector3(0, 0, -360), kTimeTurn, RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Restart)
        .OnComplete(openDoor);
}

VORN_COMPONENT(ItemBoatSteeringWheel)

}  // namespace vorn
