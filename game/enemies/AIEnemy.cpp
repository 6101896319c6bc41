/*
 * Drives a monster with one decision step per update. StateEnemy picks the step from EnemyAIState,
 * and the steps write that same field, so a decision made in one frame takes effect in the next.
 * Patrol turns to chase when canChase and a complete path allow it, chase turns to attack by
 * distance, and the attack coroutine hands back to patrol. Each step also requests an animation
 * state, which is kept apart from EnemyAIState. canAttack marks an attack in progress, so the
 * per-frame attack step starts only one routine.
 */
#include "game/enemies/AIEnemy.h"

#include <cmath>
#include <limits>

#include "game/audio/ManagerAudio.h"
#include "game/enemies/ControllerEnemy.h"
#include "game/enemies/StateMachineEnemy.h"
#include "game/flow/AnalyticFirebase.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/ManagerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"

namespace vorn {

void AIEnemy::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("numberEnemy", &AIEnemy::numberEnemy)
        .Field("enemyAgent", &AIEnemy::enemyAgent)
        .Field("enemyStateStart", &AIEnemy::enemyStateStart)
        .Field("speedEnemy", &AIEnemy::speedEnemy)
        .Field("distanceAttack", &AIEnemy::distanceAttack)
        .Field("ListTargetMoveRandom", &AIEnemy::ListTargetMoveRandom)
        .Field("nameSoundWarning", &AIEnemy::nameSoundWarning)
        .Field("timePlaySoundWaring", &AIEnemy::timePlaySoundWaring);
    r.Method("StandStill", &AIEnemy::StandStill);
    r.Method("SetWarningAndChase", &AIEnemy::SetWarningAndChase);
    r.Method("StopIEMonsterAttack", &AIEnemy::StopIEMonsterAttack);
    r.Method("SetChasePlayer", &AIEnemy::SetChasePlayer);
}

void AIEnemy::Init() { Controller = GetComponent<ControllerEnemy>(); }

void AIEnemy::Awake() {
    AIBehaviour::Awake();
    if (!enemyAgent) enemyAgent = GetComponent<NavMeshAgent>();
    // The bag holds indices into ListTargetMoveRandom, so code that shortens the list has to call
    // this again before the next draw.
    ResetIndices();
}

void AIEnemy::OnEnable() {
    AIBehaviour::OnEnable();
    // Components added after this one in code are found here.
    if (!Controller) Controller = GetComponent<ControllerEnemy>();
    if (!enemyAgent) enemyAgent = GetComponent<NavMeshAgent>();
    // A routine cut off by a deactivation left its attack unfinished.
    canAttack = false;
    // A new machine on each activation starts from Idle with no state left over from the previous
    // one.
    StateMachine = std::make_shared<StateMachineEnemy>(this);
    ToState<EnemyIdleState>();
    // This draws from the bag, so an activation uses up one patrol point.
    posRandom = RandomPosEnemy();
    EnemyAIState = enemyStateStart;
}

void AIEnemy::OnUpdate() {
    AIBehaviour::OnUpdate();
    StateEnemy();
}

void AIEnemy::StateEnemy() {
    // Checked before the pause, so monsters go on patrolling after the player's death even while
    // the game is paused.
    if (const MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>(); mp && mp->IsPlayerDie()) {
        // The attack coroutine finishes by itself and sets the next state. The enum needs vorn::
        // here because the member of the same name hides it.
        if (EnemyAIState == vorn::EnemyAIState::Attack) return;
        if (EnemyAIState != vorn::EnemyAIState::Die) {
            MoveToTarget();
            return;
        }
    }
    if (ControllerGame::IsPause()) {
        // A dying monster keeps its death state during a pause; the others stand idle.
        if (EnemyAIState == vorn::EnemyAIState::Die)
            EnemyDie();
        else
            StopMove();
        return;
    }
    switch (EnemyAIState) {
        case vorn::EnemyAIState::StandStill: StopMove(); break;
        case vorn::EnemyAIState::Chase: ChasePlayer(); break;
        case vorn::EnemyAIState::MoveToTarget: MoveToTarget(); break;
        case vorn::EnemyAIState::Attack: MonsterAttack(); break;
        case vorn::EnemyAIState::Die: EnemyDie(); break;
    }
}

