/*
 * Counts distinct lights turned green and opens the door when the count reaches the number of
 * lights. Buttons report through their OnPressed event, and the index they send, not their place
 * in buttonDoorLight, picks the light.
 */
#include "game/level/DoorLightController.h"

#include "engine/tween/Tween.h"
#include "game/level/ItemButtonDoorLight.h"
#include "game/level/LevelCommon.h"

namespace vorn {

void DoorLightController::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("arrMeshLight", &DoorLightController::arrMeshLight)
        .Field("buttonDoorLight", &DoorLightController::buttonDoorLight)
        .Field("door", &DoorLightController::door)
        .Field("openRotateOffset", &DoorLightController::openRotateOffset);
    r.Method("OnButtonPressed", &DoorLightController::OnButtonPressed);
    r.Method("OpenDoor", &DoorLightController::OpenDoor);
}

void DoorLightController::Start() {
    // Clears the record and paints the lights red before listening, so a press finds them ready.
    lit_.assign(arrMeshLight.size(), false);
    for (const auto& light : arrMeshLight) SetEmission(light.get(), level::kRed);
    for (const auto& button : buttonDoorLight)
        if (button) button->OnPressed.AddListener(this, [this](int index) { OnButtonPressed(index); });
}

void DoorLightController::OnButtonPressed(int index) {
    if (index < 0 || index >= static_cast<int>(arrMeshLight.size())) {
        Log::Warning("[DoorLightController] " + gameObject()->name() + ": button index " + std::to_string(index) +
                     " has no light (0.." + std::to_string(static_cast<int>(arrMeshLight.size()) - 1) + "); ignored");
        return;
    }
    // Keeps the lookup below in range when the light list has changed size or a press comes before
    // Start.
    if (lit_.size() != arrMeshLight.size()) lit_.resize(arrMeshLight.size(), false);
    // Each light counts once, however many buttons name it.
    if (lit_[index]) return;
    lit_[index] = true;
    if (MeshRenderer* light = arrMeshLight[index].get()) {
        SetEmission(light, level::kGreen);
        light->SetEnabled(true);
        light->gameObject()->SetActive(true);
    }
    // Reached once per light: with three lights, presses 0, 0, 2, 1 give counts 1, 1, 2, 3 and the
    // last one opens the door. An empty light slot counts too.
    pressedCount += 1;
    if (pressedCount >= static_cast<int>(arrMeshLight.size()) && !isOpened) OpenDoor();
}

void DoorLightController::OpenDoor() {
    isOpened = true;
    // openRotateOffset is passed as the target rotation itself; the door's starting angles are not
    // added.
    if (door) Tween::LocalRotate(door.get(), openRotateOffset, kTimeOpen).SetEase(Ease::Linear);
}

void DoorLightController::SetEmission(Renderer* renderer, const Color& color) { level::ColorRenderer(renderer, color); }

VORN_COMPONENT(DoorLightController)

}  // namespace vorn
