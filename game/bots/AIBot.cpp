/*
 * Drives a pooled bot by a switch on BotAIState: each update runs one step, which steers the
 * agent, picks the animation state and may choose the next BotAIState. Both movement steps ask
 * HandleLink first, because during a link crossing a coroutine moves the transform while the agent
 * is disabled. onNavMeshLink marks that time and is shared by the steps and the coroutine.
 * Checkpoints and traps act from outside by changing the target or the state. OnRequestedFromPool
 * starts a life and ReturnBot ends it.
 */
#include "game/bots/AIBot.h"

#include <cmath>
#include <limits>

#include "engine/nav/NavMeshLink.h"
#include "engine/physics/Collider.h"
#include "game/bots/ControllerBot.h"
#include "game/bots/SplineLink.h"
#include "game/bots/StateMachineBot.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/DataManager.h"

namespace vorn {

void AIBot::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("botAgent", &AIBot::botAgent)
        .Field("botStateStart", &AIBot::botStateStart)
        .Field("speedBot", &AIBot::speedBot)
        .Field("jumpDuration", &AIBot::jumpDuration)
        .Field("OnLand", &AIBot::OnLand)
        .Field("OnStartJump", &AIBot::OnStartJump)
        .Field("isMoveDie", &AIBot::isMoveDie)
        .Field("isMoveTele", &AIBot::isMoveTele)
        .Field("targetMoveDie", &AIBot::targetMoveDie);
    // The string "ReturnBot" is also used by Invoke and CancelInvoke below, so a rename has to
    // cover them all.
    r.Method("ReturnBot", &AIBot::ReturnBot);
    r.Method("SetBotDie", &AIBot::SetBotDie);
    r.Method("SetMoveRandom", &AIBot::SetMoveRandom);
    r.Method("SetAIIdle", &AIBot::SetAIIdle);
}

void AIBot::Init() { Controller = GetComponent<ControllerBot>(); }

void AIBot::Awake() {
    AIBehaviour::Awake();
    if (!botAgent) botAgent = GetComponent<NavMeshAgent>();
    // Links are crossed here, along their SplineLink.
    if (botAgent) botAgent->SetAutoTraverseOffMeshLink(false);
}

void AIBot::OnRequestedFromPool() {
    if (!Controller) Controller = GetComponent<ControllerBot>();
    // A delayed return of the bot's previous life must not take this one.
    CancelInvoke("ReturnBot");
    // A crossing left from the previous life would go on setting the position of the reused bot.
    StopCoroutine(corMoveOnLink);
    StopCoroutine(corReEnableAgent);
    corReEnableAgent = StartCoroutine(IEReEnableAgent(), "IEReEnableAgent");
    StateMachine = std::make_shared<StateMachineBot>(this);
    ToState<BotIdleState>();
    BotAIState = botStateStart;
    // The limits are drawn once per life and differ between bots, so a group does not stop and
    // wander in step.
    timeRandomMoveRandomOrIdle = Random::Range(10.0f, 20.0f);
    timeRandomStandStill = Random::Range(2.0f, 4.0f);
    timeRandomMoveRandom = Random::Range(5.0f, 7.0f);
    timeMoveRandom = timeStandStill = timeMoveRandomOrIdle = 0;
    isDie = onNavMeshLink = isMoveTele = false;
    // Flags of the previous life: its ladder and its detour are not this bot's.
    isOnLadder = isMoveDie = false;
}

// The agent binds to the mesh where the pool put the bot.
Routine AIBot::IEReEnableAgent() {
    // Until the agent is enabled again, the movement steps return early at their
    // isActiveAndEnabled test.
    if (botAgent) botAgent->SetEnabled(false);
    co_await WaitForEndOfFrame();
    if (botAgent) botAgent->SetEnabled(true);
}

void AIBot::OnUpdate() {
    AIBehaviour::OnUpdate();
    // A step that changes BotAIState takes effect on the next update, since the case has already
    // been chosen here.
    switch (BotAIState) {
        case vorn::BotAIState::Idle: StandStill(); break;
        case vorn::BotAIState::MoveToTarget: MoveToTarget(); break;
        case vorn::BotAIState::Die: BotDie(); break;
        case vorn::BotAIState::RandomMove: MoveRandom(); break;
        case vorn::BotAIState::None:
        case vorn::BotAIState::Ladder: break;
    }
}

void AIBot::OnTriggerStay(Collider* other) {
    if (other && other->gameObject()->CompareTag("Ladder")) isOnLadder = true;
}

void AIBot::OnTriggerExit(Collider* other) {
    if (other && other->gameObject()->CompareTag("Ladder")) isOnLadder = false;
}

