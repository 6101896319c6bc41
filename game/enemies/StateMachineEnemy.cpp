/*
 * Maps an enemy's states to animator calls and fixes which state may follow which. Each state
 * reaches the animator through the controller it was given, and does without it when either is
 * absent. The machine's constructor creates the states and lists the allowed moves between them.
 */
#include "game/enemies/StateMachineEnemy.h"

#include "game/enemies/AIEnemy.h"
#include "game/enemies/AnimatorEnemy.h"
#include "game/enemies/ControllerEnemy.h"

namespace vorn {

EnemyState::EnemyState(FSM::IStateMachine* machine, ControllerEnemy* controller)
    : FSM::State(machine), controller_(controller) {}

// Looked up at every call, so an animator assigned to the controller after the machine was built
// is still found.
AnimatorEnemy* EnemyState::Animator() const {
    return controller_ ? controller_->enemyAnimator.get() : nullptr;
}

void EnemyIdleState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetIdle(true);
}
void EnemyIdleState::OnExit(FSM::IState* next) {
    State::OnExit(next);
    if (auto* a = Animator()) a->SetIdle(false);
}
void EnemyWalkState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetWalk(true);
}
void EnemyWalkState::OnExit(FSM::IState* next) {
    State::OnExit(next);
    if (auto* a = Animator()) a->SetWalk(false);
}
void EnemyRunState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetRun(true);
}
void EnemyRunState::OnExit(FSM::IState* next) {
    State::OnExit(next);
    if (auto* a = Animator()) a->SetRun(false);
}
// Attack, die and sleep override only OnEnter: their animator calls take no on/off value, so
// leaving them has nothing to clear here.
void EnemyAttackState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetAttack();
}
void EnemyDieState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetDie();
}
void EnemySleepState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetSleep();
}

StateMachineEnemy::StateMachineEnemy(AIEnemy* owner) : FSM::StateMachine(owner) {
    // The controller is read once, so the owner must have it set before building the machine;
    // otherwise the states run without an animator.
    ControllerEnemy* c = owner ? owner->Controller.get() : nullptr;
    auto idle = CreateState<EnemyIdleState>(c);
    auto walk = CreateState<EnemyWalkState>(c);
    auto run = CreateState<EnemyRunState>(c);
    auto attack = CreateState<EnemyAttackState>(c);
    auto die = CreateState<EnemyDieState>(c);
    auto sleep = CreateState<EnemySleepState>(c);
    using S = std::shared_ptr<FSM::IState>;
    // Transitions are one-way, so a return path needs an entry of its own: idle to walk and walk
    // to idle are listed separately.
    auto add = [this](const S& from, std::initializer_list<S> tos) {
        for (const S& to : tos) AddTransition(from, to);
    };
    // The first transition makes Idle the default state.
    add(idle, {walk, run, attack, die});
    add(walk, {idle, attack, run, die});
    add(run, {idle, attack, walk, die});
    // Die is not a final state: the enemy can go back to any state but sleep.
    add(die, {idle, attack, run, walk});
    add(attack, {idle, walk, run, die, sleep});
    // Sleep is entered from attack and left to attack only, so going from sleep to idle or die
    // takes a step through attack.
    AddTransition(sleep, attack);
}

}  // namespace vorn
