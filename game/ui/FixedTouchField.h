// FixedTouchField: a HUD touch area that measures how far the finger moved since the last
// frame (TouchDist, pixels), like the camera track-pad but without an event. Touching it
// hides the drag-to-rotate hint.
#pragma once

#include "engine/ui/EventSystem.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class FixedTouchField : public TickBehaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    Vector2 TouchDist;
    Vector2 pointerOld;
    int pointerId = 0;
    bool pressed = false;

    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnUpdate() override;
    void StopTouch();

    static void Reflect(Reflector& r) { TickBehaviour::Reflect(r); }
};

}  // namespace vorn
