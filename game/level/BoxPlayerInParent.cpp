/*
 * Moves the player under the volume's own parent and switches the global physics mode for as long
 * as the contact lasts. The stay event repeats this work, so the ride is restored if something
 * else changes the parent or mode. riding_ and rider_ work as a pair: riding_ true with rider_
 * null means the rider was destroyed.
 */
#include "game/level/BoxPlayerInParent.h"

#include "game/level/LevelCommon.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

namespace {
Transform* RiderOf(Collider* other) {
    MovementPlayer* mp = level::PlayerOf(other);
    return mp ? mp->transform() : other->transform()->root();
}
}  // namespace

void BoxPlayerInParent::SetPhysicSimilationMode(SimulationMode simulationMode) {
    Physics::SetSimulationMode(simulationMode);
}

void BoxPlayerInParent::OnTriggerStay(Collider* other) {
    if (!level::IsPlayer(other)) return;
    Transform* rider = RiderOf(other);
    if (rider->parent() != transform()->parent()) rider->SetParent(transform()->parent(), true);
    rider_ = rider;
    riding_ = true;
    SetPhysicSimilationMode(SimulationMode::PerFrame);
}

void BoxPlayerInParent::OnTriggerExit(Collider* other) {
    if (!level::IsPlayer(other)) return;
    // Detaches only a rider still under this platform, so one already taken over by another parent
    // stays there.
    if (Transform* rider = RiderOf(other); rider->parent() == transform()->parent()) rider->SetParent(nullptr, true);
    rider_ = nullptr;
    riding_ = false;
    SetPhysicSimilationMode(SimulationMode::FixedUpdate);
}

void BoxPlayerInParent::OnDisable() {
    TickBehaviour::OnDisable();
    riding_ = false;
    rider_ = nullptr;
    SetPhysicSimilationMode(SimulationMode::FixedUpdate);
}

// A rider destroyed on the platform (a respawn) never leaves the volume.
void BoxPlayerInParent::OnUpdate() {
    if (!riding_ || rider_) return;
    riding_ = false;
    SetPhysicSimilationMode(SimulationMode::FixedUpdate);
}

VORN_COMPONENT(BoxPlayerInParent)

}  // namespace vorn
