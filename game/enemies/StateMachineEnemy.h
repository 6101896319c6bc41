// StateMachineEnemy: the animation states of an enemy. Each state sets the animator parameters
// on enter (and clears its bool on exit); only the transitions built here are taken, so asking
// for the current state again fires nothing.
#pragma once

#include "framework/core/FSM.h"

namespace vorn {

class AIEnemy;
class ControllerEnemy;

class EnemyState : public FSM::State {
public:
    EnemyState(FSM::IStateMachine* machine, ControllerEnemy* controller);

protected:
    class AnimatorEnemy* Animator() const;
    Ref<ControllerEnemy> controller_;
};

class EnemyIdleState : public EnemyState {
public:
    using EnemyState::EnemyState;
    void OnEnter(FSM::IState* prev) override;
    void OnExit(FSM::IState* next) override;
};

class EnemyWalkState : public EnemyState {
public:
    using EnemyState::EnemyState;
    void OnEnter(FSM::IState* prev) override;
    void OnExit(FSM::IState* next) override;
};

class EnemyRunState : public EnemyState {
public:
    using EnemyState::EnemyState;
    void OnEnter(FSM::IState* prev) override;
    void OnExit(FSM::IState* next) override;
};

class EnemyAttackState : public EnemyState {
public:
    using EnemyState::EnemyState;
    void OnEnter(FSM::IState* prev) override;
};

class EnemyDieState : public EnemyState {
public:
    using EnemyState::EnemyState;
    void OnEnter(FSM::IState* prev) override;
};

class EnemySleepState : public EnemyState {
public:
    using EnemyState::EnemyState;
    void OnEnter(FSM::IState* prev) override;
};

class StateMachineEnemy : public FSM::StateMachine {
public:
    explicit StateMachineEnemy(AIEnemy* owner);
};

}  // namespace vorn
