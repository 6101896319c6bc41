// AIBot: the decision logic of a runner bot (pooled as "AIBot"). It runs its route from
// checkpoint target to checkpoint target, stands still or wanders now and then, crosses
// navigation links along their SplineLink by hand (a 0.8 s jump, three times as long on a
// ladder), dies in traps and goes back to its pool with a puff of smoke.
//   bot->SetMoveToTarget(route, 2);    // run towards route[2]
//   bot->SetBotDie();                  // a trap: "Die", back in the pool 2 s later
#pragma once

#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "framework/core/FSM.h"
#include "framework/core/PoolManager.h"
#include "game/bots/BotAIState.h"

namespace vorn {

class ControllerBot;
class NavMeshLink;
class SplineLink;

class AIBot : public FSM::AIBehaviour, public IPooler {
public:
    Ref<NavMeshAgent> botAgent;
    vorn::BotAIState botStateStart = vorn::BotAIState::Idle;
    float speedBot = 5;
    Ref<ControllerBot> Controller;
    vorn::BotAIState BotAIState = vorn::BotAIState::None;
    std::vector<Ref<Transform>> ListTargetMoveRandom;
    float timeStandStill = 0;
    float timeRandomStandStill = 3;
    Ref<Transform> targetRandom;
    int numberCheckPoint = 0;
    float timeMoveRandomOrIdle = 0;
    float timeRandomMoveRandomOrIdle = 15;
    bool isOnLadder = false;
    bool isMoveDie = false;
    bool isMoveTele = false;
    Ref<Transform> targetMoveDie;
    bool isDie = false;
    bool onNavMeshLink = false;
    float jumpDuration = 0.8f;
    Event<> OnLand;
    Event<> OnStartJump;
    OffMeshLinkData offMeshLink;
    float timeMoveRandom = 0;
    float timeRandomMoveRandom = 6;
    int numberMoveRandom = 0;
    Vector3 posMoveRandom;

    void Init() override;
    void Awake() override;
    void OnUpdate() override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void OnRequestedFromPool() override;
    void DiscardToPool() override {}

    void SetTargetRandom(int numCheckPoint);
    void SetMoveToTarget(const std::vector<Ref<Transform>>& listTargetMove, int numCheckPoint);
    // Told by a checkpoint box the bot entered.
    void IncreaseTargetMove(int numCheckPoint);
    void SetTargetMoveDie(Transform* targetMove, bool isMoveTele);
    // Called by traps; a second call does nothing.
    void SetBotDie();
    // Back to the pool "AIBot" with a "SmokeBot" puff; cancels a pending delayed return.
    void ReturnBot();
    void SetMoveRandom();
    void SetAIIdle();
    void SetStateBot(vorn::BotAIState state) { BotAIState = state; }
    void SetSpeedBot(float speed);
    void ResetPath();

    // Steps of the decision (public for tests).
    void StandStill();
    void MoveToTarget();
    void MoveRandom();
    void BotDie();
    Vector3 GetRandomPoint();
    void FaceTarget(const Vector3& target);
    void StartNavMeshLinkMovement();
    // True when the agent stands nearer the link's end point than its start point.
    bool CheckIfJumpingFromEndToStart(const NavMeshLink* link) const;
    float CrossingDuration(bool ladderAtStart) const;

    static void Reflect(Reflector& r);

private:
    // Link handling shared by running and wandering: true while a crossing runs.
    bool HandleLink();
    void PerformJump(const NavMeshLink* link, SplineLink* spline);
    Routine IEReEnableAgent();
    Routine MoveOnOffMeshLink(Ref<SplineLink> spline, bool reverseDirection, Vector3 straightEnd);
    CoroutineHandle corReEnableAgent;
    CoroutineHandle corMoveOnLink;
    NavMeshPath randomPath_;  // kept between wanders, so a new check reuses its lists
};

}  // namespace vorn
