// Task: lazy async/await for services. Everything a Task waits on resumes it on the main thread.
//   Task<int> LoadCount() { co_await Delay(0.5); co_return 3; }
//   Task<void> Boot() { int n = co_await LoadCount(); ... }
//   TaskScheduler::Current()->Spawn(Boot());          // fire and forget; a failure is logged
//   TaskCompletionSource<int> tcs;                     // completed from any thread:
//   std::thread([tcs] { tcs.SetResult(4); }).detach(); // awaiters resume at the next Tick
//
// Rules:
// - A Task runs nothing until it is awaited or spawned, and has one awaiter at a time. A Task must
//   outlive the frames awaiting it; a frame destroyed while awaiting detaches from the Task.
// - TaskScheduler::Tick (once per frame, on the main thread) runs posted work and fires Delays.
// - g++ 12 destroys twice the members of a lambda or of a brace-initialised aggregate written as a
//   temporary inside a co_await expression. Bind such values to a named local first:
//   `auto fn = [s] {...}; co_await Run(fn);`. Every awaitable type here has a constructor, so
//   `co_await WhenAll(std::move(list))` and friends are safe.
// - A coroutine lambda must not capture (its captures die with the closure); use a free function
//   and pass state as parameters by value.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/coro/FramePool.h"

namespace vorn {

template <class T = void>
class Task;
class TaskScheduler;

namespace detail {

struct TaskPromiseBase;
// Called instead of resuming a continuation when a task started by a scheduler finishes.
// Returns the coroutine to transfer to (or noop).
using TaskNotify = std::coroutine_handle<> (*)(void* ctx, TaskPromiseBase& finished);

struct TaskPromiseBase : PooledFrame {
    std::coroutine_handle<> continuation;
    TaskNotify notify = nullptr;
    void* notifyCtx = nullptr;
    std::exception_ptr error;
    bool started = false;
    bool inlineRun = false;  // true while StartInline is on the stack for this frame

    struct FinalAwaiter {
        FinalAwaiter() noexcept {}
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            return h.promise().Finish();
        }
        void await_resume() const noexcept {}
    };

    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    std::coroutine_handle<> Finish() noexcept {
        // Finished synchronously inside StartInline: return there, the starter goes on inline.
        if (inlineRun) return std::noop_coroutine();
        if (notify) return notify(notifyCtx, *this);
        if (continuation) return continuation;
        return std::noop_coroutine();
    }
};

// Runs a task until its first suspension. Returns true when it has already finished; its
// continuation is then not resumed and the caller goes on inline. Symmetric transfer is no tail
// call in unoptimised and sanitizer builds, so long synchronous chains must stay flat this way.
inline bool StartInline(std::coroutine_handle<> h, TaskPromiseBase& p) {
    p.started = true;
    p.inlineRun = true;
    h.resume();
    p.inlineRun = false;
    return h.done();
}

// "what()" of an exception, for log lines.
std::string DescribeException(const std::exception_ptr& e);

template <class T>
using ValueOf = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class U = T>
    requires std::is_convertible_v<U&&, T>
    void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

// A running task has one awaiter at a time. One whose awaiter went away (its frame was destroyed)
// may be awaited again.
template <class T>
void CheckAwaitable(std::coroutine_handle<TaskPromise<T>> h) {
    if (!h) throw std::logic_error("awaited an empty Task");
    const auto& p = h.promise();
    if (!h.done() && p.started && (p.continuation || p.notify))
        throw std::logic_error("a Task can be awaited only once at a time");
}

// Starts the task, or joins it when it already runs without an awaiter. True when it finished
// synchronously.
inline bool StartOrJoin(std::coroutine_handle<> h, TaskPromiseBase& p) {
    if (p.started) return h.done();
    return StartInline(h, p);
}

template <class T, bool Move>
T TakeResult(TaskPromise<T>& p) {
    if (p.error) std::rethrow_exception(p.error);
    if constexpr (!std::is_void_v<T>) {
        if constexpr (Move)
            return std::move(*p.value);
        else
            return *p.value;
    }
}

template <class T, bool Move>
class TaskAwaiter {
public:
    explicit TaskAwaiter(std::coroutine_handle<TaskPromise<T>> task) noexcept : h_(task) {}
    TaskAwaiter(const TaskAwaiter&) = delete;
    // The awaiting frame is being destroyed while the task (owned elsewhere) still runs: detach,
    // so the task finishing later does not resume a dead frame.
    ~TaskAwaiter() {
        if (suspended_ && !h_.done()) h_.promise().continuation = {};
    }
    bool await_ready() const {
        CheckAwaitable(h_);
        return h_.done();
    }
    bool await_suspend(std::coroutine_handle<> awaiting) noexcept {
        auto& p = h_.promise();
        p.continuation = awaiting;
        suspended_ = !StartOrJoin(h_, p);
        return suspended_;
    }
    T await_resume() { return TakeResult<T, Move>(h_.promise()); }

private:
    std::coroutine_handle<TaskPromise<T>> h_;
    bool suspended_ = false;
};

// Frame access for the schedulers and routine awaiters.
struct TaskAccess {
    template <class T>
    static std::coroutine_handle<TaskPromise<T>> Handle(const Task<T>& t) noexcept {
        return t.h_;
    }
    template <class T>
    static std::coroutine_handle<TaskPromise<T>> Release(Task<T>& t) noexcept {
        return std::exchange(t.h_, {});
    }
};

// Main-thread queue; shared with completion sources so that a late completion from another thread
// after the scheduler is gone is dropped instead of touching freed memory.
struct MainQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
    bool closed = false;

