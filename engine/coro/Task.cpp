/*
 * Drives coroutine tasks from a per-frame Tick. A waiting coroutine leaves a callback in the
 * locked queue or a TimerNode in timers_, and Tick runs the queue first, then resumes due timers.
 * A task that ends after suspending calls its promise's notify hook, through which WhenAll counts
 * finishers, WhenAny picks one and the scheduler marks a spawned frame done. That frame is still
 * in its final suspension then, so DestroyFinished frees it later. SetCurrent must come before a
 * Delay or WithTimeout is awaited.
 */
#include "engine/coro/Task.h"

#include <limits>

#include "engine/core/Log.h"

namespace vorn {

namespace {
std::atomic<TaskScheduler*> g_currentScheduler{nullptr};
// Engine time is a sum of float frame deltas; see Routine.cpp.
constexpr double kDueEpsilon = 1e-5;
// Marks "no index yet" for the winner in AnyAwaiter and the best timer in FireTimers.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

void LogFailure(const detail::TaskPromiseBase& p) {
    if (p.error) Log::Error("Unhandled exception in a spawned task: " + detail::DescribeException(p.error));
}
}  // namespace

namespace detail {

std::string DescribeException(const std::exception_ptr& e) {
    if (!e) return "no exception";
    try {
        // Rethrowing is how the stored exception's type is recovered; a thrown int, for example,
        // ends in the catch-all below.
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The awaiter inside Delay: an armed timer of one scheduler.
struct TimerNode {
    explicit TimerNode(double s) noexcept : seconds(s) {}
    TimerNode(const TimerNode&) = delete;
    TimerNode& operator=(const TimerNode&) = delete;
    // Runs when the Delay frame is destroyed early too, so timers_ keeps no pointer into a freed
    // frame. A fired timer has a null scheduler and skips the removal.
    ~TimerNode() {
        if (scheduler) scheduler->RemoveTimer(this);
    }

    bool await_ready() const {
        if (!TaskScheduler::Current()) throw std::logic_error("Delay needs a current TaskScheduler");
        return false;
    }
    void await_suspend(std::coroutine_handle<> h) {
        frame = h;
        TaskScheduler* s = TaskScheduler::Current();
        // The comparison is false for NaN as well as for negatives. With now_ at 2.0, 0.5 gives
        // due 2.5, while -1 or NaN gives 2.0.
        due = s->now_ + (seconds > 0 ? seconds : 0.0);
        s->AddTimer(this);
    }
    void await_resume() const noexcept {}

    double seconds;
    double due = 0;
    uint64_t seq = 0;
    uint64_t tick = 0;
    TaskScheduler* scheduler = nullptr;  // set while armed
    std::coroutine_handle<> frame;
};

// Starts every task; resumes the awaiting frame when all have finished.
class AllAwaiter {
public:
    explicit AllAwaiter(std::vector<Task<void>>& tasks) noexcept : tasks_(tasks) {}
    AllAwaiter(const AllAwaiter&) = delete;
    ~AllAwaiter() {
        for (auto& t : tasks_) {
            auto h = TaskAccess::Handle(t);
            // The context check leaves alone a hook that someone else has installed since.
            if (h && h.promise().notifyCtx == this) {
                h.promise().notify = nullptr;
                h.promise().notifyCtx = nullptr;
            }
        }
    }

    bool await_ready() const {
        // No early exit: each handle is checked before any task starts, so a bad entry throws with
        // nothing half started. An empty list gives true.
        bool all = true;
        for (auto& t : tasks_) {
            auto h = TaskAccess::Handle(t);
            CheckAwaitable(h);
            all = all && h.done();
        }
        return all;
    }
    bool await_suspend(std::coroutine_handle<> waiting) noexcept {
        waiting_ = waiting;
        for (auto& t : tasks_) {
            auto h = TaskAccess::Handle(t);
            if (h.done()) continue;
            auto& p = h.promise();
            p.notify = &OneDone;
            p.notifyCtx = this;
            // A task that finishes inside this call returns through inlineRun and never reaches
            // OneDone, so it must not be counted. With three tasks and one finishing at once,
            // remaining_ is 2 and the second OneDone resumes the waiting frame.
            if (!StartOrJoin(h, p)) ++remaining_;
        }
        return remaining_ > 0;
    }
    void await_resume() const noexcept {}

private:
    static std::coroutine_handle<> OneDone(void* ctx, TaskPromiseBase&) {
        auto* self = static_cast<AllAwaiter*>(ctx);
        // The finishing task transfers to the returned handle; noop gives control back to whoever
        // resumed that task.
        return --self->remaining_ == 0 ? self->waiting_ : std::noop_coroutine();
    }

    std::vector<Task<void>>& tasks_;
    std::coroutine_handle<> waiting_;
    size_t remaining_ = 0;
};

// Starts every task; resumes the awaiting frame with the index of the first to finish.
class AnyAwaiter {
public:
    explicit AnyAwaiter(std::vector<Task<void>>& tasks) noexcept : tasks_(tasks) {}
    AnyAwaiter(const AnyAwaiter&) = delete;
    // The losers live on; they must not call back into this awaiter once it is gone.
    ~AnyAwaiter() {
        for (auto& t : tasks_) {
            auto h = TaskAccess::Handle(t);
            if (h && h.promise().notifyCtx == this) {
                h.promise().notify = nullptr;
                h.promise().notifyCtx = nullptr;
            }
        }
    }

    bool await_ready() {
        // A separate pass, so an invalid entry throws even when an earlier task has already
        // completed.
        for (size_t i = 0; i < tasks_.size(); ++i) CheckAwaitable(TaskAccess::Handle(tasks_[i]));
        for (size_t i = 0; i < tasks_.size(); ++i)
            if (tasks_[i].IsCompleted()) {
                // The remaining tasks may not have been started yet; DetachLosers passes them to
                // Spawn, which starts them.
                winner_ = i;
                return true;
            }
        return false;
    }
    bool await_suspend(std::coroutine_handle<> waiting) noexcept {
        waiting_ = waiting;
        for (size_t i = 0; i < tasks_.size(); ++i) {
            auto h = TaskAccess::Handle(tasks_[i]);
            auto& p = h.promise();
            p.notify = &OneDone;
            p.notifyCtx = this;
            // The loop goes on after a winner is found, so later tasks still start. If tasks 1 and
            // 2 both finish here, winner_ stays 1 and the awaiting frame continues without
            // suspending.
            if (StartOrJoin(h, p) && winner_ == kNone) winner_ = i;
        }
        return winner_ == kNone;
    }
    size_t await_resume() const noexcept { return winner_; }

private:
    static std::coroutine_handle<> OneDone(void* ctx, TaskPromiseBase& finished) {
        auto* self = static_cast<AnyAwaiter*>(ctx);
        // A later finisher must not resume the waiting frame a second time.
        if (self->winner_ != kNone) return std::noop_coroutine();
        for (size_t i = 0; i < self->tasks_.size(); ++i) {
            auto h = TaskAccess::Handle(self->tasks_[i]);
            if (h && static_cast<TaskPromiseBase*>(&h.promise()) == &finished) {
                self->winner_ = i;
                return self->waiting_;
            }
        }
        return std::noop_coroutine();
    }

    std::vector<Task<void>>& tasks_;
    std::coroutine_handle<> waiting_;
    size_t winner_ = kNone;
};

// Hands every task but the winner to the current scheduler, which keeps it running.
void DetachLosers(std::vector<Task<void>>& tasks, size_t winner) {
    TaskScheduler* s = TaskScheduler::Current();
    bool cancelled = false;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (i == winner || !tasks[i].Valid()) continue;
        if (s) {
            // Adopt replaces the notify hook, so the loser reports to the scheduler from here on.
            s->Spawn(std::move(tasks[i]));
        } else {
            // Must be read before the assignment below, which destroys the frame.
            cancelled = cancelled || !tasks[i].IsCompleted();
            tasks[i] = Task<void>();
        }
    }
    if (cancelled)
        Log::Warning("WhenAny without a current TaskScheduler: the unfinished tasks were cancelled");
}

}  // namespace detail

// ---- scheduler ------------------------------------------------------------------------------

TaskScheduler::TaskScheduler() : queue_(std::make_shared<detail::MainQueue>()) {
    queue_->items.reserve(64);
    batch_.reserve(64);
    timers_.reserve(64);
    spawned_.reserve(64);
    finished_.reserve(16);
}

TaskScheduler::~TaskScheduler() {
    // Set first: a task spawned by a destructor during the teardown below is then destroyed by
    // Adopt instead of stored.
    closing_ = true;
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        queue_->closed = true;
        // Swapped out under the lock but destroyed after it: a callback's destructor that posts
        // would otherwise lock the same mutex again.
        dropped.swap(queue_->items);
    }
    dropped.clear();  // posted resumes are destroyed, not run
    // Destroying a frame unregisters its timers and completion-source waits.
    while (!spawned_.empty()) {
        std::vector<Spawned> frames;
        frames.swap(spawned_);
        for (auto& s : frames) s.frame.destroy();
    }
    // Timers of frames owned elsewhere (routines, the game) must not call back into us.
    for (auto* t : timers_) t->scheduler = nullptr;
    timers_.clear();
    TaskScheduler* self = this;
    // Clears the global only if it still points here, so another scheduler made current meanwhile
    // stays.
    g_currentScheduler.compare_exchange_strong(self, nullptr);
}

TaskScheduler* TaskScheduler::Current() noexcept {
    return g_currentScheduler.load(std::memory_order_acquire);
}

void TaskScheduler::SetCurrent(TaskScheduler* scheduler) noexcept {
    g_currentScheduler.store(scheduler, std::memory_order_release);
}

std::shared_ptr<detail::MainQueue> QueueOf(TaskScheduler& s) {
    // Sharing ownership lets a completion source push to a closed queue after the scheduler is
    // gone.
    return s.queue_;
}

void TaskScheduler::Post(std::function<void()> fn) {
    // Calling an empty function in Tick would throw.
    if (!fn) return;
    queue_->Push(fn);  // dropped once the scheduler is closing
}

void TaskScheduler::Tick(double unscaledNow) {
    // A nested Tick would swap batch_ while the outer loop is running through it.
    if (ticking_) {
        Log::Error("TaskScheduler::Tick called from inside a task; ignored");
        return;
    }
    ticking_ = true;
    if (unscaledNow > now_) now_ = unscaledNow;
    ++tick_;
    DestroyFinished();
    {
        std::lock_guard<std::mutex> lock(queue_->mutex);
        // The lock covers just the swap, so callbacks can Post without deadlock; their work lands
        // in items for the next Tick.
        batch_.swap(queue_->items);
    }
    for (size_t i = 0; i < batch_.size(); ++i) {
        try {
            batch_[i]();
        } catch (...) {
            Log::Error("Posted work failed: " + detail::DescribeException(std::current_exception()));
        }
    }
    batch_.clear();
    FireTimers();
    // The batch and timer loops have returned, so frames that finished in them can go in this same
    // Tick.
    DestroyFinished();
    ticking_ = false;
}

size_t TaskScheduler::PendingCount() const {
    // A spawned task suspended in its own Delay counts twice, once as a timer and once as a task.
    // Use the sum to test for idle, not as a number of tasks.
    size_t n = timers_.size();
    for (auto& s : spawned_) n += s.done ? 0 : 1;
    std::lock_guard<std::mutex> lock(queue_->mutex);
    return n + queue_->items.size();
}

// Takes ownership of the frame: it is destroyed here if closing or already finished, otherwise
// kept in spawned_ until done.
void TaskScheduler::Adopt(std::coroutine_handle<> frame, detail::TaskPromiseBase& p) {
    if (closing_) {
        frame.destroy();
        return;
    }
    if (frame.done()) {
        LogFailure(p);
        frame.destroy();
        return;
    }
    p.notify = &SpawnFinished;
    p.notifyCtx = this;
    p.continuation = {};
    // A loser from WhenAny may already be running; resuming it here would wake it at the wrong
    // suspension point, so it is just tracked.
    if (!p.started && detail::StartInline(frame, p)) {
        LogFailure(p);
        frame.destroy();
        return;
    }
    spawned_.push_back({frame, &p, false});
}

std::coroutine_handle<> TaskScheduler::SpawnFinished(void* ctx, detail::TaskPromiseBase& p) {
    auto* self = static_cast<TaskScheduler*>(ctx);
    for (auto& s : self->spawned_)
        if (s.promise == &p) {
            s.done = true;  // destroyed on the next Tick, outside its own final suspension
            break;
        }
    LogFailure(p);
    return std::noop_coroutine();
}

// Compacts spawned_ in order before destroying anything, because frame destructors may spawn and
// append to it. For A done, B, C done, D, it keeps B and D and destroys A, then C.
void TaskScheduler::DestroyFinished() {
    size_t keep = 0;
    for (size_t i = 0; i < spawned_.size(); ++i) {
        if (spawned_[i].done)
            finished_.push_back(spawned_[i]);
        else
            spawned_[keep++] = spawned_[i];
    }
    spawned_.resize(keep);
    for (size_t i = 0; i < finished_.size(); ++i) finished_[i].frame.destroy();
    finished_.clear();
}

void TaskScheduler::FireTimers() {
    // One at a time: a resumed task may arm or destroy other timers.
    for (;;) {
        size_t best = kNone;
        for (size_t i = 0; i < timers_.size(); ++i) {
            const detail::TimerNode* t = timers_[i];
            // A timer armed in this Tick has tick equal to tick_ and is skipped, so a loop on
            // Delay(0) advances once per Tick instead of spinning here. The epsilon lets now_
            // 0.499995 fire a due time of 0.5.
            if (t->tick >= tick_ || now_ + kDueEpsilon < t->due) continue;
            // Removal by swapping scrambles timers_, so firing order comes from due and then seq,
            // not from position.
            if (best == kNone || t->due < timers_[best]->due ||
                (t->due == timers_[best]->due && t->seq < timers_[best]->seq))
                best = i;
        }
        if (best == kNone) return;
        detail::TimerNode* t = timers_[best];
        timers_[best] = timers_.back();
        timers_.pop_back();
        // Cleared before resuming: the resumed frame destroys the node, whose destructor would
        // otherwise search for it. Don't touch t after resume.
        t->scheduler = nullptr;
        t->frame.resume();
    }
}

void TaskScheduler::AddTimer(detail::TimerNode* node) {
    node->scheduler = this;
    node->seq = ++timerSeq_;
    node->tick = tick_;
    timers_.push_back(node);
}

void TaskScheduler::RemoveTimer(detail::TimerNode* node) {
    for (size_t i = 0; i < timers_.size(); ++i)
        if (timers_[i] == node) {
            timers_[i] = timers_.back();
            timers_.pop_back();
            break;
        }
    node->scheduler = nullptr;
}

// ---- combinators ----------------------------------------------------------------------------

Task<void> Delay(double seconds) {
    // The node lives in this coroutine's frame while suspended, which is why the scheduler can
    // hold a plain pointer to it.
    co_await detail::TimerNode(seconds);
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    co_await detail::AllAwaiter(tasks);
    for (auto& t : tasks) t.Result();  // the first failure in list order
}

Task<size_t> WhenAny(std::vector<Task<void>> tasks) {
    // Inside a coroutine body, so this surfaces when the returned task is awaited, not at the
    // call.
    if (tasks.empty()) throw std::invalid_argument("WhenAny needs at least one task");
    const size_t winner = co_await detail::AnyAwaiter(tasks);
    // Must precede Result: if the winner failed, the rethrow unwinds this frame and would destroy
    // the losers still in the list.
    detail::DetachLosers(tasks, winner);
    tasks[winner].Result();
    co_return winner;
}

Task<bool> WithTimeout(Task<void> task, double seconds) {
    // Without this check the Delay would fail at once, finish as index 1 and be reported as a
    // timeout.
    if (!TaskScheduler::Current()) throw std::logic_error("WithTimeout needs a current TaskScheduler");
    std::vector<Task<void>> race;
    race.reserve(2);
    race.push_back(std::move(task));
    race.push_back(Delay(seconds));
    // Starts the task before the Delay, so time counts from after the task's first suspension. If
    // the task is already complete, the Delay never starts.
    const size_t winner = co_await detail::AnyAwaiter(race);
    if (winner == 0) {
        race[1] = Task<void>();  // disarm the timer now rather than when this frame goes
        race[0].Result();
        co_return true;
    }
    detail::DetachLosers(race, 1);
    co_return false;
}

}  // namespace vorn
