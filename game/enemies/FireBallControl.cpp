/*
 * Releases pooled balls at an interval and takes them back at catch volumes. The spawner requests
 * a ball, the request resets its motion and raises its requestCount, and a catch volume compares
 * that count before returning the ball. The count is what ties the last two together: it tells one
 * run of a reused ball from the next.
 */
#include "game/enemies/FireBallControl.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/core/PoolManager.h"

namespace vorn {

void FireBallControl::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("posSpawnFireball", &FireBallControl::posSpawnFireball)
        .Field("timeSpawnBetween", &FireBallControl::timeSpawnBetween);
}

void FireBallControl::Awake() {
    TickBehaviour::Awake();
    corSpawnFireball = StartCoroutine(IESpawnFireball(), "IESpawnFireball");
}

Routine FireBallControl::IESpawnFireball() {
    for (;;) {
        // Waiting comes first, so the first ball appears one interval after creation. It also
        // paces the failure path below, where continue leads back here instead of spinning.
        co_await WaitForSeconds(timeSpawnBetween);
        PoolManager* pools = PoolManager::Instance();
        const Vector3 at = posSpawnFireball ? posSpawnFireball->position() : transform()->position();
        GameObject* ball = pools ? pools->GetFromPool("FireBall", at, Quaternion::identity) : nullptr;
        if (!ball) {
            Log::Warning("[FireBallControl] no ball from the pool \"FireBall\"");
            continue;
        }
        // Drops references to balls that no longer exist before the new one is added.
        std::erase_if(listFireBall, [](const Ref<BallRolling>& b) { return !b; });
        if (auto* rolling = ball->GetComponent<BallRolling>()) listFireBall.emplace_back(rolling);
    }
}

void BallRolling::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("rb", &BallRolling::rb);
}

void BallRolling::Awake() {
    TickBehaviour::Awake();
    if (!rb) rb = GetComponent<Rigidbody>();
}

void BallRolling::OnRequestedFromPool() {
    // Counted before the body test, so that catch volumes notice a new run even for a ball without
    // a Rigidbody.
    ++requestCount;
    if (!rb) return;
    // A reused ball must not keep the spin it had when it was caught.
    rb->SetVelocity(Vector3::zero);
    rb->SetAngularVelocity(Vector3::zero);
}

void BoxHinderBall::Reflect(Reflector& r) { TickBehaviour::Reflect(r); }

void BoxHinderBall::OnTriggerEnter(Collider* other) {
    // canCollider is true while a catch is pending, so the volume takes one ball at a time.
    if (!other || canCollider || !gameObject()->activeInHierarchy()) return;
    GameObject* go = other->gameObject();
    if (!go->CompareTag("FireBall")) return;
    // The collider may sit on a child, while the object to give back is the one that holds
    // BallRolling.
    BallRolling* ball = go->GetComponentInParent<BallRolling>();
    canCollider = true;
    GameObject* caught = ball ? ball->gameObject() : go;
    // Stores the count as it is on entry. If it is 4 now and 5 after the delay, the ball is on a
    // new run and stays out.
    StartCoroutine(IECatch(Ref<GameObject>(caught), Ref<BallRolling>(ball), ball ? ball->requestCount : 0), "IECatch");
}

Routine BoxHinderBall::IECatch(Ref<GameObject> caught, Ref<BallRolling> ball, int request) {
    co_await WaitForSeconds(kCatchDelay);
    // A ball handed out again since it entered belongs to its new run.
    const bool same = ball ? ball->requestCount == request : static_cast<bool>(caught);
    if (caught && same)
        if (PoolManager* pools = PoolManager::Instance()) pools->ReturnToPool("FireBall", caught.get());
    // Frees the volume whether or not the ball was returned.
    canCollider = false;
}

VORN_COMPONENT(FireBallControl)
VORN_COMPONENT(BallRolling)
VORN_COMPONENT(BoxHinderBall)

}  // namespace vorn
