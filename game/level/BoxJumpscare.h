// BoxJumpscare: a monster that leaps out once when the player walks in: 0.5 s out to
// targetStart, timeWaitEnd seconds there (real time), 0.5 s away to targetEnd, then hidden.
#pragma once

#include <functional>

#include "engine/physics/Collider.h"
#include "engine/tween/Ease.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class BoxJumpscare : public TickBehaviour {
public:
    static constexpr float kTimeMove = 0.5f;

    Ref<GameObject> enemyJumpscare;
    Ref<Transform> targetStart;
    Ref<Transform> targetEnd;
    float timeWaitEnd = 1;
    Ref<Collider> colliderJumpsacre;

    void Awake() override;
    void OnTriggerEnter(Collider* other) override;
    void Jumpscare();
    void EnemyMoveJumpsacre(Transform* target, Ease ease, std::function<void()> complete);

    static void Reflect(Reflector& r);

private:
    Routine IEWaitAndLeave();
    bool done_ = false;
};

}  // namespace vorn
