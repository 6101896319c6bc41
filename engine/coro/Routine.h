// Routine: frame-driven coroutines for behaviours, resumed by a RoutineScheduler in the frame's
// routine slots.
//   Routine Door::Open() {
//       co_await WaitForSeconds(1);             // scaled time
//       co_await nullptr;                       // next frame (same as NextFrame())
//       co_await Slide();                       // nested routine: starts now, we go on when it ends
//       co_await WaitUntil([this] { return ready; });
//   }
//   CoroutineHandle h = scheduler.Start(Open(), this, "Open");   // runs up to the first wait
//
// When a wait ends (the scheduler is ticked after Update, after each physics step and after
// rendering):
//   NextFrame / nullptr         Update slot of the next frame.
//   WaitForSeconds(t)           first Update slot of a later frame where scaled time >= time at
//                               the yield + t (within 1e-5 s); never while time stands still.
//                               t <= 0 acts as NextFrame.
//   WaitForSecondsRealtime(t)   the same on unscaled time.
//   WaitForEndOfFrame           the next EndOfFrame slot (this frame's, unless yielded inside it).
//   WaitForFixedUpdate          the next FixedUpdate slot, i.e. after the next physics step.
//   WaitUntil(p) / WaitWhile(p) p is first evaluated in the next frame's Update slot, then once
//                               per frame there; never on the frame of the yield. An exception
//                               from p is thrown at the co_await.
//   co_await Child()            the child runs at once; the parent goes on in the same tick the
//                               child ends. The child's exception is thrown at the co_await.
//   co_await handle             waits for a routine started elsewhere; none when it is not
//                               running; a wait ends in the tick (any slot) in which the other
//                               ended or was stopped, or the first tick after that.
//   co_await task               starts the Task (Task.h); when it finishes synchronously we go on
//                               at once, otherwise in the first Update slot after it completed.
//
// Stopping (Stop, StopByName, StopAll) is safe from inside any routine, also for itself: during a
// tick or a start the routine is only marked (it runs on to its next wait), and the frames are
// destroyed, with their destructors, when the outermost tick or start returns. Outside a tick
// they are destroyed at once. Destroying a routine destroys the child it is waiting for.
// An exception leaving a routine is logged as an error with the routine's name and ends it.
//
// g++ 12: see Task.h. A lambda passed to WaitUntil/WaitWhile directly inside co_await must not
// capture anything with a destructor (this is checked at compile time); bind it to a local first.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/coro/FramePool.h"
#include "engine/coro/Task.h"

namespace vorn {

class Routine;
class RoutineScheduler;
class CoroutineHandle;

struct RoutineClock {
    virtual ~RoutineClock() = default;
    virtual double ScaledTime() const = 0;
    virtual double UnscaledTime() const = 0;
    virtual long FrameCount() const = 0;
};

enum class RoutineSlot { Update, EndOfFrame, FixedUpdate };

// ---- yield instructions (only awaitable inside a Routine) ------------------------------------
// Each has a constructor on purpose: g++ 12 destroys brace-initialised aggregates twice inside
// co_await.

struct WaitForSeconds {
    template <class N>
    requires std::is_arithmetic_v<N>
    constexpr WaitForSeconds(N s) noexcept : seconds(static_cast<double>(s)) {}
    double seconds;
};

struct WaitForSecondsRealtime {
    template <class N>
    requires std::is_arithmetic_v<N>
    constexpr WaitForSecondsRealtime(N s) noexcept : seconds(static_cast<double>(s)) {}
    double seconds;
};

struct NextFrame {
    constexpr NextFrame() noexcept {}
};
struct WaitForEndOfFrame {
    constexpr WaitForEndOfFrame() noexcept {}
};
struct WaitForFixedUpdate {
    constexpr WaitForFixedUpdate() noexcept {}
};

namespace detail {
// A temporary closure whose captures have destructors is destroyed twice by g++ 12 when written
// inside co_await; lvalues, std::function and trivially copyable closures are fine.
template <class F>
inline constexpr bool kSafePredicate =
    std::is_lvalue_reference_v<F> || std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>> ||
    std::is_trivially_copyable_v<std::remove_cvref_t<F>>;

class Predicate {
public:
    template <class F>
    requires std::is_invocable_r_v < bool, std::remove_reference_t<F>
    & > explicit Predicate(F&& f) : fn_(std::forward<F>(f)) {
        static_assert(kSafePredicate<F>,
                      "bind a lambda with non-trivial captures to a named local before passing it "
                      "(g++ 12 destroys temporaries inside co_await twice)");
    }
    const std::function<bool()>& fn() const noexcept { return fn_; }

private:
    std::function<bool()> fn_;
};
}  // namespace detail

struct WaitUntil : detail::Predicate {
    template <class F>
    requires std::is_invocable_r_v < bool, std::remove_reference_t<F>
    & > WaitUntil(F&& f) : detail::Predicate(std::forward<F>(f)) {}
};

struct WaitWhile : detail::Predicate {
    template <class F>
    requires std::is_invocable_r_v < bool, std::remove_reference_t<F>
    & > WaitWhile(F&& f) : detail::Predicate(std::forward<F>(f)) {}
};

namespace detail {

struct RoutineRecord;  // scheduler bookkeeping for one started routine (Routine.cpp)

enum class RoutineWait : uint8_t {
    None,
    NextFrame,
    Seconds,
    RealSeconds,
    EndOfFrame,
    FixedUpdate,
    Until,
    Child,
    Handle,
    Task
};

struct RoutinePromise;
using RoutineFrame = std::coroutine_handle<RoutinePromise>;

class RoutineYield {
public:
    RoutineYield(RoutinePromise& p, RoutineWait kind, double seconds = 0) noexcept
        : p_(p), kind_(kind), seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineFrame) noexcept;
    void await_resume() const noexcept {}

private:
    RoutinePromise& p_;
    RoutineWait kind_;
    double seconds_;
};

class RoutinePredicateWait {
public:
    RoutinePredicateWait(RoutinePromise& p, const std::function<bool()>& fn, bool until) noexcept
        : p_(p), fn_(fn), until_(until) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineFrame) noexcept;
    void await_resume();

private:
    RoutinePromise& p_;
    const std::function<bool()>& fn_;
    bool until_;
};

