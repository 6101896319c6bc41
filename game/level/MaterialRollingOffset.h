// MaterialRollingOffset: scrolls a renderer's texture (a conveyor belt) at speedX, speedY
// texture units per second. numberMaterial picks the material slot (0 or less: the first).
#pragma once

#include "engine/render/Material.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class MaterialRollingOffset : public TickBehaviour {
public:
    float speedX = 0;
    float speedY = 0;
    int numberMaterial = 0;
    Ref<Material> material;
    Vector2 offset;

    void Start() override;
    void OnUpdate() override;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