    // False when closed: the caller drops fn.
    bool Push(std::function<void()>& fn) {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed) return false;
        items.push_back(std::move(fn));
        return true;
    }
};

struct TimerNode;

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    static_assert(!std::is_reference_v<T>, "Task<T&> is not supported; return a pointer");
    using promise_type = detail::TaskPromise<T>;

    Task() noexcept = default;
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    // False for a default-constructed or moved-from Task.
    bool Valid() const noexcept { return static_cast<bool>(h_); }
    bool IsCompleted() const noexcept { return h_ && h_.done(); }

    // After completion only (std::logic_error otherwise); rethrows the task's exception.
    T Result() const& {
        CheckCompleted();
        return detail::TakeResult<T, false>(h_.promise());
    }
    T Result() && {
        CheckCompleted();
        return detail::TakeResult<T, true>(h_.promise());
    }

    auto operator co_await() & noexcept { return detail::TaskAwaiter<T, false>(h_); }
    auto operator co_await() && noexcept { return detail::TaskAwaiter<T, true>(h_); }

private:
    friend promise_type;
    friend struct detail::TaskAccess;
    explicit Task(std::coroutine_handle<promise_type> h) noexcept : h_(h) {}
    void CheckCompleted() const {
        if (!IsCompleted()) throw std::logic_error("Task result read before the task completed");
    }
    void Reset() noexcept {
        if (h_) std::exchange(h_, {}).destroy();
    }

    std::coroutine_handle<promise_type> h_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// One per engine runtime. Main-thread only, except Post, which any thread may call.
class TaskScheduler {
public:
    TaskScheduler();
    // Closes the queue (later posts are dropped) and destroys spawned frames without resuming them.
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // The scheduler free functions (Delay, completion sources) use. Not owned.
    static TaskScheduler* Current() noexcept;
    static void SetCurrent(TaskScheduler* scheduler) noexcept;

    // Runs fn on the main thread during a later Tick. Work posted while a Tick drains the queue
    // runs in the next Tick. An exception thrown by fn is logged. Another thread may post only
    // while this scheduler surely lives; work finishing at an unknown time should complete a
    // TaskCompletionSource instead (late completions are dropped safely).
    void Post(std::function<void()> fn);

