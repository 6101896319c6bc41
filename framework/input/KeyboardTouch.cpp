/*
 * Each update turns held keys or gamepad input into at most one virtual touch event, sent under
 * this component's instance ID. OnUpdate reads the input for the current mode first, and works out
 * the element's centre only if something is held or a touch is still down. The flag active_ is
 * true between a Began and its Ended, and decides which event comes next. OnDisable closes a touch
 * that is still down, so a Began is not left open when updates stop.
 */
#include "framework/input/KeyboardTouch.h"

#include "engine/core/ComponentWrites.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace vorn {

void KeyboardTouch::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("mode", &KeyboardTouch::mode)
        .Field("keys", &KeyboardTouch::keys)
        .Field("gamepadButtons", &KeyboardTouch::gamepadButtons)
        .Field("radius", &KeyboardTouch::radius);
}

// Tries the named keys first, ignoring case, then a single letter or digit. "W" becomes 'w', 22
// places after 'a', so the result is KeyCode::A + 22; this needs the letter and digit codes to be
// contiguous. On false, out is left as it was.
bool KeyboardTouch::KeyFromName(std::string_view name, KeyCode& out) {
    static const std::pair<const char*, KeyCode> named[] = {
        {"Space", KeyCode::Space},         {"LeftShift", KeyCode::LeftShift},   {"RightShift", KeyCode::RightShift},
        {"Return", KeyCode::Return},       {"Escape", KeyCode::Escape},         {"Tab", KeyCode::Tab},
        {"UpArrow", KeyCode::UpArrow},     {"DownArrow", KeyCode::DownArrow},   {"LeftArrow", KeyCode::LeftArrow},
        {"RightArrow", KeyCode::RightArrow}, {"LeftControl", KeyCode::LeftControl}};
    for (const auto& [n, k] : named)
        if (EqualsIgnoreCase(name, n)) {
            out = k;
            return true;
        }
    if (name.size() == 1) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (c >= 'a' && c <= 'z') {
            out = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
            return true;
        }
        if (c >= '0' && c <= '9') {
            out = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
            return true;
        }
    }
    return false;
}

Vector2 KeyboardTouch::Centre() {
    // The component lookup is repeated only when the write count has moved. A missing
    // RectTransform is remembered too, and the transform's own position then serves as the centre.
    if (const uint64_t cw = ComponentWrites(); cw != rectComponents_ || !detail::keyboardTouchCaches) {
        rect_ = GetComponent<RectTransform>();
        rectComponents_ = cw;
    }
    RectTransform* rt = rect_.get();
    if (!rt) return Vector2(transform()->position());
    const Rect r = rt->rect();
    // The rect's centre is a local point, so it goes through the transform before it can be used
    // as a touch position.
    return Vector2(transform()->TransformPoint(Vector3(r.center().x, r.center().y, 0)));
}

void KeyboardTouch::ResolveNames() {
    // The lists are compared by value, so names edited at run time are picked up at the next
    // update in Button mode. Names that match nothing are dropped without a message.
    if (namesRead_ && detail::keyboardTouchCaches && keys == keyNames_ && gamepadButtons == padNames_) return;
    namesRead_ = true;
    keyNames_ = keys;
    padNames_ = gamepadButtons;
    keyCodes_.clear();
    for (const auto& name : keys)
        if (KeyCode k; KeyFromName(name, k)) keyCodes_.push_back(k);
    pads_.clear();
    for (const auto& name : gamepadButtons) {
        PadInput in;
        // Triggers are read as axes, so they are picked out before the button lookup.
        if (EqualsIgnoreCase(name, "LeftTrigger") || EqualsIgnoreCase(name, "RightTrigger")) {
            in.trigger = true;
            in.axis = EqualsIgnoreCase(name, "LeftTrigger") ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger;
        } else if (!Input::GamepadButtonFromName(name, in.button)) {
            continue;
        }
        pads_.push_back(in);
    }
}

bool KeyboardTouch::PadButtonHeld() const {
    for (const PadInput& in : pads_)
        if (in.trigger ? Input::GetGamepadAxis(in.axis) > 0.5f : Input::GetGamepadButton(in.button)) return true;
    return false;
}

bool KeyboardTouch::KeyHeld() const {
    for (KeyCode k : keyCodes_)
        if (Input::GetKey(k)) return true;
    return false;
}

