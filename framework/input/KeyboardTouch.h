// Desktop stand-in for a finger: keys and a gamepad hold a virtual touch on this UI element,
// through the same event path a real touch takes. As a stick (WASD, arrows or the left stick)
// the touch is pushed from the centre towards the direction by `radius`; as a button the keys
// or gamepad buttons press its centre; as a turn (the right stick) the touch slides across the
// element at up to `radius` pixels per second, as a finger dragging a track-pad would. A key
// does not press an element covered by another screen (a panel drawn over it).
//   {"type": "KeyboardTouch", "mode": "Stick", "radius": 120}
//   {"type": "KeyboardTouch", "keys": ["Space"], "gamepadButtons": ["South"]}
//   {"type": "KeyboardTouch", "mode": "Turn", "radius": 900}
// Gamepad names: South, East, West, North, LeftShoulder, RightShoulder, Start, Back, the
// DPad and stick buttons, and LeftTrigger / RightTrigger (pressed past half way).
#pragma once

#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

enum class KeyboardTouchMode { Button, Stick, Turn };

namespace detail {
// Off only in benchmarks: names read and the place worked out every frame, the baseline in the
// same run.
inline bool keyboardTouchCaches = true;
}  // namespace detail

}  // namespace vorn
VORN_ENUM_NAMES(vorn::KeyboardTouchMode, {"Button", vorn::KeyboardTouchMode::Button},
                {"Stick", vorn::KeyboardTouchMode::Stick}, {"Turn", vorn::KeyboardTouchMode::Turn})
namespace vorn {

class KeyboardTouch final : public TickBehaviour {
public:
    KeyboardTouchMode mode = KeyboardTouchMode::Button;
    std::vector<std::string> keys;  // names: "Space", "LeftShift", "W", "UpArrow", ...
    std::vector<std::string> gamepadButtons;
    float radius = 100;  // canvas units for the stick; pixels per second for the turn
    // Stick deflections below this count as released.
    static constexpr float kStickDeadZone = 0.2f;

    void OnUpdate() override;
    void OnDisable() override;
    static bool KeyFromName(std::string_view name, KeyCode& out);
    static void Reflect(Reflector& r);

private:
    // A gamepad name read once: a trigger (pressed past half way) or a button.
    struct PadInput {
        bool trigger = false;
        GamepadAxis axis = GamepadAxis::LeftTrigger;
        GamepadButton button = GamepadButton::South;
    };
    Vector2 Centre();
    bool PadButtonHeld() const;
    bool KeyHeld() const;
    // Reads the key and button names again when either list differs from what was read.
    void ResolveNames();
    bool active_ = false;
    Vector2 finger_;  // where the turn's touch is
    std::vector<std::string> keyNames_, padNames_;
    std::vector<KeyCode> keyCodes_;
    std::vector<PadInput> pads_;
    bool namesRead_ = false;
    Ref<RectTransform> rect_;  // found again when components change
    uint64_t rectComponents_ = ~0ull;
};

}  // namespace vorn
