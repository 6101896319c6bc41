/*
 * Turns raw key, mouse, touch and pad events into per-frame state that the query functions read.
 * InputInjector reports an event to the observer and then stores it in queues or pending fields of
 * InputWorld. InputWorld::Sample, registered as an Input-phase system, drains them into the state
 * the Input getters read, so a result holds from one sampling to the next. Mouse presence is the
 * exception: it is written straight through. Without a current Runtime the getters return empty or
 * zero values, and injected events reach just the observer.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <variant>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace vorn {
namespace {

// Mouse buttons are key codes too, so one bitset of this size covers both.
constexpr int kKeys = static_cast<int>(KeyCode::Count);

// Contacts in arrival order; finished ones leave at the next sampling.
class TouchTracker {
public:
    // Both flags steer the next pass: eventThisFrame is cleared at its start, while ended marks
    // the contact for removal then, which leaves a finished touch visible for one frame.
    struct Contact {
        long id;
        Touch touch;
        Vector2 lastPosition;
        bool eventThisFrame = false;
        bool ended = false;
    };
    struct Event {
        long id;
        TouchPhase phase;
        Vector2 position;
    };
    std::vector<Event> queue;
    std::vector<Event> deferred;  // an end that came in the frame its touch began

    // Runs once per frame in a fixed order: deferred ends, removal, reset, events, then the
    // rebuilt list. Removing ended contacts first lets a new Began reuse an id that ended last
    // frame.
    void Sample(float dt) {
        if (!deferred.empty()) {
            // Deferred ends go in front of newer events, so an end held back from last frame
            // closes the old contact before a new Began with the same id is read.
            queue.insert(queue.begin(), deferred.begin(), deferred.end());
            deferred.clear();
        }
        contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), [](const Contact& c) { return c.ended; }),
                        contacts_.end());
        for (auto& c : contacts_) {
            c.eventThisFrame = false;
            // Saved before the events are applied, so the delta spans the whole frame: a touch at
            // x 10 that moves to 14 and then 19 reports 9, not 5.
            c.lastPosition = c.touch.position;
        }
        for (const Event& e : queue) {
            // Skips ended contacts, so when an id ends and begins again within one queue, the
            // Began opens a second contact.
            auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return c.id == e.id && !c.ended; });
            if (e.phase == TouchPhase::Began) {
                if (it != contacts_.end()) {  // a repeated down: treat as a move
                    it->touch.position = e.position;
                    continue;
                }
                // lastPosition starts at the touch's own position, and rawPosition is set here and
                // not changed by later moves.
                Contact c{e.id, {}, e.position};
                c.touch.contactId = e.id;
                c.touch.position = c.touch.rawPosition = e.position;
                c.touch.phase = TouchPhase::Began;
                c.eventThisFrame = true;
                contacts_.push_back(c);
                continue;
            }
            if (it == contacts_.end()) continue;  // an unknown contact: nothing to end or move
            const bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
            if (ends && it->eventThisFrame && it->touch.phase == TouchPhase::Began) {
                // A tap shorter than a frame: the touch shows Began now and ends next frame.
                deferred.push_back(e);
                continue;
            }
            // A move in the frame the touch began still updates the position, but the phase stays
            // Began and the delta is reported as zero.
            it->touch.position = e.position;
            if (ends) {
                it->touch.phase = e.phase;
                it->ended = true;
            } else if (!(it->eventThisFrame && it->touch.phase == TouchPhase::Began)) {
                it->touch.phase = TouchPhase::Moved;
            }
            it->eventThisFrame = true;
        }
        queue.clear();
        list_.clear();
        for (auto& c : contacts_) {
            // Also turns last frame's Began into Stationary when nothing new came for the contact.
            if (!c.eventThisFrame) c.touch.phase = TouchPhase::Stationary;
            c.touch.deltaPosition = c.touch.phase == TouchPhase::Began ? Vector2::zero : c.touch.position - c.lastPosition;
            c.touch.deltaTime = dt;
            // The index is taken before the push, so fingerId equals the touch's place in the
            // list. With three touches, once the first is gone the others change from 1 and 2 to 0
            // and 1.
            c.touch.fingerId = (int)list_.size();
            list_.push_back(c.touch);
        }
    }
    // Queues the cancels instead of dropping the contacts, so readers see one frame with phase
    // Canceled after the next sampling.
    void EndAll() {
        for (auto& c : contacts_)
            if (!c.ended) queue.push_back({c.id, TouchPhase::Canceled, c.touch.position});
    }
    const std::vector<Touch>& list() const { return list_; }

private:
    std::vector<Contact> contacts_;
    std::vector<Touch> list_;
};

struct InputWorld {
    InputWorld() {
        // The callback captures this, so the object must stay at the same address for as long as
        // the system can run.
        Runtime::Current().AddSystem(FramePhase::Input, -1000, [this] { Sample(); });
    }

    void Sample() {
        downNow.reset();
        upNow.reset();
        // Edges are found by comparing with held, event by event. A press and release in one frame
        // sets both downNow and upNow and leaves held false; a repeated down while held sets no
        // new edge.
        for (auto [key, down] : keyQueue) {
            // Drops None and out-of-range codes, since bitset indexing does no bounds check.
            // Injection queues codes unchecked and relies on this line.
            if (key <= 0 || key >= kKeys) continue;
            if (down && !held[key]) downNow[key] = true;
            if (!down && held[key]) upNow[key] = true;
            held[key] = down;
        }
        keyQueue.clear();
        mouse = pendingMouse;
        // Scroll is a sum over the frame and must be zeroed after the copy, or it would repeat.
        // The mouse position is a state, so its pending value stays.
        scroll = pendingScroll;
        pendingScroll = Vector2::zero;
        const float dt = Time::unscaledDeltaTime();
        touches.Sample(dt);
        virtualTouches.Sample(dt);
        padConnected = pendingPadConnected;
        // Pad values can be injected before the pad is connected. They wait in the pending arrays
        // and read as zero until it is.
        padAxes = padConnected ? pendingPadAxes : std::array<float, kPadAxes>{};
        padButtons = padConnected ? pendingPadButtons : std::bitset<kPadButtons>{};
    }

    static constexpr int kPadAxes = static_cast<int>(GamepadAxis::Count);
    static constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);
    bool pendingPadConnected = false, padConnected = false;
    std::array<float, kPadAxes> pendingPadAxes{}, padAxes{};
    std::bitset<kPadButtons> pendingPadButtons, padButtons;

    std::vector<std::pair<int, bool>> keyQueue;
    std::bitset<kKeys> held, downNow, upNow;
    Vector2 pendingMouse, mouse;
    Vector2 pendingScroll, scroll;
    // Has no pending copy: a change shows at once, not at the next sampling.
    bool mousePresent = true;
    TouchTracker touches, virtualTouches;
};

// Gives null when there is no current Runtime, so callers must test the result.
InputWorld* World() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? &rt->Module<InputWorld>() : nullptr;
}

// Lets the list getters return a reference even without a Runtime.
const std::vector<Touch> kNoTouches;

// Maps buttons 0 to 2 onto key codes 323 to 325, so button 1 gives 324. Other numbers give -1,
// which callers filter out with a test for > 0.
int MouseKey(int button) { return button >= 0 && button <= 2 ? (int)KeyCode::Mouse0 + button : -1; }

}  // namespace

int Input::touchCount() { return (int)touches().size(); }
Touch Input::GetTouch(int index) {
    const auto& t = touches();
    return index >= 0 && index < (int)t.size() ? t[index] : Touch{};
}
// The reference is to the tracker's own list, which the next sampling clears and refills. Copy a
// Touch to keep it across frames.
const std::vector<Touch>& Input::touches() {
    auto* w = World();
    return w ? w->touches.list() : kNoTouches;
}
const std::vector<Touch>& Input::virtualTouches() {
    auto* w = World();
    return w ? w->virtualTouches.list() : kNoTouches;
}

Vector3 Input::mousePosition() {
    auto* w = World();
    return w ? Vector3(w->mouse.x, w->mouse.y, 0) : Vector3::zero;
}
Vector2 Input::mouseScrollDelta() {
    auto* w = World();
    return w ? w->scroll : Vector2::zero;
}
bool Input::mousePresent() {
    auto* w = World();
    return w && w->mousePresent;
}

bool Input::GetKey(KeyCode key) {
    auto* w = World();
    const int k = (int)key;
    return w && k > 0 && k < kKeys && w->held[k];
}
bool Input::GetKeyDown(KeyCode key) {
    auto* w = World();
    const int k = (int)key;
    return w && k > 0 && k < kKeys && w->downNow[k];
}
bool Input::GetKeyUp(KeyCode key) {
    auto* w = World();
    const int k = (int)key;
    return w && k > 0 && k < kKeys && w->upNow[k];
}
bool Input::GetMouseButton(int b) { return MouseKey(b) > 0 && GetKey((KeyCode)MouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return MouseKey(b) > 0 && GetKeyDown((KeyCode)MouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return MouseKey(b) > 0 && GetKeyUp((KeyCode)MouseKey(b)); }
// Mouse buttons count as well, because they share the held set with the keys.
bool Input::anyKey() {
    auto* w = World();
    return w && w->held.any();
}
bool Input::anyKeyDown() {
    auto* w = World();
    return w && w->downNow.any();
}

// The two keys for one direction count once, and opposite directions cancel: D with RightArrow
// gives 1, D with LeftArrow gives 0. An unknown axis name gives 0.
float Input::GetAxisRaw(std::string_view axis) {
    float v = 0;
    if (axis == "Horizontal") {
        if (GetKey(KeyCode::RightArrow) || GetKey(KeyCode::D)) v += 1;
        if (GetKey(KeyCode::LeftArrow) || GetKey(KeyCode::A)) v -= 1;
    } else if (axis == "Vertical") {
        if (GetKey(KeyCode::UpArrow) || GetKey(KeyCode::W)) v += 1;
        if (GetKey(KeyCode::DownArrow) || GetKey(KeyCode::S)) v -= 1;
    }
    return v;
}

bool Input::gamepadConnected() {
    auto* w = World();
    return w && w->padConnected;
}
float Input::GetGamepadAxis(GamepadAxis axis) {
    auto* w = World();
    const int a = static_cast<int>(axis);
    return w && a >= 0 && a < InputWorld::kPadAxes ? w->padAxes[a] : 0.0f;
}
bool Input::GetGamepadButton(GamepadButton button) {
    auto* w = World();
    const int b = static_cast<int>(button);
    return w && b >= 0 && b < InputWorld::kPadButtons && w->padButtons[b];
}
bool Input::GamepadButtonFromName(std::string_view name, GamepadButton& out) {
    // Must keep the order of GamepadButton, because the index found is cast straight to the enum.
    // A new button needs its name at the same place.
    static const char* names[] = {"South",      "East",        "West",          "North",  "Back",
                                  "Guide",      "Start",       "LeftStick",     "RightStick", "LeftShoulder",
                                  "RightShoulder", "DPadUp",   "DPadDown",      "DPadLeft",   "DPadRight"};
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    for (int i = 0; i < static_cast<int>(GamepadButton::Count); ++i) {
        const std::string_view n = names[i];
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; ++k) same = lower(n[k]) == lower(name[k]);
        if (same) {
            out = static_cast<GamepadButton>(i);
            return true;
        }
    }
    return false;
}

namespace {

std::function<void(const InputEvent&)>& Observer() {
    // A function-local static is built on first use, so setting an observer does not depend on the
    // order of static initialization.
    static std::function<void(const InputEvent&)> observer;
    return observer;
}

void Notify(InputEvent e) {
    if (auto& o = Observer()) o(e);
}

}  // namespace

void InputInjector::SetObserver(std::function<void(const InputEvent&)> observer) { Observer() = std::move(observer); }

// Replays through the public injectors, so an installed observer is told of the replayed event
// too.
void InputInjector::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::Key: Key(static_cast<KeyCode>(e.code), e.down); break;
        case K::MouseMove: MouseMove(e.position); break;
        case K::MouseScroll: MouseScroll(e.position); break;
        case K::MousePresent: SetMousePresent(e.down); break;
        case K::Touch: TouchEvent(e.contact, e.phase, e.position); break;
        case K::PadConnected: GamepadConnected(e.down); break;
        case K::PadAxis: GamepadAxisValue(static_cast<GamepadAxis>(e.code), e.value); break;
        case K::PadButton: GamepadButtonState(static_cast<GamepadButton>(e.code), e.down); break;
        case K::ReleaseAll: ReleaseAll(); break;
    }
}

void InputInjector::GamepadConnected(bool connected) {
    Notify({.kind = InputEvent::Kind::PadConnected, .down = connected});
    auto* w = World();
    if (!w) return;
    w->pendingPadConnected = connected;
    // Clearing the pending values keeps old stick and button state from coming back when a pad is
    // connected again.
    if (!connected) {
        w->pendingPadAxes = {};
        w->pendingPadButtons.reset();
    }
}
void InputInjector::GamepadAxisValue(GamepadAxis axis, float value) {
    Notify({.kind = InputEvent::Kind::PadAxis, .code = static_cast<int>(axis), .value = value});
    auto* w = World();
    const int a = static_cast<int>(axis);
    if (!w || a < 0 || a >= InputWorld::kPadAxes) return;
    // Triggers are clamped to 0..1 and other axes to -1..1: an input of -0.3 becomes 0 on a
    // trigger but stays -0.3 on a stick.
    const float lo = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger ? 0.0f : -1.0f;
    w->pendingPadAxes[a] = value < lo ? lo : (value > 1 ? 1 : value);
}
void InputInjector::GamepadButtonState(GamepadButton button, bool down) {
    Notify({.kind = InputEvent::Kind::PadButton, .code = static_cast<int>(button), .down = down});
    auto* w = World();
    const int b = static_cast<int>(button);
    if (w && b >= 0 && b < InputWorld::kPadButtons) w->pendingPadButtons[b] = down;
}

void InputInjector::Key(KeyCode key, bool down) {
    Notify({.kind = InputEvent::Kind::Key, .code = static_cast<int>(key), .down = down});
    if (auto* w = World()) w->keyQueue.emplace_back((int)key, down);
}
void InputInjector::MouseMove(const Vector2& p) {
    Notify({.kind = InputEvent::Kind::MouseMove, .position = p});
    if (auto* w = World()) w->pendingMouse = p;
}
// Sends no notice of its own, since Key does. The observer sees a Key event with the mouse
// button's code.
void InputInjector::MouseButton(int button, bool down) {
    if (MouseKey(button) > 0) Key((KeyCode)MouseKey(button), down);
}
void InputInjector::MouseScroll(const Vector2& d) {
    Notify({.kind = InputEvent::Kind::MouseScroll, .position = d});
    // Adds up, so two steps of 1 between samplings read as 2; a mouse move overwrites the earlier
    // one instead.
    if (auto* w = World()) w->pendingScroll += d;
}
void InputInjector::SetMousePresent(bool present) {
    Notify({.kind = InputEvent::Kind::MousePresent, .down = present});
    if (auto* w = World()) w->mousePresent = present;
}
void InputInjector::TouchEvent(long contact, TouchPhase phase, const Vector2& p) {
    Notify({.kind = InputEvent::Kind::Touch, .contact = contact, .phase = phase, .position = p});
    if (auto* w = World()) w->touches.queue.push_back({contact, phase, p});
}
void InputInjector::VirtualTouchEvent(long contact, TouchPhase phase, const Vector2& p) {
    if (auto* w = World()) w->virtualTouches.queue.push_back({contact, phase, p});
}
// The observer gets one ReleaseAll event. The key releases go straight into the queue, not through
// Key, so a recording does not hold them twice.
void InputInjector::ReleaseAll() {
    Notify({.kind = InputEvent::Kind::ReleaseAll});
    auto* w = World();
    if (!w) return;
    for (int k = 1; k < kKeys; ++k)
        if (w->held[k]) w->keyQueue.emplace_back(k, false);
    w->touches.EndAll();
    w->virtualTouches.EndAll();
    w->pendingPadAxes = {};
    // The pad itself stays connected; just its sticks, triggers and buttons return to rest.
    w->pendingPadButtons.reset();
}

}  // namespace vorn