void AIEnemy::SetChasePlayer(bool isChase) {
    // True only gives permission: MoveToTarget starts the chase once it finds a complete path.
    // False puts the monster back on patrol directly.
    canChase = isChase;
    if (isChase) {
        if (!nameSoundWarning.empty()) ManagerAudio::PlaySoundOne(nameSoundWarning);
    } else {
        EnemyAIState = vorn::EnemyAIState::MoveToTarget;
    }
}

void AIEnemy::SetWarningAndChase() {
    EnemyAIState = vorn::EnemyAIState::Chase;
    // Filling the timer makes the first chase step play the warning at once instead of after a
    // full interval.
    if (!nameSoundWarning.empty()) timeSoundWaring = timePlaySoundWaring;
}

void AIEnemy::SetStateEnemy(vorn::EnemyAIState enemyAIState) { EnemyAIState = enemyAIState; }

void AIEnemy::StopIEMonsterAttack() {
    if (corMonsterAttack.IsRunning()) StopCoroutine(corMonsterAttack);
    corMonsterAttack = {};
    // A stopped routine never reaches its own reset, and a flag left true would block every later
    // attack.
    canAttack = false;
}

Vector3 AIEnemy::PosChasePlayer() const {
    if (const ControllerPlayer* p = PlayerManager::GetPlayer<ControllerPlayer>()) return p->transform()->position();
    return transform()->position();
}

bool AIEnemy::PlayerShielded() const {
    const ControllerPlayer* p = PlayerManager::GetPlayer<ControllerPlayer>();
    return p && p->IsShield();
}

void AIEnemy::StopMove() {
    ToState<EnemyIdleState>();
    ResetPath();
}

void AIEnemy::EnemyDie() {
    ToState<EnemyDieState>();
    ResetPath();
}

void AIEnemy::ResetPath() {
    // StopMove and EnemyDie run every frame, so the agent is only touched while it still has a
    // path.
    if (enemyAgent && enemyAgent->hasPath()) enemyAgent->ResetPath();
}

void AIEnemy::SetSpeedEnemy(float speed) {
    // The smallest positive float: zero and negative speeds are ignored, and practically any real
    // difference counts as a change.
    constexpr float eps = std::numeric_limits<float>::denorm_min();
    if (!enemyAgent || speed <= eps) return;
    if (std::fabs(enemyAgent->speed() - speed) > eps) enemyAgent->SetSpeed(speed);
}

void AIEnemy::ResetIndices() {
    remainingIndices.clear();
    for (int i = 0; i < static_cast<int>(ListTargetMoveRandom.size()); ++i) remainingIndices.push_back(i);
}

Vector3 AIEnemy::RandomPosEnemy() {
    if (ListTargetMoveRandom.empty()) return transform()->position();
    if (remainingIndices.empty()) ResetIndices();
    // With three points the bag is {0, 1, 2}; drawing position 1 sets numberMove to 1 and leaves
    // {0, 2}, where position 1 now means point 2. After a refill the last point can come up again
    // immediately.
    const int i = Random::Range(0, static_cast<int>(remainingIndices.size()));
    numberMove = remainingIndices[i];
    remainingIndices.erase(remainingIndices.begin() + i);
    const Transform* point = ListTargetMoveRandom[numberMove].get();
    return point ? point->position() : transform()->position();
}

void AIEnemy::RotatePosRandom() {
    if (numberMove < 0 || numberMove >= static_cast<int>(ListTargetMoveRandom.size())) return;
    const Transform* point = ListTargetMoveRandom[numberMove].get();
    if (!point) return;
    Transform* t = transform();
    const Vector3 own = t->eulerAngles();
    // Takes only the yaw from the patrol point and keeps the monster's own pitch and roll.
    const Quaternion target = Quaternion::Euler(own.x, point->eulerAngles().y, own.z);
    // The turn eases out: at 0.02 s per frame it covers a tenth of the remaining angle each time.
    t->SetRotation(Quaternion::Lerp(t->rotation(), target, Time::deltaTime() * 5));
}

