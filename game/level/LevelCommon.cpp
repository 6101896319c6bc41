/*
 * Answers the level objects' questions about the player and colours renderers for them. The player
 * lookups end at PlayerManager, and the state and position queries turn a missing player into a
 * harmless value.
 */
#include "game/level/LevelCommon.h"

#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn::level {

bool IsPlayer(const Collider* other) { return other && other->gameObject()->CompareTag("Player"); }

MovementPlayer* PlayerOf(const Collider* other) {
    if (other)
        if (auto* mp = other->gameObject()->GetComponentInParent<MovementPlayer>()) return mp;
    return Movement();
}

MovementPlayer* Movement() { return PlayerManager::GetPlayer<MovementPlayer>(); }
ControllerPlayer* Controller() { return PlayerManager::GetPlayer<ControllerPlayer>(); }

bool IsPlayerDie() {
    const MovementPlayer* mp = Movement();
    // No registered player counts as not dead.
    return mp && mp->IsPlayerDie();
}

void ColorRenderer(Renderer* r, const Color& c) {
    if (!r) return;
    Material* m = r->material();
    if (!m) return;
    m->SetColor(c);
    // Emission is a separate shader property: with the base colour alone the old glow would stay.
    m->SetColor("_EmissionColor", c);
}

Vector3 PlayerPosition() {
    const MovementPlayer* mp = Movement();
    return mp ? mp->transform()->position() : Vector3::zero;
}

}  // namespace vorn::level
