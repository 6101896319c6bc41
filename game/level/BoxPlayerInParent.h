// BoxPlayerInParent: the volume on a moving platform. While the player stands in it, the
// player rides as a child of the platform and physics steps once per frame (so the rider and
// the platform move in step); leaving, disabling the volume or the player vanishing inside it
// brings back the fixed step.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class BoxPlayerInParent : public TickBehaviour {
public:
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnDisable() override;
    void OnUpdate() override;

    void SetPhysicSimilationMode(SimulationMode simulationMode);

    static void Reflect(Reflector& r) { TickBehaviour::Reflect(r); }

private:
    Ref<Transform> rider_;
    bool riding_ = false;
};

}  // namespace vorn
