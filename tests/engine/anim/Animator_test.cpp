#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

constexpr double kDt = 0.1;

// Idle (2 s loop) -Run-> Run (1 s loop, speed from "Mult", footstep events)
// Idle -Jump-> Jump (0.5 s, once) -exit 1-> Land (0.5 s, once) -exit 1-> Idle
// AnyState -Die-> Die (no self-transition). Jump -Jump-> Flip: a second use of one trigger.
constexpr const char* kController = R"({"asset": "AnimatorController", "data": {
  "parameters": [
    {"name": "Run", "type": "Bool"}, {"name": "Jump", "type": "Trigger"}, {"name": "Die", "type": "Trigger"},
    {"name": "Mult", "type": "Float", "defaultFloat": 1}, {"name": "Level", "type": "Int", "defaultInt": 2},
    {"name": "Attack", "type": "Trigger"}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 2, "tag": "Calm"},
    {"name": "Run", "length": 1, "speedParameter": "Mult",
     "events": [{"time": 0, "function": "Step", "intParameter": 0},
                {"time": 0.5, "function": "Step", "intParameter": 1}]},
    {"name": "Jump", "length": 0.5, "loop": false,
     "events": [{"time": 0.2, "function": "Say", "stringParameter": "hop"},
                {"time": 0.3, "function": "Volume", "floatParameter": 0.25},
                {"time": 0.4, "function": "Nobody"}]},
    {"name": "Land", "length": 0.5, "loop": false},
    {"name": "Flip", "length": 1},
    {"name": "Strike", "length": 1},
    {"name": "Die", "length": 1, "loop": false}],
  "transitions": [
    {"from": "AnyState", "to": "Die", "conditions": [{"parameter": "Die"}], "canTransitionToSelf": false},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "mode": "If"}], "duration": 0.2},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "mode": "IfNot"}]},
    {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "Jump"}]},
    {"from": "Jump", "to": "Flip", "conditions": [{"parameter": "Jump"}]},
    {"from": "Jump", "to": "Land", "hasExitTime": true, "exitTime": 1},
    {"from": "Land", "to": "Idle", "hasExitTime": true, "exitTime": 1},
    {"from": "Run", "to": "Strike", "conditions": [{"parameter": "Attack"},
                                                   {"parameter": "Level", "mode": "Greater", "threshold": 1}]}]}})";

class Listener : public Script {
public:
    test::CallLog* log = nullptr;
    void Step(int foot) { log->Add("step" + std::to_string(foot)); }
    void Say(std::string s) { log->Add("say:" + s); }
    void Volume(float v) { log->Add("volume:" + std::to_string(v).substr(0, 4)); }
    static void Reflect(Reflector& r) {
        Script::Reflect(r);
        r.Method("Step", &Listener::Step).Method("Say", &Listener::Say).Method("Volume", &Listener::Volume);
    }
};

class AnimatorTest : public test::EngineTest {
protected:
    void SetUp() override {
        content().Write("resources/Anim/Test.json", kController);
        auto* c = Resources::Load<AnimatorController>("Anim/Test");
        ASSERT_NE(c, nullptr);
        go = GameObject::Create("Model");
        listener = go->AddComponent<Listener>();
        listener->log = &log;
        anim = go->AddComponent<Animator>();
        anim->SetRuntimeAnimatorController(c);
    }
    std::string State() const {
        auto info = anim->GetCurrentAnimatorStateInfo(0);
        return info.valid ? info.name : "-";
    }
    void Step(int n = 1) { Frames(n, kDt); }

    GameObject* go = nullptr;
    Animator* anim = nullptr;
    Listener* listener = nullptr;
    test::CallLog log;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndLoops) {
    EXPECT_EQ(State(), "Idle");
    Step(30);
    auto info = anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_FALSE(info.IsName("Base Layer.Run"));
    EXPECT_TRUE(info.IsTag("Calm"));
    EXPECT_FLOAT_EQ(info.length, 2);
    EXPECT_NEAR(info.normalizedTime, 1.5f, 1e-4f);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Idle"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
    EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<int>(0xCBF43926u));  // CRC-32 check value
}

