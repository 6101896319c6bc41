/*
 * Drives a RoutineScheduler by hand and checks when routines resume, how they end and what they
 * allocate. Each test starts coroutines through the scheduler; the fixture then moves a fake clock
 * and ticks the slots in a fixed order, while the coroutine bodies write to logs, counters and
 * Resume lists that the test compares. The coroutines mostly hold references to the test's locals,
 * so a routine whose frame still touches them on destruction has to end or be stopped before the
 * test returns. The global new and delete are replaced for the whole program, but count only
 * between the points where a test switches counting on and off.
 */
#include "engine/coro/Routine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"

// Counts allocations on the thread that asks for it, so one test can show that waiting routines
// allocate nothing per frame. Everything else passes straight through to malloc.
namespace {
// Both counters are constant-initialised, so operator new can read them even when it runs during
// static initialisation. Being per thread, they ignore what other threads allocate meanwhile.
thread_local bool t_countAllocations = false;
thread_local long t_allocations = 0;
void* CountedAlloc(std::size_t n) {
    if (t_countAllocations) ++t_allocations;
    // malloc(0) may return null, which would look like an exhausted heap here, so a request for
    // zero bytes asks for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) {
    return CountedAlloc(n);
}
void* operator new[](std::size_t n) {
    return CountedAlloc(n);
}
// The nothrow forms do not go through CountedAlloc: its bad_alloc would leave a noexcept function
// and end the program. They hand malloc's null to the caller instead.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (t_countAllocations) ++t_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (t_countAllocations) ++t_allocations;
    return std::malloc(n ? n : 1);
}
// The replaced forms of new return malloc memory, so the delete forms must end in free. The sized
// ones ignore the size, which free does not need.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace vorn {
namespace {

// ---- fixture ------------------------------------------------------------------------------

struct FakeClock final : RoutineClock {
    // The scheduler reads time only through the overrides, so a test moves time by writing these
    // fields. scale is not visible to the scheduler; Frame() applies it when it advances scaled.
    double scaled = 0, unscaled = 0, scale = 1;
    long frame = 0;
    double ScaledTime() const override { return scaled; }
    double UnscaledTime() const override { return unscaled; }
    long FrameCount() const override { return frame; }
};

// Where a routine went on: the frame number together with the slot being ticked. The defaulted
// comparison lets a test check both with one EXPECT_EQ.
struct Resume {
    long frame;
    RoutineSlot slot;
    bool operator==(const Resume&) const = default;
};

const char* SlotName(RoutineSlot s) {
    switch (s) {
        case RoutineSlot::Update:
            return "Update";
        case RoutineSlot::EndOfFrame:
            return "EndOfFrame";
        case RoutineSlot::FixedUpdate:
            return "FixedUpdate";
    }
    // Reached only by a value outside the three enumerators. With no default case in the switch, a
    // compiler can warn when a new slot has no name here.
    return "?";
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it must
// stay in the namespace of Resume.
void PrintTo(const Resume& r, std::ostream* os) {
    *os << "frame " << r.frame << " " << SlotName(r.slot);
}

// Frame 0 begins "inside Update": tests start routines, then call FinishFrame(). Later frames
// run one fixed step, the Update slot and the EndOfFrame slot, like the engine loop.
class CoroRoutineTest : public ::testing::Test {
protected:
    // Records the slot before ticking, because routines call Now() from inside sched.Tick and
    // would otherwise report the previous slot.
    void Tick(RoutineSlot s) {
        slot = s;
        sched.Tick(s);
    }
    void FinishFrame() {
        Tick(RoutineSlot::Update);
        Tick(RoutineSlot::EndOfFrame);
    }
    // Advances the clock before the first tick, so routines resumed in this frame already see its
    // time. The default step of 0.25 is exact in binary: four frames add up to exactly 1.0, which
    // lets the timed cases name an exact frame.
    void Frame(double dt = 0.25, int fixedSteps = 1) {
        ++clock.frame;
        clock.unscaled += dt;
        clock.scaled += dt * clock.scale;
        slot = RoutineSlot::Update;  // scripts' Update runs outside the scheduler
        for (int i = 0; i < fixedSteps; ++i) Tick(RoutineSlot::FixedUpdate);
        FinishFrame();
    }
    Resume Now() const { return {clock.frame, slot}; }

    // Must stay above sched, which is built from it: members are constructed in declaration order
    // and destroyed in reverse, so the clock outlives the scheduler.
    FakeClock clock;
    RoutineSlot slot = RoutineSlot::Update;
    RoutineScheduler sched{clock};
};

// Proves that a coroutine frame was destroyed: as a local of the body, it raises the counter when
// the body ends or when a suspended frame is destroyed. It keeps a reference, so the counter must
// outlive the frame.
struct Guard {
    explicit Guard(int& n) : count(n) {}
    ~Guard() { ++count; }
    int& count;
};

// ---- first run and wait instructions ------------------------------------------------------

Routine Steps(std::vector<std::string>& log) {
    log.push_back("a");
    co_await nullptr;
    log.push_back("b");
    co_await NextFrame();
    log.push_back("c");
}

// Start itself runs the body up to its first wait, so "a" is there before any tick. "b" follows in
// frame 1 and "c" in frame 2, where the body also ends and the handle stops reporting it as
// running.
TEST_F(CoroRoutineTest, StartRunsToTheFirstWaitThenOneStepPerFrame) {
    std::vector<std::string> log;
    CoroutineHandle h = sched.Start(Steps(log), this, "Steps");
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(h.IsRunning());
    FinishFrame();  // yielded in frame 0: not resumed before the next frame
    EXPECT_EQ(log.size(), 1u);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(sched.RunningCount(), 0u);
}

struct WaitCase {
    const char* name;
    double timeScale;
    // Builds the routine around a callback that records the resume. The lambdas in the case list
    // only forward to a coroutine function and are not coroutines themselves, so no suspended
    // frame depends on a lambda object.
    std::function<Routine(std::function<void()>)> make;
    long frame;  // first resume; -1: never within 60 frames
    RoutineSlot slot;
};

// The callback is taken by value here and in the routines below, so the coroutine frame holds its
// own copy and does not depend on the caller's object while suspended.
Routine AwaitNull(std::function<void()> mark) {
    co_await nullptr;
    mark();
}
Routine AwaitNextFrame(std::function<void()> mark) {
    co_await NextFrame();
    mark();
}
Routine AwaitEndOfFrame(std::function<void()> mark) {
    co_await WaitForEndOfFrame();
    mark();
}
Routine AwaitFixed(std::function<void()> mark) {
    co_await WaitForFixedUpdate();
    mark();
}
Routine AwaitSeconds(double s, std::function<void()> mark) {
    co_await WaitForSeconds(s);
    mark();
}
Routine AwaitRealtime(double s, std::function<void()> mark) {
    co_await WaitForSecondsRealtime(s);
    mark();
}

class CoroWaitTest : public CoroRoutineTest, public ::testing::WithParamInterface<WaitCase> {};

// Runs each case for 60 frames, far beyond the latest expected resume, so that a second resume
// would show as well. One second at scale 1 needs 4 frames of 0.25; at scale 0.5 scaled time gains
// 0.125 a frame and needs 8, while the realtime wait still takes 4. At scale 0 a scaled wait of
// one second stays pending, which the RunningCount of 1 confirms, yet a wait of zero seconds still
// ends in frame 1.
TEST_P(CoroWaitTest, ResumesInTheDocumentedSlot) {
    const WaitCase& c = GetParam();
    clock.scale = c.timeScale;
    std::vector<Resume> resumes;
    std::function<void()> mark = [&] { resumes.push_back(Now()); };
    sched.Start(c.make(mark), this);
    ASSERT_TRUE(resumes.empty()) << "resumed inside Start";
    FinishFrame();
    for (int i = 0; i < 60; ++i) Frame();
    if (c.frame < 0) {
        EXPECT_TRUE(resumes.empty());
        EXPECT_EQ(sched.RunningCount(), 1u);
    } else {
        ASSERT_EQ(resumes.size(), 1u);
        EXPECT_EQ(resumes[0], (Resume{c.frame, c.slot}));
    }
}

// Frames are 0.25 s of real time; scaled time advances by 0.25 * timeScale.
INSTANTIATE_TEST_SUITE_P(
    Slots, CoroWaitTest,
    ::testing::Values(
        WaitCase{"Null", 1, AwaitNull, 1, RoutineSlot::Update},
        WaitCase{"NextFrame", 1, AwaitNextFrame, 1, RoutineSlot::Update},
        WaitCase{"EndOfFrameSameFrame", 1, AwaitEndOfFrame, 0, RoutineSlot::EndOfFrame},
        WaitCase{"FixedAfterNextStep", 1, AwaitFixed, 1, RoutineSlot::FixedUpdate},
        WaitCase{"Seconds", 1, [](auto m) { return AwaitSeconds(1, m); }, 4, RoutineSlot::Update},
        WaitCase{"SecondsZeroIsNextFrame", 1, [](auto m) { return AwaitSeconds(0, m); }, 1,
                 RoutineSlot::Update},
        WaitCase{"SecondsNegativeIsNextFrame", 1, [](auto m) { return AwaitSeconds(-3, m); }, 1,
                 RoutineSlot::Update},
        WaitCase{"SecondsHalfScale", 0.5, [](auto m) { return AwaitSeconds(1, m); }, 8, RoutineSlot::Update},
        WaitCase{"SecondsFrozen", 0, [](auto m) { return AwaitSeconds(1, m); }, -1, RoutineSlot::Update},
        WaitCase{"SecondsZeroFrozen", 0, [](auto m) { return AwaitSeconds(0, m); }, 1, RoutineSlot::Update},
        WaitCase{"Realtime", 1, [](auto m) { return AwaitRealtime(1, m); }, 4, RoutineSlot::Update},
        WaitCase{"RealtimeHalfScale", 0.5, [](auto m) { return AwaitRealtime(1, m); }, 4,
                 RoutineSlot::Update},
        WaitCase{"RealtimeFrozen", 0, [](auto m) { return AwaitRealtime(1, m); }, 4, RoutineSlot::Update}),
    [](const auto& info) { return std::string(info.param.name); });

Routine EveryEndOfFrame(int& count) {
    for (;;) {
        co_await WaitForEndOfFrame();
        ++count;
    }
}

// The routine waits again while the EndOfFrame slot is still being ticked. Were that new wait
// served by the same tick, the endless loop would never let the tick return. One resume in frame 0
// and one in each of five more frames give 6.
TEST_F(CoroRoutineTest, EndOfFrameYieldedInsideTheSlotWaitsForTheNextFrame) {
    int count = 0;
    sched.Start(EveryEndOfFrame(count), this);
    FinishFrame();
    EXPECT_EQ(count, 1);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(count, 6);
}

Routine EveryFixedStep(int& count) {
    for (;;) {
        co_await WaitForFixedUpdate();
        ++count;
    }
}

// The count follows the steps and not the frames: with 3, 0, 1 and 2 steps it reads 3, 3, 4 and 6.
// Frame 0 contributes nothing because FinishFrame has no fixed step.
TEST_F(CoroRoutineTest, FixedUpdateWaitResumesOncePerPhysicsStep) {
    int count = 0;
    sched.Start(EveryFixedStep(count), this);
    FinishFrame();
    const int steps[] = {3, 0, 1, 2};  // 0..N steps per frame
    int expected = 0;
    for (int n : steps) {
        Frame(0.25, n);
        expected += n;
        EXPECT_EQ(count, expected);
    }
    sched.StopAll(this);
}

// 0.1f widened to double is slightly more than 0.1, so ten frames sum to just over 1 and the wait
// must end in frame 10. Comparing with a rounded-up deadline or counting from a later start would
// slip to frame 11.
TEST_F(CoroRoutineTest, SecondsAddUpOverFloatFramesWithoutLosingAFrame) {
    std::vector<Resume> resumes;
    std::function<void()> mark = [&] { resumes.push_back(Now()); };
    sched.Start(AwaitSeconds(1.0f, mark), this);
    FinishFrame();
    for (int i = 0; i < 20; ++i) Frame(static_cast<double>(0.1f));
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_EQ(resumes[0].frame, 10);
}

// ---- predicates ---------------------------------------------------------------------------

Routine UntilFlag(const bool& flag, int& calls, std::vector<Resume>& out, const CoroRoutineTest* t,
                  std::function<Resume()> now) {
    // The predicate is a named local, so it lives in the coroutine frame across the suspension and
    // WaitUntil receives an lvalue. It refers to the test's flag, so a change made between frames
    // is seen at the next evaluation.
    auto pred = [&flag, &calls] {
        ++calls;
        return flag;
    };
    co_await WaitUntil(pred);
    out.push_back(now());
}

Routine WhileFlag(const bool& flag, int& calls, std::vector<Resume>& out, const CoroRoutineTest* t,
                  std::function<Resume()> now) {
    auto pred = [&flag, &calls] {
        ++calls;
        return flag;
    };
    co_await WaitWhile(pred);
    out.push_back(now());
}

struct PredicateCase {
    const char* name;
    bool until;
};

// The parameter picks WaitUntil or WaitWhile. The two release on opposite values, so the tests
// derive the flag from until: the waiting value is !until and the releasing value is until.
class CoroPredicateTest : public CoroRoutineTest, public ::testing::WithParamInterface<PredicateCase> {};

// The counter shows when the predicate is called, not just when the wait ends: 0 calls in frame 0,
// one each in frames 1 and 2, and a third in frame 3, which sees the released flag and resumes the
// routine in that same slot.
TEST_P(CoroPredicateTest, FirstEvaluatedNextFrameThenOncePerUpdateSlot) {
    const bool until = GetParam().until;
    bool flag = !until;  // waiting
    int calls = 0;
    std::vector<Resume> out;
    std::function<Resume()> now = [this] { return Now(); };
    // Both coroutine functions have the same signature, so the conditional yields one plain
    // function pointer.
    auto make = until ? UntilFlag : WhileFlag;
    sched.Start(make(flag, calls, out, this, now), this);
    FinishFrame();
    EXPECT_EQ(calls, 0) << "evaluated on the frame of the yield";
    Frame();
    Frame();
    EXPECT_EQ(calls, 2);
    flag = until;  // released
    EXPECT_TRUE(out.empty());
    Frame();
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (Resume{3, RoutineSlot::Update}));
}

// A condition that already holds does not let the routine go on inside Start or in frame 0; the
// first evaluation, and with it the resume, comes in frame 1.
TEST_P(CoroPredicateTest, AlreadyTrueStillWaitsForTheNextFrame) {
    const bool until = GetParam().until;
    bool flag = until;
    int calls = 0;
    std::vector<Resume> out;
    std::function<Resume()> now = [this] { return Now(); };
    auto make = until ? UntilFlag : WhileFlag;
    sched.Start(make(flag, calls, out, this, now), this);
    FinishFrame();
    EXPECT_TRUE(out.empty());
    Frame();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].frame, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CoroPredicateTest,
                         ::testing::Values(PredicateCase{"Until", true}, PredicateCase{"While", false}),
                         [](const auto& info) { return std::string(info.param.name); });

