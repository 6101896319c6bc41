// StateMachinePlayer: the twelve animation states of the player and the transitions between
// them: every ordered pair of different states except ButtonPushing -> Attack and
// Sit -> Attack (130 in all). Idle is the default state. Each state sets its animator
// parameters on entry and clears them on exit; Walk and Run feed the move speed each physics
// step, Ladder the climb speed each frame.
#pragma once

#include "framework/core/FSM.h"
#include "game/player/PlayerState.h"

namespace vorn {

class AnimBehaviorPlayer;
class AnimControllerPlayer;
class AnimatorPlayer;

// Base of the player's states: the controller of the machine's owner, taken at construction.
class PlayerStateBase : public FSM::State {
public:
    explicit PlayerStateBase(FSM::IStateMachine* machine);
    Ref<AnimControllerPlayer> controller;

protected:
    AnimatorPlayer* Anim() const;
};

#define VORN_PLAYER_STATE(Name)                                 \
    class Name : public PlayerStateBase {                       \
    public:                                                     \
        using PlayerStateBase::PlayerStateBase;                 \
        void OnEnter(FSM::IState* prev) override;               \
        void OnExit(FSM::IState* next) override;                \
        void OnUpdate(float deltaTime) override;                \
        void OnFixedUpdate() override;                          \
    };

VORN_PLAYER_STATE(PlayerIdleState)
VORN_PLAYER_STATE(PlayerWalkState)
VORN_PLAYER_STATE(PlayerRunState)
VORN_PLAYER_STATE(PlayerFallingState)
VORN_PLAYER_STATE(PlayerJumpState)
VORN_PLAYER_STATE(PlayerLandingState)
VORN_PLAYER_STATE(PlayerLadderState)
VORN_PLAYER_STATE(PlayerJetpackState)
VORN_PLAYER_STATE(PlayerDieState)
VORN_PLAYER_STATE(PlayerAttackState)
VORN_PLAYER_STATE(PlayerButtonPushingState)
VORN_PLAYER_STATE(PlayerSitState)

#undef VORN_PLAYER_STATE

class StateMachinePlayer : public FSM::StateMachine {
public:
    explicit StateMachinePlayer(AnimBehaviorPlayer* owner);

    std::shared_ptr<PlayerIdleState> stateIdle;
    std::shared_ptr<PlayerWalkState> stateWalk;
    std::shared_ptr<PlayerRunState> stateRun;
    std::shared_ptr<PlayerFallingState> stateFalling;
    std::shared_ptr<PlayerJumpState> stateJump;
    std::shared_ptr<PlayerLandingState> stateLanding;
    std::shared_ptr<PlayerLadderState> stateLadder;
    std::shared_ptr<PlayerJetpackState> stateJetpack;
    std::shared_ptr<PlayerDieState> stateDie;
    std::shared_ptr<PlayerAttackState> stateAttack;
    std::shared_ptr<PlayerButtonPushingState> stateButtonPush;
    std::shared_ptr<PlayerSitState> stateSit;

    AnimBehaviorPlayer* Owner() const { return owner_; }
    // The state standing for a value (null for None): the one ToState<T> finds for its type.
    FSM::IState* StateFor(PlayerState s) const;
    // Whether some transition leads from a state to itself (looked for again when transitions
    // are added); without one a request for the current state does nothing.
    bool HasSelfTransition();

private:
    void InitStates();
    AnimBehaviorPlayer* owner_;
    size_t transitionsSeen_ = 0;
    bool selfTransition_ = false;
};

}  // namespace vorn