void AIBot::SetTargetRandom(int numCheckPoint) {
    numberCheckPoint = numCheckPoint;
    if (ListTargetMoveRandom.empty()) {
        targetRandom = nullptr;
        return;
    }
    // Only the index is clamped; numberCheckPoint keeps the number as given. With 4 targets,
    // checkpoint 6 runs to entry 3 and a negative number to entry 0.
    const int i = Mathf::Clamp(numCheckPoint, 0, static_cast<int>(ListTargetMoveRandom.size()) - 1);
    targetRandom = ListTargetMoveRandom[i];
}

void AIBot::SetMoveToTarget(const std::vector<Ref<Transform>>& listTargetMove, int numCheckPoint) {
    // The list must be stored first, because SetTargetRandom picks from it.
    ListTargetMoveRandom = listTargetMove;
    BotAIState = vorn::BotAIState::MoveToTarget;
    SetTargetRandom(numCheckPoint);
}

void AIBot::IncreaseTargetMove(int numCheckPoint) {
    const ControllerMap* map = ControllerMap::Current();
    const int total = map ? map->TotalCheckPoint() : 0;
    // On a map with 5 checkpoints a bot whose number is 4 or more has finished and leaves. Without
    // a map the total is 0, so a bot numbered 0 leaves too.
    if (numberCheckPoint >= total - 1) {
        ReturnBot();
        return;
    }
    // A box behind the bot's current number changes nothing.
    if (numCheckPoint < numberCheckPoint) return;
    isMoveDie = false;
    const UtilityGamePlay* gp = DataManager::GamePlayUtility();
    const int playerCheckPoint = gp ? gp->Profile.CheckPointCurrent() : -1;
    // Keeps bots from running far ahead of the player. With the player at 3, box 5 returns the
    // bot, while box 4 sends it on to 5. Without a profile the limit is 1.
    if (numCheckPoint >= playerCheckPoint + 2) {
        ReturnBot();
        return;
    }
    SetTargetRandom(numCheckPoint + 1);
}

// isMoveDie makes MoveToTarget take this target as its detour. With moveTele it switches at its
// next check; otherwise the detour waits until timeMoveRandomOrIdle reaches its limit.
void AIBot::SetTargetMoveDie(Transform* targetMove, bool moveTele) {
    targetMoveDie = targetMove;
    isMoveTele = moveTele;
    isMoveDie = true;
}

void AIBot::SetBotDie() {
    // The flag stays set until the next pool request, so a second trap cannot schedule another
    // return.
    if (isDie) return;
    isMoveDie = false;
    isDie = true;
    BotAIState = vorn::BotAIState::Die;
    Invoke("ReturnBot", 2);
}

void AIBot::ReturnBot() {
    CancelInvoke("ReturnBot");
    // A bot already back in its pool has nothing to return and no smoke to make.
    if (!gameObject()->activeInHierarchy()) return;
    // Read before the return, since the smoke is placed after the bot has gone back to its pool.
    const Vector3 at = transform()->position();
    PoolManager* pools = PoolManager::Instance();
    if (!pools) return;
    pools->ReturnToPool("AIBot", gameObject());
    if (!pools->GetFromPool("SmokeBot", at, Quaternion::identity))
        Log::Warning("[AIBot] no effect from the pool \"SmokeBot\"");
}

void AIBot::SetMoveRandom() {
    // The bot's own position is the first goal, so MoveRandom finds it reached at once and draws a
    // real point. That already counts as one arrival: from a count of 0, two walks follow before
    // the third arrival ends the wander.
    posMoveRandom = transform()->position();
    BotAIState = vorn::BotAIState::RandomMove;
}

void AIBot::SetAIIdle() {
    timeMoveRandom = 0;
    numberMoveRandom = 0;
    BotAIState = vorn::BotAIState::Idle;
}

void AIBot::SetSpeedBot(float speed) {
    // The smallest positive float: zero and negative speeds are ignored, and practically any
    // difference counts as a change. SetSpeed is skipped when the speed is already right.
    constexpr float eps = std::numeric_limits<float>::denorm_min();
    if (!botAgent || speed <= eps) return;
    if (std::fabs(botAgent->speed() - speed) > eps) botAgent->SetSpeed(speed);
}

void AIBot::ResetPath() {
    if (botAgent && botAgent->hasPath()) botAgent->ResetPath();
}

