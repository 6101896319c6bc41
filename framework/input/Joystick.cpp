/*
 * Turns pointer events on UI elements into Vector2 values that other code reads through
 * InputManager. For the joystick, OnDrag turns the pointer position into the raw value_, and
 * Joystick::OnLateUpdate publishes its snapped form as Value, which is what GetValue returns. The
 * track-pad instead compares pointer positions from one update to the next through TrackPointer.
 * Start has to run before drags count, since it finds the canvas whose scale OnDrag needs.
 */
#include "framework/input/Joystick.h"

#include "engine/input/Input.h"

namespace vorn {

void BaseJoystick::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("isShowAways", &BaseJoystick::isShowAways)
        .Field("isShowGizmos", &BaseJoystick::isShowGizmos)
        .Field("background", &BaseJoystick::background)
        .Field("handle", &BaseJoystick::handle)
        .Field("baseRect", &BaseJoystick::baseRect)
        .Field("axisOptions", &BaseJoystick::axisOptions)
        .Field("snapX", &BaseJoystick::snapX)
        .Field("snapY", &BaseJoystick::snapY)
        .Field("handleRange", &BaseJoystick::handleRange_)
        .Field("deadZone", &BaseJoystick::deadZone_)
        .Field("OnDownEvent", &BaseJoystick::OnDownEvent)
        .Field("OnUpEvent", &BaseJoystick::OnUpEvent);
}

void BaseJoystick::OnEnable() {
    TickBehaviour::OnEnable();
    // InputManager keeps a separate list for each class and stores raw pointers. A Joystick is
    // therefore found through InputManager<BaseJoystick>, not InputManager<Joystick>, and
    // OnDisable has to take it off the list again.
    InputManager<BaseJoystick>::Register(this);
}

void BaseJoystick::OnDisable() {
    TickBehaviour::OnDisable();
    // Clears the published and the raw value, so a joystick disabled in mid-drag does not keep its
    // last direction.
    Value = Vector2::zero;
    value_ = Vector2::zero;
    CentreHandle();
    if (background) background->gameObject()->SetActive(false);
    InputManager<BaseJoystick>::Unregister(this);
}

void BaseJoystick::CentreHandle() {
    if (handle) handle->SetAnchoredPosition(Vector2::zero);
}

void BaseJoystick::Start() {
    // Passing the fields through their own setters turns a negative setting positive: -0.2 becomes
    // 0.2.
    SetHandleRange(handleRange_);
    SetDeadZone(deadZone_);
    baseRect = GetComponent<RectTransform>();
    canvas = GetComponentInParent<Canvas>(true);
    if (!canvas) {
        Log::Error("The Joystick is not placed inside a canvas");
        // Makes OnDrag return at once, so value_ gets no direction from the pointer.
        broken_ = true;
        return;
    }
    if (background) background->SetPivot(Vector2(0.5f, 0.5f));
    if (handle) {
        handle->SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
        handle->SetPivot(Vector2(0.5f, 0.5f));
        CentreHandle();
    }
}

void BaseJoystick::OnDrag(PointerEventData& e) {
    if (broken_ || !background || !canvas) return;
    // Overlay canvases put world coordinates in screen pixels.
    const Vector3 centre = background->transform()->position();
    // Half the ring's size in canvas units; multiplied by the scale factor k it is the radius in
    // screen pixels. With a 200-unit ring and k = 2, a pointer 100 pixels to the right of the
    // centre gives v.x = 0.5.
    const Vector2 r = background->rect().size() / 2.0f;
    const float k = canvas->rootCanvas()->scaleFactor();
    if (r.x <= 0 || r.y <= 0 || k <= 0) return;
    Vector2 v((e.position.x - centre.x) / (r.x * k), (e.position.y - centre.y) / (r.y * k));
    // The unused axis is dropped before the length is measured, so sideways drift counts neither
    // towards the dead zone nor towards the limit of 1.
    if (axisOptions == AxisOptions::Horizontal) v.y = 0;
    if (axisOptions == AxisOptions::Vertical) v.x = 0;
    const float m = v.magnitude();
    const Vector2 n = m > 0.00001f ? v / m : Vector2::zero;
    // Between the dead zone and 1 the length is kept as it is, not rescaled: with a dead zone of
    // 0.2, 0.2 gives zero and 0.21 stays 0.21.
    if (m <= deadZone_)
        v = Vector2::zero;
    else if (m > 1)
        v = n;
    value_ = v;
    // handleRange_ scales only how far the handle graphic travels; value_ is unaffected.
    if (handle) handle->SetAnchoredPosition(Vector2(v.x * r.x * handleRange_, v.y * r.y * handleRange_));
}

void BaseJoystick::OnPointerUp(PointerEventData&) {
    value_ = Vector2::zero;
    CentreHandle();
}

