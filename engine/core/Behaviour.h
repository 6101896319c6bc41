// Behaviour: a component that can be switched on and off (`enabled`).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace vorn {

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    // Runs OnEnable/OnDisable at once when the object is active in the hierarchy.
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return isLive(); }
    // Grows with every change of any behaviour's `enabled` through SetEnabled: a script that
    // keeps others switched on skips looking at them while it stands still.
    static uint64_t enabledWrites() { return s_enabledWrites; }

    static void Reflect(Reflector& r);

private:
    friend class GameObject;
    friend class Runtime;
    bool enabled_ = true;
    inline static uint64_t s_enabledWrites = 0;
};

}  // namespace vorn
