// Components of the player demo course (content/scenes/PlayerDemo.json): the scene boots
// straight into play with the HUD, and a cyan pad starts the jetpack booster as its button
// would after a paid-out advertisement.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

// Shows the HUD, sets Playing and spawns the player at `spawn` once the scene has started.
class PlayerDemoStart : public TickBehaviour {
public:
    Ref<Transform> spawn;
    void Start() override;
    static void Reflect(Reflector& r);

private:
    Routine IEStart();
};

// Stepping on it starts the HUD's jetpack booster (once per flight).
class JetpackPad : public TickBehaviour {
public:
    void OnTriggerEnter(Collider* other) override;
    static void Reflect(Reflector& r) { TickBehaviour::Reflect(r); }
};

}  // namespace vorn
