/*
 * Reports a button's press to whoever listens on OnPressed and colours the button green, once the
 * player's push calls back.
 */
#include "game/level/ItemButtonDoorLight.h"

#include "game/audio/ManagerAudio.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void ItemButtonDoorLight::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("meshButton", &ItemButtonDoorLight::meshButton).Field("buttonIndex", &ItemButtonDoorLight::buttonIndex);
    r.Method("ActiveButton", &ItemButtonDoorLight::ActiveButton);
}

void ItemButtonDoorLight::Interact() {
    if (isPressed) return;
    isPressed = true;
    // The flag is raised before the push is requested, so a touch during that call is ignored, and
    // lowered again if the player refuses.
    if (!LevelSeams::PlayerButtonPushing(level::Movement(), transform(), [this] { ActiveButton(); })) isPressed = false;
}

void ItemButtonDoorLight::ActiveButton() {
    ManagerAudio::PlaySoundOne("Button3D");
    OnPressed.Invoke(buttonIndex);
    level::ColorRenderer(meshButton.get(), level::kGreen);
}

VORN_COMPONENT(ItemButtonDoorLight)

}  // namespace vorn
