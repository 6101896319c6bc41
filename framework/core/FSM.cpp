#include "framework/core/FSM.h"

#include <algorithm>

namespace vorn::FSM {

void State::AddTransition(ITransition* t) {
    if (t && std::find(_transitions.begin(), _transitions.end(), t) == _transitions.end()) _transitions.push_back(t);
}

int Transition::Subscribe(std::vector<std::pair<int, TransitionDelegate>>& list, TransitionDelegate d) {
    list.emplace_back(++nextId_, std::move(d));
    return nextId_;
}

void Transition::Unsubscribe(std::vector<std::pair<int, TransitionDelegate>>& list, int id) {
    std::erase_if(list, [id](const auto& p) { return p.first == id; });
}

bool Transition::TransitionCallback() {
    bool result = true;
    for (auto& [id, d] : OnTransition) result = d();
    return result;
}

bool Transition::ShouldBengin() {
    bool result = false;
    for (auto& [id, d] : OnCheck) result = d();
    return result;
}

void StateMachine::Keep(const std::shared_ptr<IState>& s) {
    if (!s) return;
    for (const auto& e : _states)
        if (e.get() == s.get()) return;
    _states.push_back(s);
}

void StateMachine::AddTransition(std::shared_ptr<ITransition> transition) {
    if (!transition) return;
    for (const auto& t : _transitions)
        if (t.get() == transition.get()) return;
    if (!_defaultState) _defaultState = transition->From().get();
    _transitions.push_back(transition);
    Keep(transition->From());
    Keep(transition->To());
}

void StateMachine::AddTransition(const std::shared_ptr<IState>& from, const std::shared_ptr<IState>& to) {
    AddTransition(std::make_shared<Transition>(from, to));
}

void StateMachine::ToState(IState* state) {
    if (!state) return;
    if (!_currentState) {
        // Hooks may rebuild the owner's machine and so drop this one: hold it until the end.
        // The first entry needs no transition; the state is its own predecessor.
        const std::shared_ptr<StateMachine> self = weak_from_this().lock();
        _prevState = nullptr;
        _currentState = state;
        state->OnEnter(state);
        return;
    }
    for (const auto& t : _transitions) {
        if (t->From().get() != _currentState || t->To().get() != state) continue;
        // Held only for a change (most calls ask for the state the machine is in). Hooks may
        // add transitions (the list can move): the transition is held here, and with it both of
        // its states, across the two hooks.
        const std::shared_ptr<StateMachine> self = weak_from_this().lock();
        const std::shared_ptr<ITransition> used = t;
        IState* leaving = _currentState;
        IState* from = used->From().get();
        // The entering state's enter runs before the leaving state's exit.
        state->OnEnter(leaving);
        leaving->OnExit(state);
        _currentState = state;
        _prevState = from;
        return;
    }
}

void StateMachine::OnUpdate(float deltaTime) {
    if (_currentState)
        _currentState->OnUpdate(deltaTime);
    else
        _currentState = _defaultState;
}

void StateMachine::OnLateUpdate(float deltaTime) {
    if (_currentState)
        _currentState->OnLateUpdate(deltaTime);
    else
        _currentState = _defaultState;
}

void StateMachine::OnFixedUpdate() {
    if (_currentState)
        _currentState->OnFixedUpdate();
    else
        _currentState = _defaultState;
}

}  // namespace vorn::FSM
