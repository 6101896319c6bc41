/*
 * Coroutine tasks and their scheduler are driven here with hand-stepped time, so a delay, timeout
 * or queued resume lands on a known tick. A typical test spawns a small coroutine, which runs
 * inline up to its first real wait, then calls Step and reads the locals that the coroutine wrote
 * through references. The fixture installs its own scheduler as the current one, which Delay
 * depends on. Those locals die before the fixture's scheduler does, so a frame left waiting at the
 * end of a test must not touch them when it is destroyed.
 */
#include "engine/coro/Task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace vorn {
namespace {

// Unscaled engine time is stepped by hand; Step() is one engine frame's Tick.
class CoroTaskTest : public ::testing::Test {
protected:
    // The old scheduler is read in the initializer list, before the body replaces it, so the
    // destructor can put it back.
    CoroTaskTest() : previous_(TaskScheduler::Current()) { TaskScheduler::SetCurrent(&sched); }
    // The destructor body runs before the members go, so sched is no longer current by the time it
    // is destroyed.
    ~CoroTaskTest() override { TaskScheduler::SetCurrent(previous_); }
    // The default step of 0.25 is exact in binary, so accumulated times can be compared with
    // EXPECT_EQ without drift.
    void Step(double dt = 0.25) {
        now += dt;
        sched.Tick(now);
    }

