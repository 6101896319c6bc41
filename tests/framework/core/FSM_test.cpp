/*
 * Checks the order in which the state machine calls its hooks, which changes it accepts, what a
 * tick does, and what survives when a hook alters or replaces the machine. The test states append
 * lines to a global log, and tests compare that log with exact lists, so order counts as much as
 * content. Fixture constructors clear the log they read, because the globals outlive a single
 * test. The last tests drive the machine through a component that rebuilds it when enabled, so a
 * hook can replace its own machine.
 */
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
        // Unlike OnEnter, this has no null check: next must be a live Named state. A first entry
        // calls no exit at all.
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
    // Three states are created here, but states() counts those named by a transition: with idle to
    // run added it holds 2, not 3.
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
    // The first ToState logs Run.enter(Run) and no exit; the second logs Idle.enter(Run), then
    // Run.exit(Idle). Being passed as its own predecessor did not make run the PrevState, which
    // was still null after the first change.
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
    // This tick is spent on choosing the default, so its 0.5 is not counted; the next one adds
    // 0.25 and Timer() reads 0.25, not 0.75.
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
    // Duplicates are recognised by object, not by ends: t counts once though added twice, and
    // second counts separately, which makes 2.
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
    // Exit comes last even here, so a state that sets up on enter and cleans up on exit ends a
    // self transition cleaned up.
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
        // Runs in the middle of ToState. Adding 64 entries makes a contiguous list likely to move
        // its storage, so a reference or iterator the change still held into it would dangle.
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

#include "framework/core/TickUpdateManager.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// States that log their hooks and their end; `during` runs once inside the next hook.
std::vector<std::string> g_life;
class LifeState : public FSM::State {
public:
    LifeState(FSM::IStateMachine* m, std::string n) : State(m), name(std::move(n)) {}
    ~LifeState() override { g_life.push_back("~" + name); }
    void OnEnter(FSM::IState* prev) override {
        State::OnEnter(prev);
        Hook("enter");
    }
    void OnExit(FSM::IState* next) override {
        State::OnExit(next);
        Hook("exit");
    }
    void OnUpdate(float dt) override {
        State::OnUpdate(dt);
        Hook("update");
    }
    std::function<void()> during;
    std::string name;

private:
    void Hook(const char* what) {
        g_life.push_back(name + "." + what);
        // Emptying during first keeps a nested hook from running the callback again. The local f
        // owns the callable while it runs, even if the callback releases this state.
        if (auto f = std::exchange(during, nullptr)) f();
        g_life.push_back(name + "." + what + " done");  // reads the state after the hook
    }
};
struct LifeIdle : LifeState {
    using LifeState::LifeState;
};
struct LifeRun : LifeState {
    using LifeState::LifeState;
};

// Builds a fresh machine each time it is enabled, as the game's bots and enemies do.
class PooledBot : public FSM::AIBehaviour {
public:
    // The counter goes into the state names, so after one recycle the log tells Idle1 from Idle2.
    void OnEnable() override {
        AIBehaviour::OnEnable();
        ++generation;
        StateMachine.reset(new FSM::StateMachine(this));
        idle = StateMachine->CreateState<LifeIdle>("Idle" + std::to_string(generation));
        run = StateMachine->CreateState<LifeRun>("Run" + std::to_string(generation));
        // This first transition fixes the indexes that State() relies on: idle is 0 and run is 1.
        AddTransition(idle, run);
        AddTransition(run, idle);
        idle.reset();  // the machine alone owns its states
        run.reset();
    }
    LifeState* State(size_t i) const { return static_cast<LifeState*>(StateMachine->states()[i].get()); }
    // Back to its pool and handed out again within one call.
    void Recycle() {
        gameObject()->SetActive(false);
        gameObject()->SetActive(true);
    }
    int generation = 0;
    std::shared_ptr<LifeState> idle, run;
};
VORN_COMPONENT(PooledBot)

class AIBehaviourTest : public test::EngineTest {
protected:
    AIBehaviourTest() {
        g_life.clear();
        TickUpdateManager::Init();
        // The scheduler's first frame passes before the bot exists, so its machine has not been
        // ticked when a test begins.
        Frames(1);
        bot = GameObject::Create("Bot")->AddComponent<PooledBot>();
    }
    // Index of a log line, or -1.
    static int At(const std::string& line) {
        // The first match counts. A missing destructor line gives -1, so the EXPECT_GT checks on
        // it fail instead of passing unnoticed.
        auto it = std::find(g_life.begin(), g_life.end(), line);
        return it == g_life.end() ? -1 : static_cast<int>(it - g_life.begin());
    }
    PooledBot* bot = nullptr;
};

TEST_F(AIBehaviourTest, BothStatesOutliveAChangeWhoseEnterRebuildsTheMachine) {
    bot->ToState<LifeIdle>();
    // State(1) is Run1, whose enter hook recycles the bot. Idle1.exit must still follow, so both
    // states have to stay alive although the bot has let go of their machine.
    bot->State(1)->during = [this] { bot->Recycle(); };
    g_life.clear();
    bot->ToState<LifeRun>();
    ASSERT_GE(g_life.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(g_life.begin(), g_life.begin() + 4),
              (std::vector<std::string>{"Run1.enter", "Run1.enter done", "Idle1.exit", "Idle1.exit done"}));
    EXPECT_GT(At("~Idle1"), At("Idle1.exit done"));
    EXPECT_GT(At("~Run1"), At("Idle1.exit done"));
    EXPECT_EQ(bot->generation, 2);
    EXPECT_EQ(bot->CurrentState(), nullptr) << "the fresh machine is untouched by the old change";
}

TEST_F(AIBehaviourTest, TheMachineOutlivesATickWhoseStateRebuildsIt) {
    bot->ToState<LifeIdle>();
    bot->State(0)->during = [this] { bot->Recycle(); };
    g_life.clear();
    Frames(1);
    // Needed before the comparisons below: if this line were missing, its index of -1 would let
    // them pass for a destructor logged too early.
    EXPECT_NE(At("Idle1.update done"), -1);
    EXPECT_GT(At("~Idle1"), At("Idle1.update done"));
    EXPECT_GT(At("~Run1"), At("Idle1.update done"));
    EXPECT_EQ(bot->generation, 2);
    // The re-enabled bot was appended to the pass: its new machine made its default current.
    EXPECT_EQ(bot->CurrentState(), bot->State(0));
}

}  // namespace
}  // namespace vorn
