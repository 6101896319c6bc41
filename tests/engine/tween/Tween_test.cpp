/*
 * Runs tweens and sequences through the engine's frame loop in fixed steps and checks values,
 * callback order and lifetime. A test builds a tween, advances time with the fixture's Step, then
 * looks at the target, at the shared call log or at the handle's IsActive. Options are chained
 * straight after creation, before the first frame reads the start values. Expected numbers follow
 * from the elapsed frames, so changing the step length or a duration shifts them.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// A tenth of a second per frame: Step(5) is the half-way point of a one second tween and Step(10)
// its end.
constexpr double kTweenStep = 0.1;

class TweenTest : public test::EngineTest {
protected:
    Transform* Make(const char* name = "T") { return GameObject::Create(name)->transform(); }
    void Step(int n = 1) { Frames(n, kTweenStep); }
    // Callbacks add words here, and Joined() gives them back separated by spaces, so one
    // comparison checks both order and count.
    test::CallLog log;
};

// The default tolerance suits values in mid flight. Tests that need an exact landing pass 1e-5.
void ExpectTweenedNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TweenTest, VirtualFloatUsesOutQuadByDefault) {
    // Starting at -1, outside the 0 to 10 range, shows up a setter that was not called.
    float v = -1;
    Tween::Float(0, 10, 1, [&](float x) { v = x; });
    Step(5);
    // OutQuad at half time is 0.75, so 0 to 10 gives 7.5, where a linear ease would give 5.
    EXPECT_NEAR(v, 7.5f, 1e-3f);
    Step(5);
    EXPECT_FLOAT_EQ(v, 10);
}

TEST_F(TweenTest, MoveReadsTheStartOnItsFirstUpdateAndEndsExactly) {
    Transform* t = Make();
    Tween tw = Tween::Move(t, Vector3(10, 0, 0), 1).SetEase(Ease::Linear);
    t->SetPosition(Vector3(0, 5, 0));  // before the first update: becomes the start
    Step(5);
    // Half way from y 5 to y 0 is 2.5. A start read when the tween was created would not know
    // about the later SetPosition.
    ExpectTweenedNear(t->position(), Vector3(5, 2.5f, 0));
    Step(5);
    ExpectTweenedNear(t->position(), Vector3(10, 0, 0), 1e-5f);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, DelayedCallIgnoresTimeScaleByDefault) {
    Time::SetTimeScale(0);
    int unscaled = 0, scaled = 0;
    Tween::DelayedCall(0.5f, [&] { ++unscaled; });
    // The third argument, false, puts this call on scaled time, so it waits while the time scale
    // is 0.
    Tween::DelayedCall(
        0.5f, [&] { ++scaled; }, false);
    Step(10);
    EXPECT_EQ(unscaled, 1);
    EXPECT_EQ(scaled, 0);
    Time::SetTimeScale(1);
    // Six frames give 0.6 s of scaled time, a frame more than the 0.5 s delay, so rounding in the
    // sum cannot hold the call back.
    Step(6);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTimeStandsStill) {
    Time::SetTimeScale(0);
    Transform* a = Make();
    Transform* b = Make();
    // SetUpdate(true) moves this tween to unscaled time. The one on the next line keeps the
    // default and must not move at all.
    Tween::LocalMoveX(a, 1, 0.5f).SetUpdate(true);
    Tween::LocalMoveX(b, 1, 0.5f);
    Step(6);
    EXPECT_FLOAT_EQ(a->localPosition().x, 1);
    EXPECT_FLOAT_EQ(b->localPosition().x, 0);
}

TEST_F(TweenTest, CallbackOrderOverLoops) {
    Transform* t = Make();
    Tween::LocalMoveX(t, 1, 0.2f)
        .SetLoops(3)
        .OnStart([&] { log.Add("start"); })
        .OnStepComplete([&] { log.Add("step"); })
        .OnComplete([&] { log.Add("complete"); })
        .OnKill([&] { log.Add("kill"); });
    // Five frames are 0.5 s: two loops of 0.2 s are done and the third is half way, hence two
    // steps and no completion. The sixth frame ends the third loop and fires step, complete and
    // kill in that order. OnStart fires once for the whole tween, not once per loop.
    Step(5);
    EXPECT_EQ(log.Joined(), "start step step");
    Step(1);
    EXPECT_EQ(log.Joined(), "start step step step complete kill");
    EXPECT_FLOAT_EQ(t->localPosition().x, 1);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    int steps = 0, completes = 0;
    Tween tw = Tween::Float(0, 1, 0.2f, [](float) {})
                   .SetLoops(-1)
                   .OnStepComplete([&] { ++steps; })
                   .OnComplete([&] { ++completes; });
    Step(20);
    // 20 frames of 0.1 s are 2 s, which holds ten loops of 0.2 s.
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(tw.IsActive());
    tw.Complete();  // no effect on endless loops
    EXPECT_TRUE(tw.IsActive());
    // Even a completing kill does not call OnComplete on an endless tween, since there is no last
    // loop to finish.
    tw.Kill(true);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, YoyoEndsWhereItStartedAfterAnEvenCount) {
    Transform* t = Make();
    Tween::LocalMoveX(t, 4, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Step(5);
    EXPECT_NEAR(t->localPosition().x, 4, 1e-4f);
    Step(2);
    // 0.2 s into the 0.5 s way back, 40% of the distance is undone: 4 * (1 - 0.4) = 2.4.
    EXPECT_NEAR(t->localPosition().x, 2.4f, 1e-4f);
    Step(3);
    EXPECT_NEAR(t->localPosition().x, 0, 1e-4f);
}

TEST_F(TweenTest, KillWithAndWithoutComplete) {
    // A plain kill freezes the value where it is, 5 at half time, and reports only the kill. The
    // other two modes jump to the end value and run the update and complete callbacks first.
    struct Case {
        int mode;  // 0 Kill(), 1 Kill(true), 2 Complete()
        float x;
        const char* calls;
    };
    for (const Case c :
         {Case{0, 5, "kill"}, Case{1, 10, "update complete kill"}, Case{2, 10, "update complete kill"}}) {
        Transform* t = Make();
        log.Clear();
        Tween tw = Tween::LocalMoveX(t, 10, 1).SetEase(Ease::Linear);
        Step(5);
        // The callbacks are attached after the five steps, so the log holds just what the kill or
        // completion itself triggers.
        tw.OnUpdate([&] { log.Add("update"); }).OnComplete([&] { log.Add("complete"); }).OnKill([&] {
            log.Add("kill");
        });
        if (c.mode == 0) tw.Kill();
        if (c.mode == 1) tw.Kill(true);
        if (c.mode == 2) tw.Complete();
        EXPECT_NEAR(t->localPosition().x, c.x, 1e-4f) << c.mode;
        EXPECT_EQ(log.Joined(), c.calls) << c.mode;
        EXPECT_FALSE(tw.IsActive());
        Step(3);
        EXPECT_NEAR(t->localPosition().x, c.x, 1e-4f) << "a dead tween stays dead";
    }
}

TEST_F(TweenTest, CompleteBeforeTheFirstUpdateStillReachesARelativeEnd) {
    Transform* t = Make();
    t->SetLocalPosition(Vector3(0, 3, 0));
    // No frame has run and the delay is not over, so Complete has to read the start value itself:
    // 3 + 2 = 5. Without that read the relative end would have no base.
    Tween::LocalMoveY(t, 2, 1).SetRelative().SetDelay(5).Complete();
    EXPECT_FLOAT_EQ(t->localPosition().y, 5);
}

TEST_F(TweenTest, DeadHandlesAreNoOps) {
    Tween none;
    // Setters on an empty handle have to stay chainable and do nothing, so callers need no check
    // before using them.
    none.SetEase(Ease::InQuad).SetLoops(2).OnComplete([] {}).Kill(true);
    none.Complete();
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(static_cast<bool>(none));
    LogCapture cap;
    // A null target gives a dead handle and a logged error that names the function. It does not
    // throw or crash.
    Tween bad = Tween::Move(nullptr, Vector3::one, 1);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Move"));
}

TEST_F(TweenTest, DestroyedTargetKillsTheTween) {
    GameObject* go = GameObject::Create("Target");
    Tween tw = Tween::Move(go->transform(), Vector3(1, 0, 0), 1)
                   .OnComplete([&] { log.Add("complete"); })
                   .OnKill([&] { log.Add("kill"); });
    Step(2);
    Object::Destroy(go);
    Step(2);
    EXPECT_FALSE(tw.IsActive());
    // Losing the target counts as a kill, not as a completion, so OnComplete stays silent.
    EXPECT_EQ(log.Joined(), "kill");
}

TEST_F(TweenTest, LinkKillsOnDestroyNotOnDeactivate) {
    GameObject* owner = GameObject::Create("Owner");
    float v = 0;
    Tween tw = Tween::Float(0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear).SetLink(owner);
    Step(2);
    // Switching the linked owner off changes nothing: four frames in all bring the value to 0.4.
    owner->SetActive(false);
    Step(2);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_NEAR(v, 0.4f, 1e-4f);
    Object::Destroy(owner);
    Step(2);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_NEAR(v, 0.5f, 1e-4f);  // the frame of the destroy still ran
}

TEST_F(TweenTest, TweensRunOnWhileTheTargetIsInactive) {
    Transform* t = Make();
    Tween::LocalMoveX(t, 1, 0.5f);
    t->gameObject()->SetActive(false);
    Step(5);
    EXPECT_FLOAT_EQ(t->localPosition().x, 1);
}

TEST_F(TweenTest, DelayDefersStartValues) {
    Transform* t = Make();
    int starts = 0;
    Tween::LocalMoveY(t, 2, 0.5f).SetRelative().SetDelay(1).OnStart([&] { ++starts; });
    // Half of the delay passes before the target is moved, and the other half after it.
    Step(5);
    t->SetLocalPosition(Vector3(0, 10, 0));  // moved during the delay
    Step(5);
    // The start callback fires on the frame that uses up the 1 s delay. The start is read no
    // earlier than the move, so the relative end is 10 + 2 = 12 and not 2.
    EXPECT_EQ(starts, 1);
    Step(5);
    EXPECT_FLOAT_EQ(t->localPosition().y, 12);
}

// A yaw of y degrees gives the forward vector (sin y, 0, cos y). The half-way direction tells
// apart modes that share an end rotation: 270 degrees is reached through -45 by the short way and
// through 135 when taken literally.
struct RotateCase {
    const char* name;
    Vector3 startEuler;
    Vector3 end;
    RotateMode mode;
    bool relative;
    Vector3 midForward;  // forward at half time, linear ease
    Vector3 endEuler;
};

TEST_F(TweenTest, RotateModes) {
    const float s = std::sqrt(0.5f);
    // Turning from 10 to 190 is exactly 180 degrees, where both ways are equally short. It must go
    // forward through 100, whose sine and cosine are 0.98481 and -0.17365.
    const RotateCase cases[] = {
        {"fast takes the short way",
         {0, 0, 0},
         {0, 270, 0},
         RotateMode::Fast,
         false,
         {-s, 0, s},
         {0, 270, 0}},
        {"fast at 180 turns forward",
         {0, 10, 0},
         {0, 190, 0},
         RotateMode::Fast,
         false,
         {0.98481f, 0, -0.17365f},
         {0, 190, 0}},
        {"beyond 360 spins fully",
         {0, 0, 0},
         {0, -360, 0},
         RotateMode::FastBeyond360,
         true,
         {0, 0, -1},
         {0, 0, 0}},
        {"beyond 360 literal end",
         {0, 0, 0},
         {0, 270, 0},
         RotateMode::FastBeyond360,
         false,
         {s, 0, -s},
         {0, 270, 0}},
        {"local axis add", {0, 90, 0}, {0, 90, 0}, RotateMode::LocalAxisAdd, false, {s, 0, -s}, {0, 180, 0}},
        {"world axis add", {0, 0, 0}, {0, -180, 0}, RotateMode::WorldAxisAdd, false, {-1, 0, 0}, {0, 180, 0}},
    };
    for (const auto& c : cases) {
        Transform* t = Make(c.name);
        t->SetEulerAngles(c.startEuler);
        Tween tw = Tween::Rotate(t, c.end, 1, c.mode).SetEase(Ease::Linear).SetRelative(c.relative);
        Step(5);
        ExpectTweenedNear(t->forward(), c.midForward, 1e-3f);
        Step(5);
        // Rotations are compared by angle, since -180 and 180, or -360 and 0, are the same
        // orientation with different Euler numbers.
        EXPECT_LT(Quaternion::Angle(t->rotation(), Quaternion::Euler(c.endEuler)), 0.05f) << c.name;
    }
}

TEST_F(TweenTest, LocalRotateLeavesTheParentAlone) {
    Transform* parent = Make("P");
    parent->SetEulerAngles(Vector3(0, 90, 0));
    Transform* child = GameObject::Create("C", parent)->transform();
    Tween::LocalRotate(child, Vector3(0, 90, 0), 0.5f);
    Step(5);
    EXPECT_LT(Quaternion::Angle(child->localRotation(), Quaternion::Euler(0, 90, 0)), 0.05f);
    // The child's 90 adds to the parent's 90, so the world yaw is 180. Had the tween driven the
    // world rotation, the local yaw would end at 0.
    EXPECT_LT(Quaternion::Angle(child->rotation(), Quaternion::Euler(0, 180, 0)), 0.05f);
}

TEST_F(TweenTest, JumpReachesItsApexHalfWayAndLandsOnTheEnd) {
    Transform* t = Make();
    // The arguments after the end are height, number of hops and duration. Half way through one
    // hop the full height of 2 is added to the straight path, which gives (2, 2, 0).
    Tween::Jump(t, Vector3(4, 0, 0), 2, 1, 1).SetEase(Ease::Linear);
    Step(5);
    ExpectTweenedNear(t->position(), Vector3(2, 2, 0));
    Step(5);
    ExpectTweenedNear(t->position(), Vector3(4, 0, 0), 1e-5f);
}

TEST_F(TweenTest, JumpWithSeveralHopsAndAHeightChange) {
    Transform* t = Make();
    Tween::Jump(t, Vector3(0, 1, 0), 1, 2, 1).SetEase(Ease::Linear);
    Step(5);  // between the hops: only the eased height change remains
    // Two hops in one second meet at 0.5 s, where the arc adds nothing. The climb of 1 follows
    // OutQuad and stands at 0.75, although the tween itself is set to Linear, which would give
    // 0.5.
    EXPECT_NEAR(t->position().y, 0.75f, 1e-3f);
    Step(5);
    EXPECT_NEAR(t->position().y, 1, 1e-5f);
}

TEST_F(TweenTest, ScaleAndCustomCurve) {
    Transform* t = Make();
    Tween::Scale(t, 3, 1).SetEase(AnimationCurve::Linear(0, 0, 1, 1));
    Step(5);
    ExpectTweenedNear(t->localScale(), Vector3(2, 2, 2));
}

// A fade target that is neither a Transform nor a component: deriving from Object and implementing
// the alpha interface is enough.
struct Group final : Object, ITweenAlpha {
    float a = 1;
    float GetAlpha() const override { return a; }
    void SetAlpha(float v) override { a = v; }
};

TEST_F(TweenTest, FadeDrivesAnyAlphaTarget) {
    Group g;
    Tween::Fade(&g, 0, 1).SetEase(Ease::Linear);
    Step(5);
    EXPECT_NEAR(g.a, 0.5f, 1e-4f);
    // The fade is only half done, so one live tween is found. It is killed here before the group
    // on the stack goes out of scope.
    EXPECT_EQ(Tween::KillTarget(&g), 1);
}

TEST_F(TweenTest, KillByTarget) {
    Transform* t = Make();
    Tween a = Tween::MoveX(t, 1, 1);
    Tween b = Tween::Scale(t, 2, 1);
    EXPECT_TRUE(Tween::IsTweening(t));
    // Both tweens are finished without a single frame having run. The result is the number of
    // tweens killed.
    EXPECT_EQ(Tween::KillTarget(t, true), 2);
    EXPECT_FALSE(a.IsActive() || b.IsActive());
    EXPECT_FLOAT_EQ(t->position().x, 1);
}

// The routine reads the tween member when it starts, so the test assigns it before calling
// StartCoroutine.
class TweenWaiter : public Script {
public:
    Tween tween;
    bool resumed = false;
    Routine Wait() {
        co_await tween.WaitForCompletion();
        resumed = true;
    }
};

TEST_F(TweenTest, RoutineWaitsForCompletionOrKill) {
    for (bool kill : {false, true}) {
        auto* w = GameObject::Create("W")->AddComponent<TweenWaiter>();
        w->tween = Tween::Float(0, 1, 1, [](float) {});
        w->StartCoroutine(w->Wait());
        Step(5);
        EXPECT_FALSE(w->resumed);
        if (kill) w->tween.Kill();
        // After a kill the routine must resume within one frame. Otherwise six more frames make
        // 1.1 s, one frame past the tween's end.
        Step(kill ? 1 : 6);
        EXPECT_TRUE(w->resumed) << (kill ? "kill" : "completion");
    }
}

TEST_F(TweenTest, SequenceOrdersItsParts) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    Sequence s = Tween::Sequence();
    // Join starts with the part appended before it and adds no length here. The parts run 0 to
    // 0.5, 0.5 to 0.8 and 0.8 to 1.0, with the callback at 0.8.
    s.Append(Tween::LocalMoveX(a, 1, 0.5f).SetEase(Ease::Linear))
        .Join(Tween::LocalMoveX(b, 1, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.3f)
        .AppendCallback([&] { log.Add("callback"); })
        .Append(Tween::LocalMoveX(a, 3, 0.2f).SetEase(Ease::Linear));
    s.OnComplete([&] { log.Add("complete"); });
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    Step(5);
    EXPECT_NEAR(a->localPosition().x, 1, 1e-4f);
    EXPECT_NEAR(b->localPosition().x, 1, 1e-4f);
    Step(3);
    EXPECT_EQ(log.Joined(), "callback");
    Step(1);
    // At 0.9 s the last move is half done: 1 + (3 - 1) / 2 = 2. The sequence's own clock must run
    // evenly; under OutQuad 0.9 would become 0.99 and x would be 2.9.
    EXPECT_NEAR(a->localPosition().x, 2, 1e-3f);  // the second move starts from the first one's end
    Step(1);
    EXPECT_NEAR(a->localPosition().x, 3, 1e-4f);
    EXPECT_EQ(log.Joined(), "callback complete");
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, LoopingSequenceReplaysItsPartsAndCallbacks) {
    Transform* a = Make("A");
    Sequence s = Tween::Sequence();
    s.AppendCallback([&] { log.Add("begin"); })
        .Append(Tween::LocalMoveX(a, 1, 0.2f).SetEase(Ease::Linear).OnComplete([&] { log.Add("moved"); }))
        .AppendInterval(0.1f);
    s.SetLoops(2).OnStepComplete([&] { log.Add("lap"); }).OnComplete([&] { log.Add("done"); });
    // A lap is 0.2 + 0.1 = 0.3 s. Frame two ends the move, frame four is 0.1 s into the second
    // lap, and frame six ends both laps. The inner tween's OnComplete fires again on each lap.
    Step(2);
    EXPECT_NEAR(a->localPosition().x, 1, 1e-4f);
    Step(2);
    EXPECT_NEAR(a->localPosition().x, 0.5f, 1e-3f) << "the second lap starts the move over";
    Step(2);
    EXPECT_EQ(log.Joined(), "begin moved lap begin moved lap done");
}

TEST_F(TweenTest, SequenceCallbacksFireOncePerLapForAnyTweenAndFrameLength) {
    // Callbacks at a lap's start, between two tweens and at its end, over two laps: a position
    // rebuilt from the eased fraction may land a hair short of a callback's time.
    struct Run {
        double length;
        int calls[3] = {0, 0, 0};
        Sequence s;
    };
    // Faults are collected instead of asserted on the spot, so one failure reports how many
    // combinations went wrong.
    std::vector<std::string> wrong;
    for (const double dt : {1.0 / 60, 1.0 / 30, 0.02}) {
        std::vector<std::unique_ptr<Run>> runs;
        // Lengths run from 0.05 to 2 s, so lap ends fall both on and between frames.
        for (int k = 1; k <= 40; ++k) {
            auto r = std::make_unique<Run>();
            r->length = 0.05 * k;
            const float len = static_cast<float>(r->length);
            // The lambdas keep this raw pointer. It stays valid when the unique_ptr moves into the
            // vector, because the Run itself does not move.
            int* calls = r->calls;
            r->s = Tween::Sequence();
            r->s.AppendCallback([calls] { ++calls[0]; })
                .Append(Tween::Float(0, 1, len, nullptr))
                .AppendCallback([calls] { ++calls[1]; })
                .Append(Tween::Float(0, 1, len, nullptr))
                .AppendCallback([calls] { ++calls[2]; });
            r->s.SetLoops(2);
            runs.push_back(std::move(r));
        }
        // The longest sequence takes two laps of two 2 s tweens, 8 s in all. Nine seconds leave
        // room for every length to finish.
        for (int f = 0; f < static_cast<int>(9.0 / dt); ++f) Frames(1, dt);
        for (const auto& r : runs) {
            if (r->s.IsActive()) wrong.push_back(std::to_string(r->length) + " s at " + std::to_string(dt) + ": not done");
            for (int c = 0; c < 3; ++c)
                if (r->calls[c] != 2)
                    wrong.push_back(std::to_string(r->length) + " s at " + std::to_string(dt) + ": callback " +
                                    std::to_string(c) + " fired " + std::to_string(r->calls[c]) + " times");
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " faults, first: " << (wrong.empty() ? "" : wrong[0]);
}

TEST_F(TweenTest, TweenMadeInACallbackStartsNextFrame) {
    Transform* t = Make();
    Tween::LocalMoveX(t, 1, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        Tween::LocalMoveX(t, 3, 0.2f).SetEase(Ease::Linear);
    });
    Step(1);
    // Still 1 on the frame that made the second tween. One frame later it is half way from 1 to 3.
    EXPECT_FLOAT_EQ(t->localPosition().x, 1);
    Step(1);
    EXPECT_NEAR(t->localPosition().x, 2, 1e-4f);
}

}  // namespace
}  // namespace vorn