Routine PredicateThrows(std::string& caught) {
    // The explicit bool return type is needed because a lambda that only throws would deduce void.
    // The predicate runs in a later tick, but its exception comes out of this co_await, so the
    // next line is skipped and the exception passes to the awaiting parent.
    co_await WaitUntil([]() -> bool { throw std::runtime_error("bad predicate"); });
    caught = "no";
}
Routine CatchPredicate(std::string& caught) {
    try {
        co_await PredicateThrows(caught);
    } catch (const std::exception& e) {
        caught = e.what();
    }
}

TEST_F(CoroRoutineTest, PredicateExceptionIsThrownAtTheAwait) {
    std::string caught;
    sched.Start(CatchPredicate(caught), this);
    FinishFrame();
    Frame();
    EXPECT_EQ(caught, "bad predicate");
    EXPECT_EQ(sched.RunningCount(), 0u);
}

// The compile-time guard against g++ 12's double destruction of temporaries inside co_await.
struct NonTrivialCapture {
    // The string gives the type a non-trivial destructor, which is what makes a temporary of it
    // unacceptable as a predicate.
    std::string s;
    bool operator()() const { return true; }
};
// A reference type stands for an lvalue predicate, which the await expression does not destroy, so
// the same type that is refused by value passes here. A std::function by value and a lambda
// without captures are accepted too.
static_assert(detail::kSafePredicate<NonTrivialCapture&>);
static_assert(detail::kSafePredicate<std::function<bool()>>);
static_assert(!detail::kSafePredicate<NonTrivialCapture>);
static_assert(detail::kSafePredicate<decltype([] { return true; })>);