class RoutineChildWait {
public:
    RoutineChildWait(RoutinePromise& p, Routine& child) noexcept : p_(p), child_(child) {}
    bool await_ready() const noexcept;
    bool await_suspend(RoutineFrame parent);
    void await_resume();

private:
    RoutinePromise& p_;
    Routine& child_;
};

class RoutineHandleWait {
public:
    RoutineHandleWait(RoutinePromise& p, std::weak_ptr<RoutineRecord> target) noexcept
        : p_(p), target_(std::move(target)) {}
    bool await_ready() const;
    void await_suspend(RoutineFrame) noexcept;
    void await_resume() noexcept;

private:
    RoutinePromise& p_;
    std::weak_ptr<RoutineRecord> target_;
};

std::coroutine_handle<> RoutineTaskFinished(void* ctx, TaskPromiseBase& finished);
bool RoutineStopRequested(const RoutinePromise& p) noexcept;

template <class T, bool Move>
class RoutineTaskWait {
public:
    RoutineTaskWait(RoutinePromise& p, std::coroutine_handle<TaskPromise<T>> task) noexcept
        : p_(p), task_(task) {}
    RoutineTaskWait(const RoutineTaskWait&) = delete;
    // A stopped routine leaves a task owned elsewhere running; it must not call back.
    ~RoutineTaskWait() {
        if (suspended_ && !task_.done() && task_.promise().notifyCtx == &p_) {
            task_.promise().notify = nullptr;
            task_.promise().notifyCtx = nullptr;
        }
    }
    bool await_ready() const {
        CheckAwaitable(task_);
        return task_.done();
    }
    bool await_suspend(RoutineFrame);
    T await_resume() { return TakeResult<T, Move>(task_.promise()); }

private:
    RoutinePromise& p_;
    std::coroutine_handle<TaskPromise<T>> task_;
    bool suspended_ = false;
};

struct RoutinePromise : PooledFrame {
    RoutineRecord* record = nullptr;  // set when started (root) or linked (child)
    RoutineFrame parent;
    RoutineFrame child;
    RoutineWait wait = RoutineWait::None;
    bool until = true;          // predicate waits: end on true (WaitUntil) or false (WaitWhile)
    bool taskFinished = false;  // RoutineWait::Task: the awaited task completed
    long frame = 0;             // frame of the yield
    uint64_t tick = 0;          // scheduler tick serial of the yield
    double wakeAt = 0;          // seconds waits
    double yieldTime = 0;
    const std::function<bool()>* predicate = nullptr;
    const std::weak_ptr<RoutineRecord>* target = nullptr;
    std::exception_ptr error;         // the routine's own failure
    std::exception_ptr pendingError;  // thrown by its predicate, rethrown at the co_await

    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() const noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    // Stamps frame, tick and times from the scheduler's clock.
    void BeginWait(RoutineWait kind, double seconds = 0) noexcept;