TEST_F(AnimatorTest, NonLoopingTimeKeepsGrowingPastOne) {
    anim->Play("Die");
    Step(31);
    EXPECT_EQ(State(), "Die");
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 3.0f, 1e-3f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheOneTransitionThatFires) {
    anim->SetTrigger("Jump");
    EXPECT_EQ(State(), "Idle") << "state info reflects the last update";
    Step();
    EXPECT_EQ(State(), "Jump");
    Step();
    EXPECT_EQ(State(), "Jump") << "Jump -> Flip needs the trigger again";
    anim->SetTrigger("Jump");
    Step();
    EXPECT_EQ(State(), "Flip");
}

TEST_F(AnimatorTest, UnusedTriggerStaysSetUntilResetOrUsed) {
    anim->SetTrigger("Attack");  // nothing from Idle uses it
    Step(3);
    anim->SetBool("Run", true);
    Step(3);  // into Run (0.2 s blend)
    EXPECT_EQ(State(), "Run");
    Step();
    EXPECT_EQ(State(), "Strike") << "the trigger set long ago fires now";

    anim->Play("Run");
    anim->SetTrigger("Attack");
    anim->ResetTrigger("Attack");
    Step(3);
    EXPECT_EQ(State(), "Run");
}

TEST_F(AnimatorTest, ExitTimeChainsOnceThroughStates) {
    anim->SetTrigger("Jump");
    Step();  // Jump, time 0
    Step(4);
    EXPECT_EQ(State(), "Jump");
    Step(1);  // normalized time 1
    EXPECT_EQ(State(), "Land");
    Step(5);
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionWithoutSelfRestart) {
    anim->SetBool("Run", true);
    Step(5);
    anim->SetTrigger("Die");
    Step();
    EXPECT_EQ(State(), "Die");
    Step(3);
    anim->SetTrigger("Die");
    Step();
    EXPECT_EQ(State(), "Die");
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-3f) << "not restarted";
}

TEST_F(AnimatorTest, TransitionDurationBlendsIntoTheNextState) {
    anim->SetBool("Run", true);
    Step();
    EXPECT_TRUE(anim->IsInTransition(0));
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Run"));
    Step(2);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_EQ(State(), "Run");
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-3f);
}

TEST_F(AnimatorTest, ParametersSurviveDeactivationButTheMachineRestarts) {
    anim->SetBool("Run", true);
    anim->SetFloat("Mult", 0.5f);
    anim->SetInteger("Level", 7);
    Step(5);
    ASSERT_EQ(State(), "Run");
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(anim->GetBool("Run"));
    EXPECT_FLOAT_EQ(anim->GetFloat("Mult"), 0.5f);
    EXPECT_EQ(anim->GetInteger("Level"), 7);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    Step(3);
    EXPECT_EQ(State(), "Run");
}

TEST_F(AnimatorTest, InactiveAnimatorDoesNotAdvance) {
    Step(5);
    go->SetActive(false);
    Step(5);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(AnimatorTest, SpeedAndSpeedParameterScalePlayback) {
    struct Case {
        float speed, mult, expected;
    };
    anim->SetBool("Run", true);
    for (const Case c :
         {Case{1, 1, 0.4f}, Case{2, 1, 0.8f}, Case{1, 0.5f, 0.2f}, Case{1, 0, 0}, Case{-1, 1, -0.4f}}) {
        anim->SetSpeed(c.speed);
        anim->SetFloat("Mult", c.mult);
        anim->Play("Run", 0, 0);
        Step();  // the Play takes effect at time 0
        Step(4);
        EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, c.expected, 1e-3f)
            << c.speed << " " << c.mult;
    }
}

TEST_F(AnimatorTest, ClipEventsCallTheirReceiversWithArguments) {
    LogCapture cap;
    anim->SetTrigger("Jump");
    Step(6);
    EXPECT_EQ(log.Joined(), "say:hop volume:0.25");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "AnimationEvent 'Nobody'"));

    log.Clear();
    anim->SetBool("Run", true);
    anim->Play("Run", 0, 0);
    Step(21);  // the Play, then 2 s of a 1 s loop
    EXPECT_EQ(log.Joined(), "step0 step1 step0 step1 step0");
}