    // Once per frame on the main thread: drains the queue, then fires the Delays due at
    // unscaledNow (oldest due first). Time never goes back: a smaller value is ignored.
    void Tick(double unscaledNow);
    double Now() const noexcept { return now_; }

    // Fire and forget: starts the task now (it runs up to its first suspension), keeps its frame
    // until it finishes and logs an exception it ends with as an error. Its result is discarded.
    template <class T>
    void Spawn(Task<T> task) {
        auto h = detail::TaskAccess::Release(task);
        if (h) Adopt(h, h.promise());
    }

    // Zero when idle: queued callbacks + armed Delays + spawned tasks still running.
    size_t PendingCount() const;

private:
    friend struct detail::TimerNode;
    friend std::shared_ptr<detail::MainQueue> QueueOf(TaskScheduler& s);

    struct Spawned {
        std::coroutine_handle<> frame;
        detail::TaskPromiseBase* promise;
        bool done;
    };

    void Adopt(std::coroutine_handle<> frame, detail::TaskPromiseBase& promise);
    static std::coroutine_handle<> SpawnFinished(void* ctx, detail::TaskPromiseBase& p);
    void DestroyFinished();
    void FireTimers();
    void AddTimer(detail::TimerNode* node);
    void RemoveTimer(detail::TimerNode* node);

    std::shared_ptr<detail::MainQueue> queue_;
    std::vector<std::function<void()>> batch_;
    std::vector<detail::TimerNode*> timers_;
    std::vector<Spawned> spawned_;
    std::vector<Spawned> finished_;
    double now_ = 0.0;
    uint64_t tick_ = 0;      // Delays armed during Tick n fire from Tick n+1 on
    uint64_t timerSeq_ = 0;  // ties between equal due times go to the older Delay
    bool ticking_ = false;
    bool closing_ = false;
};

// The shared main-thread queue of a scheduler (for completion sources).
std::shared_ptr<detail::MainQueue> QueueOf(TaskScheduler& s);

// Completes on the first Tick of the current scheduler at or after Now() + seconds (unscaled
// engine time, so headless runs are deterministic). Counted from when it is first awaited; zero,
// negative or NaN seconds mean the next Tick. A Delay armed during a Tick fires on a later one. Throws
// std::logic_error without a scheduler.
Task<void> Delay(double seconds);

// Starts every task at once and completes when all have finished. Then rethrows the exception
// of the first failed task in list order, if any. An empty list completes at once.
Task<void> WhenAll(std::vector<Task<void>> tasks);

// Starts every task (in list order) and completes with the index of the first to finish; when
// several finish while starting, the lowest index wins. Rethrows the winner's exception. The
// other tasks keep running detached on the current scheduler (their failures are logged).
// An empty list fails with std::invalid_argument.
Task<size_t> WhenAny(std::vector<Task<void>> tasks);

// True when task finished within seconds (see Delay), false on timeout; a failure within time
// is rethrown. After a timeout the task keeps running detached, as in WhenAny.
Task<bool> WithTimeout(Task<void> task, double seconds);

namespace detail {

// One suspended awaiter of a completion source. 'cancelled' is read and written on the main
// thread only (by the posted resume and by the awaiter's destructor).
struct SourceWaiter {
    SourceWaiter(std::coroutine_handle<> h, std::shared_ptr<MainQueue> q) : frame(h), queue(std::move(q)) {}
    std::coroutine_handle<> frame;
    std::shared_ptr<MainQueue> queue;
    bool cancelled = false;
};

template <class T>
struct SourceState {
    std::mutex mutex;
    bool set = false;
    std::optional<ValueOf<T>> value;
    std::exception_ptr error;
    std::vector<std::shared_ptr<SourceWaiter>> waiters;

    template <class Store>
    bool Complete(Store&& store) {
        std::vector<std::shared_ptr<SourceWaiter>> woken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (set) return false;
            store(*this);
            set = true;
            woken.swap(waiters);
        }
        // Never inline: the completing code may hold locks or be on another thread.
        for (auto& w : woken) {
            std::function<void()> resume = [w] {
                if (w->cancelled) return;
                w->cancelled = true;
                w->frame.resume();
            };
            w->queue->Push(resume);
        }
        return true;
    }
};

