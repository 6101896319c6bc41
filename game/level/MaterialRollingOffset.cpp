/*
 * Picks one material of the object's renderer at start, then moves its main texture offset on each
 * update by speed times frame time. While material is null, OnUpdate does nothing, so the early
 * returns in Start also decide whether scrolling happens.
 */
#include "game/level/MaterialRollingOffset.h"

#include "engine/render/Renderer.h"

namespace vorn {

void MaterialRollingOffset::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("speedX", &MaterialRollingOffset::speedX)
        .Field("speedY", &MaterialRollingOffset::speedY)
        .Field("numberMaterial", &MaterialRollingOffset::numberMaterial);
}

void MaterialRollingOffset::Start() {
    Renderer* renderer = GetComponent<Renderer>();
    if (!renderer) {
        Log::Warning("[MaterialRollingOffset] " + gameObject()->name() + ": no renderer to scroll");
        return;
    }
    if (numberMaterial <= 0) {
        material = renderer->material();
    } else if (numberMaterial < renderer->materialCount()) {
        // Slots count from 0: with 3 materials, 2 is the last usable number and 3 goes to the
        // warning below.
        material = renderer->materials()[numberMaterial];
    } else {
        Log::Warning("[MaterialRollingOffset] " + gameObject()->name() + ": material " + std::to_string(numberMaterial) +
                     " of " + std::to_string(renderer->materialCount()) + "; nothing scrolls");
        return;
    }
    // Scrolling continues from the offset the material already has, without a jump.
    if (material) offset = material->mainTextureOffset();
}

void MaterialRollingOffset::OnUpdate() {
    if (!material) return;
    offset += Vector2(speedX, speedY) * Time::deltaTime();
    material->SetMainTextureOffset(offset);
}

VORN_COMPONENT(MaterialRollingOffset)

}  // namespace vorn
