/*
 * Plays a one-time scare as a chain of callbacks: the move out, a wait, the move away, then hiding
 * the monster. Each step is started by the end of the one before, so with the default wait the
 * whole takes 0.5 + 1 + 0.5 = 2 s.
 */
#include "game/level/BoxJumpscare.h"

#include "engine/tween/Tween.h"
#include "game/audio/ManagerAudio.h"
#include "game/level/LevelCommon.h"

namespace vorn {

void BoxJumpscare::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("enemyJumpscare", &BoxJumpscare::enemyJumpscare)
        .Field("targetStart", &BoxJumpscare::targetStart)
        .Field("targetEnd", &BoxJumpscare::targetEnd)
        .Field("timeWaitEnd", &BoxJumpscare::timeWaitEnd)
        .Field("colliderJumpsacre", &BoxJumpscare::colliderJumpsacre);
    r.Method("Jumpscare", &BoxJumpscare::Jumpscare);
}

void BoxJumpscare::Awake() {
    TickBehaviour::Awake();
    // A collider assigned in the scene wins; the object's own is only the fallback.
    if (!colliderJumpsacre) colliderJumpsacre = GetComponent<Collider>();
}

void BoxJumpscare::OnTriggerEnter(Collider* other) {
    if (level::IsPlayer(other)) Jumpscare();
}

void BoxJumpscare::Jumpscare() {
    // Once: the volume is switched off, and a contact already on its way finds it done.
    if (done_) return;
    done_ = true;
    if (colliderJumpsacre) colliderJumpsacre->SetEnabled(false);
    if (enemyJumpscare) enemyJumpscare->SetActive(true);
    ManagerAudio::PlaySoundOne("Jumpscare");
    EnemyMoveJumpsacre(targetStart.get(), Ease::OutExpo, [this] { StartCoroutine(IEWaitAndLeave(), "IEWaitAndLeave"); });
}

Routine BoxJumpscare::IEWaitAndLeave() {
    // Real time, so a changed time scale doesn't stretch this wait.
    co_await WaitForSecondsRealtime(timeWaitEnd);
    EnemyMoveJumpsacre(targetEnd.get(), Ease::InExpo, [this] {
        if (enemyJumpscare) enemyJumpscare->SetActive(false);
    });
}

// With no monster or target, complete runs at once, so the chain goes on: without targetEnd the
// monster is hidden right after the wait.
void BoxJumpscare::EnemyMoveJumpsacre(Transform* target, Ease ease, std::function<void()> complete) {
    if (!enemyJumpscare || !target) {
        if (complete) complete();
        return;
    }
    Tween::Move(enemyJumpscare->transform(), target->position(), kTimeMove)
        .SetEase(ease)
        .SetLink(gameObject())
        .OnComplete(std::move(complete));
}

VORN_COMPONENT(BoxJumpscare)

}  // namespace vorn
