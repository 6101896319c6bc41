/*
 * Builds the player's animation states and links them with transitions. The constructor creates
 * the states, and each takes its controller from the machine's owner at that moment. On entry,
 * exit, update and fixed update a state runs the FSM base first, then calls the animator through
 * Anim(). StateFor maps a PlayerState value to its state object, and HasSelfTransition tells
 * whether a request for the current state can matter.
 */
#include "game/player/StateMachinePlayer.h"

#include "game/player/AnimBehaviorPlayer.h"
#include "game/player/AnimControllerPlayer.h"

namespace vorn {

PlayerStateBase::PlayerStateBase(FSM::IStateMachine* machine) : FSM::State(machine) {
    // Read once: the state does not follow a later change of the owner's controller. With another
    // kind of machine, or no owner, controller stays null.
    if (auto* m = dynamic_cast<StateMachinePlayer*>(machine); m && m->Owner()) controller = m->Owner()->Controller();
}

// Looks the animator up on each call; while it is null the hooks still run their FSM base part and
// skip the animator part.
AnimatorPlayer* PlayerStateBase::Anim() const { return controller ? controller->PlayerAnimator() : nullptr; }

// Entry and exit run the base first (timer reset), then the animator operation.
#define VORN_STATE_HOOKS(Name, enter, exit, update, fixed)            \
    void Name::OnEnter(FSM::IState* prev) {                           \
        FSM::State::OnEnter(prev);                                    \
        if (AnimatorPlayer* a = Anim()) enter;                        \
    }                                                                 \
    void Name::OnExit(FSM::IState* next) {                            \
        FSM::State::OnExit(next);                                     \
        if (AnimatorPlayer* a = Anim()) exit;                         \
    }                                                                 \
    void Name::OnUpdate(float deltaTime) {                            \
        FSM::State::OnUpdate(deltaTime);                              \
        if (AnimatorPlayer* a = Anim()) update;                       \
    }                                                                 \
    void Name::OnFixedUpdate() {                                      \
        FSM::State::OnFixedUpdate();                                  \
        if (AnimatorPlayer* a = Anim()) fixed;                        \
    }

// Fills an empty slot in the table below while still using a, which avoids an unused-variable
// warning.
#define NOTHING (void)a

// The columns are enter, exit, update and fixed update. Only Idle, Walk, Run and Ladder make an
// animator call on exit.
VORN_STATE_HOOKS(PlayerIdleState, a->SetIdle(), a->ExitIdle(), NOTHING, NOTHING)
VORN_STATE_HOOKS(PlayerWalkState, a->SetWalk(), a->ExitWalk(), NOTHING, a->OnFixedUpdateWalk())
VORN_STATE_HOOKS(PlayerRunState, a->SetRun(), a->ExitRun(), NOTHING, a->OnFixedUpdateRun())
VORN_STATE_HOOKS(PlayerFallingState, a->SetFalling(), NOTHING, NOTHING, NOTHING)
VORN_STATE_HOOKS(PlayerJumpState, a->SetJump(), NOTHING, NOTHING, NOTHING)
VORN_STATE_HOOKS(PlayerLandingState, a->SetLanding(), NOTHING, NOTHING, NOTHING)
VORN_STATE_HOOKS(PlayerLadderState, a->SetLadder(), a->ExitLadder(), a->OnUpdateLadder(), NOTHING)
VORN_STATE_HOOKS(PlayerJetpackState, a->SetJetPack(), NOTHING, NOTHING, NOTHING)
VORN_STATE_HOOKS(PlayerDieState, a->SetDie(), NOTHING, NOTHING, NOTHING)
VORN_STATE_HOOKS(PlayerAttackState, a->SetAttack(), NOTHING, NOTHING, NOTHING)
VORN_STATE_HOOKS(PlayerButtonPushingState, a->SetButtonPushing(), NOTHING, NOTHING, NOTHING)
VORN_STATE_HOOKS(PlayerSitState, a->SetSit(), NOTHING, NOTHING, NOTHING)

#undef NOTHING
#undef VORN_STATE_HOOKS

StateMachinePlayer::StateMachinePlayer(AnimBehaviorPlayer* owner) : FSM::StateMachine(owner), owner_(owner) {
    // Must run in the constructor body: by then owner_ is set and the dynamic_cast in
    // PlayerStateBase can see a StateMachinePlayer. From the base constructor that cast would give
    // null.
    InitStates();
}

void StateMachinePlayer::InitStates() {
    stateIdle = CreateState<PlayerIdleState>();
    stateWalk = CreateState<PlayerWalkState>();
    stateRun = CreateState<PlayerRunState>();
    stateFalling = CreateState<PlayerFallingState>();
    stateJump = CreateState<PlayerJumpState>();
    stateLanding = CreateState<PlayerLandingState>();
    stateLadder = CreateState<PlayerLadderState>();
    stateJetpack = CreateState<PlayerJetpackState>();
    stateDie = CreateState<PlayerDieState>();
    stateAttack = CreateState<PlayerAttackState>();
    stateButtonPush = CreateState<PlayerButtonPushingState>();
    stateSit = CreateState<PlayerSitState>();

    // The order matters, since the first pair added decides the default state; keep stateIdle and
    // stateWalk in front.
    const std::vector<std::shared_ptr<FSM::IState>> order = {stateIdle,   stateWalk,    stateRun,        stateFalling,
                                                             stateJump,   stateLanding, stateLadder,     stateJetpack,
                                                             stateDie,    stateAttack,  stateButtonPush, stateSit};
    // Source by source in creation order; the first one, Idle -> Walk, makes Idle the default.
    for (const auto& from : order)
        for (const auto& to : order) {
            if (from == to) continue;
            // Twelve states give 12 * 11 = 132 ordered pairs; dropping these two leaves 130.
            if (to == stateAttack && (from == stateButtonPush || from == stateSit)) continue;
            AddTransition(from, to);
        }
}

// The returned pointer is not owning; the shared_ptr members keep the state alive.
FSM::IState* StateMachinePlayer::StateFor(PlayerState s) const {
    switch (s) {
        case PlayerState::None: return nullptr;
        case PlayerState::Idle: return stateIdle.get();
        case PlayerState::Walk: return stateWalk.get();
        case PlayerState::Run: return stateRun.get();
        case PlayerState::Jump: return stateJump.get();
        case PlayerState::Falling: return stateFalling.get();
        case PlayerState::Landing: return stateLanding.get();
        case PlayerState::Ladder: return stateLadder.get();
        case PlayerState::Jetpack: return stateJetpack.get();
        case PlayerState::Die: return stateDie.get();
        case PlayerState::Attack: return stateAttack.get();
        case PlayerState::ButtonPushing: return stateButtonPush.get();
        case PlayerState::Sit: return stateSit.get();
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return nullptr;
}

bool StateMachinePlayer::HasSelfTransition() {
    // The transition count serves as the cache key. The first call sees 130 against 0 and scans;
    // later calls return the stored answer until the count changes.
    if (transitions().size() != transitionsSeen_) {
        transitionsSeen_ = transitions().size();
        selfTransition_ = false;
        for (const auto& t : transitions())
            if (t->From() == t->To()) selfTransition_ = true;
    }
    return selfTransition_;
}

}  // namespace vorn
