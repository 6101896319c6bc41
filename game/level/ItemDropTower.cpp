/*
 * Seats a living player on the tower's carriage and moves the carriage with one delayed tween,
 * whose completion makes the same player stand up. Interact does all the setup in one go; turning
 * the collider off keeps a second touch from starting another ride.
 */
#include "game/level/ItemDropTower.h"

#include "engine/tween/Tween.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void ItemDropTower::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("boxDeadZone", &ItemDropTower::boxDeadZone)
        .Field("targetSitDropTower", &ItemDropTower::targetSitDropTower)
        .Field("targetMoveDropTower", &ItemDropTower::targetMoveDropTower)
        .Field("dropTower", &ItemDropTower::dropTower)
        .Field("colliderDropTower", &ItemDropTower::colliderDropTower);
}

void ItemDropTower::Awake() {
    Items::Awake();
    if (!colliderDropTower) colliderDropTower = GetComponent<Collider>();
}

void ItemDropTower::Interact() {
    if (colliderDropTower && !colliderDropTower->enabled()) return;
    MovementPlayer* mp = level::Movement();
    // A dead player takes no seat: the ride stays for the next one.
    if (!mp || mp->IsPlayerDie()) return;
    // The dead zone goes off before the player is seated, so it is already inactive when the
    // carriage starts to move.
    if (boxDeadZone) boxDeadZone->SetActive(false);
    if (colliderDropTower) colliderDropTower->SetEnabled(false);
    LevelSeams::DropTower(mp, targetSitDropTower.get());
    if (!dropTower || !targetMoveDropTower) return;
    // The ride ends 0.5 + 10 = 10.5 s later, and the player may be gone by then, so the callback
    // holds a Ref and tests it first.
    Ref<MovementPlayer> rider(mp);
    Tween::Move(dropTower.get(), targetMoveDropTower->position(), kTimeRide)
        .SetDelay(kDelay)
        .SetEase(Ease::InOutBounce)
        .SetLink(gameObject())
        .OnComplete([rider] {
            if (rider) LevelSeams::SetSit(rider.get(), false);
        });
}

VORN_COMPONENT(ItemDropTower)

}  // namespace vorn