void AIBot::StandStill() {
    ToState<BotIdleState>();
    timeStandStill += Time::deltaTime();
    // With a limit of 3 s, the agent may finish its old path during the first second, has its path
    // cleared from then on, and runs again at 3 s. The target is picked anew from the route, which
    // also drops a detour.
    if (timeStandStill >= timeRandomStandStill) {
        BotAIState = vorn::BotAIState::MoveToTarget;
        SetTargetRandom(numberCheckPoint);
        timeStandStill = 0;
    } else if (timeStandStill >= 1) {
        ResetPath();
    }
}

namespace {
// Height is left out, so a target above or below the bot can still be reached: from the origin to
// (3, 9, 4) the distance is 5.
float HorizontalDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

bool AIBot::HandleLink() {
    if (botAgent && botAgent->isActiveAndEnabled()) {
        if (botAgent->isOnOffMeshLink() && !onNavMeshLink) {
            StartNavMeshLinkMovement();
        } else if (!botAgent->isOnOffMeshLink() && botAgent->autoTraverseOffMeshLink()) {
            botAgent->SetAutoTraverseOffMeshLink(false);  // the agent's own crossing is over
        }
    }
    // Still set while the agent is disabled, so the callers leave the bot to the coroutine until
    // the crossing ends. A link without a spline never sets it, and the caller goes on as usual.
    if (!onNavMeshLink) return false;
    FaceTarget(offMeshLink.endPos);
    if (isOnLadder)
        ToState<BotLadderState>();
    else
        ToState<BotJumpState>();
    return true;
}

void AIBot::MoveToTarget() {
    if (!targetRandom) return;
    timeMoveRandomOrIdle += Time::deltaTime();
    if (HandleLink()) return;
    // Checked after HandleLink, so a detour or wander cannot begin in the middle of a crossing;
    // the timer itself keeps counting during one.
    if (timeMoveRandomOrIdle >= timeRandomMoveRandomOrIdle || isMoveTele) {
        if (isMoveDie)
            targetRandom = targetMoveDie;
        else
            SetMoveRandom();
        timeMoveRandomOrIdle = 0;
    }
    if (!botAgent || !botAgent->isActiveAndEnabled()) return;  // bound again at the end of this frame
    if (isOnLadder && !botAgent->navMeshOwner()) SetMoveRandom();
    SetSpeedBot(speedBot);
    if (!targetRandom) return;  // a detour target that is gone
    if (HorizontalDistance(transform()->position(), targetRandom->position()) <= botAgent->stoppingDistance()) {
        // Picks the same route entry again, or returns to it after a detour. Moving on to the next
        // checkpoint is left to IncreaseTargetMove.
        SetTargetRandom(numberCheckPoint);
        ToState<BotIdleState>();
        ResetPath();
    } else {
        ToState<BotRunState>();
        botAgent->SetDestination(targetRandom->position());
    }
    // A route that cannot be completed ends the bot's life instead of leaving it stuck.
    if (botAgent->pathStatus() != NavMeshPathStatus::PathComplete) ReturnBot();
}

void AIBot::MoveRandom() {
    if (!HandleLink()) {
        if (!botAgent || !botAgent->isActiveAndEnabled()) return;
        timeMoveRandom += Time::deltaTime();
        SetSpeedBot(speedBot * 0.5f);
        botAgent->SetDestination(posMoveRandom);
        if (botAgent->pathStatus() != NavMeshPathStatus::PathComplete) {
            timeMoveRandom = 0;
            numberMoveRandom = 0;
            BotAIState = vorn::BotAIState::Idle;
        }
        if (HorizontalDistance(transform()->position(), posMoveRandom) <= botAgent->stoppingDistance()) {
            ToState<BotIdleState>();
            posMoveRandom = GetRandomPoint();
            numberMoveRandom += 1;
            if (numberMoveRandom > 2) {
                timeMoveRandom = 0;
                numberMoveRandom = 0;
                BotAIState = vorn::BotAIState::Idle;
            }
        } else {
            ToState<BotRunState>();
        }
    }
    // The places above that choose Idle also set the timer to 0, so this test cannot override them
    // in the same step. Range excludes its upper end, so 0 and 1 are equally likely: run on or
    // stand still.
    if (timeMoveRandom >= timeRandomMoveRandom) {
        if (Random::Range(0, 2) == 1) {
            SetTargetRandom(numberCheckPoint);
            BotAIState = vorn::BotAIState::MoveToTarget;
        } else {
            BotAIState = vorn::BotAIState::Idle;
        }
        timeMoveRandom = 0;
    }
}

// Tries one point up to 5 units away on x and z, moved onto the mesh if that lies within 1 unit. A
// point without a complete path is refused, and the bot's own position is returned, which
// MoveRandom counts as reached.
Vector3 AIBot::GetRandomPoint() {
    const Vector3 own = transform()->position();
    const Vector3 p = own + Vector3(Random::Range(-5.0f, 5.0f), 0, Random::Range(-5.0f, 5.0f));
    NavMeshHit hit;
    if (NavMesh::SamplePosition(p, hit, 1, NavMesh::AllAreas)) {
        posMoveRandom = hit.position;
        NavMeshPath& path = randomPath_;
        if (botAgent && botAgent->CalculatePath(hit.position, path) && path.status() == NavMeshPathStatus::PathComplete)
            return hit.position;
    }
    return own;
}

void AIBot::BotDie() {
    ToState<BotDieState>();
    ResetPath();
}

void AIBot::FaceTarget(const Vector3& target) {
    Transform* t = transform();
    const Vector3 to = target - t->position();
    const Vector3 d = to.magnitude() <= 0.00001f ? Vector3::zero : to.normalized();
    // A straight-up climb does not turn the bot.
    if (d.x * d.x + d.z * d.z <= 0.1f) return;
    // Turns by a share of the remaining angle, about 8% at 60 frames a second, so the turn slows
    // as it nears the target.
    t->SetRotation(Quaternion::Slerp(t->rotation(), Quaternion::LookRotation({d.x, 0, d.z}), Time::deltaTime() * 5));
}

bool AIBot::CheckIfJumpingFromEndToStart(const NavMeshLink* link) const {
    const Vector3 at = transform()->position();
    return Vector3::Distance(at, link->worldStart()) > Vector3::Distance(at, link->worldEnd());
}

float AIBot::CrossingDuration(bool ladderAtStart) const {
    // With the default 0.8 s a ladder takes 2.4 s. ladderAtStart keeps the long time when the bot
    // leaves the ladder's trigger before the crossing is over.
    return isOnLadder || ladderAtStart ? 3 * jumpDuration : jumpDuration;
}

void AIBot::StartNavMeshLinkMovement() {
    auto* link = dynamic_cast<NavMeshLink*>(botAgent->navMeshOwner());
    SplineLink* spline = link ? link->gameObject()->GetComponentInChildren<SplineLink>(true) : nullptr;
    if (!spline) {
        // Without a path shape the agent crosses the link by itself.
        botAgent->SetAutoTraverseOffMeshLink(true);
        return;
    }
    onNavMeshLink = true;
    // Copied while the agent is still enabled; HandleLink and the coroutine use its end point
    // after the agent is switched off.
    offMeshLink = botAgent->currentOffMeshLinkData();
    PerformJump(link, spline);
    botAgent->SetEnabled(false);  // the routine moves the bot by hand
}

void AIBot::PerformJump(const NavMeshLink* link, SplineLink* spline) {
    const bool reverse = CheckIfJumpingFromEndToStart(link);
    // Two crossings at once would both set the bot's position.
    StopCoroutine(corMoveOnLink);
    corMoveOnLink = StartCoroutine(MoveOnOffMeshLink(Ref<SplineLink>(spline), reverse, offMeshLink.endPos),
                                   "MoveOnOffMeshLink");
    OnStartJump.Invoke();
}

Routine AIBot::MoveOnOffMeshLink(Ref<SplineLink> spline, bool reverseDirection, Vector3 straightEnd) {
    float elapsed = 0;
    const Vector3 startPosition = transform()->position();
    const bool ladderAtStart = isOnLadder;
    while (elapsed < CrossingDuration(ladderAtStart)) {
        elapsed += Time::deltaTime();
        float t = Mathf::Clamp01(elapsed / CrossingDuration(ladderAtStart));
        // The spline is then followed from its end to its start, with the custom end placed where
        // the bot stands. If the spline is gone, the line to straightEnd needs forward time again:
        // 0.2 s of 0.8 s gives t = 0.75 here and 1 - t = 0.25 there.
        if (reverseDirection) t = 1 - t;
        Vector3 p;
        if (!spline)
            p = Vector3::Lerp(startPosition, straightEnd, reverseDirection ? 1 - t : t);  // the shape went away
        else if (reverseDirection)
            p = spline->CalculatePositionCustomEnd(t, startPosition);
        else
            p = spline->CalculatePositionCustomStart(t, startPosition);
        transform()->SetPosition(p);
        co_await WaitForEndOfFrame();
    }
    if (botAgent) {
        // The agent must be enabled again before it can be told that the link is done.
        botAgent->SetEnabled(true);
        botAgent->CompleteOffMeshLink();
    }
    OnLand.Invoke();
    // onNavMeshLink stays set for one more frame, so HandleLink does not start a new crossing
    // before the agent has left the link.
    co_await NextFrame();
    onNavMeshLink = false;
}

VORN_COMPONENT(AIBot)

}  // namespace vorn