// ---- nesting ------------------------------------------------------------------------------

Routine Child(std::vector<std::string>& log, std::function<Resume()> now, int& guards) {
    Guard g(guards);
    log.push_back("child start");
    co_await nullptr;
    co_await nullptr;
    Resume r = now();
    log.push_back("child end f" + std::to_string(r.frame) + " " + SlotName(r.slot));
}
Routine Parent(std::vector<std::string>& log, std::function<Resume()> now, int& guards) {
    Guard g(guards);
    log.push_back("parent start");
    co_await Child(log, now, guards);
    Resume r = now();
    log.push_back("parent after f" + std::to_string(r.frame) + " " + SlotName(r.slot));
    // Keeps the parent alive after the child has ended, so the test can see the child's guard
    // released while the parent's is still held.
    co_await WaitForSeconds(100);
}

// Both "start" entries appear inside Start, as awaiting a child runs it at once. When the child
// ends in frame 2 the parent goes on in the same Update tick instead of losing a frame. The guard
// count is then 1 for the child's frame, and reaches 2 once Stop destroys the parent's.
TEST_F(CoroRoutineTest, NestedChildStartsAtOnceAndParentGoesOnInTheSameTick) {
    std::vector<std::string> log;
    int guards = 0;
    std::function<Resume()> now = [this] { return Now(); };
    CoroutineHandle h = sched.Start(Parent(log, now, guards), this);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    FinishFrame();
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end f2 Update",
                                             "parent after f2 Update"}));
    EXPECT_EQ(guards, 1);  // the child's frame is gone
    EXPECT_EQ(sched.RunningCount(), 1u);
    sched.Stop(h);
    EXPECT_EQ(guards, 2);
}

