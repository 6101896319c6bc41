/*
 * Filters trigger contacts, so that colliders not tagged "Player" do not reach Interact().
 */
#include "game/level/Items.h"

#include "game/level/LevelCommon.h"

namespace vorn {

void Items::OnTriggerEnter(Collider* other) {
    if (level::IsPlayer(other)) Interact();
}

VORN_COMPONENT(Items)

}  // namespace vorn
