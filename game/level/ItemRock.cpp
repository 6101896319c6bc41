/*
 * Turns the carried TNT charge into a timed blast that throws the rocks. Interact() spends the
 * charge, swaps TNTPick for TNTExplosion and starts IEFuse(). When the fuse runs out, IEFuse()
 * starts IEBlast() as a second coroutine and goes on timing the effect itself. The two run side by
 * side, so the effect is switched off at 2 s, before the pile's own object goes at 5 s.
 */
#include "game/level/ItemRock.h"

#include "engine/math/Random.h"
#include "game/audio/ManagerAudio.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelSeams.h"

namespace vorn {

void ItemRock::Reflect(Reflector& r) {
    Items::Reflect(r);
    r.Field("listRock", &ItemRock::listRock)
        .Field("TNTExplosion", &ItemRock::TNTExplosion)
        .Field("TNTPick", &ItemRock::TNTPick)
        .Field("vfxExplosion", &ItemRock::vfxExplosion)
        .Field("spriteSuggest", &ItemRock::spriteSuggest);
}

void ItemRock::Interact() {
    ControllerPlayer* cp = level::Controller();
    if (!LevelSeams::IsCanUsedTNT(cp)) return;
    // Spent before the fuse starts, so another touch without a new charge stops at the test above.
    LevelSeams::ActiveTNT(cp, false);
    if (spriteSuggest) spriteSuggest->SetActive(false);
    if (TNTExplosion) TNTExplosion->SetActive(true);
    if (TNTPick) TNTPick->SetActive(false);
    StartCoroutine(IEFuse(), "IEFuse");
}

Routine ItemRock::IEFuse() {
    ManagerAudio::PlaySoundOne("BeepTNT");
    co_await WaitForSeconds(kTimeFuse);
    if (TNTExplosion) TNTExplosion->SetActive(false);
    StartCoroutine(IEBlast(), "IEBlast");
    ManagerAudio::PlaySoundOne("ExplosionTNT");
    if (vfxExplosion) vfxExplosion->SetActive(true);
    co_await WaitForSeconds(kTimeVfx);
    if (vfxExplosion) vfxExplosion->SetActive(false);
}

Vector3 ItemRock::BlastDirection(const Vector3& side, const Vector3& forward, const Vector3& up, float s, float f,
                                 float u) {
    // Dividing by the length gives each throw the same strength: with unit axes at right angles, s
    // 0.7, f 0.5 and u 0.3 make a sum about 1.16 long, scaled back to 1.
    const Vector3 sum = side * (s > 0.5f ? 1.0f : -1.0f) + forward * f + up * u;
    return sum.magnitude() > 0.00001f ? sum / sum.magnitude() : Vector3::zero;
}

Routine ItemRock::IEBlast() {
    const Transform* t = transform();
    for (const auto& rock : listRock) {
        Rigidbody* body = rock.get();
        if (!body) continue;
        // A kinematic body ignores forces, so this has to come before AddForce().
        body->SetIsKinematic(false);
        const float s = Random::value();
        const float f = Random::Range(0.3f, 1.0f);
        const float u = Random::Range(0.2f, 0.6f);
        body->AddForce(BlastDirection(t->right(), t->forward(), t->up(), s, f, u) * kForce, ForceMode::Impulse);
    }
    co_await WaitForSeconds(kTimeRocksGone);
    for (const auto& rock : listRock)
        if (rock) rock->gameObject()->SetActive(false);
    gameObject()->SetActive(false);
}

VORN_COMPONENT(ItemRock)

}  // namespace vorn
