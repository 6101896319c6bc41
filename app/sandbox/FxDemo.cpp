/*
 * Drives two visual effects from per-frame updates: a texture offset that grows with time, and a
 * line whose ends follow two transforms. Each component looks up its renderer in Start and does
 * nothing later if that failed.
 */
#include "app/sandbox/FxDemo.h"

#include <cmath>

namespace vorn {

VORN_COMPONENT(BeltScroller)
VORN_COMPONENT(BeamBetween)

void BeltScroller::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("speedX", &BeltScroller::speedX)
        .Field("speedY", &BeltScroller::speedY)
        .Field("numberMaterial", &BeltScroller::numberMaterial);
}

void BeltScroller::Start() {
    // This renderer's own instance of the slot, taken once: other belts keep their offset.
    if (auto* r = GetComponent<Renderer>()) {
        if (numberMaterial <= 0) {
            material_ = r->material();
        } else {
            const std::vector<Material*> all = r->materials();
            // A slot past the end leaves material_ null, and the belt stands still.
            if (numberMaterial < (int)all.size()) material_ = all[numberMaterial];
        }
    }
}

void BeltScroller::OnUpdate() {
    if (!material_) return;
    // The wrap below keeps only the fraction: 1.25 becomes 0.25, and -0.25 becomes 0.75.
    offset += Vector2(speedX, speedY) * Time::deltaTime();
    // Kept small so float precision holds over a long run.
    offset = Vector2(offset.x - std::floor(offset.x), offset.y - std::floor(offset.y));
    material_->SetMainTextureOffset(offset);
}

void BeamBetween::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("from", &BeamBetween::from).Field("to", &BeamBetween::to);
}

void BeamBetween::Start() {
    line_ = GetComponent<LineRenderer>();
    if (line_) line_->SetPositionCount(2);
}

// Runs late so that the ends use positions already moved in this frame's updates.
void BeamBetween::OnLateUpdate() {
    if (!line_ || !from || !to) return;
    line_->useWorldSpace = true;
    line_->SetPosition(0, from->position());
    line_->SetPosition(1, to->position());
}

}  // namespace vorn