// Stops the parent in frame 1, while the child is still at its second wait. Both guards must be
// released by that one call, and the log stays at its two "start" entries in later frames.
TEST_F(CoroRoutineTest, StoppingTheParentDestroysTheWaitingChild) {
    std::vector<std::string> log;
    int guards = 0;
    std::function<Resume()> now = [this] { return Now(); };
    CoroutineHandle h = sched.Start(Parent(log, now, guards), this);
    FinishFrame();
    Frame();
    sched.Stop(h);  // outside a tick: destroyed at once, child first
    EXPECT_EQ(guards, 2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(sched.RunningCount(), 0u);
    Frame();
    Frame();
    EXPECT_EQ(log.size(), 2u);  // nothing resumed after the stop
}

Routine Empty() {
    co_return;
}
Routine ManyEmptyChildren(int n, int& done) {
    for (int i = 0; i < n; ++i) co_await Empty();
    done = n;
}

// The whole loop runs inside Start, without a tick. If each finished child resumed its parent
// through a nested call, a million of them would exhaust the stack.
TEST_F(CoroRoutineTest, ChildrenThatEndAtOnceDoNotGrowTheStack) {
    int done = 0;
    sched.Start(ManyEmptyChildren(1'000'000, done), this);
    EXPECT_EQ(done, 1'000'000);
}

Routine ThrowingChild() {
    co_await nullptr;
    throw std::runtime_error("child broke");
}
Routine CatchingParent(std::string& caught) {
    try {
        co_await ThrowingChild();
    } catch (const std::exception& e) {
        caught = e.what();
    }
}

// An exception the parent catches counts as handled, so it must not also reach the log as an
// error. The capture is created before Start so that nothing logged on the way is missed.
TEST_F(CoroRoutineTest, ChildExceptionIsThrownIntoTheParent) {
    std::string caught;
    LogCapture cap;
    sched.Start(CatchingParent(caught), this);
    FinishFrame();
    Frame();
    EXPECT_EQ(caught, "child broke");
    EXPECT_FALSE(cap.Contains(LogLevel::Error, "child broke"));
}

// ---- waiting for other routines -----------------------------------------------------------

Routine WaitFor(CoroutineHandle other, std::function<void()> mark) {
    co_await other;
    mark();
}
Routine Frames(int n) {
    for (int i = 0; i < n; ++i) co_await nullptr;
}

// No frame is run here: both marks must be made inside Start, because a finished handle and a
// default-constructed one have nothing left to wait for.
TEST_F(CoroRoutineTest, WaitingForAFinishedOrNullHandleIsNoWait) {
    CoroutineHandle finished = sched.Start(Empty(), this);
    ASSERT_FALSE(finished.IsRunning());
    int marks = 0;
    std::function<void()> mark = [&] { ++marks; };
    sched.Start(WaitFor(finished, mark), this);
    sched.Start(WaitFor(CoroutineHandle{}, mark), this);
    EXPECT_EQ(marks, 2);
}

// The other routine ends in frame 2 after two waits, and the waiter must resume in that Update
// tick, not in frame 3.
TEST_F(CoroRoutineTest, WaiterGoesOnInTheTickTheOtherRoutineEnds) {
    CoroutineHandle other = sched.Start(Frames(2), this);
    std::vector<Resume> out;
    std::function<void()> mark = [&] { out.push_back(Now()); };
    sched.Start(WaitFor(other, mark), this);
    FinishFrame();
    Frame();
    EXPECT_TRUE(out.empty());
    Frame();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (Resume{2, RoutineSlot::Update}));
}

