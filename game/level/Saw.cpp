/*
 * Spins the blade and moves it towards one end on each update. Arrival flips isAtA, which both
 * selects the other end as the next target and reverses the spin.
 */
#include "game/level/Saw.h"

namespace vorn {

void Saw::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("saw", &Saw::saw)
        .Field("pointA", &Saw::pointA)
        .Field("pointB", &Saw::pointB)
        .Field("moveSpeed", &Saw::moveSpeed)
        .Field("rotateSpeed", &Saw::rotateSpeed)
        .Field("rotateDirection", &Saw::rotateDirection);
}

void Saw::OnUpdate() {
    if (!saw) return;
    const float dt = Time::deltaTime();
    saw->Rotate(Vector3(0, 0, dt * rotateSpeed * static_cast<float>(rotateDirection)), Space::Self);
    // With isAtA at its default of false, the first run heads for pointA. A missing end leaves the
    // blade spinning in place.
    const Transform* end = isAtA ? pointB.get() : pointA.get();
    if (!end) return;
    saw->SetPosition(Vector3::MoveTowards(saw->position(), end->position(), moveSpeed * dt));
    if (Vector3::Distance(saw->position(), end->position()) < kArrive) {
        isAtA = !isAtA;
        rotateDirection = -rotateDirection;
    }
}

VORN_COMPONENT(Saw)

}  // namespace vorn
