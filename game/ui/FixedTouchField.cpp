/*
 * Keeps the press state and last pointer position that OnUpdate passes to TrackPointer, with
 * TouchDist for the result.
 */
#include "game/ui/FixedTouchField.h"

#include "framework/input/Joystick.h"
#include "framework/ui/UIManager.h"
#include "game/ui/GamePlayPanel.h"

namespace vorn {

void FixedTouchField::OnDisable() {
    TickBehaviour::OnDisable();
    StopTouch();
}

void FixedTouchField::OnPointerDown(PointerEventData& e) {
    if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>()) hud->ActiveTutDragToRotate(false);
    pressed = true;
    pointerId = e.pointerId;
    // Starting from the touch point keeps the gap between the last touch and this one out of
    // TouchDist.
    pointerOld = e.position;
}

void FixedTouchField::OnPointerUp(PointerEventData&) { pressed = false; }

void FixedTouchField::OnUpdate() { TrackPointer(pressed, pointerId, pointerOld, TouchDist); }

void FixedTouchField::StopTouch() {
    pressed = false;
    TouchDist = Vector2::zero;
}

VORN_COMPONENT(FixedTouchField)

}  // namespace vorn