// Stop only ends the wait; it does not run the waiter from inside the call. The mark is therefore
// still 0 right after Stop and becomes 1 in the next frame.
TEST_F(CoroRoutineTest, StoppingTheOtherRoutineEndsTheWait) {
    CoroutineHandle other = sched.Start(Frames(100), this);
    int marks = 0;
    std::function<void()> mark = [&] { ++marks; };
    sched.Start(WaitFor(other, mark), this);
    FinishFrame();
    sched.Stop(other);
    EXPECT_EQ(marks, 0);
    Frame();
    EXPECT_EQ(marks, 1);
}

// Takes a pointer because the handle exists only once Start has returned. The first wait gives the
// test time to store it before *self is read in frame 1.
Routine WaitForSelf(CoroutineHandle* self) {
    co_await nullptr;
    co_await *self;
}

TEST_F(CoroRoutineTest, WaitingForItselfFailsClearly) {
    LogCapture cap;
    CoroutineHandle h;
    h = sched.Start(WaitForSelf(&h), this, "Selfish");
    FinishFrame();
    Frame();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Routine 'Selfish' failed: a routine cannot wait for itself"));
    EXPECT_FALSE(h.IsRunning());
}

// ---- stopping -----------------------------------------------------------------------------

struct Owner {
    RoutineScheduler& sched;
    int& guards;
    std::vector<std::string>& log;

    Routine Stopper() {
        Guard g(guards);
        co_await nullptr;
        log.push_back("stopper runs");
        // Stops the very routine that is running. Its frame cannot be destroyed under the
        // executing body, so the code goes on to the next co_await and is dropped there; the
        // "never" entry must not appear.
        sched.StopAll(this);
        log.push_back("stopper goes on to its next wait");
        co_await nullptr;
        log.push_back("never");
    }
    Routine Idle() {
        Guard g(guards);
        for (;;) co_await nullptr;
    }
};

// Starts the stopper between two idle routines of the same owner, so the stop hits a neighbour on
// each side of it during the tick. The three frames of a are released by the end of frame 1, while
// b keeps its routine.
TEST_F(CoroRoutineTest, StopAllFromInsideTheOwnersOwnRoutine) {
    int guards = 0;
    std::vector<std::string> log;
    Owner a{sched, guards, log};
    Owner b{sched, guards, log};
    sched.Start(a.Idle(), &a);
    sched.Start(a.Stopper(), &a);
    sched.Start(a.Idle(), &a);
    sched.Start(b.Idle(), &b);
    FinishFrame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"stopper runs", "stopper goes on to its next wait"}));
    EXPECT_EQ(guards, 3);
    EXPECT_EQ(sched.RunningCount(&a), 0u);
    EXPECT_EQ(sched.RunningCount(&b), 1u);
    Frame();
    EXPECT_EQ(log.size(), 2u);
    sched.StopAll(&b);  // its frame refers to this test's locals
    EXPECT_EQ(guards, 4);
}

// An owner that is destroyed while its own routine runs (its destructor stops its routines).
struct Doomed {
    RoutineScheduler& sched;
    int& guards;
    ~Doomed() { sched.StopAll(this); }
    // Only things that survive the owner are used after the delete: destroyOwner is a parameter
    // held in the coroutine frame, and the guard is bound to the test's counter itself rather than
    // to the member naming it.
    Routine Run(std::function<void()> destroyOwner) {
        Guard g(guards);
        co_await nullptr;
        destroyOwner();  // 'this' is gone from here on
        co_await nullptr;
    }
};

