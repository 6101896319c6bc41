/*
 * Opens a door once the player's push calls back: OpenDoor picks the motion by typeDoor, and both
 * motions raise ACOpenDoor and play the sound before their tween starts. The enabled collider
 * marks a door that can still be pushed.
 */
#include "game/level/ItemDoor.h"

#include "engine/tween/Tween.h"
#include "game/audio/ManagerAudio.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void ItemDoor::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("iconHand", &ItemDoor::iconHand)
        .Field("transLookAt", &ItemDoor::transLookAt)
        .Field("typeDoor", &ItemDoor::typeDoor)
        .Field("distance", &ItemDoor::distance)
        .Field("rotateDoor", &ItemDoor::rotateDoor)
        .Field("timeOpen", &ItemDoor::timeOpen)
        .Field("colliderDoor", &ItemDoor::colliderDoor);
    // Callable by name, which opens the door without a push and without looking at typeDoor or the
    // collider.
    r.Method("OpenDoorSliding", &ItemDoor::OpenDoorSliding);
}

void ItemDoor::Awake() {
    Items::Awake();
    if (!colliderDoor) colliderDoor = GetComponent<Collider>();
}

void ItemDoor::Interact() {
    if (colliderDoor && !colliderDoor->enabled()) return;
    Transform* lookAt = transLookAt ? transLookAt.get() : transform();
    // A refused push returns here, so the collider and the hand icon stay for the next try.
    if (!LevelSeams::PlayerButtonPushing(level::Movement(), lookAt, [this] { OpenDoor(); })) return;
    if (colliderDoor) colliderDoor->SetEnabled(false);
    if (iconHand) iconHand->SetActive(false);
}

void ItemDoor::OpenDoor() {
    switch (typeDoor) {
        case TypeDoor::Sliding:
            OpenDoorSliding();
            break;
        case TypeDoor::Revolving:
            ACOpenDoor.Invoke();
            ManagerAudio::PlaySoundOne("VentilationDoor");
            // rotateDoor is the final local rotation, not an amount added to the current one.
            Tween::LocalRotate(transform(), rotateDoor, timeOpen).SetEase(Ease::Linear);
            break;
        case TypeDoor::None:
            break;
    }
}

void ItemDoor::OpenDoorSliding() {
    ACOpenDoor.Invoke();
    ManagerAudio::PlaySoundOne("VentilationDoor");
    // The goal is measured from the present height: a door at y 1 with distance 3 ends at 4, and a
    // negative distance lowers it.
    Tween::LocalMoveY(transform(), transform()->localPosition().y + distance, timeOpen).SetEase(Ease::Linear);
}

VORN_COMPONENT(ItemDoor)

}  // namespace vorn