    // Absolute time, not a delta. Coroutines hold it by const reference and so read the time of
    // the tick that resumed them.
    double now = 0;
    TaskScheduler sched;

private:
    TaskScheduler* previous_;
};

// Placed as a local in a coroutine, it counts frame teardown, whether the body ran to its end or
// the frame was destroyed while suspended.
struct DestroyCounter {
    explicit DestroyCounter(int& n) : count(n) {}
    ~DestroyCounter() { ++count; }
    int& count;
};

// Records when (engine time) a task finished, without keeping the result.
Task<void> Record(Task<void> t, std::optional<double>& at, const double& now) {
    // The by-value parameter lives in this frame, so the awaited task stays alive for the whole
    // wait. If it throws, the time stays empty.
    co_await std::move(t);
    at = now;
}

// ---- basics -------------------------------------------------------------------------------

Task<int> Count(int& runs) {
    // Counts body starts, which separates creating the task from running it.
    ++runs;
    co_return 7;
}
Task<int> CountTwice(int& runs) {
    int a = co_await Count(runs);
    int b = co_await Count(runs);
    co_return a + b;
}

// Creating the task runs nothing, and asking for its result too early throws. Spawn then runs both
// inner tasks to the end inline, because neither has anything to wait for, so no Step is needed.
TEST_F(CoroTaskTest, LazyUntilAwaitedThenCompletesSynchronously) {
    int runs = 0;
    Task<int> t = CountTwice(runs);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_THROW(t.Result(), std::logic_error);
    sched.Spawn(std::move(t));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(sched.PendingCount(), 0u);
}

Task<std::string> Fails() {
    throw std::runtime_error("no network");
    // Never reached, but the keyword makes this function a coroutine. Without it the exception
    // would leave the call itself instead of being stored and rethrown at the await.
    co_return "";
}
Task<std::string> Catches() {
    try {
        co_return co_await Fails();
    } catch (const std::exception& e) {
        co_return std::string("caught ") + e.what();
    }
}
Task<void> Store(Task<std::string> t, std::string& out) {
    out = co_await std::move(t);
}

TEST_F(CoroTaskTest, ExceptionsReachTheAwaiter) {
    std::string out;
    sched.Spawn(Store(Catches(), out));
    EXPECT_EQ(out, "caught no network");
}

// Awaiting through a reference leaves ownership with the caller, who can still read the result
// afterwards. The sum is 7 + 7 = 14 although the inner body runs once.
Task<int> Outer(Task<int>& inner) {
    int a = co_await inner;
    int b = co_await inner;  // completed: no wait, same value
    co_return a + b;
}
// Spawn takes its task by move, so this wrapper lets a test run a task and keep it. The referenced
// task must outlive the wrapper's frame.
Task<void> AwaitRef(Task<int>& t) {
    co_await t;
}

TEST_F(CoroTaskTest, ResultAndRepeatedAwaitOfACompletedTask) {
    int runs = 0;
    Task<int> inner = Count(runs);
    Task<int> outer = Outer(inner);
    sched.Spawn(AwaitRef(outer));
    EXPECT_TRUE(outer.IsCompleted());
    EXPECT_EQ(outer.Result(), 14);
    EXPECT_EQ(inner.Result(), 7);
    EXPECT_EQ(std::move(inner).Result(), 7);
    EXPECT_EQ(runs, 1);
}

// The text stays empty when the await succeeds, so an empty string after completion means no
// error.
Task<void> AwaitTwice(Task<void>& shared, std::string& error) {
    try {
        co_await shared;
    } catch (const std::logic_error& e) {
        error = e.what();
    }
}

// The first awaiter suspends because the source is not set yet. The second is refused at once
// without disturbing the first, and an empty task gives its own message.
TEST_F(CoroTaskTest, AwaitingARunningTaskTwiceIsAnError) {
    TaskCompletionSource<void> tcs;
    Task<void> shared = tcs.GetTask();
    std::string first, second, third;
    sched.Spawn(AwaitTwice(shared, first));
    sched.Spawn(AwaitTwice(shared, second));
    EXPECT_EQ(second, "a Task can be awaited only once at a time");
    Task<void> empty;
    sched.Spawn(AwaitTwice(empty, third));
    EXPECT_EQ(third, "awaited an empty Task");
    tcs.SetResult();
    Step();  // the first awaiter ends before 'shared' goes
    EXPECT_EQ(first, "");
    EXPECT_EQ(sched.PendingCount(), 0u);
}

// LIBRARIES.md bug 2: symmetric transfer is no tail call in debug/sanitizer builds.
Task<int> One() {
    co_return 1;
}
// The loops cover two ways an await can finish without waiting: a fresh task that completes while
// starting, and a task completed earlier. If either nested a call per iteration, the stack would
// grow with n.
Task<long> SumMany(int n, Task<int>& done) {
    long sum = 0;
    for (int i = 0; i < n; ++i) sum += co_await One();
    for (int i = 0; i < n; ++i) sum += co_await done;
    co_return sum;
}
Task<void> StoreLong(Task<long> t, long& out) {
    out = co_await std::move(t);
}

// A regression would show as a stack overflow, not as a failed expectation. Each loop adds 1 a
// million times, giving 2,000,000.
TEST_F(CoroTaskTest, AMillionSynchronousAwaitsDoNotGrowTheStack) {
    Task<int> done = One();
    sched.Spawn(AwaitRef(done));
    ASSERT_TRUE(done.IsCompleted());
    long sum = 0;
    sched.Spawn(StoreLong(SumMany(1'000'000, done), sum));
    EXPECT_EQ(sum, 2'000'000);
}

// ---- delays -------------------------------------------------------------------------------

struct DelayCase {
    double seconds;
    // Engine time, not elapsed time. The delay is armed at 0.25, so 0.3 seconds is due at 0.55 and
    // completes on the 0.75 tick.
    double completesAt;
};

class CoroDelayTest : public CoroTaskTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(CoroDelayTest, CompletesOnTheFirstTickAtOrAfterTheDueTime) {
    Step();  // now = 0.25
    std::optional<double> at;
    sched.Spawn(Record(Delay(GetParam().seconds), at, now));
    EXPECT_FALSE(at) << "a delay never completes inline";
    // The bound of 12 steps turns a delay that never fires into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 12 && !at; ++i) Step();
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(*at, GetParam().completesAt);
    EXPECT_EQ(sched.PendingCount(), 0u);
}

// The 0.25 row proves that a due time equal to the tick counts as reached. Zero, negative and NaN
// delays all end on the next tick; NaN needs its own row because ordered comparisons with it are
// false, so a NaN due time would never compare as reached.
INSTANTIATE_TEST_SUITE_P(Times, CoroDelayTest,
                         ::testing::Values(DelayCase{1.0, 1.25}, DelayCase{0.3, 0.75}, DelayCase{0.25, 0.5},
                                           DelayCase{0, 0.5}, DelayCase{-1, 0.5},
                                           DelayCase{std::nan(""), 0.5}));

Task<void> DelayInATick(double& armedAt, std::optional<double>& at, const double& now) {
    co_await Delay(0.25);
    armedAt = now;
    co_await Delay(0);
    at = now;
}

// The second delay is already due at 0.25 when it is armed in that tick, yet it must wait until
// 0.5. Otherwise a loop of zero delays could keep a single tick from ending.
TEST_F(CoroTaskTest, DelayArmedDuringATickFiresOnALaterTick) {
    double armedAt = 0;
    std::optional<double> at;
    sched.Spawn(DelayInATick(armedAt, at, now));
    Step();
    EXPECT_EQ(armedAt, 0.25);
    EXPECT_FALSE(at);
    Step();
    // Comparing an optional with a value also fails when it is empty, so this checks that the
    // delay fired as well as when.
    EXPECT_EQ(at, 0.5);
}

TEST_F(CoroTaskTest, DelayWithoutASchedulerFailsClearly) {
    TaskScheduler::SetCurrent(nullptr);
    std::string error;
    // The string is passed as a parameter because parameters are copied or bound into the
    // coroutine frame. Captures would stay in the lambda object, which is gone before this lazy
    // task starts.
    Task<void> t = [](std::string& e) -> Task<void> {
        try {
            co_await Delay(1);
        } catch (const std::logic_error& x) {
            e = x.what();
        }
    }(error);
    sched.Spawn(std::move(t));
    EXPECT_EQ(error, "Delay needs a current TaskScheduler");
}

// ---- combinators --------------------------------------------------------------------------

Task<void> DelayThen(double s, int& doneCount) {
    co_await Delay(s);
    ++doneCount;
}
// The frame keeps just the pointer across the delay, so the text must outlive the wait; the
// callers pass literals.
Task<void> DelayThenThrow(double s, const char* what) {
    co_await Delay(s);
    throw std::runtime_error(what);
}

// The due times are out of list order on purpose. Six steps reach 1.5, so running the tasks one
// after another, 1.75 in total, would leave the time empty.
TEST_F(CoroTaskTest, WhenAllRunsTasksTogetherAndEndsWithTheLast) {
    int done = 0;
    std::vector<Task<void>> list;
    list.push_back(DelayThen(0.5, done));
    list.push_back(DelayThen(1.0, done));
    list.push_back(DelayThen(0.25, done));
    std::optional<double> at;
    sched.Spawn(Record(WhenAll(std::move(list)), at, now));
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(done, 3);
    EXPECT_EQ(at, 1.0);  // concurrent: not 1.75
}

Task<void> Catch(Task<void> t, std::string& what) {
    try {
        co_await std::move(t);
        // Tells success apart from still waiting, which leaves the string as it was.
        what = "none";
    } catch (const std::exception& e) {
        what = e.what();
    }
}

// The task at 0.25 fails earliest in time, but the one at 0.75 comes first in the list and is the
// one reported. Nothing surfaces at 0.75, since the first task runs until 1.0.
TEST_F(CoroTaskTest, WhenAllRethrowsTheFirstFailureInListOrderAfterAllEnd) {
    int done = 0;
    std::vector<Task<void>> list;
    list.push_back(DelayThen(1.0, done));
    list.push_back(DelayThenThrow(0.75, "second"));
    list.push_back(DelayThenThrow(0.25, "third"));
    std::string what;
    sched.Spawn(Catch(WhenAll(std::move(list)), what));
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(what, "");
    Step();
    EXPECT_EQ(what, "second");
    EXPECT_EQ(done, 1);

    // An empty list completes inline, so the result is there without a Step.
    sched.Spawn(Catch(WhenAll({}), what));
    EXPECT_EQ(what, "none");
}

Task<void> StoreIndex(Task<size_t> t, std::optional<size_t>& index, std::optional<double>& at,
                      const double& now) {
    index = co_await std::move(t);
    at = now;
}

// The task at index 1 is due at 0.5 and decides the result. The one at index 0 keeps its timer and
// ends at 1.0, after the awaiter has gone on.
TEST_F(CoroTaskTest, WhenAnyGivesTheFirstToFinishAndTheOthersKeepRunning) {
    int done = 0;
    std::vector<Task<void>> list;
    list.push_back(DelayThen(1.0, done));
    list.push_back(DelayThen(0.5, done));
    std::optional<size_t> index;
    std::optional<double> at;
    sched.Spawn(StoreIndex(WhenAny(std::move(list)), index, at, now));
    Step();
    Step();
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(at, 0.5);
    EXPECT_EQ(done, 1);
    EXPECT_GT(sched.PendingCount(), 0u);
    Step();
    Step();
    EXPECT_EQ(done, 2);  // the detached loser finished
    Step();
    EXPECT_EQ(sched.PendingCount(), 0u);
}

TEST_F(CoroTaskTest, WhenAnyEdgeCases) {
    int done = 0;
    std::string what;
    // The lambda drops the index, because Catch takes a task without a value. The error for an
    // empty list arrives through the await, without a tick.
    sched.Spawn(Catch([]() -> Task<void> { co_await WhenAny({}); }(), what));
    EXPECT_EQ(what, "WhenAny needs at least one task");

    // Several finish while starting: the lowest index wins, all of them ran.
    std::vector<Task<void>> list;
    // Due at 1.0 while this test stops at 0.5, so the frame is still suspended when the scheduler
    // goes and never increments the counter.
    list.push_back(DelayThen(1, done));
    list.push_back([](int& d) -> Task<void> {
        ++d;
        co_return;
    }(done));
    list.push_back([](int& d) -> Task<void> {
        ++d;
        co_return;
    }(done));
    std::optional<size_t> index;
    std::optional<double> at;
    sched.Spawn(StoreIndex(WhenAny(std::move(list)), index, at, now));
    EXPECT_EQ(index, 1u);
    // Both immediate tasks counted, so starting the list does not stop at the first one that
    // finishes.
    EXPECT_EQ(done, 2);

    // A failing winner is rethrown; a failing loser is logged.
    LogCapture cap;
    std::vector<Task<void>> failing;
    failing.push_back(DelayThenThrow(0.25, "winner failed"));
    failing.push_back(DelayThenThrow(0.5, "loser failed"));
    // The vector is a by-value parameter, which keeps the tasks in the coroutine frame until
    // WhenAny takes them.
    sched.Spawn(Catch(
        [](std::vector<Task<void>> l) -> Task<void> { co_await WhenAny(std::move(l)); }(std::move(failing)),
        what));
    Step();
    EXPECT_EQ(what, "winner failed");
    Step();
    // The await has already ended with the winner's error, so the log is where the loser's failure
    // shows up.
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Unhandled exception in a spawned task: loser failed"));
}

Task<void> StoreBool(Task<bool> t, std::optional<bool>& out, std::optional<double>& at, const double& now) {
    out = co_await std::move(t);
    at = now;
}

struct TimeoutCase {
    double work;
    double timeout;
    bool inTime;
    // Engine time of the answer. The start is 0, so this is the smaller of work and timeout,
    // except that zero work still needs a tick and gives 0.25.
    double decidedAt;
};

class CoroTimeoutTest : public CoroTaskTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(CoroTimeoutTest, TellsWhetherTheTaskFinishedInTime) {
    const TimeoutCase& c = GetParam();
    int done = 0;
    std::optional<bool> inTime;
    std::optional<double> at;
    sched.Spawn(StoreBool(WithTimeout(DelayThen(c.work, done), c.timeout), inTime, at, now));
    // Sixteen steps reach 4.0, well past the longest work of 2.0, so a task that lost to its
    // timeout has ended before the checks.
    for (int i = 0; i < 16; ++i) Step();
    EXPECT_EQ(inTime, c.inTime);
    EXPECT_EQ(at, c.decidedAt);
    EXPECT_EQ(done, 1);  // after a timeout the task still finishes
    EXPECT_EQ(sched.PendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoroTimeoutTest,
                         ::testing::Values(TimeoutCase{0.5, 1.0, true, 0.5},
                                           TimeoutCase{2.0, 1.0, false, 1.0}, TimeoutCase{0, 1.0, true, 0.25},
                                           // Same due time: the older timer (the task's) fires first.
                                           TimeoutCase{1.0, 1.0, true, 1.0}));

// The failure at 0.25 beats the limit of 1, so it comes out of the await as an exception instead
// of a true or false answer.
TEST_F(CoroTaskTest, WithTimeoutRethrowsAFailureInTime) {
    std::string what;
    sched.Spawn(
        Catch([]() -> Task<void> { co_await WithTimeout(DelayThenThrow(0.25, "late error"), 1); }(), what));
    Step();
    EXPECT_EQ(what, "late error");
    EXPECT_EQ(sched.PendingCount(), 0u);  // the timer was disarmed
}

// ---- completion sources -------------------------------------------------------------------

Task<void> AwaitValue(Task<int> t, std::vector<int>& got) {
    got.push_back(co_await std::move(t));
}

// Each GetTask call gives a task of its own, so one source can serve several awaiters even though
// a single task accepts one at a time. Completing the source just queues the resumes, so no
// awaiter code runs inside SetResult.
TEST_F(CoroTaskTest, CompletionResumesAwaitersAtTheNextTickNotInline) {
    TaskCompletionSource<int> tcs;
    std::vector<int> got;
    sched.Spawn(AwaitValue(tcs.GetTask(), got));
    sched.Spawn(AwaitValue(tcs.GetTask(), got));
    EXPECT_FALSE(tcs.IsSet());
    tcs.SetResult(5);
    EXPECT_TRUE(tcs.IsSet());
    EXPECT_TRUE(got.empty());
    Step();
    EXPECT_EQ(got, (std::vector<int>{5, 5}));
    // A task taken after completion does not wait.
    sched.Spawn(AwaitValue(tcs.GetTask(), got));
    EXPECT_EQ(got.size(), 3u);
}

// The first completion wins: the Try form reports a later one with false, the plain form throws.
TEST_F(CoroTaskTest, CompletingTwice) {
    TaskCompletionSource<int> tcs;
    EXPECT_TRUE(tcs.TrySetResult(1));
    EXPECT_FALSE(tcs.TrySetResult(2));
    EXPECT_THROW(tcs.SetResult(3), std::logic_error);
    EXPECT_THROW(tcs.SetException(std::make_exception_ptr(std::runtime_error("x"))), std::logic_error);
    // The source is already complete here, so the different exception type shows that the null
    // argument is rejected before the state is checked.
    EXPECT_THROW(tcs.SetException(nullptr), std::invalid_argument);
    TaskCompletionSource<void> v;
    v.SetResult();
    EXPECT_FALSE(v.TrySetResult());
}

TEST_F(CoroTaskTest, ExceptionFromASourceReachesEveryAwaiter) {
    TaskCompletionSource<void> tcs;
    std::string a, b;
    sched.Spawn(Catch(tcs.GetTask(), a));
    sched.Spawn(Catch(tcs.GetTask(), b));
    tcs.SetException(std::make_exception_ptr(std::runtime_error("refused")));
    Step();
    EXPECT_EQ(a, "refused");
    EXPECT_EQ(b, "refused");
}

Task<void> NoteThread(Task<int> t, std::thread::id& where, int& value) {
    // The thread id is taken after the await and therefore names the thread that resumed the
    // coroutine, not the one that completed the source.
    value = co_await std::move(t);
    where = std::this_thread::get_id();
}

TEST_F(CoroTaskTest, CompletionFromAnotherThreadResumesOnTheMainThreadAtTick) {
    TaskCompletionSource<int> tcs;
    std::thread::id where;
    int value = 0;
    sched.Spawn(NoteThread(tcs.GetTask(), where, value));
    // The worker captures a copy of the source, and copies share one state, so completing the copy
    // completes the task awaited here.
    std::thread worker([tcs] { tcs.SetResult(99); });
    // Joining first makes the next check exact: the completion has happened, yet the value is
    // still 0 because no tick has run.
    worker.join();
    EXPECT_EQ(value, 0);
    Step();
    EXPECT_EQ(value, 99);
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST_F(CoroTaskTest, PostRunsOnTheMainThreadAtTheNextTick) {
    std::vector<std::string> log;
    std::thread::id where;
    std::thread worker([&] { sched.Post([&] { where = std::this_thread::get_id(); }); });
    // The join fixes the queue order and makes the pending count of 2 below reliable.
    worker.join();
    sched.Post([&] {
        log.push_back("first");
        // Work posted while the queue is being drained waits for the following tick, so the log
        // holds one entry after the first Step. The throw that follows does not discard it.
        sched.Post([&] { log.push_back("posted while draining"); });
        throw std::runtime_error("handler broke");
    });
    LogCapture cap;
    EXPECT_EQ(sched.PendingCount(), 2u);
    Step();
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Posted work failed: handler broke"));
    Step();
    EXPECT_EQ(log.size(), 2u);
}

// ---- fire and forget, cancellation --------------------------------------------------------

Task<void> Spawned(TaskCompletionSource<void> tcs, int& guards, bool& resumed) {
    // Lives in the frame across the wait. Together with the resumed flag it tells a finished body
    // from a frame destroyed while suspended.
    DestroyCounter g(guards);
    co_await tcs.GetTask();
    resumed = true;
    throw std::runtime_error("spawned broke");
}

// The scheduler owns the frame after Spawn, so the guard stays alive while the source is open. The
// tick resumes the body, logs its exception and releases the frame.
TEST_F(CoroTaskTest, SpawnKeepsTheFrameUntilDoneAndLogsItsFailure) {
    TaskCompletionSource<void> tcs;
    int guards = 0;
    bool resumed = false;
    LogCapture cap;
    sched.Spawn(Spawned(tcs, guards, resumed));
    EXPECT_EQ(guards, 0);
    EXPECT_EQ(sched.PendingCount(), 1u);
    tcs.SetResult();
    Step();
    EXPECT_TRUE(resumed);
    EXPECT_EQ(guards, 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Unhandled exception in a spawned task: spawned broke"));
    EXPECT_EQ(sched.PendingCount(), 0u);
}

// A plain test without the fixture, since the scheduler has to die inside the body. The counters
// are declared outside the block because tearing down the frames still writes to them.
TEST(CoroTaskSchedulerLifetime, DestroyingTheSchedulerDestroysPendingFramesWithoutResuming) {
    TaskScheduler* previous = TaskScheduler::Current();
    TaskCompletionSource<void> tcs;
    int guards = 0;
    bool resumed = false;
    int done = 0;
    {
        TaskScheduler sched;
        TaskScheduler::SetCurrent(&sched);
        sched.Spawn(Spawned(tcs, guards, resumed));
        sched.Spawn(DelayThen(5, done));
        tcs.SetResult();                      // the queued resume is dropped with the scheduler
        EXPECT_EQ(sched.PendingCount(), 4u);  // two tasks, one timer, one queued resume
    }
    // Destroying the scheduler that is current also clears the current pointer, so nothing is left
    // dangling.
    EXPECT_EQ(TaskScheduler::Current(), nullptr);
    EXPECT_EQ(guards, 1);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(done, 0);
    TaskScheduler::SetCurrent(previous);
}

TEST(CoroTaskSchedulerLifetime, LateCompletionAfterTheSchedulerIsGoneIsDropped) {
    TaskScheduler* previous = TaskScheduler::Current();
    TaskCompletionSource<int> tcs;
    std::vector<int> got;
    // Declared outside the block so that it outlives the scheduler. It is lazy and starts when the
    // holder below awaits it.
    Task<void> waiting = AwaitValue(tcs.GetTask(), got);
    {
        TaskScheduler sched;
        TaskScheduler::SetCurrent(&sched);
        // The scheduler owns just this holder. Destroying it leaves the inner task suspended on
        // the source, which sets up the late completion.
        Task<void> holder = [](Task<void>& w) -> Task<void> { co_await w; }(waiting);
        sched.Spawn(std::move(holder));
    }
    // The resume has no scheduler to go to, so the value must be dropped and not run the awaiter
    // on the worker thread.
    std::thread worker([tcs] { tcs.SetResult(1); });
    worker.join();
    EXPECT_TRUE(got.empty());
    TaskScheduler::SetCurrent(previous);
}

}  // namespace
}  // namespace vorn
