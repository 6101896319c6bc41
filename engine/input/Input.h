// Input: touches, mouse and keys, sampled once per frame before any script runs.
// Down/Up flags hold for the whole frame. Positions are pixels from the bottom-left corner.
//   for (int i = 0; i < Input::touchCount(); ++i) { Touch t = Input::GetTouch(i); ... }
//   if (Input::GetKeyDown(KeyCode::Space)) Jump();
// A touch's fingerId is its index in the current list. The mouse is pointer -1 and never a
// touch. Touches driven by the keyboard (desktop stand-ins for on-screen controls) live in
// their own list, virtualTouches(), so code that reads touches by index never sees them.
// Events come from the window back end or from InputInjector (tests, automation).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace vorn {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;      // index in the current list (moves down when an earlier touch ends)
    long contactId = 0;    // the same for the whole life of the touch
    Vector2 position;
    Vector2 rawPosition;
    Vector2 deltaPosition;
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None = 0,
    Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow, RightArrow, LeftArrow,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    RightShift = 303, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt,
    Mouse0 = 323, Mouse1, Mouse2,
    Count = 512
};

// A game controller in the common layout (SDL's game-controller mapping): sticks -1..1 with
// up and right positive, triggers 0..1. Values read 0 while none is connected.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class GamepadButton {
    South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight, Count
};

class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);  // a default Touch for a bad index
    static const std::vector<Touch>& touches();
    static const std::vector<Touch>& virtualTouches();
    static bool touchSupported() { return true; }

    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool mousePresent();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // "Horizontal"/"Vertical" from the arrows and WASD, -1..1, no smoothing.
    static float GetAxisRaw(std::string_view axis);
    static float GetAxis(std::string_view axis) { return GetAxisRaw(axis); }

    static bool gamepadConnected();
    static float GetGamepadAxis(GamepadAxis axis);
    static bool GetGamepadButton(GamepadButton button);
    // "South", "LeftShoulder", ... (case ignored); false for an unknown name.
    static bool GamepadButtonFromName(std::string_view name, GamepadButton& out);
};

// One raw event as a back end or the automation driver injected it (recording and replay).
struct InputEvent {
    enum class Kind { Key, MouseMove, MouseScroll, MousePresent, Touch, PadConnected, PadAxis, PadButton, ReleaseAll };
    Kind kind = Kind::Key;
    int code = 0;       // key, axis or button
    bool down = false;  // key, button, mouse present, pad connected
    long contact = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;  // mouse, scroll delta, touch
    float value = 0;   // axis
};

// Raw events, queued until the next frame's input sampling. Main thread only.
class InputInjector {
public:
    // Sees every event injected from here on (the keyboard's virtual touches excepted: the
    // keys make them again); null stops it. Apply injects a recorded event.
    static void SetObserver(std::function<void(const InputEvent&)> observer);
    static void Apply(const InputEvent& e);
    static void Key(KeyCode key, bool down);
    static void MouseMove(const Vector2& position);
    static void MouseButton(int button, bool down);
    static void MouseScroll(const Vector2& delta);
    static void SetMousePresent(bool present);
    // Touch contacts by a back-end contact id: Began, Moved, Ended or Canceled.
    static void TouchEvent(long contact, TouchPhase phase, const Vector2& position);
    static void VirtualTouchEvent(long contact, TouchPhase phase, const Vector2& position);
    // A controller plugged in or out; unplugging releases its sticks and buttons.
    static void GamepadConnected(bool connected);
    static void GamepadAxisValue(GamepadAxis axis, float value);
    static void GamepadButtonState(GamepadButton button, bool down);
    // Ends every contact and releases every key and button (focus loss).
    static void ReleaseAll();
};

}  // namespace vorn