    RoutineYield await_transform(std::nullptr_t) noexcept { return {*this, RoutineWait::NextFrame}; }
    RoutineYield await_transform(NextFrame) noexcept { return {*this, RoutineWait::NextFrame}; }
    RoutineYield await_transform(WaitForSeconds w) noexcept {
        return {*this, RoutineWait::Seconds, w.seconds};
    }
    RoutineYield await_transform(WaitForSecondsRealtime w) noexcept {
        return {*this, RoutineWait::RealSeconds, w.seconds};
    }
    RoutineYield await_transform(WaitForEndOfFrame) noexcept { return {*this, RoutineWait::EndOfFrame}; }
    RoutineYield await_transform(WaitForFixedUpdate) noexcept { return {*this, RoutineWait::FixedUpdate}; }
    RoutinePredicateWait await_transform(const WaitUntil& w) noexcept { return {*this, w.fn(), true}; }
    RoutinePredicateWait await_transform(const WaitWhile& w) noexcept { return {*this, w.fn(), false}; }
    RoutineChildWait await_transform(Routine& child) noexcept;
    RoutineChildWait await_transform(Routine&& child) noexcept;
    RoutineHandleWait await_transform(const CoroutineHandle& handle) noexcept;
    template <class T>
    RoutineTaskWait<T, false> await_transform(Task<T>& task) noexcept {
        return {*this, TaskAccess::Handle(task)};
    }
    template <class T>
    RoutineTaskWait<T, true> await_transform(Task<T>&& task) noexcept {
        return {*this, TaskAccess::Handle(task)};
    }
};

template <class T, bool Move>
bool RoutineTaskWait<T, Move>::await_suspend(RoutineFrame) {
    auto& tp = task_.promise();
    tp.notify = &RoutineTaskFinished;
    tp.notifyCtx = &p_;
    p_.taskFinished = false;
    p_.BeginWait(RoutineWait::Task);
    if (!StartOrJoin(task_, tp)) return suspended_ = true;
    // Finished synchronously: go on now, unless the routine was stopped meanwhile.
    p_.wait = RoutineWait::None;
    return RoutineStopRequested(p_);
}

}  // namespace detail

// The return type of a routine coroutine. Lazy and move-only; hand it to RoutineScheduler::Start
// or co_await it from another routine.
class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;

    Routine() noexcept = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const noexcept { return static_cast<bool>(h_); }

private:
    friend promise_type;
    friend class RoutineScheduler;
    friend class detail::RoutineChildWait;
    explicit Routine(detail::RoutineFrame h) noexcept : h_(h) {}
    void Reset() noexcept {
        if (h_) std::exchange(h_, {}).destroy();
    }

    detail::RoutineFrame h_;
};

// Weak handle to a started routine (what StartCoroutine returns). Copyable; default is null.
class CoroutineHandle {
public:
    CoroutineHandle() noexcept = default;
    // False for null, finished, failed and stopped routines (also once Stop was asked for).
    bool IsRunning() const;
    bool IsNull() const noexcept { return !started_; }

private:
    friend class RoutineScheduler;
    friend struct detail::RoutinePromise;
    explicit CoroutineHandle(std::weak_ptr<detail::RoutineRecord> r) noexcept
        : record_(std::move(r)), started_(true) {}

    std::weak_ptr<detail::RoutineRecord> record_;
    bool started_ = false;
};

// Owns and resumes routines. Main-thread only. Destroying it destroys every routine frame.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const RoutineClock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait, then returns. The handle of a routine that ended
    // during that run (or of an empty Routine) is not running. owner only groups routines.
    CoroutineHandle Start(Routine routine, const void* owner, std::string_view name = {});
    // No effect for null, finished or foreign handles.
    void Stop(const CoroutineHandle& handle);
    // The earliest started running routine of owner with this name; false when none (an empty
    // name matches nothing: unnamed routines are stopped by handle or StopAll).
    bool StopByName(const void* owner, std::string_view name);
    void StopAll(const void* owner);

    void Tick(RoutineSlot slot);

    size_t RunningCount() const;
    size_t RunningCount(const void* owner) const;

    const RoutineClock& clock() const noexcept { return clock_; }

private:
    friend struct detail::RoutinePromise;

    using RecordPtr = std::shared_ptr<detail::RoutineRecord>;
    enum class Pass { Start, Slot, HandlesOnly };

    void Advance(detail::RoutineRecord& r, RoutineSlot slot, Pass pass);
    bool Ready(detail::RoutinePromise& p, RoutineSlot slot, Pass pass);
    void Finish(detail::RoutineRecord& r);
    void MarkStopped(detail::RoutineRecord& r);
    void Sweep();

    const RoutineClock& clock_;
    std::vector<RecordPtr> records_;  // in start order
    std::vector<RecordPtr> dead_;
    uint64_t tick_ = 0;
    int depth_ = 0;  // ticks and starts on the stack; frames are destroyed only at 0
    bool ended_ = false;
    bool sweeping_ = false;
    bool ticking_ = false;
    bool closing_ = false;
};

}  // namespace vorn
