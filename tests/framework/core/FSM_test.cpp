#include <gtest/gtest.h>

#include "framework/core/FSM.h"

namespace vorn {
namespace {

std::vector<std::string> g_calls;

class Named : public FSM::State {
public:
    Named(FSM::IStateMachine* m, std::string n) : State(m), name(std::move(n)) {}
    void OnEnter(FSM::IState* prev) override {
        State::OnEnter(prev);
        g_calls.push_back(name + ".enter(" + (prev ? static_cast<Named*>(prev)->name : "null") + ")");
    }
    void OnExit(FSM::IState* next) override {
        State::OnExit(next);
        g_calls.push_back(name + ".exit(" + static_cast<Named*>(next)->name + ")");
    }
    std::string name;
};
struct Idle : Named {
    explicit Idle(FSM::IStateMachine* m) : Named(m, "Idle") {}
};
struct Running : Named {
    explicit Running(FSM::IStateMachine* m) : Named(m, "Run") {}
};
struct Attack : Named {
    explicit Attack(FSM::IStateMachine* m) : Named(m, "Attack") {}
};

class FsmTest : public ::testing::Test {
protected:
    FsmTest() : machine(nullptr) {
        g_calls.clear();
        idle = machine.CreateState<Idle>();
        run = machine.CreateState<Running>();
        attack = machine.CreateState<Attack>();
    }
    FSM::StateMachine machine;
    std::shared_ptr<Idle> idle;
    std::shared_ptr<Running> run;
    std::shared_ptr<Attack> attack;
};

TEST_F(FsmTest, EnterOfTheNewStateRunsBeforeExitOfTheOld) {
    machine.AddTransition(idle, run);
    machine.AddTransition(run, idle);
    machine.ToState(run.get());  // first entry: no transition needed, itself as predecessor
    EXPECT_EQ(machine.PrevState(), nullptr);
    machine.ToState<Idle>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Run.enter(Run)", "Idle.enter(Run)", "Run.exit(Idle)"}));
    EXPECT_EQ(machine.PrevState(), run.get());
    EXPECT_EQ(machine.CurrentState(), idle.get());
}

TEST_F(FsmTest, UnregisteredChangesAreIgnored) {
    machine.AddTransition(idle, run);
    machine.ToState(idle.get());
    g_calls.clear();
    machine.ToState(attack.get());
    machine.ToState<Attack>();  // not a state of the machine's transitions at all
    machine.ToPrevState();      // no previous state yet
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(machine.CurrentState(), idle.get());
}

TEST_F(FsmTest, FirstTickMakesTheDefaultCurrentWithoutEnteringIt) {
    machine.AddTransition(idle, run);
    EXPECT_EQ(machine.DefaultState(), idle.get());
    machine.OnUpdate(0.5f);
    EXPECT_EQ(machine.CurrentState(), idle.get());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FLOAT_EQ(idle->Timer(), 0);
    machine.OnUpdate(0.25f);
    EXPECT_FLOAT_EQ(idle->Timer(), 0.25f);
}

TEST_F(FsmTest, SameTransitionObjectOnceAndFirstOfEqualEndsUsed) {
    auto t = std::make_shared<FSM::Transition>(idle, run);
    machine.AddTransition(t);
    machine.AddTransition(t);
    auto second = std::make_shared<FSM::Transition>(idle, run);
    machine.AddTransition(second);
    EXPECT_EQ(machine.transitions().size(), 2u);
    EXPECT_EQ(machine.states().size(), 2u);
    machine.ToState(idle.get());
    machine.ToState(run.get());
    EXPECT_EQ(machine.CurrentState(), run.get());
}

TEST_F(FsmTest, SelfTransitionCallsEnterThenExitOnTheSameState) {
    machine.AddTransition(idle, idle);
    machine.ToState(idle.get());
    g_calls.clear();
    machine.ToState(idle.get());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Idle.enter(Idle)", "Idle.exit(Idle)"}));
}

TEST(FsmTransition, DelegatesDecideOrDefaultsApply) {
    FSM::Transition t(nullptr, nullptr);
    EXPECT_TRUE(t.TransitionCallback());
    EXPECT_FALSE(t.ShouldBengin());
    t.Subscribe(t.OnCheck, [] { return true; });
    EXPECT_TRUE(t.ShouldBengin());
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// A state that registers more transitions when entered (the list grows under the change).
class Growing : public Named {
public:
    Growing(FSM::IStateMachine* m, FSM::StateMachine* machine) : Named(m, "Growing"), machine_(machine) {}
    void OnEnter(FSM::IState* prev) override {
        Named::OnEnter(prev);
        for (int i = 0; i < 64; ++i) machine_->AddTransition(std::make_shared<FSM::Transition>(nullptr, nullptr));
    }

private:
    FSM::StateMachine* machine_;
};

TEST(FsmHooks, AStateMayAddTransitionsWhileEntered) {
    FSM::StateMachine machine(nullptr);
    auto a = machine.CreateState<Named>("A");
    auto b = std::make_shared<Growing>(&machine, &machine);
    machine.AddTransition(a, b);
    machine.ToState(a.get());
    machine.ToState(b.get());
    EXPECT_EQ(machine.CurrentState(), b.get());
    EXPECT_EQ(machine.PrevState(), a.get());
}

}  // namespace
}  // namespace vorn
