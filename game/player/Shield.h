// Shield: the shield booster button of the gameplay panel.
// Stand-in for the flow: ShieldBooster shows the player's shield for the remote-configured
// time; the boosters' own work replaces it.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class Shield : public TickBehaviour {
public:
    void ShieldBooster();
    static void Reflect(Reflector& r) { TickBehaviour::Reflect(r); }

private:
    Routine HideAfter(float seconds);
    CoroutineHandle corShield;
};

}  // namespace vorn
