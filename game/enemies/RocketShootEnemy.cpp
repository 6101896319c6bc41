/*
 * Flies a launched rocket towards its target frame by frame and ends the shot by one of three
 * routes: near the raised point, on the target's own position, or by touching an enemy. All of
 * them meet in ExplosionRocket, where exploded_ lets one shot go off once until the pool hands the
 * rocket out again. Only the touch deals damage.
 */
#include "game/enemies/RocketShootEnemy.h"

#include "engine/physics/Collider.h"
#include "game/audio/ManagerAudio.h"
#include "game/enemies/ControllerEnemy.h"

namespace vorn {

void RocketShootEnemy::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("damage", &RocketShootEnemy::damage).Field("targetRocket", &RocketShootEnemy::targetRocket);
    r.Method("ExplosionRocket", &RocketShootEnemy::ExplosionRocket);
}

void RocketShootEnemy::OnUpdate() {
    if (!targetRocket || exploded_) return;
    Transform* t = transform();
    const Vector3 target = targetRocket->position();
    if (Vector3::Distance(t->position(), target + Vector3(0, 1.5f, 0)) <= 0.1f) {
        ExplosionRocket();
        return;
    }
    // Dropping y keeps the rocket level while it climbs or dives; with the target straight above
    // or below there is no direction left to face, so the old rotation stays.
    Vector3 flat = target - t->position();
    flat.y = 0;
    if (flat.sqrMagnitude() >= 1e-10f) t->SetRotation(Quaternion::LookRotation(flat));
    // MoveTowards never oversteps its goal, which is what lets the exact comparison below come
    // true.
    t->SetPosition(Vector3::MoveTowards(t->position(), target, kSpeed * Time::deltaTime()));
    // The raised point is never met once the target's collider is off (a dead boss): a rocket
    // that arrives explodes there.
    if (t->position() == target) ExplosionRocket();
}

void RocketShootEnemy::OnTriggerEnter(Collider* other) {
    if (!other || exploded_) return;
    ControllerEnemy* enemy = other->gameObject()->GetComponentInParent<ControllerEnemy>();
    if (!enemy) return;
    enemy->TakeDamage(damage);
    ExplosionRocket();
}

void RocketShootEnemy::ExplosionRocket() {
    if (exploded_) return;
    // Set first, so a further trigger or update in this shot returns early.
    exploded_ = true;
    const Vector3 at = transform()->position();
    ManagerAudio::PlaySound3D("ExplosionRocket", at);
    PoolManager* pools = PoolManager::Instance();
    if (!pools) return;
    if (!pools->GetFromPool("SmokeRocket", at, Quaternion::identity))
        Log::Warning("[RocketShootEnemy] no effect from the pool \"SmokeRocket\"");
    pools->ReturnToPool("Rocket", gameObject());
}

VORN_COMPONENT(RocketShootEnemy)

}  // namespace vorn
