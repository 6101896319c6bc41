// EnemySleep: a beast asleep in its trigger volume. A living player who steps in is killed at
// once (close-up camera for timeAnimAttack seconds); 1 s later it sleeps again.
#pragma once

#include "engine/audio/AudioSource.h"
#include "framework/core/TickBehaviour.h"
#include "game/enemies/AnimatorEnemy.h"

namespace vorn {

class EnemySleep : public TickBehaviour {
public:
    Ref<AnimatorEnemy> enemyAnimator;
    Ref<GameObject> cameraAttack;
    float timeAnimAttack = 1.5f;
    int numberEnemy = 0;
    Ref<AudioSource> audioSleep;
    CoroutineHandle corEnemyAttack;
    bool canAttack = false;

    void Awake() override;
    void OnEnable() override;
    void OnTriggerEnter(Collider* other) override;

    void EnemyAttack();
    void DogRotateLookPlayer();
    std::string DefeatReason() const;

    static void Reflect(Reflector& r);

private:
    Routine IEEnemyAttack();
};

}  // namespace vorn
