// ItemDoor: a door the player opens once by pushing it: a sliding door rises by distance, a
// revolving door swings to rotateDoor, both in timeOpen seconds.
#pragma once

#include "engine/physics/Collider.h"
#include "game/level/Items.h"

namespace vorn {

enum class TypeDoor { None = 0, Sliding = 1, Revolving = 2 };

class ItemDoor : public Items {
public:
    Ref<GameObject> iconHand;
    Ref<Transform> transLookAt;
    TypeDoor typeDoor = TypeDoor::None;
    // Raised when the door starts to open (level events).
    Event<> ACOpenDoor;
    float distance = 0;
    Vector3 rotateDoor;
    float timeOpen = 1.5f;
    Ref<Collider> colliderDoor;

    void Awake() override;
    void Interact() override;
    void OpenDoorSliding();

    static void Reflect(Reflector& r);

private:
    void OpenDoor();
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::TypeDoor, {"None", vorn::TypeDoor::None}, {"Sliding", vorn::TypeDoor::Sliding},
                {"Revolving", vorn::TypeDoor::Revolving})
