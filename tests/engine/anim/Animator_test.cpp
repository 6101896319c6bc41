/*
 * Runs the Animator in two parts. The first uses states without clips to check the state machine
 * by itself: parameters, triggers, transitions, exit times and events, read back through the state
 * info and a call log. The second gives the states clips on a small hierarchy of parts and checks
 * the pose those parts end up in, and how curves are bound to parts by path. Both advance time in
 * fixed frames, so the expected times follow from counting them; a state entered by Play or by a
 * transition stands at time 0 on the frame that enters it.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

// The step in seconds for the state machine tests, so that ten steps make one second of state
// time.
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

// Receives the clip events and writes them down in order. The log belongs to the fixture and must
// be set before the first event arrives, as the methods use it unchecked.
class Listener : public Script {
public:
    test::CallLog* log = nullptr;
    void Step(int foot) { log->Add("step" + std::to_string(foot)); }
    void Say(std::string s) { log->Add("say:" + s); }
    // to_string gives six decimals, 0.250000 for 0.25; the first four characters are enough to
    // compare.
    void Volume(float v) { log->Add("volume:" + std::to_string(v).substr(0, 4)); }
    static void Reflect(Reflector& r) {
        Script::Reflect(r);
        // Events find their receiver by name, so only methods registered here can be called.
        r.Method("Step", &Listener::Step).Method("Say", &Listener::Say).Method("Volume", &Listener::Volume);
    }
};

class AnimatorTest : public test::EngineTest {
protected:
    // Builds one object that carries both the Animator and its listener. The controller comes
    // last, so the log is in place before a state can send events.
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
    // The name of the current state, which during a blend is still the one being left. A dash
    // stands for no valid state.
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
    // 30 steps are 3 s of a 2 s state, so the normalized time is 1.5: it counts the loops and is
    // not wrapped into 0 to 1.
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
    // The first step carries out the Play and leaves the state at 0. The other 30 are 3 s of a 1 s
    // state.
    Step(31);
    EXPECT_EQ(State(), "Die");
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 3.0f, 1e-3f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheOneTransitionThatFires) {
    anim->SetTrigger("Jump");
    EXPECT_EQ(State(), "Idle") << "state info reflects the last update";
    Step();
    EXPECT_EQ(State(), "Jump");
    // If the trigger were still set, Jump would go on to Flip here, as that transition waits for
    // the same trigger.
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
    // Transitions out of Run are looked at once the blend has ended. Level is 2 by default and so
    // greater than 1, which leaves the old trigger as the deciding condition.
    Step();
    EXPECT_EQ(State(), "Strike") << "the trigger set long ago fires now";

    anim->Play("Run");
    anim->SetTrigger("Attack");
    anim->ResetTrigger("Attack");
    // The Run flag is still set from above, so the state is not left for Idle either.
    Step(3);
    EXPECT_EQ(State(), "Run");
}

TEST_F(AnimatorTest, ExitTimeChainsOnceThroughStates) {
    anim->SetTrigger("Jump");
    Step();  // Jump, time 0
    // Four steps bring the 0.5 s state to 0.8, short of its exit time. The fifth reaches 1 and
    // moves on, and Land then needs its own five steps.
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
    // Three steps and the one with the second trigger make 0.4 s since Die was entered. A restart
    // would have put it back to 0.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-3f) << "not restarted";
}

TEST_F(AnimatorTest, TransitionDurationBlendsIntoTheNextState) {
    anim->SetBool("Run", true);
    // This step only starts the 0.2 s blend, so Idle is still current and Run is the next state.
    Step();
    EXPECT_TRUE(anim->IsInTransition(0));
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Run"));
    Step(2);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_EQ(State(), "Run");
    // Run's time advances while it is being blended in, so it is already 0.2 s old when it becomes
    // current.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-3f);
}

TEST_F(AnimatorTest, ParametersSurviveDeactivationButTheMachineRestarts) {
    anim->SetBool("Run", true);
    anim->SetFloat("Mult", 0.5f);
    anim->SetInteger("Level", 7);
    Step(5);
    ASSERT_EQ(State(), "Run");
    go->SetActive(false);
    // No frame runs between switching off and on, so the reset must come from the switching
    // itself.
    go->SetActive(true);
    EXPECT_TRUE(anim->GetBool("Run"));
    EXPECT_FLOAT_EQ(anim->GetFloat("Mult"), 0.5f);
    EXPECT_EQ(anim->GetInteger("Level"), 7);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    // The kept Run flag sends the machine to Run again: one step to start the blend and two to
    // finish it.
    Step(3);
    EXPECT_EQ(State(), "Run");
}

TEST_F(AnimatorTest, InactiveAnimatorDoesNotAdvance) {
    Step(5);
    go->SetActive(false);
    Step(5);
    EXPECT_EQ(State(), "Idle");
    // The five steps before had brought Idle to 0.25. Switching off put it back to 0, and the five
    // after add nothing.
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(AnimatorTest, SpeedAndSpeedParameterScalePlayback) {
    struct Case {
        float speed, mult, expected;
    };
    anim->SetBool("Run", true);
    // The time reached is 0.4 s times speed times multiplier, over a 1 s state. A multiplier of 0
    // stops it, and a negative speed runs below 0 without wrapping.
    for (const Case c :
         {Case{1, 1, 0.4f}, Case{2, 1, 0.8f}, Case{1, 0.5f, 0.2f}, Case{1, 0, 0}, Case{-1, 1, -0.4f}}) {
        anim->SetSpeed(c.speed);
        anim->SetFloat("Mult", c.mult);
        // Play with a time of 0 starts the state afresh, so no case carries on from the one
        // before. The Run flag stays set to keep the machine from leaving for Idle.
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
    // One step to enter Jump and five for its 0.5 s, so the events at 0.2, 0.3 and 0.4 s have come
    // up. The last one names a function no script has and is reported.
    Step(6);
    EXPECT_EQ(log.Joined(), "say:hop volume:0.25");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "AnimationEvent 'Nobody'"));

    log.Clear();
    anim->SetBool("Run", true);
    anim->Play("Run", 0, 0);
    // The event at 0 fires on entry and again at each wrap, at 1 s and at 2 s. With the one at 0.5
    // s in between, that makes five calls.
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
    // Two sets and one get used this name, so getters and setters share the one warning.
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'Run' has another type"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'Nowhere' could not be found"));
}

TEST_F(AnimatorTest, BadReferencesInAControllerAreDropped) {
    // No default state is given, so the machine starts in A, the first one listed. Only the last
    // transition has both its states and its parameter.
    content().Write("resources/Anim/Bad.json", R"({"asset": "AnimatorController", "data": {
      "parameters": [{"name": "Go", "type": "Bool"}],
      "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "Missing"},
                      {"from": "A", "to": "B", "conditions": [{"parameter": "Ghost"}]},
                      {"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]}]}})");
    LogCapture cap;
    auto* c = Resources::Load<AnimatorController>("Anim/Bad");
    // Unlike malformed content, a reference that leads nowhere does not refuse the controller: the
    // error is logged and the rest still works.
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
        // Built in code on the stack, without the loader, so the transition goes to the Animator
        // just as it is put together here.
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
        // Updated directly and not through a frame, so exactly one update decides. The transition
        // is given no duration, so B is current at once.
        anim->Update(0.1f);
        // Bool parameters are left at their default of false, so IfNot fires and If does not.
        // Greater and Less are strict: 0.5 is not greater than 0.5, nor is 3 less than 3.
        EXPECT_EQ(State(), c.fires ? "B" : "A") << static_cast<int>(c.mode) << " " << c.value;
        // The controller is a local of the loop body, so the Animator lets go of it before it is
        // destroyed.
        anim->SetRuntimeAnimatorController(nullptr);
    }
}

TEST_F(AnimatorTest, DampedFloatApproachesItsTarget) {
    float last = 1;
    for (int i = 0; i < 10; ++i) {
        // The last two arguments are the damping time and the time step. No frame runs here, so
        // the value moves by these calls alone; it must come closer to 0 each time and never pass
        // it.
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

// ---- pose ----------------------------------------------------------------------------------------

// Model/Hips/Arm/Hand and Model/Hips/Hat, with clips on them.
constexpr const char* kWave = R"({"asset": "AnimationClip", "data": {"length": 1, "curves": [
  {"path": "Hips", "property": "localPosition", "keys": [[0, [0, 1, 0], "linear"], [1, [0, 2, 0]]]},
  {"path": "Hips/Arm", "property": "localRotation",
   "keys": [[0, [0, 0, 0], "linear"], [0.5, [0, 0, 90], "linear"], [1, [0, 0, 0]]]},
  {"path": "Hips/Arm/Hand", "property": "localScale", "keys": [[0, [1, 1, 1], "constant"], [0.5, [2, 2, 2]]]},
  {"path": "Hips/Hat", "property": "active", "keys": [[0, true], [0.5, false]]}]}})";
// Has no curves for Hand's scale and Hat's activity, which Wave does drive, so playing it shows
// what happens to parts a state leaves alone.
constexpr const char* kStill = R"({"asset": "AnimationClip", "data": {"length": 1, "curves": [
  {"path": "Hips", "property": "localPosition", "keys": [[0, [2, 1, 0]]]},
  {"path": "Hips/Arm", "property": "localRotation", "keys": [[0, [0, 90, 0]]]}]}})";
constexpr const char* kOnce = R"({"asset": "AnimationClip", "data": {"length": 0.5, "loop": false, "curves": [
  {"path": "Hips", "property": "localPosition", "keys": [[0, [0, 0, 0], "linear"], [0.5, [0, 0, 5]]]}]}})";
// Its first curve leads to a part the model lacks and its second to one it has, so the two can be
// told apart.
constexpr const char* kGhost = R"({"asset": "AnimationClip", "data": {"curves": [
  {"path": "Hips/Tail", "property": "localPosition", "keys": [[0, [0, 0, -1]]]},
  {"path": "Hips", "property": "localScale", "keys": [[0, [3, 3, 3]]]}]}})";
// A clip that holds Hips at a given x, so a blend of several shows its weights directly in the
// position.
std::string Pose(float x, float length) {
    return R"({"asset": "AnimationClip", "data": {"length": )" + std::to_string(length) +
           R"(, "curves": [{"path": "Hips", "property": "localPosition", "keys": [[0, [)" + std::to_string(x) +
           ", 0, 0]]]}]}}";
}
// Slow plays the same clip as Wave but gives a length of its own. The tree's children have lengths
// of 1, 1 and 3 s, so a blend of lengths can be seen as well.
constexpr const char* kPoseController = R"({"asset": "AnimatorController", "data": {
  "parameters": [{"name": "Fade", "type": "Bool"}, {"name": "Speed", "type": "Float", "defaultFloat": 1},
                 {"name": "Foot", "type": "Float"}],
  "defaultState": "Wave",
  "states": [
    {"name": "Wave", "clip": "Anim/P/Wave", "speedParameter": "Speed"},
    {"name": "Still", "clip": "Anim/P/Still"},
    {"name": "Once", "clip": "Anim/P/Once"},
    {"name": "Slow", "clip": "Anim/P/Wave", "length": 2},
    {"name": "Tree", "blendTree": {"parameter": "Foot", "children": [
      {"clip": "Anim/P/X0", "threshold": 0}, {"clip": "Anim/P/X1", "threshold": 1}, {"clip": "Anim/P/X3", "threshold": 3}]}},
    {"name": "Ghost", "clip": "Anim/P/Ghost"},
    {"name": "Held", "clip": "Anim/P/Held"}],
  "transitions": [{"from": "Wave", "to": "Still", "conditions": [{"parameter": "Fade"}], "duration": 0.2}]}})";

// A turn about y whose quaternion is not kept bit for bit by the transform (it stores rotations
// normalized), so a held pose of it compares unequal to the part every frame.
float UnkeptTurn() {
    // Tries whole degrees and returns the first whose quaternion changes when normalized again, or
    // -1 if there is none, which the test using it checks first.
    for (float y = 1; y < 360; y += 1) {
        const Quaternion q = Quaternion::Euler({0, y, 0}), n = q.normalized();
        if (q.x != n.x || q.y != n.y || q.z != n.z || q.w != n.w) return y;
    }
    return -1;
}
std::string HeldClip() {
    return R"({"asset": "AnimationClip", "data": {"length": 1, "curves": [
      {"path": "Hips/Arm", "property": "localRotation", "keys": [[0, [0, )" +
           std::to_string(UnkeptTurn()) + ", 0]]]}]}}";
}

// Records what Update and LateUpdate see, and corrects the arm in LateUpdate when asked.
class PoseProbe : public Script {
public:
    Transform* hips = nullptr;
    Transform* arm = nullptr;
    // One entry per frame, the height of Hips at that moment, so the index is the frame number.
    std::vector<float> inUpdate, inLateUpdate;
    bool correct = false;
    void Update() override { inUpdate.push_back(hips->localPosition().y); }
    void LateUpdate() override {
        inLateUpdate.push_back(hips->localPosition().y);
        if (correct) arm->SetLocalRotation(Quaternion::identity);
    }
};

class AnimatorPoseTest : public test::EngineTest {
protected:
    void SetUp() override {
        // The clips are written before the controller is loaded, because loading it looks them up
        // by path.
        content().Write("resources/Anim/P/Wave.json", kWave);
        content().Write("resources/Anim/P/Still.json", kStill);
        content().Write("resources/Anim/P/Once.json", kOnce);
        content().Write("resources/Anim/P/Ghost.json", kGhost);
        content().Write("resources/Anim/P/Held.json", HeldClip());
        content().Write("resources/Anim/P/X0.json", Pose(0, 1));
        content().Write("resources/Anim/P/X1.json", Pose(1, 1));
        content().Write("resources/Anim/P/X3.json", Pose(3, 3));
        content().Write("resources/Anim/P/Ctrl.json", kPoseController);
        controller = Resources::Load<AnimatorController>("Anim/P/Ctrl");
        ASSERT_NE(controller, nullptr);
        model = GameObject::Create("Model");
        hips = GameObject::Create("Hips", model->transform())->transform();
        arm = GameObject::Create("Arm", hips)->transform();
        hand = GameObject::Create("Hand", arm)->transform();
        hat = GameObject::Create("Hat", hips);
        // The authored height of 0.9 is one that Wave never gives, as it runs from 1 to 2, so the
        // pose before the Animator writes can be recognized. It is set before the Animator is
        // added.
        hips->SetLocalPosition({0, 0.9f, 0});
        anim = model->AddComponent<Animator>();
        anim->SetRuntimeAnimatorController(controller);
    }
    // An eighth of a second is exact in binary, so the steps add up to the key times without
    // rounding.
    void Step(int n, double dt = 0.125) { Frames(n, dt); }
    // The turn about the given axis with its sign. The same turn can be described by an axis
    // pointing the other way, so the angle is negated when the axis found is opposed to the one
    // asked for.
    float ArmAngle(const Vector3& axis) const {
        float angle;
        Vector3 a;
        arm->localRotation().ToAngleAxis(angle, a);
        return Vector3::Dot(a, axis) < 0 ? -angle : angle;
    }

    AnimatorController* controller = nullptr;
    GameObject* model = nullptr;
    Transform *hips = nullptr, *arm = nullptr, *hand = nullptr;
    GameObject* hat = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorPoseTest, SampledPoseAtKeyTimes) {
    struct Case {
        int frames;  // of 1/8 s, in total
        float hipsY, armZ, handScale;
        bool hat;
    };
    // After one frame, at 0.125 s, Hips is an eighth of the way from 1 to 2, and Arm a quarter of
    // the way to 90 degrees. After eight the clip has wrapped and is back at its first keys.
    const Case cases[] = {{1, 1.125f, 22.5f, 1, true}, {2, 1.25f, 45, 1, true}, {4, 1.5f, 90, 2, false},
                          {6, 1.75f, 45, 2, false},   {8, 1, 0, 1, true},      {10, 1.25f, 45, 1, true}};
    int done = 0;
    for (const Case& c : cases) {
        // The frame counts are totals, so only the difference to the last case is run.
        Step(c.frames - done);
        done = c.frames;
        EXPECT_NEAR(hips->localPosition().y, c.hipsY, 1e-4f) << c.frames;
        EXPECT_NEAR(ArmAngle(Vector3::forward), c.armZ, 1e-2f) << c.frames;
        EXPECT_NEAR(hand->localScale().x, c.handScale, 1e-6f) << c.frames;
        EXPECT_EQ(hat->activeSelf(), c.hat) << c.frames;
    }
    EXPECT_EQ(anim->boundChannelCount(), 4 + 1) << "Wave's four parts, and Hips' scale from Ghost";
}

TEST_F(AnimatorPoseTest, PoseLandsAfterUpdateAndBeforeLateUpdate) {
    auto* probe = model->AddComponent<PoseProbe>();
    probe->hips = hips;
    probe->arm = arm;
    probe->correct = true;
    Step(3);
    ASSERT_EQ(probe->inLateUpdate.size(), 3u);
    EXPECT_NEAR(probe->inUpdate[0], 0.9f, 1e-5f) << "Update still sees the authored pose";
    EXPECT_NEAR(probe->inUpdate[2], 1.25f, 1e-4f) << "and then the previous frame's";
    EXPECT_NEAR(probe->inLateUpdate[2], 1.375f, 1e-4f) << "LateUpdate sees this frame's";
    // Wave would have turned the arm by 67.5 degrees at 0.375 s, so finding it unturned shows that
    // nothing wrote the pose after LateUpdate.
    EXPECT_TRUE(arm->localRotation() == Quaternion::identity) << "a LateUpdate correction stands";
}

TEST_F(AnimatorPoseTest, CrossFadeBlendsTheTwoPoses) {
    anim->SetFloat("Speed", 0);  // Wave holds its first pose: hips (0, 1, 0), arm unturned
    Step(1);
    anim->SetBool("Fade", true);
    // On the frame that starts the blend the next state has no weight yet, so Hips still has
    // Wave's x of 0.
    Step(1, 0.1);  // the transition starts
    ASSERT_TRUE(anim->IsInTransition(0));
    EXPECT_NEAR(hips->localPosition().x, 0, 1e-5f);
    Step(1, 0.1);  // halfway through 0.2 s
    // Half of Wave's 0 and half of Still's 2. The arm is likewise halfway to Still's 90 degrees.
    EXPECT_NEAR(hips->localPosition().x, 1, 1e-4f) << "positions lerp";
    EXPECT_NEAR(hips->localPosition().y, 1, 1e-4f);
    EXPECT_NEAR(ArmAngle(Vector3::up), 45, 1e-2f) << "rotations slerp";
    Step(1, 0.1);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_NEAR(hips->localPosition().x, 2, 1e-5f);
    EXPECT_NEAR(ArmAngle(Vector3::up), 90, 1e-2f);
}

TEST_F(AnimatorPoseTest, SpeedParameterAndStateLengthScaleClipTime) {
    anim->SetFloat("Speed", 0.5f);
    Step(4);  // 0.5 s at half speed: a quarter into the clip
    EXPECT_NEAR(hips->localPosition().y, 1.25f, 1e-4f);
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).length, 1) << "the clip's length";

    anim->Play("Slow", 0, 0);  // Wave's clip stretched over a 2 s state
    Step(1);
    // Half a second of a 2 s state is a quarter of the clip, so the height is 1.25. Slow names no
    // speed parameter, so Speed at 0.5 does not slow it further.
    Step(4);
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).length, 2);
    EXPECT_NEAR(hips->localPosition().y, 1.25f, 1e-4f);
}

TEST_F(AnimatorPoseTest, NonLoopingClipHoldsItsLastPose) {
    anim->Play("Once", 0, 0);
    Step(1);
    // Eight frames are 1 s, twice the state's 0.5 s. The time goes on to 2 while the pose stays at
    // the last key.
    Step(8);
    const auto info = anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_FALSE(info.loop) << "the clip does not loop, so neither does its state";
    EXPECT_NEAR(info.normalizedTime, 2, 1e-4f);
    EXPECT_NEAR(hips->localPosition().z, 5, 1e-5f);
}

TEST_F(AnimatorPoseTest, PartsWithoutACurveReturnToTheirRestPose) {
    // At 0.5 s Wave has doubled Hand and hidden Hat. Were these taken as rest values by the rebind
    // below, both would stay that way in Still.
    Step(4);
    ASSERT_FLOAT_EQ(hand->localScale().x, 2);
    ASSERT_FALSE(hat->activeSelf());
    GameObject::Create("Extra", hips);  // a rebind on the way must keep the first rest values
    Step(1);
    anim->Play("Still");
    Step(1);
    EXPECT_FLOAT_EQ(hand->localScale().x, 1);
    EXPECT_TRUE(hat->activeSelf());
    EXPECT_NEAR(hips->localPosition().x, 2, 1e-5f);
}

// A pose that stands still is written once; a part moved by code is written again.
TEST_F(AnimatorPoseTest, HeldRotationIsNotWrittenAgain) {
    ASSERT_GT(UnkeptTurn(), 0);
    anim->Play("Held", 0, 0);
    Step(2);
    const Quaternion held = arm->localRotation();
    EXPECT_NEAR(ArmAngle(Vector3::up), UnkeptTurn(), 1e-2f);
    // The transform's version changes when it is written, so it shows a needless write even where
    // the value comes out the same.
    const uint32_t version = arm->version();
    Step(5);
    EXPECT_EQ(arm->version(), version) << "the same value written again";
    arm->SetLocalRotation(Quaternion::identity);
    Step(1);
    const Quaternion back = arm->localRotation();
    // Compared part by part and exactly: the pose written after the disturbance must be the very
    // one held before.
    EXPECT_TRUE(back.x == held.x && back.y == held.y && back.z == held.z && back.w == held.w);
}

TEST_F(AnimatorPoseTest, BlendTreeWeighsTheTwoNeighbours) {
    anim->Play("Tree");
    struct Case {
        float foot, x, length;
    };
    // Foot at 2 is halfway between the thresholds 1 and 3, so x is 2 and the length is the mean of
    // 1 and 3. At 2.5 the weights are a quarter and three quarters. Values beyond the ends, -1 and
    // 7, play the end child alone.
    for (const Case c : {Case{-1, 0, 1}, Case{0, 0, 1}, Case{0.5f, 0.5f, 1}, Case{1, 1, 1}, Case{2, 2, 2},
                         Case{2.5f, 2.5f, 2.5f}, Case{3, 3, 3}, Case{7, 3, 3}}) {
        anim->SetFloat("Foot", c.foot);
        Step(1);
        EXPECT_NEAR(hips->localPosition().x, c.x, 1e-4f) << c.foot;
        EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).length, c.length, 1e-4f) << c.foot;
    }
}

TEST_F(AnimatorPoseTest, UnresolvedPathsAreReportedOnceAndSkipped) {
    LogCapture cap;
    anim->Play("Ghost");
    Step(3);
    // The capture opens after SetUp has handed over the controller, so the report comes with the
    // playing of Ghost, and three frames of it still give one line.
    EXPECT_EQ(cap.Count("path 'Hips/Tail'"), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "controller 'Ctrl', state 'Ghost': path 'Hips/Tail'"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Anim/P/Ghost.json: /data/curves/0/path"));
    EXPECT_FLOAT_EQ(hips->localScale().x, 3) << "the other curves play";

    // The part turns up: bound on the next update, without another report.
    Transform* tail = GameObject::Create("Tail", hips)->transform();
    Step(1);
    EXPECT_FLOAT_EQ(tail->localPosition().z, -1);
    // And goes again: the binding lets go of it.
    Object::Destroy(tail->gameObject());
    Step(2);
    // Losing the part again is not reported a second time, and the curve for Hips goes on playing.
    EXPECT_EQ(cap.Count("path 'Hips/Tail'"), 1);
    EXPECT_FLOAT_EQ(hips->localScale().x, 3);
}

TEST_F(AnimatorPoseTest, BindingsFollowRenamesAndExplicitRebinds) {
    Step(4);
    ASSERT_FALSE(hat->activeSelf());
    const int bound = anim->boundChannelCount();
    hat->SetName("Cap");
    // Curves are bound by path, so after the renaming nothing answers to Hips/Hat and its one
    // channel is gone by the next update.
    Step(1);
    EXPECT_EQ(anim->boundChannelCount(), bound - 1);
    hat->SetName("Hat");
    // No frame runs after this, so Rebind has to look the names up at once, and it finds Hat
    // although the object is switched off.
    anim->Rebind();
    EXPECT_EQ(anim->boundChannelCount(), bound);
}

}  // namespace
}  // namespace vorn