// The chain runs inside one tick: the routine deletes its owner, the destructor calls StopAll, and
// control returns to the routine's body. The frame must survive until its next wait and then be
// destroyed exactly once, hence a guard count of 1.
TEST_F(CoroRoutineTest, OwnerDestroyedDuringItsOwnResume) {
    int guards = 0;
    auto* d = new Doomed{sched, guards};
    std::function<void()> destroy = [&] { delete d; };
    sched.Start(d->Run(destroy), d);
    FinishFrame();
    Frame();
    EXPECT_EQ(guards, 1);
    EXPECT_EQ(sched.RunningCount(), 0u);
}

Routine StopSelf(RoutineScheduler& s, CoroutineHandle* self, int& guards, int& after) {
    Guard g(guards);
    co_await nullptr;
    s.Stop(*self);
    ++after;
    co_await nullptr;
    ++after;
}

// The first increment after Stop still happens, because the body keeps running to its next wait;
// the second does not, so after stays at 1.
TEST_F(CoroRoutineTest, RoutineStoppingItselfRunsToItsNextWaitOnly) {
    int guards = 0, after = 0;
    CoroutineHandle h;
    h = sched.Start(StopSelf(sched, &h, guards, after), this);
    FinishFrame();
    Frame();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(guards, 1);
    EXPECT_FALSE(h.IsRunning());
}

// Owner and name both have to match: the call stops first and leaves second, which has the same
// name, and other, which belongs to b. Of the three routines of a, two remain.
TEST_F(CoroRoutineTest, StopByNameStopsTheFirstStartedOfThatName) {
    int guardsA = 0, guardsB = 0;
    std::vector<std::string> log;
    Owner a{sched, guardsA, log};
    Owner b{sched, guardsB, log};
    CoroutineHandle first = sched.Start(a.Idle(), &a, "Idle");
    CoroutineHandle second = sched.Start(a.Idle(), &a, "Idle");
    CoroutineHandle unnamed = sched.Start(a.Idle(), &a);
    CoroutineHandle other = sched.Start(b.Idle(), &b, "Idle");
    EXPECT_TRUE(sched.StopByName(&a, "Idle"));
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    EXPECT_TRUE(other.IsRunning());
    EXPECT_FALSE(sched.StopByName(&a, ""));
    EXPECT_FALSE(sched.StopByName(&a, "Missing"));
    EXPECT_TRUE(unnamed.IsRunning());
    EXPECT_EQ(sched.RunningCount(&a), 2u);
    sched.StopAll(&a);
    sched.StopAll(&b);
    EXPECT_EQ(guardsA + guardsB, 4);
}

// The handle is declared outside the scope and is asked after its scheduler has gone, when it must
// report a routine that no longer runs. The counter is outside too, because the guards write to it
// while the scheduler is being destroyed.
TEST_F(CoroRoutineTest, DestroyingTheSchedulerDestroysEveryFrame) {
    int guards = 0;
    std::vector<std::string> log;
    CoroutineHandle h;
    {
        RoutineScheduler local(clock);
        Owner a{local, guards, log};
        h = local.Start(a.Idle(), &a);
        local.Start(a.Idle(), &a);
    }
    EXPECT_EQ(guards, 2);
    EXPECT_FALSE(h.IsRunning());
}

// ---- failures -----------------------------------------------------------------------------

Routine Boom(bool atOnce) {
    // The co_await makes this function a coroutine even when atOnce is true and the wait is
    // skipped, so both cases throw from a coroutine body.
    if (!atOnce) co_await nullptr;
    throw std::runtime_error("kaboom");
}

// Covers a failure inside Start and one inside a later tick. In both, the exception stays within
// the scheduler, is logged exactly once and leaves a handle that is not running.
TEST_F(CoroRoutineTest, ThrowingRoutineIsLoggedWithItsNameAndEnded) {
    for (bool atOnce : {true, false}) {
        LogCapture cap;
        CoroutineHandle h = sched.Start(Boom(atOnce), this, "Boom");
        FinishFrame();
        Frame();
        EXPECT_EQ(cap.Count("Routine 'Boom' failed: kaboom"), 1) << atOnce;
        EXPECT_FALSE(h.IsRunning());
        EXPECT_EQ(sched.RunningCount(), 0u);
    }
}

TEST_F(CoroRoutineTest, EmptyRoutineIsRefused) {
    LogCapture cap;
    Routine r = Empty();
    // Moving hands the coroutine to the new object and leaves r empty, which is what Start then
    // receives. The result must be a null handle, not just a finished one.
    Routine moved = std::move(r);
    CoroutineHandle h = sched.Start(std::move(r), this, "Gone");
    EXPECT_TRUE(h.IsNull());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Routine 'Gone' not started"));
}

// ---- scheduling details -------------------------------------------------------------------

Routine Spawner(RoutineScheduler& s, std::vector<std::string>& log, std::function<Resume()> now) {
    co_await nullptr;
    log.push_back("spawner f" + std::to_string(now().frame));
    // Captures now by value because Spawner ends right after Start, and its frame, with the
    // parameter in it, is gone when the callback runs. The log belongs to the test, so a reference
    // is enough.
    std::function<void()> mark = [&log, now] { log.push_back("spawned f" + std::to_string(now().frame)); };
    s.Start(AwaitNull(mark), nullptr);
}

