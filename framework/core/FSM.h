// FSM: states with enter, exit and tick operations, changed only along registered
// transitions. An AIBehaviour owns one machine and ticks it from the scheduler.
//
//   class Idle : public FSM::State { using State::State; void OnEnter(FSM::IState* p) override {...} };
//   machine.AddTransition(std::make_shared<FSM::Transition>(idle, run));
//   machine.ToState<Run>();          // ignored unless Idle -> Run was registered
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {
namespace FSM {

class IStateMachine;
class ITransition;
class AIBehaviour;

using TransitionDelegate = std::function<bool()>;

class IState {
public:
    virtual ~IState() = default;
    virtual IStateMachine* Parent() const = 0;
    virtual void SetParent(IStateMachine* parent) = 0;
    virtual float Timer() const = 0;
    virtual void OnEnter(IState* prev) = 0;
    virtual void OnExit(IState* next) = 0;
    virtual void OnUpdate(float deltaTime) = 0;
    virtual void OnLateUpdate(float deltaTime) = 0;
    virtual void OnFixedUpdate() = 0;
};

class ITransition {
public:
    virtual ~ITransition() = default;
    virtual const std::shared_ptr<IState>& From() const = 0;
    virtual void SetFrom(std::shared_ptr<IState> s) = 0;
    virtual const std::shared_ptr<IState>& To() const = 0;
    virtual void SetTo(std::shared_ptr<IState> s) = 0;
    virtual bool TransitionCallback() = 0;
    virtual bool ShouldBengin() = 0;
};

class IStateMachine {
public:
    virtual ~IStateMachine() = default;
    virtual FSM::AIBehaviour* AIBehaviour() const = 0;
    virtual IState* CurrentState() const = 0;
    virtual IState* DefaultState() const = 0;
    virtual void SetDefaultState(IState* s) = 0;
    virtual void ToPrevState() = 0;
    virtual void AddTransition(std::shared_ptr<ITransition> transition) = 0;
};

class State : public IState {
public:
    explicit State(IStateMachine* stateMachine) : _parent(stateMachine) {}

    IStateMachine* Parent() const override { return _parent; }
    void SetParent(IStateMachine* parent) override { _parent = parent; }
    float Timer() const override { return _timer; }

    void OnEnter(IState* prev) override {
        _timer = 0;
        if (CallbackOnEnter) CallbackOnEnter(prev);
    }
    void OnExit(IState* next) override {
        _timer = 0;
        if (CallbackOnExit) CallbackOnExit(next);
    }
    void OnUpdate(float deltaTime) override {
        _timer += deltaTime;
        if (CallbackOnUpdate) CallbackOnUpdate(deltaTime);
    }
    void OnLateUpdate(float deltaTime) override {
        if (CallbackOnLateUpdate) CallbackOnLateUpdate(deltaTime);
    }
    void OnFixedUpdate() override {
        if (CallbackOnFixedUpdate) CallbackOnFixedUpdate();
    }

    // Per-state list the machine does not read; duplicates and nulls are ignored.
    void AddTransition(ITransition* t);
    const std::vector<ITransition*>& transitions() const { return _transitions; }

    std::function<void(IState*)> CallbackOnEnter, CallbackOnExit;
    std::function<void(float)> CallbackOnUpdate, CallbackOnLateUpdate;
    std::function<void()> CallbackOnFixedUpdate;

protected:
    float _timer = 0;
    IStateMachine* _parent;
    std::vector<ITransition*> _transitions;
};

class Transition : public ITransition {
public:
    Transition(std::shared_ptr<IState> fromState, std::shared_ptr<IState> toState)
        : _from(std::move(fromState)), _to(std::move(toState)) {}

    const std::shared_ptr<IState>& From() const override { return _from; }
    void SetFrom(std::shared_ptr<IState> s) override { _from = std::move(s); }
    const std::shared_ptr<IState>& To() const override { return _to; }
    void SetTo(std::shared_ptr<IState> s) override { _to = std::move(s); }

    // Results of the subscribed delegates (the last subscriber's answer), or the defaults.
    bool TransitionCallback() override;
    bool ShouldBengin() override;

    std::vector<std::pair<int, TransitionDelegate>> OnTransition, OnCheck;
    int Subscribe(std::vector<std::pair<int, TransitionDelegate>>& list, TransitionDelegate d);
    void Unsubscribe(std::vector<std::pair<int, TransitionDelegate>>& list, int id);

private:
    std::shared_ptr<IState> _from, _to;
    int nextId_ = 0;
};

// Held by a shared_ptr (as AIBehaviour holds it), a machine keeps itself and both states of a
// change alive until the change is done, even when a hook rebuilt its owner's machine.
class StateMachine : public IStateMachine, public std::enable_shared_from_this<StateMachine> {
public:
    explicit StateMachine(FSM::AIBehaviour* aIBehaviour) : _aIBehaviour(aIBehaviour) {}

    FSM::AIBehaviour* AIBehaviour() const override { return _aIBehaviour; }
    IState* CurrentState() const override { return _currentState; }
    IState* DefaultState() const override { return _defaultState; }
    void SetDefaultState(IState* s) override { _defaultState = s; }
    IState* PrevState() const { return _prevState; }

    void AddTransition(std::shared_ptr<ITransition> transition) override;
    // Registers From -> To for two states of this machine.
    void AddTransition(const std::shared_ptr<IState>& from, const std::shared_ptr<IState>& to);
    void ToState(IState* state);
    template <class T>
    void ToState() {
        for (const auto& s : _states)
            if (dynamic_cast<T*>(s.get())) {
                ToState(s.get());
                return;
            }
    }
    void ToPrevState() override { ToState(_prevState); }

    void OnUpdate(float deltaTime);
    void OnLateUpdate(float deltaTime);
    void OnFixedUpdate();

    const std::vector<std::shared_ptr<IState>>& states() const { return _states; }
    const std::vector<std::shared_ptr<ITransition>>& transitions() const { return _transitions; }

    // A new state of this machine (the machine keeps it alive through its transitions).
    template <class S, class... A>
    std::shared_ptr<S> CreateState(A&&... args) {
        return std::make_shared<S>(this, std::forward<A>(args)...);
    }

private:
    void Keep(const std::shared_ptr<IState>& s);

    FSM::AIBehaviour* _aIBehaviour;
    std::vector<std::shared_ptr<IState>> _states;
    IState* _prevState = nullptr;
    IState* _currentState = nullptr;
    IState* _defaultState = nullptr;
    std::vector<std::shared_ptr<ITransition>> _transitions;
};

// A scheduled object that owns one machine: in the regular, fixed and late lists.
class AIBehaviour : public TickBehaviour {
public:
    void Awake() override {
        TickBehaviour::Awake();
        Init();
    }
    virtual void Init() {}

    // The machine is held across each call: a state hook that disables and re-enables the owner
    // (a pooled bot handed out again) replaces StateMachine while the old one is still running.
    void OnUpdate() override {
        if (auto m = StateMachine) m->OnUpdate(Time::deltaTime());
    }
    void OnFixedUpdate() override {
        if (auto m = StateMachine) m->OnFixedUpdate();
    }
    void OnLateUpdate() override {
        if (auto m = StateMachine) m->OnLateUpdate(Time::deltaTime());
    }

    IState* CurrentState() const { return StateMachine ? StateMachine->CurrentState() : nullptr; }
    void AddTransition(const std::shared_ptr<IState>& from, const std::shared_ptr<IState>& to) {
        StateMachine->AddTransition(from, to);
    }
    void AddTransitionsTo(const std::shared_ptr<IState>& target, const std::vector<std::shared_ptr<IState>>& froms) {
        for (const auto& f : froms) StateMachine->AddTransition(f, target);
    }
    template <class T>
    void ToState() {
        if (auto m = StateMachine) m->template ToState<T>();
    }

    // Shared so a running call can hold it; assign a new machine (make_shared or make_unique).
    std::shared_ptr<FSM::StateMachine> StateMachine;
};

}  // namespace FSM
}  // namespace vorn
