// AIEnemy: the decision logic of a monster. It patrols its points on the navigation mesh (a
// shuffle bag: each point once per cycle), chases the player once a chase area allowed it and a
// complete path exists, and attacks within distanceAttack; each decision step asks the
// animation machine (StateMachineEnemy) for the state that fits.
//   enemy->SetChasePlayer(true);                 // from a chase area
//   if (enemy->IsMonsterDie()) ...               // from the bazooka
#pragma once

#include <string>
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "framework/core/FSM.h"
#include "game/enemies/EnemyAIState.h"

namespace vorn {

class ControllerEnemy;

class AIEnemy : public FSM::AIBehaviour {
public:
    int numberEnemy = 0;
    Ref<NavMeshAgent> enemyAgent;
    vorn::EnemyAIState enemyStateStart = vorn::EnemyAIState::MoveToTarget;
    float speedEnemy = 2;
    float distanceAttack = 2.5f;
    Ref<ControllerEnemy> Controller;
    vorn::EnemyAIState EnemyAIState = vorn::EnemyAIState::StandStill;
    std::vector<Ref<Transform>> ListTargetMoveRandom;
    std::string nameSoundWarning;
    float timePlaySoundWaring = 10;
    float timeSoundWaring = 0;
    bool canChase = false;
    std::vector<int> remainingIndices;
    int numberMove = 0;
    float timeWaitMove = 0;
    Vector3 posRandom;
    bool canAttack = false;
    CoroutineHandle corMonsterAttack;

    float speedWalk() const { return speedEnemy * 0.5f; }
    float speedRun() const { return speedEnemy * 2; }

    void Init() override;
    void Awake() override;
    void OnEnable() override;
    void OnUpdate() override;

    void SetChasePlayer(bool isChase);
    void SetWarningAndChase();
    void SetStateEnemy(vorn::EnemyAIState enemyAIState);
    // Stops the attack routine; the attack it ran is over.
    void StopIEMonsterAttack();
    bool IsMonsterDie() const { return EnemyAIState == vorn::EnemyAIState::Die; }
    void StandStill() { StopMove(); }
    // The player's position, or the enemy's own without a player.
    Vector3 PosChasePlayer() const;

    // Steps of the decision (public for tests and level events).
    void StateEnemy();
    void MoveToTarget();
    void ChasePlayer();
    void MonsterChase(const Vector3& targetMonster);
    void MonsterAttack();
    void StopMove();
    void EnemyDie();
    void ResetPath();
    void SetSpeedEnemy(float speed);
    Vector3 RandomPosEnemy();
    void ResetIndices();
    // "enemy_{numberEnemy}_cp_{checkpoint + 1}".
    std::string DefeatReason() const;

    static void Reflect(Reflector& r);

private:
    Routine IEMonsterAttack();
    void RotatePosRandom();
    bool PlayerShielded() const;
    NavMeshPath chasePath_;  // kept between frames: the chase check runs every frame
};

}  // namespace vorn
