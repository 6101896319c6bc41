/*
 * Keeps started coroutines in records and resumes each one when its wait is over. A co_await
 * stores the kind of wait and the current clock values in the promise; Tick later walks the
 * records, and Advance resumes the innermost unfinished child of each root once Ready finds its
 * condition met. Ending and stopping only clear the running flag, and Sweep destroys the frames
 * afterwards. Start, Tick and the stop calls leave Sweep until depth_ is back at 0, so a frame is
 * not destroyed while it executes.
 */
#include "engine/coro/Routine.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"

namespace vorn {

namespace {
// Time sums built from float frame deltas drift by far less than this; without it a one second
// wait made of ten 0.1 s frames would end a frame late.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

namespace detail {

// The scheduler's lists own the record, handles hold it weakly, and the promises of the root and
// its awaited children point to it raw, so it must outlive those frames.
struct RoutineRecord {
    RoutineScheduler* scheduler = nullptr;
    RoutineFrame root;
    const void* owner = nullptr;
    bool running = true;  // false once finished, failed or stopped
    bool stopRequested = false;

    // Names up to kShortName characters are kept inline: starting a routine allocates nothing.
    std::string_view name() const noexcept {
        return longName_.empty() ? std::string_view(shortName_, shortLength_) : std::string_view(longName_);
    }
    // Meant for one call on a fresh record, since name() picks the long form whenever longName_ is
    // not empty. 47 characters still fit inline; 48 go to the string.
    void SetName(std::string_view n) {
        if (n.size() <= kShortName) {
            // An empty view may carry a null pointer, which memcpy must not receive even for zero
            // bytes.
            if (!n.empty()) std::memcpy(shortName_, n.data(), n.size());
            shortLength_ = static_cast<uint8_t>(n.size());
        } else {
            longName_.assign(n);
        }
    }

private:
    static constexpr size_t kShortName = 47;
    char shortName_[kShortName];
    uint8_t shortLength_ = 0;
    std::string longName_;
};

Routine RoutinePromise::get_return_object() noexcept {
    return Routine(RoutineFrame::from_promise(*this));
}

// Needs a linked record, because clock and tick come through its scheduler. A 2 s wait begun at
// scaled time 5 stores yieldTime 5 and wakeAt 7.
void RoutinePromise::BeginWait(RoutineWait kind, double seconds) noexcept {
    const RoutineScheduler& s = *record->scheduler;
    wait = kind;
    frame = s.clock_.FrameCount();
    tick = s.tick_;
    if (kind == RoutineWait::Seconds || kind == RoutineWait::RealSeconds) {
        yieldTime = kind == RoutineWait::Seconds ? s.clock_.ScaledTime() : s.clock_.UnscaledTime();
        if (seconds > 0)
            wakeAt = yieldTime + seconds;
        else
            wait = RoutineWait::NextFrame;  // also NaN
    }
}

RoutineChildWait RoutinePromise::await_transform(Routine& child) noexcept {
    return {*this, child};
}
RoutineChildWait RoutinePromise::await_transform(Routine&& child) noexcept {
    return {*this, child};
}
RoutineHandleWait RoutinePromise::await_transform(const CoroutineHandle& handle) noexcept {
    return {*this, handle.record_};
}

void RoutineYield::await_suspend(RoutineFrame) noexcept {
    p_.BeginWait(kind_, seconds_);
}

// The promise only borrows the predicate. It lives in the co_await expression, and so in the
// suspended frame, until await_resume clears the pointer.
void RoutinePredicateWait::await_suspend(RoutineFrame) noexcept {
    p_.predicate = &fn_;
    p_.until = until_;
    p_.BeginWait(RoutineWait::Until);
}

void RoutinePredicateWait::await_resume() {
    p_.predicate = nullptr;
    if (p_.pendingError) std::rethrow_exception(std::exchange(p_.pendingError, {}));
}

bool RoutineChildWait::await_ready() const noexcept {
    RoutineFrame c = child_.h_;
    return !c || c.done();
}

// Returning true leaves the parent suspended, false lets it go on at once. The child shares the
// parent's record, so a stop or a wait deeper down acts on the whole chain.
bool RoutineChildWait::await_suspend(RoutineFrame parent) {
    RoutineFrame c = child_.h_;
    RoutinePromise& cp = c.promise();
    if (cp.record) throw std::logic_error("a routine can be awaited only once");
    cp.record = p_.record;
    cp.parent = parent;
    p_.child = c;
    p_.wait = RoutineWait::Child;
    // Run the child inline instead of by symmetric transfer, so a long run of children that end
    // at once cannot grow the stack (no tail calls in debug and sanitizer builds).
    c.resume();
    // A stop requested while the child ran keeps the parent suspended even if the child is done;
    // its frame then waits for the sweep.
    if (RoutineStopRequested(p_)) return true;
    return !c.done();
}

// Also reached when the child was already done or empty. The link is cleared before rethrowing,
// because a temporary child is destroyed at the end of the co_await and Advance would follow a
// dangling handle.
void RoutineChildWait::await_resume() {
    RoutineFrame c = child_.h_;
    if (!c) return;
    p_.child = {};
    p_.wait = RoutineWait::None;
    c.promise().parent = {};
    if (c.promise().error) std::rethrow_exception(c.promise().error);
}

bool RoutineHandleWait::await_ready() const {
    auto r = target_.lock();
    if (!r || !r->running) return true;
    if (r.get() == p_.record) throw std::logic_error("a routine cannot wait for itself");
    return false;
}

void RoutineHandleWait::await_suspend(RoutineFrame) noexcept {
    p_.target = &target_;
    p_.BeginWait(RoutineWait::Handle);
}

void RoutineHandleWait::await_resume() noexcept {
    p_.target = nullptr;
}

// Only sets the flag that Ready checks. The no-op handle means the finishing task does not resume
// the routine itself; that is left to an Update slot.
std::coroutine_handle<> RoutineTaskFinished(void* ctx, TaskPromiseBase&) {
    static_cast<RoutinePromise*>(ctx)->taskFinished = true;
    return std::noop_coroutine();
}

bool RoutineStopRequested(const RoutinePromise& p) noexcept {
    return p.record && p.record->stopRequested;
}

}  // namespace detail

using detail::RoutineFrame;
using detail::RoutinePromise;
using detail::RoutineRecord;
using detail::RoutineWait;

bool CoroutineHandle::IsRunning() const {
    auto r = record_.lock();
    return r && r->running;
}

RoutineScheduler::RoutineScheduler(const RoutineClock& clock) : clock_(clock) {
    records_.reserve(128);
    dead_.reserve(32);
}

RoutineScheduler::~RoutineScheduler() {
    closing_ = true;
    for (auto& r : records_) {
        r->running = false;
        r->stopRequested = true;
    }
    Sweep();
}

CoroutineHandle RoutineScheduler::Start(Routine routine, const void* owner, std::string_view name) {
    RoutineFrame h = std::exchange(routine.h_, {});
    if (!h) {
        Log::Error("Routine '" + std::string(name) + "' not started: the Routine is empty");
        return {};
    }
    // Frame destructors run by the scheduler's own destructor can call Start; their new frame is
    // destroyed unstarted.
    if (closing_) {
        h.destroy();
        return {};
    }
    auto record = std::allocate_shared<RoutineRecord>(detail::FrameAllocator<RoutineRecord>());
    record->scheduler = this;
    record->root = h;
    record->owner = owner;
    record->SetName(name);
    h.promise().record = record.get();
    records_.push_back(record);
    CoroutineHandle handle(record);

    ++depth_;
    // The slot is not looked at in the Start pass: only a fresh routine or a finished child counts
    // as ready, so this stops at the first real wait.
    Advance(*record, RoutineSlot::Update, Pass::Start);
    --depth_;
    if (depth_ == 0) Sweep();
    return handle;
}

void RoutineScheduler::Stop(const CoroutineHandle& handle) {
    auto r = handle.record_.lock();
    if (!r || r->scheduler != this) return;
    MarkStopped(*r);
    if (depth_ == 0) Sweep();
}

bool RoutineScheduler::StopByName(const void* owner, std::string_view name) {
    if (name.empty()) return false;
    for (auto& r : records_) {
        if (r->running && r->owner == owner && r->name() == name) {
            MarkStopped(*r);
            // The sweep moves and erases entries, which invalidates r and the loop, hence the
            // immediate return.
            if (depth_ == 0) Sweep();
            return true;
        }
    }
    return false;
}

void RoutineScheduler::StopAll(const void* owner) {
    for (auto& r : records_)
        if (r->running && r->owner == owner) MarkStopped(*r);
    if (depth_ == 0) Sweep();
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (auto& r : records_) n += r->running ? 1 : 0;
    return n;
}

size_t RoutineScheduler::RunningCount(const void* owner) const {
    size_t n = 0;
    for (auto& r : records_) n += (r->running && r->owner == owner) ? 1 : 0;
    return n;
}

void RoutineScheduler::Tick(RoutineSlot slot) {
    if (ticking_) {
        Log::Error("RoutineScheduler::Tick called from inside a routine; ignored");
        return;
    }
    ticking_ = true;
    ++tick_;
    ++depth_;
    ended_ = false;
    // Routines started during this pass have already run their first part; they are not visited.
    const size_t n = records_.size();
    // Indexing is needed because a resumed routine may call Start, which can reallocate records_.
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord* r = records_[i].get();  // records stay alive until the sweep
        if (r->running) Advance(*r, slot, Pass::Slot);
    }
    // A routine that ended during the pass releases the routines waiting for it in this tick.
    while (ended_) {
        // Cleared before the pass, so that endings during it cause another one. With A waiting for
        // B and B for C, in that order, C's end releases B in the first pass and A in the second.
        ended_ = false;
        for (size_t i = 0; i < records_.size(); ++i) {
            RoutineRecord* r = records_[i].get();
            if (r->running) Advance(*r, slot, Pass::HandlesOnly);
        }
    }
    --depth_;
    ticking_ = false;
    if (depth_ == 0) Sweep();
}

// Loops until the routine waits, ends or is stopped. When a child ends, the next round finds its
// parent as the leaf and resumes it.
void RoutineScheduler::Advance(RoutineRecord& r, RoutineSlot slot, Pass pass) {
    for (;;) {
        if (!r.running) return;
        RoutineFrame leaf = r.root;
        while (leaf.promise().child && !leaf.promise().child.done()) leaf = leaf.promise().child;
        RoutinePromise& p = leaf.promise();
        if (!Ready(p, slot, pass)) return;
        p.wait = RoutineWait::None;
        leaf.resume();
        if (leaf.done() && leaf == r.root) {
            Finish(r);
            return;
        }
        // Otherwise it waits again (not ready in this tick) or a child ended and the parent,
        // now ready, goes on in this same tick.
    }
}

bool RoutineScheduler::Ready(RoutinePromise& p, RoutineSlot slot, Pass pass) {
    switch (p.wait) {
        case RoutineWait::None:
            return true;
        case RoutineWait::Child:
            return !p.child || p.child.done();
        case RoutineWait::Handle: {
            // A handle wait begun during Start is left to a tick, even if its target has ended by
            // then.
            if (pass == Pass::Start) return false;
            auto t = p.target ? p.target->lock() : nullptr;
            return !t || !t->running;
        }
        default:
            break;
    }
    if (pass != Pass::Slot) return false;
    const bool update = slot == RoutineSlot::Update;
    switch (p.wait) {
        case RoutineWait::NextFrame:
            return update && clock_.FrameCount() > p.frame;
        case RoutineWait::Seconds:
        case RoutineWait::RealSeconds: {
            if (!update || clock_.FrameCount() <= p.frame) return false;
            const double now = p.wait == RoutineWait::Seconds ? clock_.ScaledTime() : clock_.UnscaledTime();
            // The first test keeps a tiny wait from ending while time stands still, as the
            // tolerance alone would pass it. The second accepts 2.999995 for a wakeAt of 3.
            return now > p.yieldTime && now + kTimeEpsilon >= p.wakeAt;
        }
        case RoutineWait::EndOfFrame:
            // Compares ticks, not frames: a yield in Update at tick 7 may end at tick 8 of the
            // same frame, while one made inside tick 8 must wait for a later EndOfFrame tick.
            return slot == RoutineSlot::EndOfFrame && tick_ > p.tick;
        case RoutineWait::FixedUpdate:
            return slot == RoutineSlot::FixedUpdate && tick_ > p.tick;
        case RoutineWait::Until:
            if (!update || clock_.FrameCount() <= p.frame) return false;
            try {
                return (*p.predicate)() == p.until;
            } catch (...) {
                // Reporting ready makes Advance resume the routine, whose await_resume then throws
                // this inside the coroutine, where it can be caught.
                p.pendingError = std::current_exception();
                return true;
            }
        case RoutineWait::Task:
            return update && p.taskFinished;
        default:
            return false;
    }
}

void RoutineScheduler::Finish(RoutineRecord& r) {
    // Already false when the routine stopped itself and then ran to its end; this only changes the
    // log text.
    const bool wasRunning = r.running;
    r.running = false;
    ended_ = true;
    const auto& error = r.root.promise().error;
    if (!error) return;
    std::string who = r.name().empty() ? std::string("Routine") : "Routine '" + std::string(r.name()) + "'";
    Log::Error(who + (wasRunning ? " failed: " : " failed while stopping: ") +
               detail::DescribeException(error));
}

// Runs no user code, so callers may use it while iterating. Setting ended_ lets a tick in progress
// release routines waiting on this one.
void RoutineScheduler::MarkStopped(RoutineRecord& r) {
    if (!r.running) return;
    r.running = false;
    r.stopRequested = true;
    ended_ = true;
}

// Repeats until a round finds nothing dead, since frame destructors may stop further routines.
// Survivors are shifted down in order, which StopByName relies on to find the earliest match.
void RoutineScheduler::Sweep() {
    if (sweeping_) return;
    sweeping_ = true;
    for (;;) {
        size_t keep = 0;
        for (size_t i = 0; i < records_.size(); ++i) {
            if (records_[i]->running) {
                if (keep != i) records_[keep] = std::move(records_[i]);
                ++keep;
            } else {
                dead_.push_back(std::move(records_[i]));
            }
        }
        records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(keep), records_.end());
        if (dead_.empty()) break;
        // Destructors in the frames may start or stop routines: they are only queued meanwhile.
        ++depth_;
        for (size_t i = 0; i < dead_.size(); ++i) {
            // Emptying root first leaves no handle to a destroyed frame, and the record stays in
            // dead_ while the frame's destructors run.
            RoutineFrame f = std::exchange(dead_[i]->root, {});
            if (f) f.destroy();
        }
        --depth_;
        dead_.clear();
    }
    sweeping_ = false;
}

}  // namespace vorn
