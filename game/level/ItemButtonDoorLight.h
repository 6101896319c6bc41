// ItemButtonDoorLight: one of the buttons of a light door. Pressing it (once) lights its
// light on the DoorLightController through OnPressed(buttonIndex).
#pragma once

#include "engine/render/Renderer.h"
#include "game/level/Items.h"

namespace vorn {

class ItemButtonDoorLight : public Items {
public:
    Ref<MeshRenderer> meshButton;
    int buttonIndex = 0;
    Event<int> OnPressed;
    bool isPressed = false;

    void Interact() override;
    void ActiveButton();

    static void Reflect(Reflector& r);
};

}  // namespace vorn