void AIEnemy::MoveToTarget() {
    SetSpeedEnemy(speedWalk());
    // The path to the player only decides a chase: none is searched while the enemy may not chase.
    if (canChase && !PlayerShielded() && enemyAgent && enemyAgent->isActiveAndEnabled()) {
        NavMeshPath& path = chasePath_;
        enemyAgent->CalculatePath(PosChasePlayer(), path);
        // A partial path does not count, since it would end short of the player. There is no
        // return here, so this frame still finishes its patrol step.
        if (path.status() == NavMeshPathStatus::PathComplete) EnemyAIState = vorn::EnemyAIState::Chase;
    }
    // Within half a unit the point counts as reached; demanding the exact position could keep the
    // monster walking forever.
    if (Vector3::Distance(transform()->position(), posRandom) <= 0.5f) {
        ResetPath();
        ToState<EnemyIdleState>();
        timeWaitMove += Time::deltaTime();
        // The timer is cleared only when walking resumes. If the new point is also within half a
        // unit, another is drawn in the next frame without a new wait.
        if (timeWaitMove >= 3) {
            posRandom = RandomPosEnemy();
            return;
        }
        RotatePosRandom();
        return;
    }
    timeWaitMove = 0;
    ToState<EnemyWalkState>();
    if (enemyAgent && enemyAgent->isActiveAndEnabled()) enemyAgent->SetDestination(posRandom);
}

void AIEnemy::ChasePlayer() {
    // MonsterChase uses enemyAgent without a null check, so this test is its precondition.
    if (enemyAgent && enemyAgent->isActiveAndEnabled()) MonsterChase(PosChasePlayer());
}

void AIEnemy::MonsterChase(const Vector3& targetMonster) {
    if (!nameSoundWarning.empty()) {
        timeSoundWaring += Time::deltaTime();
        if (timeSoundWaring >= timePlaySoundWaring) {
            timeSoundWaring = 0;
            ManagerAudio::PlaySoundOne(nameSoundWarning);
        }
    }
    // This is the status of the path requested in an earlier frame, because the new destination is
    // set further down.
    if (enemyAgent->pathStatus() != NavMeshPathStatus::PathComplete || PlayerShielded())
        EnemyAIState = vorn::EnemyAIState::MoveToTarget;
    // Without a player the chase target is the enemy itself: nobody is there to attack.
    const ControllerPlayer* player = PlayerManager::GetPlayer<ControllerPlayer>();
    // The comparison is strict: with the default 2.5, a distance of 2.4 attacks and exactly 2.5
    // does not.
    if (player && Vector3::Distance(transform()->position(), player->transform()->position()) < distanceAttack)
        EnemyAIState = vorn::EnemyAIState::Attack;
    // With the default speedEnemy of 2, the chase runs at 4 and the patrol walks at 1.
    SetSpeedEnemy(speedRun());
    enemyAgent->SetDestination(targetMonster);
    if (enemyAgent->remainingDistance() > enemyAgent->stoppingDistance())
        ToState<EnemyRunState>();
    else
        ToState<EnemyIdleState>();
}

void AIEnemy::MonsterAttack() {
    ToState<EnemyAttackState>();
    // Despite its name, canAttack is true while an attack is under way; this keeps the per-frame
    // call from restarting it.
    if (canAttack) return;
    StopIEMonsterAttack();
    corMonsterAttack = StartCoroutine(IEMonsterAttack(), "IEMonsterAttack");
    if (enemyAgent && enemyAgent->isActiveAndEnabled()) enemyAgent->ResetPath();
}

std::string AIEnemy::DefeatReason() const {
    // Enemy 3 at checkpoint 4 gives "enemy_3_cp_5".
    return "enemy_" + std::to_string(numberEnemy) + "_cp_" + std::to_string(ControllerMap::CurrentCheckPoint() + 1);
}

Routine AIEnemy::IEMonsterAttack() {
    AnalyticFirebase::LogLoseBy(DefeatReason(), ManagerGame::CurrentNameMode());
    // Withdraws the permission, so after the attack the monster patrols until SetChasePlayer(true)
    // is called again.
    canChase = false;
    canAttack = true;
    // The length read next belongs to the current animation, so reading it before the attack
    // animation plays would time the wrong clip. The wait also guarantees a Controller for the
    // lines after it.
    co_await WaitUntil([this] { return Controller && Controller->IsAnimAttack(); });
    const float timeAttack = Controller->GetLengthAnimCurrent();
    Controller->AttackPlayer(timeAttack);
    // The player may have died of something else during the wait; the check avoids a second death.
    if (MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>(); mp && !mp->IsPlayerDie()) mp->Die(true);
    co_await WaitForSeconds(timeAttack);
    canAttack = false;
    // A monster killed during its attack stays dead instead of returning to patrol.
    if (EnemyAIState != vorn::EnemyAIState::Die) EnemyAIState = vorn::EnemyAIState::MoveToTarget;
}

VORN_COMPONENT(AIEnemy)

}  // namespace vorn