// The new routine first waits during frame 1's Update tick. That tick must not pick it up again,
// so it resumes in frame 2.
TEST_F(CoroRoutineTest, RoutineStartedDuringATickWaitsForItsOwnNextFrame) {
    std::vector<std::string> log;
    std::function<Resume()> now = [this] { return Now(); };
    sched.Start(Spawner(sched, log, now), this);
    FinishFrame();
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"spawner f1", "spawned f2"}));
}

// One routine for each kind of wait. The 1000-second waits cannot end in the test that uses them,
// as its 101 frames cover only 25.25 seconds.
Routine Waiting(int kind) {
    switch (kind) {
        case 0:
            co_await WaitForSeconds(1000);
            break;
        case 1:
            co_await WaitForSecondsRealtime(1000);
            break;
        case 2:
            co_await WaitUntil([] { return false; });
            break;
        case 3:
            for (;;) co_await nullptr;
        case 4:
            for (;;) co_await WaitForEndOfFrame();
        default:
            for (;;) co_await WaitForFixedUpdate();
    }
}

// 120 routines over six kinds give 20 of each. One full frame runs before counting starts, so that
// storage set up on first use is not counted, and no test macro stands inside the counted stretch
// because it could allocate itself.
TEST_F(CoroRoutineTest, WaitingRoutinesAllocateNothingPerFrame) {
    for (int i = 0; i < 120; ++i) sched.Start(Waiting(i % 6), this);
    FinishFrame();
    Frame();
    t_allocations = 0;
    t_countAllocations = true;
    for (int i = 0; i < 100; ++i) Frame();
    t_countAllocations = false;
    EXPECT_EQ(t_allocations, 0);
    EXPECT_EQ(sched.RunningCount(), 120u);
}

Routine Step(int& n) {
    ++n;
    co_await nullptr;
    ++n;
}
Task<int> Twice(int v) {
    co_return v * 2;
}
// Each level adds 4 to n: two from Step and two from the task. Depth 2 therefore adds 12, and with
// 0.25-second frames it ends in the ninth frame after Start: three half-second waits of two
// frames, then one frame for each Step on the way out.
Routine Jump(int& n, int depth) {
    co_await WaitForSeconds(0.5);
    if (depth > 0) co_await Jump(n, depth - 1);
    co_await Step(n);
    n += co_await Twice(1);
}

// Routines started in steady frames (a footstep, a jump) reuse the frames and records of routines
// that ended before: after the first round nothing goes to the heap.
TEST_F(CoroRoutineTest, StartingRoutinesAgainAllocatesNothing) {
    int n = 0;
    // Counts over the whole life of the routines: starting, stopping, nested children, tasks and
    // the frames until they end. Twenty frames are enough for the deepest jump. Counting is
    // switched off before the return, so the checks that follow are not included.
    auto round = [&](bool count) {
        t_allocations = 0;
        t_countAllocations = count;
        for (int i = 0; i < 40; ++i) {
            CoroutineHandle h = sched.Start(Jump(n, i % 3), this, i % 2 ? "PerformJump" : "");
            if (i % 5 == 0) sched.Stop(h);
        }
        for (int f = 0; f < 20; ++f) Frame();
        t_countAllocations = false;
        return t_allocations;
    };
    // The uncounted first round fills the storage that the second one reuses. Of 40 routines 8 are
    // stopped at once; the other 32 (11, 11 and 10 of depths 0, 1 and 2) add 44 + 88 + 120 = 252,
    // so n must read 504 after two identical rounds.
    round(false);
    EXPECT_EQ(sched.RunningCount(), 0u);
    const int afterFirst = n;
    EXPECT_EQ(round(true), 0);
    EXPECT_EQ(n, 2 * afterFirst);
    EXPECT_EQ(sched.RunningCount(), 0u);
}

// Eighty characters are more than common small-string buffers hold, so a name cut short on the way
// would show in the logged message. The 79-character tail must not match either, as StopByName
// compares the whole name.
TEST_F(CoroRoutineTest, LongRoutineNamesAreKept) {
    const std::string name(80, 'n');
    LogCapture cap;
    sched.Start(Boom(true), this, name);
    EXPECT_EQ(cap.Count("Routine '" + name + "' failed: kaboom"), 1);
    int guards = 0;
    std::vector<std::string> log;
    Owner a{sched, guards, log};
    sched.Start(a.Idle(), &a, name);
    EXPECT_FALSE(sched.StopByName(&a, name.substr(1)));
    EXPECT_TRUE(sched.StopByName(&a, name));
}

// ---- tasks inside routines ----------------------------------------------------------------

class CoroRoutineTaskTest : public CoroRoutineTest {
protected:
    // Makes tasks the current scheduler for the length of one test and puts the earlier one back
    // afterwards. sched belongs to the base class and is destroyed after tasks, so the routines
    // here finish or are stopped before the test ends.
    CoroRoutineTaskTest() : previous(TaskScheduler::Current()) { TaskScheduler::SetCurrent(&tasks); }
    ~CoroRoutineTaskTest() override { TaskScheduler::SetCurrent(previous); }
    // The engine ticks tasks before Update, so the routine slot sees completions of this frame.
    void TaskFrame() {
        ++clock.frame;
        clock.unscaled += 0.25;
        clock.scaled += 0.25;
        tasks.Tick(clock.unscaled);
        FinishFrame();
    }

