// The floating joystick: it appears where the thumb lands and reports a direction of length
// at most 1, relative to its ring's radius.
#pragma once

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "framework/core/TickBehaviour.h"
#include "framework/input/InputManager.h"

namespace vorn {

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

}  // namespace vorn
VORN_ENUM_NAMES(vorn::AxisOptions, {"Both", vorn::AxisOptions::Both}, {"Horizontal", vorn::AxisOptions::Horizontal},
                {"Vertical", vorn::AxisOptions::Vertical})
namespace vorn {

class BaseJoystick : public TickBehaviour,
                     public IInput<Vector2>,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IDragHandler {
public:
    Vector2 Value;
    bool isShowAways = false;
    bool isShowGizmos = true;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    Ref<RectTransform> baseRect;
    Ref<Canvas> canvas;
    Ref<Camera> cam;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    Event<> OnDownEvent, OnUpEvent;
    Event<Vector2> OnDragEvent;

    Vector2 value() const { return value_; }
    void SetValue(const Vector2& v) { value_ = v; }
    float HandleRange() const { return handleRange_; }
    void SetHandleRange(float v) { handleRange_ = v < 0 ? -v : v; }
    float DeadZone() const { return deadZone_; }
    void SetDeadZone(float v) { deadZone_ = v < 0 ? -v : v; }
    float Horizontal() const { return snapX ? SnapFloat(value_.x, AxisOptions::Horizontal) : value_.x; }
    float Vertical() const { return snapY ? SnapFloat(value_.y, AxisOptions::Vertical) : value_.y; }
    Vector2 Direction() const { return Vector2(Horizontal(), Vertical()); }
    Vector2 GetValue() override { return Value; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnPointerDown(PointerEventData& e) override { OnDrag(e); }
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    static void Reflect(Reflector& r);

protected:
    Vector2 ScreenPointToAnchoredPosition(const Vector2& screenPosition) const;
    void CentreHandle();
    float SnapFloat(float v, AxisOptions snapAxis) const;
    Vector2 value_;
    float handleRange_ = 1;
    float deadZone_ = 0;
    bool broken_ = false;  // not inside a canvas
};

class Joystick final : public BaseJoystick {
public:
    bool isPressed = false;

    void OnDisable() override;
    void Start() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnLateUpdate() override;
    static void Reflect(Reflector& r);
};

// The camera track-pad: how far the finger moved since the last frame, in pixels.
class TouchTrackPad final : public TickBehaviour,
                            public IInput<Vector2>,
                            public IPointerDownHandler,
                            public IPointerUpHandler {
public:
    Vector2 Value;
    bool isShowGizmos = true;
    Vector2 pointerOld;
    int pointerId = 0;
    bool pressed = false;
    Event<> OnDownEvent, OnUpEvent;
    Event<Vector2> OnPressEvent;

    Vector2 GetValue() override { return Value; }
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnUpdate() override;
    void StopTouch() {
        pressed = false;
        Value = Vector2::zero;
    }
    static void Reflect(Reflector& r);
};

// The tracking step shared by the track-pad and the HUD's touch field: the position of the
// touch at `pointerId` (the mouse when there is no such touch), or nothing while paused.
bool TrackPointer(bool pressed, int pointerId, Vector2& pointerOld, Vector2& delta);

}  // namespace vorn
