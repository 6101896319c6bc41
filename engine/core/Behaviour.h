// Behaviour: a component that can be switched on and off (`enabled`).
#pragma once

#include "engine/core/Component.h"

namespace vorn {

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    // Runs OnEnable/OnDisable at once when the object is active in the hierarchy.
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return isLive(); }

    static void Reflect(Reflector& r);

private:
    friend class GameObject;
    friend class Runtime;
    bool enabled_ = true;
};

}  // namespace vorn
