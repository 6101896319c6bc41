// ControllerEnemy: an enemy's body. It takes rocket damage into the boss bar, dies (death event,
// collider off, "Die"), hides its object once the camera no longer sees it, and shows the
// close-up camera while its attack kills the player.
//   enemy->TakeDamage(25);            // a rocket hit: a quarter of the boss bar
// An enemy whose animator controller has no layer-0 state "Attack" could never finish an
// attack: that is reported as a content error naming the controller when the enemy is made.
#pragma once

#include <string>

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "framework/core/PoolManager.h"
#include "game/enemies/AnimatorEnemy.h"

namespace vorn {

class AIEnemy;

class ControllerEnemy : public TickBehaviour, public IPooler {
public:
    Ref<AnimatorEnemy> enemyAnimator;
    Event<> monsterDie;
    // Any renderer whose world box stands for the whole body in the off-screen test.
    Ref<Renderer> skinnedMeshRenderer;
    Ref<GameObject> cameraAttack;
    Ref<GameObject> boosterSupport;
    Ref<AIEnemy> enemyAIBehavior;
    Ref<Collider> colliderMonster;
    std::string nameEnemy;

    void Awake() override;
    void OnEnable() override;
    void OnRequestedFromPool() override {}
    void DiscardToPool() override {}

    void TakeDamage(float damage);
    void OnHealthEmpty() { MonsterDie(); }
    void MonsterDie();
    void AttackPlayer(float timeAttack);
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    float GetLengthAnimCurrent() const { return GetCurrentAnimatorStateInfo().length; }
    bool IsAnimAttack() const { return GetCurrentAnimatorStateInfo().IsName("Attack"); }
    // True while the body's box is inside the main camera's view.
    bool CheckHideMonster() const;
    void ChangeSkinEnemy() {}

    // Empty when the animator can play an attack, else the content error text.
    std::string AttackStateError() const;
    // "(Clone)" removed everywhere, white space trimmed.
    static std::string CleanName(std::string name);

    static void Reflect(Reflector& r);

private:
    Routine IEAttackPlayer(float timeAttack);
    Routine IEHideMonster();
    CoroutineHandle corAttackPlayer;
    CoroutineHandle corHideMonster;
};

}  // namespace vorn
