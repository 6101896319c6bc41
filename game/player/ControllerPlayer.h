// ControllerPlayer: wears the chosen skin and holds what the player carries (the shield).
// Stand-in for the flow: the registry entry and the shield test the dead zones read; the
// player's own work replaces it.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class ControllerPlayer : public TickBehaviour {
public:
    Ref<GameObject> shield;  // the shield around the character, hidden at start

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Whether the shield object is shown: the only shield test other code uses.
    bool IsShield() const;
    void ActiveShield(bool isActive);

    static void Reflect(Reflector& r);
};

}  // namespace vorn