TEST_F(AnimatorTest, UnknownNamesWarnOnceAndChangeNothing) {
    LogCapture cap;
    anim->SetBool("Nope", true);
    anim->SetBool("Nope", true);
    anim->SetFloat("Run", 3);  // a bool
    EXPECT_FALSE(anim->GetBool("Nope"));
    EXPECT_TRUE(anim->GetBool("Run") == false);
    anim->Play("Nowhere");
    Step();
    EXPECT_EQ(State(), "Idle");
    int warnings = 0;
    for (const auto& l : cap.Lines())
        if (l.text.find("'Nope'") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'Run' has another type"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'Nowhere' could not be found"));
}

TEST_F(AnimatorTest, BadReferencesInAControllerAreDropped) {
    content().Write("resources/Anim/Bad.json", R"({"asset": "AnimatorController", "data": {
      "parameters": [{"name": "Go", "type": "Bool"}],
      "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "Missing"},
                      {"from": "A", "to": "B", "conditions": [{"parameter": "Ghost"}]},
                      {"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]}]}})");
    LogCapture cap;
    auto* c = Resources::Load<AnimatorController>("Anim/Bad");
    ASSERT_NE(c, nullptr);
    anim->SetRuntimeAnimatorController(c);
    anim->SetBool("Go", true);
    Step();
    EXPECT_EQ(State(), "B");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "unknown state"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "unknown parameter 'Ghost'"));
}

TEST_F(AnimatorTest, MalformedControllerContentIsAnError) {
    content().Write("resources/Anim/Broken.json", R"({"asset": "AnimatorController", "data": {
      "states": [{"name": "A", "events": [{"time": 0, "function": "F", "intParameter": 1, "floatParameter": 2}]}]}})");
    LogCapture cap;
    EXPECT_EQ(Resources::Load<AnimatorController>("Anim/Broken"), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "one argument at most"));
}

TEST_F(AnimatorTest, ConditionModesOnCodeBuiltController) {
    using M = AnimatorConditionMode;
    using P = AnimatorControllerParameterType;
    struct Case {
        P type;
        M mode;
        float threshold, value;
        bool fires;
    };
    const Case cases[] = {
        {P::Float, M::Greater, 0.5f, 0.6f, true},
        {P::Float, M::Greater, 0.5f, 0.5f, false},
        {P::Float, M::Less, 0.5f, 0.4f, true},
        {P::Int, M::Equals, 3, 3, true},
        {P::Int, M::Equals, 3, 4, false},
        {P::Int, M::NotEqual, 3, 4, true},
        {P::Int, M::Less, 3, 3, false},
        {P::Bool, M::IfNot, 0, 0, true},
        {P::Bool, M::If, 0, 0, false},
    };
    for (const auto& c : cases) {
        AnimatorController ctrl;
        ctrl.parameters = {{"p", c.type, 0, 0, false}};
        ctrl.states.resize(2);
        ctrl.states[0].name = "A";
        ctrl.states[1].name = "B";
        AnimatorTransitionDef t;
        t.from = "A";
        t.to = "B";
        t.conditions = {{"p", c.mode, c.threshold}};
        ctrl.transitions = {t};
        anim->SetRuntimeAnimatorController(&ctrl);
        if (c.type == P::Float) anim->SetFloat("p", c.value);
        if (c.type == P::Int) anim->SetInteger("p", static_cast<int>(c.value));
        anim->Update(0.1f);
        EXPECT_EQ(State(), c.fires ? "B" : "A") << static_cast<int>(c.mode) << " " << c.value;
        anim->SetRuntimeAnimatorController(nullptr);
    }
}

TEST_F(AnimatorTest, DampedFloatApproachesItsTarget) {
    float last = 1;
    for (int i = 0; i < 10; ++i) {
        anim->SetFloat("Mult", 0, 0.2f, 0.1f);
        EXPECT_LT(anim->GetFloat("Mult"), last);
        last = anim->GetFloat("Mult");
    }
    EXPECT_LT(last, 0.05f);
    EXPECT_GE(last, 0);
}

TEST_F(AnimatorTest, NoControllerIsHarmless) {
    auto* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    LogCapture cap;
    bare->SetTrigger("Jump");
    Step(2);
    EXPECT_FALSE(bare->GetCurrentAnimatorStateInfo(0).valid);
    EXPECT_FALSE(bare->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

}  // namespace
}  // namespace vorn
