// DoorLightController: a door with one light per button. Each button pressed turns its light
// from red to green; the door swings open (1.5 s) once every light is green.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class ItemButtonDoorLight;

class DoorLightController : public TickBehaviour {
public:
    static constexpr float kTimeOpen = 1.5f;

    std::vector<Ref<MeshRenderer>> arrMeshLight;
    std::vector<Ref<ItemButtonDoorLight>> buttonDoorLight;
    Ref<Transform> door;
    Vector3 openRotateOffset;
    int pressedCount = 0;
    bool isOpened = false;

    void Start() override;
    void OnButtonPressed(int index);
    void OpenDoor();
    void SetEmission(Renderer* renderer, const Color& color);

    static void Reflect(Reflector& r);

private:
    std::vector<bool> lit_;  // per light: already green
};

}  // namespace vorn