    TaskScheduler tasks;
    TaskScheduler* previous;
};

Task<int> Ready(int v) {
    co_return v;
}
Task<int> Later(TaskCompletionSource<int> tcs) {
    // co_await binds tighter than the multiplication, so this doubles the awaited value: 21
    // becomes 42.
    co_return co_await tcs.GetTask() * 2;
}

Routine UseTasks(TaskCompletionSource<int> tcs, std::vector<std::string>& log, std::function<Resume()> now) {
    int a = co_await Ready(1);
    log.push_back("ready " + std::to_string(a) + " f" + std::to_string(now().frame));
    int b = co_await Later(tcs);
    Resume r = now();
    log.push_back("later " + std::to_string(b) + " f" + std::to_string(r.frame) + " " + SlotName(r.slot));
}

// The result is set in frame 1 after that frame's task tick. Running the slots again in frame 1
// must therefore change nothing; frame 2 ticks the tasks first, which completes Later, and its
// Update slot then resumes the routine with 42.
TEST_F(CoroRoutineTaskTest, TaskResultReachesTheRoutineInTheUpdateSlot) {
    TaskCompletionSource<int> tcs;
    std::vector<std::string> log;
    std::function<Resume()> now = [this] { return Now(); };
    sched.Start(UseTasks(tcs, log, now), this);
    EXPECT_EQ(log, (std::vector<std::string>{"ready 1 f0"}));  // completed at once: no wait
    FinishFrame();
    TaskFrame();
    tcs.SetResult(21);  // during frame 1: the task sees it at frame 2's Tick
    FinishFrame();
    EXPECT_EQ(log.size(), 1u);
    TaskFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"ready 1 f0", "later 42 f2 Update"}));
}

// Throws only after a wait, so the failure arrives through a task that was pending and not through
// one that had failed by the time it was awaited.
Task<void> FailLater(TaskCompletionSource<void> tcs) {
    co_await tcs.GetTask();
    throw std::runtime_error("service down");
}
Routine CatchTask(TaskCompletionSource<void> tcs, std::string& caught) {
    try {
        co_await FailLater(tcs);
    } catch (const std::exception& e) {
        caught = e.what();
    }
}

TEST_F(CoroRoutineTaskTest, TaskExceptionIsThrownIntoTheRoutine) {
    TaskCompletionSource<void> tcs;
    std::string caught;
    sched.Start(CatchTask(tcs, caught), this);
    tcs.SetResult();
    TaskFrame();
    EXPECT_EQ(caught, "service down");
}

Task<void> Guarded(TaskCompletionSource<void> tcs, int& guards) {
    Guard g(guards);
    co_await tcs.GetTask();
}
Routine AwaitGuarded(TaskCompletionSource<void> tcs, int& guards) {
    Guard g(guards);
    co_await Guarded(tcs, guards);
}

// The count of 2 is one guard in the routine's frame and one in the frame of the task it awaits.
// Setting the result afterwards must find no waiter to resume, and no task may stay pending.
TEST_F(CoroRoutineTaskTest, StoppingARoutineDestroysTheTaskItAwaits) {
    TaskCompletionSource<void> tcs;
    int guards = 0;
    CoroutineHandle h = sched.Start(AwaitGuarded(tcs, guards), this);
    sched.Stop(h);
    EXPECT_EQ(guards, 2);
    tcs.SetResult();  // nobody left to resume
    TaskFrame();
    EXPECT_EQ(tasks.PendingCount(), 0u);
}

Task<int> FromSource(TaskCompletionSource<int> tcs) {
    co_return co_await tcs.GetTask();
}
// Takes the task by reference and awaits it as an lvalue, so the task object stays with its owner
// when this frame is destroyed.
Task<void> AwaitInto(Task<int>& t, std::vector<int>& got) {
    got.push_back(co_await t);
}
Routine AwaitMemberDirectly(Task<int>& t, std::vector<int>& got) {
    got.push_back(co_await t);
}
Routine AwaitMemberThroughATask(Task<int>& t, std::vector<int>& got) {
    co_await AwaitInto(t, got);
}

// A task owned elsewhere (say a behaviour's member) outlives a stopped routine that awaited it:
// the awaiters detach, and the task can be awaited again.
TEST_F(CoroRoutineTaskTest, StoppedAwaitersDetachFromATaskOwnedElsewhere) {
    using Make = Routine (*)(Task<int>&, std::vector<int>&);
    // The first awaiter is stopped once when it awaits the task directly and once when another
    // task stands between them. Exactly one 3 in got shows that the second awaiter received the
    // result and the stopped one was not resumed.
    for (Make first : {Make(AwaitMemberDirectly), Make(AwaitMemberThroughATask)}) {
        TaskCompletionSource<int> tcs;
        Task<int> member = FromSource(tcs);
        std::vector<int> got;
        CoroutineHandle h = sched.Start(first(member, got), this);
        sched.Stop(h);
        sched.Start(AwaitMemberDirectly(member, got), this);
        tcs.SetResult(3);
        TaskFrame();
        EXPECT_EQ(got, (std::vector<int>{3}));
    }
}

}  // namespace
}  // namespace vorn
