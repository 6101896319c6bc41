// StateMachineBot: the animation states of a bot; each calls the current skin's AnimatorBot (when
// the controller has one) on enter and exit.
#pragma once

#include "framework/core/FSM.h"

namespace vorn {

class AIBot;
class AnimatorBot;
class ControllerBot;

class BotState : public FSM::State {
public:
    BotState(FSM::IStateMachine* machine, ControllerBot* controller);

protected:
    AnimatorBot* Animator() const;
    Ref<ControllerBot> controller_;
};

class BotIdleState : public BotState {
public:
    using BotState::BotState;
    void OnEnter(FSM::IState* prev) override;
    void OnExit(FSM::IState* next) override;
};

class BotRunState : public BotState {
public:
    using BotState::BotState;
    void OnEnter(FSM::IState* prev) override;
    void OnExit(FSM::IState* next) override;
};

class BotJumpState : public BotState {
public:
    using BotState::BotState;
    void OnEnter(FSM::IState* prev) override;
};

class BotLadderState : public BotState {
public:
    using BotState::BotState;
    void OnEnter(FSM::IState* prev) override;
    void OnExit(FSM::IState* next) override;
};

class BotDieState : public BotState {
public:
    using BotState::BotState;
    void OnEnter(FSM::IState* prev) override;
};

class StateMachineBot : public FSM::StateMachine {
public:
    explicit StateMachineBot(AIBot* owner);
};

}  // namespace vorn
