/*
 * Connects a bot's logical states to its animator. Entering or leaving a state runs the base class
 * step and then makes the matching AnimatorBot call, which is skipped if there is no controller or
 * animator. The machine's constructor creates the five states around one shared controller and
 * links each of them to the other four, so a change never needs an intermediate state.
 */
#include "game/bots/StateMachineBot.h"

#include "game/bots/AIBot.h"
#include "game/bots/AnimatorBot.h"
#include "game/bots/ControllerBot.h"

namespace vorn {

BotState::BotState(FSM::IStateMachine* machine, ControllerBot* controller) : FSM::State(machine), controller_(controller) {}

// Looked up on every call instead of being stored, because a skin change replaces the controller's
// animator.
AnimatorBot* BotState::Animator() const { return controller_ ? controller_->botAnimator.get() : nullptr; }

void BotIdleState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetIdle();
}
void BotIdleState::OnExit(FSM::IState* next) {
    State::OnExit(next);
    if (auto* a = Animator()) a->ExitIdle();
}
void BotRunState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetRun();
}
void BotRunState::OnExit(FSM::IState* next) {
    State::OnExit(next);
    if (auto* a = Animator()) a->ExitRun();
}
// Jump, like Die, makes an animator call only on entry; leaving it adds nothing to the base
// behaviour.
void BotJumpState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetJump();
}
void BotLadderState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetLadder();
}
void BotLadderState::OnExit(FSM::IState* next) {
    State::OnExit(next);
    if (auto* a = Animator()) a->ExitLadder();
}
void BotDieState::OnEnter(FSM::IState* prev) {
    State::OnEnter(prev);
    if (auto* a = Animator()) a->SetDie();
}

StateMachineBot::StateMachineBot(AIBot* owner) : FSM::StateMachine(owner) {
    // Read once, so the owner's Controller has to be set before the machine is built. With null,
    // the states still change but animate nothing.
    ControllerBot* c = owner ? owner->Controller.get() : nullptr;
    auto idle = CreateState<BotIdleState>(c);
    auto run = CreateState<BotRunState>(c);
    auto jump = CreateState<BotJumpState>(c);
    auto ladder = CreateState<BotLadderState>(c);
    auto die = CreateState<BotDieState>(c);
    using S = std::shared_ptr<FSM::IState>;
    auto add = [this](const S& from, std::initializer_list<S> tos) {
        for (const S& to : tos) AddTransition(from, to);
    };
    // The first transition makes Idle the default state.
    add(idle, {run, jump, ladder, die});
    add(run, {idle, jump, ladder, die});
    add(jump, {idle, run, ladder, die});
    add(ladder, {idle, run, jump, die});
    // Die has ways out too, so a machine that entered it can go on to any other state.
    add(die, {idle, run, jump, ladder});
}

}  // namespace vorn
