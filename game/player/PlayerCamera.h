// PlayerCamera: owns the point the follow camera looks from.
// Stand-in for the flow: the registry entry and the spawn's facing; the player's own work
// replaces it.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class PlayerCamera : public TickBehaviour {
public:
    Ref<Transform> camTarget;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Activates camTarget's object and turns it to the spawn's yaw.
    void SetRotCamFirstGame(float rotateCam);
    void SetRotCamPlayer(float rotateCam);

    static void Reflect(Reflector& r);
};

}  // namespace vorn
