/*
 * Turns requests for a player state into changes of the state machine. OnEnable builds a new
 * StateMachinePlayer and stores it in both StateMachine and own_. SetPlayerState compares the two:
 * while they are the same machine it can ask for the state object directly, otherwise it goes
 * through the per-state methods, which request a state by type.
 */
#include "game/player/AnimBehaviorPlayer.h"

#include "game/player/AnimControllerPlayer.h"
#include "game/player/ColliderReach.h"
#include "game/player/StateMachinePlayer.h"

namespace vorn {

void AnimBehaviorPlayer::Reflect(Reflector& r) { FSM::AIBehaviour::Reflect(r); }

AnimControllerPlayer* AnimBehaviorPlayer::Controller() const { return controller_.get(); }

void AnimBehaviorPlayer::Init() { controller_ = GetComponent<AnimControllerPlayer>(); }

void AnimBehaviorPlayer::OnEnable() {
    FSM::AIBehaviour::OnEnable();
    own_ = std::make_shared<StateMachinePlayer>(this);
    StateMachine = own_;
}

void AnimBehaviorPlayer::PlayerIdle() { ToState<PlayerIdleState>(); }
void AnimBehaviorPlayer::PlayerWalk() { ToState<PlayerWalkState>(); }
void AnimBehaviorPlayer::PlayerRun() { ToState<PlayerRunState>(); }
void AnimBehaviorPlayer::PlayerJump() { ToState<PlayerJumpState>(); }
void AnimBehaviorPlayer::PlayerFalling() { ToState<PlayerFallingState>(); }
void AnimBehaviorPlayer::PlayerLanding() { ToState<PlayerLandingState>(); }
void AnimBehaviorPlayer::PlayerLadder() { ToState<PlayerLadderState>(); }
void AnimBehaviorPlayer::PlayerJetpack() { ToState<PlayerJetpackState>(); }
void AnimBehaviorPlayer::PlayerDie() { ToState<PlayerDieState>(); }
void AnimBehaviorPlayer::PlayerAttack() { ToState<PlayerAttackState>(); }
void AnimBehaviorPlayer::PlayerButtonPushing() { ToState<PlayerButtonPushingState>(); }
void AnimBehaviorPlayer::PlayerSit() { ToState<PlayerSitState>(); }

void AnimBehaviorPlayer::SetPlayerState(vorn::PlayerState state) {
    PlayerState = state;
    // Before the first enable own_ is null, and after another machine is put into StateMachine the
    // pointers differ; both cases take the switch below, as does turning the caches off.
    if (own_ && StateMachine.get() == own_.get() && detail::playerFrameCaches) {
        FSM::IState* s = own_->StateFor(state);
        // Asking for Run while Run is current ends here, unless the machine has a self transition,
        // when the request must still reach it. A value without a state object also changes
        // nothing in the machine, though PlayerState is already written.
        if (!s || (s == own_->CurrentState() && !own_->HasSelfTransition())) return;
        const std::shared_ptr<StateMachinePlayer> machine = own_;  // a hook may replace it
        machine->ToState(s);
        return;
    }
    switch (state) {
        // None requests nothing, so the machine stays in the state it was in.
        case vorn::PlayerState::None: break;
        case vorn::PlayerState::Idle: PlayerIdle(); break;
        case vorn::PlayerState::Walk: PlayerWalk(); break;
        case vorn::PlayerState::Run: PlayerRun(); break;
        case vorn::PlayerState::Jump: PlayerJump(); break;
        case vorn::PlayerState::Falling: PlayerFalling(); break;
        case vorn::PlayerState::Landing: PlayerLanding(); break;
        case vorn::PlayerState::Ladder: PlayerLadder(); break;
        case vorn::PlayerState::Jetpack: PlayerJetpack(); break;
        case vorn::PlayerState::Die: PlayerDie(); break;
        case vorn::PlayerState::Attack: PlayerAttack(); break;
        case vorn::PlayerState::ButtonPushing: PlayerButtonPushing(); break;
        case vorn::PlayerState::Sit: PlayerSit(); break;
    }
}

VORN_COMPONENT(AnimBehaviorPlayer)

}  // namespace vorn