template <class T>
class SourceAwaiter {
public:
    explicit SourceAwaiter(std::shared_ptr<SourceState<T>> state) : state_(std::move(state)) {}
    SourceAwaiter(SourceAwaiter&&) = default;
    ~SourceAwaiter() {
        if (!node_) return;
        node_->cancelled = true;
        std::lock_guard<std::mutex> lock(state_->mutex);
        auto& ws = state_->waiters;
        for (size_t i = 0; i < ws.size(); ++i)
            if (ws[i] == node_) {
                ws.erase(ws.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }

    bool await_ready() {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (state_->set) return true;
        }
        if (!TaskScheduler::Current())
            throw std::logic_error("awaiting a TaskCompletionSource needs a current TaskScheduler");
        return false;
    }
    bool await_suspend(std::coroutine_handle<> h) {
        node_ = std::make_shared<SourceWaiter>(h, QueueOf(*TaskScheduler::Current()));
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->set) return false;  // completed by another thread meanwhile
        state_->waiters.push_back(node_);
        return true;
    }
    T await_resume() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return *state_->value;
    }

private:
    std::shared_ptr<SourceState<T>> state_;
    std::shared_ptr<SourceWaiter> node_;
};

template <class T>
Task<T> AwaitSource(std::shared_ptr<SourceState<T>> state) {
    co_return co_await SourceAwaiter<T>(std::move(state));
}
inline Task<void> AwaitSourceVoid(std::shared_ptr<SourceState<void>> state) {
    co_await SourceAwaiter<void>(std::move(state));
}

}  // namespace detail

// The producer side of a Task. Copies share one source (it is a handle, hence the const
// completion calls), so a copy can go to the thread that completes it. Completing never resumes inline:
// awaiters resume during the next Tick of their scheduler, on the main thread. Value types must be copyable
// (each awaiter gets a copy).
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<detail::SourceState<T>>()) {}

    // Each call gives a new Task, so any number of awaiters can wait for one source.
    // A Task taken after completion completes at once when awaited.
    Task<T> GetTask() const {
        if constexpr (std::is_void_v<T>)
            return detail::AwaitSourceVoid(state_);
        else
            return detail::AwaitSource<T>(state_);
    }

    bool IsSet() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->set;
    }

    // SetResult/SetException throw std::logic_error when already completed; the Try forms
    // return false instead.
    template <class U = T>
    requires(!std::is_void_v<T> && std::is_convertible_v<U&&, T>) bool TrySetResult(U&& value) const {
        return state_->Complete([&](detail::SourceState<T>& s) { s.value.emplace(std::forward<U>(value)); });
    }
    bool TrySetResult() const requires std::is_void_v<T> {
        return state_->Complete([](detail::SourceState<T>& s) { s.value.emplace(); });
    }
    template <class U = T>
    requires(!std::is_void_v<T> && std::is_convertible_v<U&&, T>) void SetResult(U&& value) const {
        if (!TrySetResult(std::forward<U>(value))) ThrowAlreadySet();
    }
    void SetResult() const requires std::is_void_v<T> {
        if (!TrySetResult()) ThrowAlreadySet();
    }
    bool TrySetException(std::exception_ptr e) const {
        if (!e) throw std::invalid_argument("TaskCompletionSource::SetException needs an exception");
        return state_->Complete([&](detail::SourceState<T>& s) { s.error = std::move(e); });
    }
    void SetException(std::exception_ptr e) const {
        if (!TrySetException(std::move(e))) ThrowAlreadySet();
    }

private:
    [[noreturn]] static void ThrowAlreadySet() {
        throw std::logic_error("TaskCompletionSource is already completed");
    }
    std::shared_ptr<detail::SourceState<T>> state_;
};

}  // namespace vorn