// Snaps one component to -1, 0 or 1. With both axes in use, a component becomes 0 when the stick
// points within 22.5 degrees of the other axis. For value_ (0.3, 0.9) the angle from up is about
// 18 degrees, so horizontal gives 0 and vertical 1; at 45 degrees both keep their sign.
float BaseJoystick::SnapFloat(float v, AxisOptions snapAxis) const {
    if (v == 0) return 0;
    const float sign = v > 0 ? 1.0f : -1.0f;
    if (axisOptions != AxisOptions::Both) return sign;
    const float a = value_.sqrMagnitude() < 1e-30f ? 0.0f : Vector2::Angle(value_, Vector2::up);
    if (snapAxis == AxisOptions::Horizontal) return (a < 22.5f || a > 157.5f) ? 0.0f : sign;
    return (a > 67.5f && a < 112.5f) ? 0.0f : sign;
}

Vector2 BaseJoystick::ScreenPointToAnchoredPosition(const Vector2& screenPosition) const {
    Vector2 local;
    if (!baseRect || !RectTransformUtility::ScreenPointToLocalPointInRectangle(baseRect.get(), screenPosition, local))
        return Vector2::zero;
    const Vector2 size = baseRect->rect().size();
    const Vector2 upper = background ? background->anchorMax() : Vector2::zero;
    // Adding pivot times size measures the point from the rect's lower-left corner; subtracting
    // the anchor times size then makes it relative to the background's anchor. With width 400,
    // pivot 0.5 and anchor 0, a local x of -100 becomes 100.
    return local - Vector2::Scale(upper, size) + Vector2::Scale(baseRect->pivot(), size);
}

void Joystick::Reflect(Reflector& r) { BaseJoystick::Reflect(r); }

void Joystick::OnDisable() {
    BaseJoystick::OnDisable();
    isPressed = false;
}

void Joystick::Start() {
    BaseJoystick::Start();
    if (background) background->gameObject()->SetActive(isShowAways);
}

void Joystick::OnPointerDown(PointerEventData& e) {
    isPressed = true;
    Value = Vector2::zero;
    OnDownEvent.Invoke();
    if (background) {
        // The ring has to move before the base call below, because that runs OnDrag, which
        // measures from the ring's centre. Otherwise the first value would be relative to the
        // previous press.
        background->SetAnchoredPosition(ScreenPointToAnchoredPosition(e.position));
        background->gameObject()->SetActive(true);
    }
    BaseJoystick::OnPointerDown(e);
}

void Joystick::OnPointerUp(PointerEventData& e) {
    isPressed = false;
    if (background) background->gameObject()->SetActive(isShowAways);
    BaseJoystick::OnPointerUp(e);
    // Listeners run after value_ is cleared but before Value is, so they can still read the last
    // published direction.
    OnUpEvent.Invoke();
    Value = Vector2::zero;
}

void Joystick::OnLateUpdate() {
    if (!isPressed) return;
    // Published once per late update while pressed, so OnDragEvent keeps firing even when the
    // thumb rests still.
    Value = Direction();
    OnDragEvent.Invoke(Value);
}

bool TrackPointer(bool pressed, int pointerId, Vector2& pointerOld, Vector2& delta) {
    if (!pressed || Time::timeScale() == 0) {
        delta = Vector2::zero;
        return false;
    }
    // Keyboard- and gamepad-driven touches report ids from 1000 (their index in their own list).
    const auto& virtualTouches = Input::virtualTouches();
    const int v = pointerId - 1000;
    // An id within the touch count is used as a touch index; failing that, 1002 means virtual
    // touch 2 if it exists; anything else, such as a negative id, uses the mouse.
    const Vector2 q = pointerId >= 0 && pointerId < Input::touchCount() ? Input::GetTouch(pointerId).position
                      : v >= 0 && v < static_cast<int>(virtualTouches.size()) ? virtualTouches[v].position
                                                                                : Vector2(Input::mousePosition());
    // The difference has to be taken before pointerOld is overwritten. From (100, 50) to (130, 45)
    // delta is (30, -5).
    delta = q - pointerOld;
    pointerOld = q;
    return true;
}

void TouchTrackPad::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("isShowGizmos", &TouchTrackPad::isShowGizmos)
        .Field("OnDownEvent", &TouchTrackPad::OnDownEvent)
        .Field("OnUpEvent", &TouchTrackPad::OnUpEvent);
}

void TouchTrackPad::OnEnable() {
    TickBehaviour::OnEnable();
    InputManager<TouchTrackPad>::Register(this);
}

void TouchTrackPad::OnDisable() {
    TickBehaviour::OnDisable();
    pressed = false;
    InputManager<TouchTrackPad>::Unregister(this);
}

void TouchTrackPad::OnPointerDown(PointerEventData& e) {
    OnDownEvent.Invoke();
    pressed = true;
    pointerId = e.pointerId;
    // Starting from the press position keeps the first delta from spanning the gap since the
    // previous touch.
    pointerOld = e.position;
}

void TouchTrackPad::OnPointerUp(PointerEventData&) {
    // Value is left alone here; the next OnUpdate sets it to zero through TrackPointer.
    pressed = false;
    OnUpEvent.Invoke();
}

void TouchTrackPad::OnUpdate() {
    // The return value is not needed, as Value is zeroed when nothing is tracked. OnPressEvent
    // therefore fires on every update, pressed or not.
    TrackPointer(pressed, pointerId, pointerOld, Value);
    OnPressEvent.Invoke(Value);
}

VORN_COMPONENT(Joystick)
VORN_COMPONENT(TouchTrackPad)

}  // namespace vorn
