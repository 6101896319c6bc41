// Desktop stand-in for a finger: keys hold a virtual touch on this UI element, through the
// same event path a real touch takes. As a stick (WASD or arrows) the touch is pushed from
// the centre towards the keys' direction by `radius`; as a button the keys press its centre.
//   {"type": "KeyboardTouch", "mode": "Stick", "radius": 120}
//   {"type": "KeyboardTouch", "keys": ["Space"]}
#pragma once

#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

enum class KeyboardTouchMode { Button, Stick };

}  // namespace vorn
VORN_ENUM_NAMES(vorn::KeyboardTouchMode, {"Button", vorn::KeyboardTouchMode::Button},
                {"Stick", vorn::KeyboardTouchMode::Stick})
namespace vorn {

class KeyboardTouch final : public TickBehaviour {
public:
    KeyboardTouchMode mode = KeyboardTouchMode::Button;
    std::vector<std::string> keys;  // names: "Space", "LeftShift", "W", "UpArrow", ...
    float radius = 100;              // canvas units, for the stick

    void OnUpdate() override;
    void OnDisable() override;
    static bool KeyFromName(std::string_view name, KeyCode& out);
    static void Reflect(Reflector& r);

private:
    Vector2 Centre() const;
    bool active_ = false;
};

}  // namespace vorn