namespace {
// A stick's direction with its dead zone taken out (length 0..1).
Vector2 StickValue(GamepadAxis x, GamepadAxis y) {
    const Vector2 v(Input::GetGamepadAxis(x), Input::GetGamepadAxis(y));
    const float m = v.magnitude();
    // This also keeps a resting stick, with magnitude 0, away from the division below.
    if (m <= KeyboardTouch::kStickDeadZone) return Vector2::zero;
    // Rescaling makes the value start from 0 at the edge of the dead zone instead of jumping to
    // 0.2. A deflection of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and corners beyond 1 are capped.
    const float scaled = Mathf::Min(1.0f, (m - KeyboardTouch::kStickDeadZone) / (1 - KeyboardTouch::kStickDeadZone));
    return v / m * scaled;
}
}  // namespace

void KeyboardTouch::OnUpdate() {
    bool held = false;
    Vector2 turn, dir;
    if (mode == KeyboardTouchMode::Turn) {
        turn = StickValue(GamepadAxis::RightX, GamepadAxis::RightY);
        held = turn.sqrMagnitude() > 0;
    } else if (mode == KeyboardTouchMode::Stick) {
        dir = Vector2(Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical"));
        // Axis input wins over the left stick. Normalising makes a diagonal (1, 1) about (0.71,
        // 0.71), so it pushes no further than a single direction.
        dir = dir.sqrMagnitude() > 0 ? dir.normalized() : StickValue(GamepadAxis::LeftX, GamepadAxis::LeftY);
        held = dir.sqrMagnitude() > 0;
    } else {
        ResolveNames();
        held = PadButtonHeld() || KeyHeld();
    }
    // Nothing held and no touch down: nothing to send, so the place is not worked out.
    if (!held && !active_) {
        if (!detail::keyboardTouchCaches) (void)Centre();
        return;
    }
    const long contact = GetInstanceID();
    const Vector2 centre = Centre();
    if (mode == KeyboardTouchMode::Turn) {
        if (held && !active_) {
            finger_ = centre;
            InputInjector::VirtualTouchEvent(contact, TouchPhase::Began, centre);
            active_ = true;
            return;
        }
        // At full deflection, a radius of 900 and a frame of 1/60 s move the finger 15 pixels.
        // Unscaled time keeps the turn working while the game is paused. After a lift beyond 4000
        // pixels, the next held update sends a new Began at the centre.
        if (held) {
            // The finger slides on; far from home it lifts and lands again at the centre.
            finger_ += turn * radius * Time::unscaledDeltaTime();
            if ((finger_ - centre).magnitude() > 4000) {
                InputInjector::VirtualTouchEvent(contact, TouchPhase::Ended, finger_);
                active_ = false;
                return;
            }
            InputInjector::VirtualTouchEvent(contact, TouchPhase::Moved, finger_);
            return;
        }
        InputInjector::VirtualTouchEvent(contact, TouchPhase::Ended, finger_);
        active_ = false;
        return;
    }
    Vector2 target = centre;
    // The radius is scaled by the element's x scale: 120 at scale 0.5 pushes the touch 60 away.
    if (mode == KeyboardTouchMode::Stick) target = centre + dir * radius * transform()->lossyScale().x;
    // The cover test runs only before a press. While covered, active_ stays false, so a key still
    // held presses as soon as the cover is gone. A hit on a parent or child of this element counts
    // as its own.
    if (held && !active_) {
        // A control covered by another screen (the shop over the HUD) is not pressed: the touch
        // would land on whatever covers it.
        if (GameObject* top = EventSystem::RaycastTop(centre);
            top && !top->transform()->IsChildOf(transform()) && !transform()->IsChildOf(top->transform()))
            return;
        // The press lands at the centre first; the push towards the keys follows from the next
        // frame, as a thumb would move.
        InputInjector::VirtualTouchEvent(contact, TouchPhase::Began, centre);
        active_ = true;
        return;
    }
    if (held && mode == KeyboardTouchMode::Stick) InputInjector::VirtualTouchEvent(contact, TouchPhase::Moved, target);
    if (!held && active_) {
        // A released stick has a zero direction, so its touch ends at the centre.
        InputInjector::VirtualTouchEvent(contact, TouchPhase::Ended, target);
        active_ = false;
    }
}

// OnUpdate can no longer send the release, so it is sent here, at the sliding finger's place for a
// turn and at the centre otherwise.
void KeyboardTouch::OnDisable() {
    TickBehaviour::OnDisable();
    if (active_)
        InputInjector::VirtualTouchEvent(GetInstanceID(), TouchPhase::Ended,
                                         mode == KeyboardTouchMode::Turn ? finger_ : Centre());
    active_ = false;
}

VORN_COMPONENT(KeyboardTouch)

}  // namespace vorn
