/*
 * Sends the player a push for each step of contact, scaled by the step's time: 0.02 s gives a
 * vector 0.02 long.
 */
#include "game/level/FanPush.h"

#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void FanPush::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("objBlockFan", &FanPush::objBlockFan).Field("fanFly", &FanPush::fanFly);
}

void FanPush::OnTriggerStay(Collider* other) {
    if (!level::IsPlayer(other)) return;
    LevelSeams::FanPush(level::PlayerOf(other), transform()->forward() * Time::deltaTime(), fanFly);
    // Contact repeats, so the blocker is switched on only when it is off.
    if (objBlockFan && !objBlockFan->activeSelf()) objBlockFan->SetActive(true);
}

void FanPush::OnTriggerExit(Collider* other) {
    if (!level::IsPlayer(other)) return;
    // A zero vector with lifting off ends the push.
    LevelSeams::FanPush(level::PlayerOf(other), Vector3::zero, false);
    if (objBlockFan) objBlockFan->SetActive(false);
}

VORN_COMPONENT(FanPush)

}  // namespace vorn
