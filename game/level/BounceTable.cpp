/*
 * Passes the player and bounceHeight to LevelSeams::Bounce when the player's collider enters the
 * trigger; other colliders are ignored.
 */
#include "game/level/BounceTable.h"

#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void BounceTable::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("bounceHeight", &BounceTable::bounceHeight);
}

void BounceTable::OnTriggerEnter(Collider* other) {
    if (!level::IsPlayer(other)) return;
    LevelSeams::Bounce(level::PlayerOf(other), bounceHeight);
}

VORN_COMPONENT(BounceTable)

}  // namespace vorn
