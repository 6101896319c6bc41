/*
 * Switches the player's energy mode on from a can, or off from an exit volume, depending on
 * isExit. For a can, Interact asks for a push, Drink throws the can at the player, and the landing
 * shows the burst and turns the mode on. isCollider marks the can as busy through that whole
 * chain.
 */
#include "game/level/ItemEnergyDrink.h"

#include "engine/tween/Tween.h"
#include "game/audio/ManagerAudio.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void ItemEnergyDrink::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("isExit", &ItemEnergyDrink::isExit)
        .Field("soda", &ItemEnergyDrink::soda)
        .Field("vfxExplosion", &ItemEnergyDrink::vfxExplosion)
        .Field("colliderBox", &ItemEnergyDrink::colliderBox);
    r.Method("Drink", &ItemEnergyDrink::Drink);
}

void ItemEnergyDrink::Awake() {
    Items::Awake();
    if (!colliderBox) colliderBox = GetComponent<Collider>();
    // Remembered once, because Drink moves the can away from this place.
    if (soda) sodaStart_ = soda->localPosition();
}

void ItemEnergyDrink::Interact() {
    if (isCollider) return;
    MovementPlayer* mp = level::Movement();
    if (isExit) {
        // With its collider off, the exit volume does its work a single time.
        if (colliderBox) colliderBox->SetEnabled(false);
        LevelSeams::SetEnergy(mp, false);
        return;
    }
    // A player who already has the energy cannot use another can.
    if (!mp || LevelSeams::GetEnergy(mp)) return;
    // Busy from before the push, so the push's own call finds it set; clear again when the
    // player did not take the push.
    isCollider = true;
    if (!LevelSeams::PlayerButtonPushing(mp, transform(), [this] { Drink(); })) isCollider = false;
}

void ItemEnergyDrink::Drink() {
    if (!soda) return;
    // Each drink starts from where the can stands in the level.
    soda->SetLocalPosition(sodaStart_);
    soda->gameObject()->SetActive(true);
    // The landing point is fixed at the throw, one unit above the player, and does not follow
    // later movement. Without a player the can jumps above its own place.
    const Vector3 target = (level::Movement() ? level::PlayerPosition() : soda->position()) + Vector3::up;
    Tween::Jump(soda.get(), target, kJumpPower, 1, kTimeJump).SetLink(gameObject()).OnComplete([this, target] {
        if (soda) soda->gameObject()->SetActive(false);
        if (vfxExplosion) {
            vfxExplosion->SetPosition(target);
            vfxExplosion->gameObject()->SetActive(true);
        }
        ManagerAudio::PlaySoundOne("IncreaseEnergy");
        LevelSeams::SetEnergy(level::Movement(), true);
        // The can is free again 1 s after landing, so 0.5 + 1 = 1.5 s after the throw; the burst
        // is hidden at the same moment.
        Tween::DelayedCall(kTimeEffect, [this] {
            isCollider = false;
            if (vfxExplosion) vfxExplosion->gameObject()->SetActive(false);
        }).SetLink(gameObject());
    });
}

VORN_COMPONENT(ItemEnergyDrink)

}  // namespace vorn
