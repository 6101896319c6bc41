/*
 * Runs tweens: each one is a TweenCore that the manager advances once per frame, while Tween and
 * Sequence are handles that configure and control it. A factory builds a core and registers it;
 * Advance spends the delay, Start captures the starting values, Goto works out loops and
 * callbacks, and ApplyAt eases the progress and hands it to the core's Apply. A sequence is itself
 * a core whose Apply drives its child tweens, which are marked nested so that the manager leaves
 * them alone. Most settings that shape timing are fixed once a core has started. Killed cores stay
 * in the list until the end of the manager's pass.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace vorn {

namespace detail {

// Elapsed times accumulate frame deltas; this much short of an end still counts as the end.
constexpr double kTimeSlack = 1e-5;

// Base of all tweens: timing, loops, callbacks and lifetime live here, and subclasses supply only
// Startup and Apply. It also works on its own as a plain timer, which DelayedCall uses.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    // settings
    double duration = 0, delay = 0;
    // Negative means endless; Start turns 0 into 1.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    EaseParams easeParams;
    // When set, it takes the place of ease in ApplyAt.
    std::shared_ptr<AnimationCurve> curve;
    bool unscaled = false, relative = false;
    Ref<Object> target;
    // Remembers that a target was given, so that an expired reference can be told from a tween
    // that never had one; hasLink does the same for link.
    bool hasTarget = false;
    Ref<GameObject> link;
    bool hasLink = false;
    std::string id;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // state
    bool started = false, playing = true, killed = false, completed = false;
    bool nested = false;  // driven by a sequence
    // elapsed counts across all loops and leaves out the delay, which is tracked separately.
    double delayElapsed = 0, elapsed = 0;
    // Also the index of the loop in progress, until the last loop finishes and it equals loops.
    int completedLoops = 0;

    // Excludes the delay. Endless tweens give infinity, so callers must test for it before
    // dividing or converting.
    double FullDuration() const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : duration * std::max(loops, 1);
    }
    bool Dead() const { return killed || (hasTarget && !target) || (hasLink && !link); }

    // Spends the delay first and then moves on by what is left of the frame.
    void Advance(double dt) {
        if (killed || !playing) return;
        if (!started) {
            if (delayElapsed + dt < delay - kTimeSlack) {
                delayElapsed += dt;
                return;
            }
            // Time beyond the delay is carried over: with delay 0.5, 0.48 already waited and a
            // frame of 0.05, the tween starts 0.03 in.
            dt = std::max(0.0, dt - (delay - delayElapsed));
            delayElapsed = delay;
            Start();
            // onStart may have killed the tween, and then nothing more may be applied.
            if (killed) return;
        }
        Goto(elapsed + dt, true);
    }

    // Starting values are read here, after the delay, not when the tween is created, so a delayed
    // tween continues from wherever its target is by then. onStart comes last and sees a fully
    // prepared core.
    void Start() {
        started = true;
        if (ease == Ease::Unset) {
            // Works without a runtime or manager as well, falling back to OutQuad.
            auto* m = Runtime::TryCurrent() ? Runtime::Current().FindModule<TweenManager>() : nullptr;
            ease = m ? m->defaultEase : Ease::OutQuad;
        }
        if (loops == 0) loops = 1;
        Startup();
        if (!killed) Fire(onStart);
    }

    // Moves to `e` seconds after the delay; callbacks only when asked (updates, not rewinds).
    void Goto(double e, bool callbacks) {
        const int L = loops;
        bool finish = false;
        int newLoops;
        // Zero length would divide by zero below. An endless tween instead shows its end value and
        // counts one loop per update; a finite one finishes at once.
        if (duration <= 0) {
            if (L < 0) {
                ApplyAt(0, 1);
                if (!callbacks) return;
                if (!Fire(onUpdate)) return;
                ++completedLoops;
                Fire(onStepComplete);
                return;
            }
            finish = true;
            newLoops = L;
            // Snaps to the exact end, so a sum of frame times that falls just short does not need
            // another frame.
            e = 0;
        } else if (L > 0 && e >= duration * L - kTimeSlack) {
            finish = true;
            newLoops = L;
            e = duration * L;
        } else {
            // The slack can round up into the next loop while e is still slightly before it, which
            // is why the fraction below is held at zero or more.
            newLoops = static_cast<int>(std::floor((e + kTimeSlack) / duration));
        }
        // Position and loop count are stored before any callback runs, so a callback that queries
        // the tween sees the new state.
        const int prev = completedLoops;
        elapsed = e;
        completedLoops = newLoops;
        if (callbacks) {
            // Loops passed on the way end first (a sequence finishes its parts), each with its
            // OnStepComplete; the last loop's step completes after OnUpdate, before OnComplete.
            const int passed = (finish ? L - 1 : newLoops) - prev;
            // One large step can cross several loops: with duration 1, from 0.5 to 2.6, loops 0
            // and 1 are each applied at their end and reported, then loop 2 is applied at 0.6. The
            // cap bounds the callbacks of a single step.
            for (int k = 0; k < passed && k < 10000; ++k) {
                ApplyAt(prev + k, 1);
                if (!Fire(onStepComplete)) return;
            }
        }
        // The end is the last loop at fraction 1, not the next loop at 0, which for Restart would
        // show the start value again.
        if (finish)
            ApplyAt(L - 1, 1);
        else
            ApplyAt(newLoops, static_cast<float>(std::max(0.0, e - newLoops * duration) / duration));
        // A silent move only records whether it reached the end; Drive and CompleteNow then adjust
        // the flag themselves.
        if (!callbacks) {
            completed = finish;
            return;
        }
        if (!Fire(onUpdate)) return;
        if (finish && !completed) {
            // If the loop count had already reached the last loop, its step was reported before
            // and must not fire twice.
            if (prev < L && !Fire(onStepComplete)) return;
            completed = true;
            if (!Fire(onComplete)) return;
            // A nested tween stays alive after completing, because its sequence may rewind it for
            // another lap.
            if (!nested) KillNow();
        }
    }

    // Odd Yoyo loops mirror the progress before easing, so the way back retraces the same curve:
    // fraction 0.25 of loop 1 is evaluated at 0.75.
    void ApplyAt(int loopIndex, float frac) {
        const bool back = loopType == LoopType::Yoyo && (loopIndex % 2) == 1;
        const float p = back ? 1 - frac : frac;
        Apply(curve ? curve->Evaluate(p) : EaseEvaluate(ease, p, easeParams), loopIndex);
    }

    // Complete() / Kill(true): to the end, OnUpdate, OnComplete, then killed.
    void CompleteNow() {
        // An endless tween has no end to go to, and a nested one takes its position from its
        // sequence.
        if (killed || loops < 0 || nested) return;
        if (!started) {
            delayElapsed = delay;
            // A tween still in its delay must capture its starting values before it can be placed
            // at its end.
            Start();
            if (killed) return;
        }
        // The silent move skips the step callbacks of the loops jumped over.
        Goto(FullDuration(), false);
        // During onUpdate the tween reads as not yet complete, as it does in a normal last update.
        completed = false;
        if (!Fire(onUpdate)) return;
        completed = true;
        if (!Fire(onComplete)) return;
        KillNow();
    }

    // The flag is set before onKill runs, so a Kill made inside that callback returns at once and
    // onKill fires only once.
    void KillNow() {
        if (killed) return;
        killed = true;
        playing = false;
        KillChildren();
        if (onKill) onKill();
    }

    // False when the callback killed the tween.
    bool Fire(const std::function<void()>& fn) {
        if (fn) fn();
        return !killed;
    }

    // Whole loops already done, added to the eased progress: in loop 2 at 0.5, an Incremental
    // tween stands at 2.5 times its change.
    int Increment(int loopIndex) const { return loopType == LoopType::Incremental ? loopIndex : 0; }

    // Startup runs once, from Start, before the first Apply. The eased value given to Apply can
    // lie outside 0..1 with Back, Elastic or a custom curve.
    virtual void Startup() {}
    virtual void Apply(float eased, int loopIndex) {}
    virtual void KillChildren() {}
};

namespace {

// Tweens any type that supports adding, subtracting and scaling by a float. The getter is called
// once, at start; the setter is called on every Apply.
template <class T>
class ValueCore final : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(T)> setter;
    T endValue{}, start{}, change{};

    void Startup() override {
        start = getter();
        // change is always a distance from start: from 3 with end value 2, relative gives 2 and
        // absolute gives -1.
        change = (relative ? start + endValue : endValue) - start;
    }
    void Apply(float e, int loopIndex) override { setter(start + change * (e + Increment(loopIndex))); }
};

// Rotates by Euler angles. The Fast modes compute each rotation afresh from the starting angles,
// while the axis-add modes correct the current rotation step by step.
class RotateCore final : public TweenCore {
public:
    Ref<Transform> tr;
    bool local = false;
    RotateMode mode = RotateMode::Fast;
    Vector3 endValue, startEuler, change;
    // The part of the current rotation that this tween has contributed so far, used only by the
    // axis-add modes.
    Quaternion applied;

    Quaternion Get() const { return local ? tr->localRotation() : tr->rotation(); }
    void Set(const Quaternion& q) const {
        if (local)
            tr->SetLocalRotation(q);
        else
            tr->SetRotation(q);
    }
    void Startup() override {
        if (!tr) return;
        startEuler = Get().eulerAngles();
        switch (mode) {
            case RotateMode::Fast: {
                change = (relative ? startEuler + endValue : endValue) - startEuler;
                // Takes the shorter way around on each axis: from 350 to 10 the change is -340,
                // which becomes 20.
                for (int i = 0; i < 3; ++i) {
                    float c = std::fmod(change[i], 360.0f);
                    if (c > 180) c -= 360;
                    if (c < -180) c += 360;
                    change[i] = c;
                }
                break;
            }
            case RotateMode::FastBeyond360:
                // Keeps whole turns, so a relative 720 spins twice.
                change = relative ? endValue : endValue - startEuler;
                break;
            case RotateMode::WorldAxisAdd:
            case RotateMode::LocalAxisAdd:
                // The end value is an amount to add in these modes, whether or not the tween is
                // relative.
                change = endValue;
                applied = Quaternion::identity;
                break;
        }
    }
    void Apply(float e, int loopIndex) override {
        if (!tr) return;
        const Vector3 amount = change * (e + Increment(loopIndex));
        if (mode == RotateMode::Fast || mode == RotateMode::FastBeyond360) {
            Set(Quaternion::Euler(startEuler + amount));
            return;
        }
        // Additive: undo what this tween added so far and add the new amount, so rotations
        // made by other code in between are kept.
        const Quaternion now = Quaternion::Euler(amount);
        const Quaternion delta = Quaternion::Inverse(applied);
        // World mode multiplies on the left and local mode on the right. Normalize keeps the
        // repeated products from drifting away from unit length.
        if (mode == RotateMode::WorldAxisAdd)
            Set(Quaternion::Normalize(now * delta * Get()));
        else
            Set(Quaternion::Normalize(Get() * delta * now));
        // Must follow the Set, since the next step undoes exactly this amount.
        applied = now;
    }
};

// Interpolates directly between two rotations, also serving LookAt. It ignores the loop index, so
// Incremental loops repeat the same range.
class QuaternionCore final : public TweenCore {
public:
    Ref<Transform> tr;
    bool local = false, lookAt = false;
    Quaternion start, endValue;
    Vector3 towards, up;

    void Startup() override {
        if (!tr) return;
        start = local ? tr->localRotation() : tr->rotation();
        if (lookAt) {
            const Vector3 dir = towards - tr->position();
            // The goal is fixed at start and does not follow later movement. A point at the
            // transform's own position gives no direction, so the rotation stays as it is.
            endValue = dir.sqrMagnitude() < 1e-12f ? start : Quaternion::LookRotation(dir, up);
        } else if (relative) {
            endValue = start * endValue;
        }
    }
    void Apply(float e, int) override {
        if (!tr) return;
        // Unclamped, so that Back and Elastic can swing past the end.
        const Quaternion q = Quaternion::SlerpUnclamped(start, endValue, e);
        if (local)
            tr->SetLocalRotation(q);
        else
            tr->SetRotation(q);
    }
};

// Moves along a straight line with hops added to the height; each hop consists of a rising and a
// falling half.
class JumpCore final : public TweenCore {
public:
    Ref<Transform> tr;
    bool local = false;
    Vector3 endValue, start, end;
    float power = 0;
    int jumps = 1;

    static float OutQuad(float t) { return -t * (t - 2); }
    void Startup() override {
        if (!tr) return;
        start = local ? tr->localPosition() : tr->position();
        end = relative ? start + endValue : endValue;
    }
    void Apply(float f, int) override {
        if (!tr) return;
        const int halves = 2 * jumps;
        const float h = f * halves;
        // The clamp makes f = 1 the end of the last falling half instead of a new rise: with 2
        // jumps, h = 4 gives k = 3 and u = 1, so the hop is 0 and the move lands on its end.
        const int k = std::clamp(static_cast<int>(std::floor(h)), 0, halves - 1);
        const float u = h - k;
        // Falling halves mirror the rising curve: with 2 jumps, f = 0.375 gives h = 1.5, k = 1, u
        // = 0.5 and a hop of 0.75 * power.
        const float hop = power * (k % 2 == 0 ? OutQuad(u) : OutQuad(1 - u));
        Vector3 p(start.x + (end.x - start.x) * f,
                  start.y + hop + (end.y - start.y) * OutQuad(std::clamp(f, 0.0f, 1.0f)),
                  start.z + (end.z - start.z) * f);
        if (local)
            tr->SetLocalPosition(p);
        else
            tr->SetPosition(p);
    }
};

}  // namespace

// A tween whose value is its own timeline position. On each Apply it turns progress into seconds
// and passes every item its share of that time.
class SequenceCore final : public TweenCore {
public:
    // Holds either a tween or a callback. The time is measured in seconds from the start of a lap,
    // and items run in list order, not sorted by time.
    struct Item {
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        double at = 0;
    };
    std::vector<Item> items;
    // Start time of the tween added last, where Join places the next one.
    double lastStart = 0;
    // Timeline position of the previous Apply. -1 means a lap has not begun, which lets a callback
    // at time 0 fire.
    double prevTau = -1;
    int lastLoop = 0;

    // Linear keeps timeline seconds equal to real seconds; another ease would warp the timing of
    // all the children.
    SequenceCore() { ease = Ease::Linear; }

    // The span a child takes on the timeline, with its delay and all its loops.
    static double Length(const TweenCore& t) { return t.delay + t.FullDuration(); }

    void Apply(float e, int loopIndex) override {
        // A fresh lap forgets the old position, so callbacks fire again and children are rewound.
        // Yoyo keeps it, because its time simply turns around.
        if (loopIndex != lastLoop && loopType != LoopType::Yoyo) prevTau = -1;  // a new lap
        lastLoop = loopIndex;
        const double tau = e * duration;
        const bool back = tau < prevTau;
        // A callback may kill the sequence, and the items after it must then stay untouched.
        for (size_t i = 0; i < items.size() && !killed; ++i) {
            Item& it = items[i];
            if (it.callback) {
                // One mark for both sides: a position just short of the callback's time fires it
                // and, read as the previous position next time, must not fire it again.
                const double mark = it.at - kTimeSlack;
                // Callbacks fire only when time passes them going forward, not on the way back.
                if (!back && prevTau < mark && tau >= mark) {
                    auto fn = it.callback;
                    fn();
                }
                continue;
            }
            Drive(*it.tween, tau - it.at, back || prevTau < 0);
        }
        prevTau = tau;
    }

    // Places one child at a time measured from its item's start. Going forward it behaves like a
    // normal update with callbacks; going back or starting a lap it moves silently.
    static void Drive(TweenCore& c, double local, bool rewind) {
        if (c.killed) return;
        // Not reached yet, so its starting values must not be captured.
        if (local < 0 && !c.started) return;
        double t = local - c.delay;
        if (t < 0) {
            // Time lies before the child's first moment, so a child that already ran is returned
            // to its start value.
            if (c.started && rewind) {
                c.completed = false;
                c.completedLoops = 0;
                c.Goto(0, false);
            }
            return;
        }
        if (!c.started) {
            // The sequence has already accounted for the delay, so it is marked as spent and Start
            // is called directly.
            c.delayElapsed = c.delay;
            c.Start();
            if (c.killed) return;
        }
        // After its end a child is held at its last position while the timeline goes on.
        t = std::min(t, c.FullDuration());
        // The small tolerance stops rounding noise from being taken for backward movement.
        if (rewind || t < c.elapsed - 1e-9) {
            c.completed = false;
            c.completedLoops = 0;
            c.Goto(t, false);
            c.completedLoops = 0;  // steps fire again when played forward
            c.completed = false;
            return;
        }
        // A finished child is not applied again, so it does not overwrite later tweens of the same
        // target.
        if (c.completed) return;
        c.Goto(t, true);
    }

    // Marks the children directly; their own onKill callbacks are not run.
    void KillChildren() override {
        for (auto& it : items)
            if (it.tween) it.tween->killed = true;
    }
};

}  // namespace detail

using detail::TweenCore;

// ---- manager ---------------------------------------------------------------------------------

TweenManager::TweenManager() {
    // The callback holds this, so the manager must live as long as the runtime calls its systems.
    // Both clocks are passed because each tween chooses its own.
    Runtime::Current().AddSystem(FramePhase::Tweens, 0,
                                 [this] { Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

void TweenManager::Add(std::shared_ptr<TweenCore> tween) {
    tweens_.push_back(std::move(tween));
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    // An update requested from inside a tween callback is ignored, since the pass already under
    // way would be disturbed.
    if (updating_) return;
    updating_ = true;
    // Tweens made during this pass (in callbacks) wait for the next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy of the pointer keeps the core alive, and stays valid if a callback adds a tween
        // and the list reallocates.
        std::shared_ptr<TweenCore> t = tweens_[i];
        if (t->killed || t->nested) continue;
        // The target or linked object is gone, so the tween ends without completing and without
        // another Apply.
        if (t->Dead()) {
            t->KillNow();
            continue;
        }
        t->Advance(t->unscaled ? unscaledDeltaTime : deltaTime);
    }
    updating_ = false;
    // Removal waits until the loop is over so that indices stay valid. Nested cores leave too, as
    // their sequence now owns them.
    std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& t) { return t->killed || t->nested; });
}

namespace {

TweenManager& Manager() {
    return Runtime::Current().Module<TweenManager>();
}

// Puts a core under the manager's control, and it runs without a further call. Settings chained
// onto the returned handle take effect because starting happens only in a later update.
Tween Register(std::shared_ptr<TweenCore> core, float duration, Object* target) {
    core->duration = std::max(0.0f, duration);
    core->target = target;
    core->hasTarget = target != nullptr;
    Manager().Add(core);
    return Tween(core);
}

// Fills a ValueCore but does not register it; the caller passes it to Register with a duration and
// target.
template <class T>
std::shared_ptr<detail::ValueCore<T>> MakeValue(std::function<T()> getter, std::function<void(T)> setter,
                                                T end) {
    auto c = std::make_shared<detail::ValueCore<T>>();
    c->getter = std::move(getter);
    c->setter = std::move(setter);
    c->endValue = end;
    return c;
}

// Logs the problem and lets the factory return an empty handle instead of a tween.
bool CheckTarget(const void* t, const char* what) {
    if (t) return true;
    Log::Error(std::string(what) + ": the target is null; no tween was made");
    return false;
}

Tween MoveTween(Transform* t, const Vector3& end, float duration, bool local) {
    if (!CheckTarget(t, local ? "LocalMove" : "Move")) return {};
    // The lambdas hold a checked reference, since a callback can destroy the transform between the
    // manager's check and the setter.
    Ref<Transform> r(t);
    auto c = MakeValue<vorn::Vector3>(
        [r, local]() { return r ? (local ? r->localPosition() : r->position()) : Vector3(); },
        [r, local](Vector3 v) {
            if (!r) return;
            if (local)
                r->SetLocalPosition(v);
            else
                r->SetPosition(v);
        },
        end);
    return Register(c, duration, t);
}

Tween AxisMoveTween(Transform* t, int axis, float end, float duration, bool local) {
    if (!CheckTarget(t, local ? "LocalMove(axis)" : "Move(axis)")) return {};
    Ref<Transform> r(t);
    auto c = MakeValue<float>(
        [r, local, axis]() { return r ? (local ? r->localPosition() : r->position())[axis] : 0.0f; },
        [r, local, axis](float v) {
            if (!r) return;
            // Reads the current position each time and replaces one component, so separate X, Y
            // and Z tweens can run together on one transform.
            Vector3 p = local ? r->localPosition() : r->position();
            p[axis] = v;
            if (local)
                r->SetLocalPosition(p);
            else
                r->SetPosition(p);
        },
        end);
    return Register(c, duration, t);
}

Tween RotateTween(Transform* t, const Vector3& end, float duration, RotateMode mode, bool local) {
    if (!CheckTarget(t, local ? "LocalRotate" : "Rotate")) return {};
    auto c = std::make_shared<detail::RotateCore>();
    c->tr = t;
    c->local = local;
    c->mode = mode;
    c->endValue = end;
    return Register(c, duration, t);
}

Tween QuaternionTween(Transform* t, const Quaternion& end, float duration, bool local) {
    if (!CheckTarget(t, "RotateQuaternion")) return {};
    auto c = std::make_shared<detail::QuaternionCore>();
    c->tr = t;
    c->local = local;
    c->endValue = end;
    return Register(c, duration, t);
}

Tween JumpTween(Transform* t, const Vector3& end, float power, int jumps, float duration, bool local) {
    if (!CheckTarget(t, local ? "LocalJump" : "Jump")) return {};
    auto c = std::make_shared<detail::JumpCore>();
    c->tr = t;
    c->local = local;
    c->endValue = end;
    c->power = power;
    // At least one jump, because the clamp in JumpCore::Apply needs a non-empty range.
    c->jumps = std::max(1, jumps);
    return Register(c, duration, t);
}

}  // namespace

// ---- handle ----------------------------------------------------------------------------------

#define VORN_TWEEN_SET(body)                \
    if (auto c = Lock(); c && !c->killed) { \
        body;                               \
    }                                       \
    return *this

Tween& Tween::SetEase(Ease ease) {
    // An old curve has to be dropped, or ApplyAt would go on using it instead of the new ease.
    VORN_TWEEN_SET(c->ease = ease; c->curve.reset());
}
Tween& Tween::SetEase(Ease ease, float overshoot) {
    // The one number goes to both fields: Back reads overshoot and Elastic reads amplitude.
    VORN_TWEEN_SET(c->ease = ease; c->curve.reset(); c->easeParams.overshoot = overshoot;
                   c->easeParams.amplitude = overshoot);
}
Tween& Tween::SetEase(Ease ease, float amplitude, float period) {
    VORN_TWEEN_SET(c->ease = ease; c->curve.reset(); c->easeParams.amplitude = amplitude;
                   c->easeParams.period = period);
}
Tween& Tween::SetEase(const AnimationCurve& curve) {
    // The tween keeps a copy of the curve object, which ApplyAt evaluates.
    VORN_TWEEN_SET(c->ease = Ease::Custom; c->curve = std::make_shared<AnimationCurve>(curve));
}
Tween& Tween::SetDelay(float seconds) {
    // Ignored once started, because the delay has already been spent.
    VORN_TWEEN_SET(if (!c->started) c->delay = std::max(0.0f, seconds));
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    VORN_TWEEN_SET(if (!c->started) {
        // All negative counts become -1 and 0 becomes 1.
        c->loops = loops < 0 ? -1 : std::max(1, loops);
        c->loopType = type;
    });
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    // Read on every frame, so it can change while the tween runs. Inside a sequence the sequence's
    // own clock decides.
    VORN_TWEEN_SET(c->unscaled = ignoreTimeScale);
}
Tween& Tween::SetRelative(bool relative) {
    // Startup reads this once when computing the change, so setting it later would have no effect.
    VORN_TWEEN_SET(if (!c->started) c->relative = relative);
}
Tween& Tween::SetLink(GameObject* owner) {
    // Ties the tween's life to the object: once it is destroyed, the next update kills the tween.
    // Null removes the tie.
    VORN_TWEEN_SET(c->link = owner; c->hasLink = owner != nullptr);
}
Tween& Tween::SetTarget(Object* target) {
    // Changes whose lifetime is watched and which object KillTarget matches, not what is being
    // animated.
    VORN_TWEEN_SET(c->target = target; c->hasTarget = target != nullptr);
}
Tween& Tween::SetId(std::string id) {
    VORN_TWEEN_SET(c->id = std::move(id));
}
Tween& Tween::OnStart(std::function<void()> fn) {
    // Like the other callback setters, this replaces the previous function and does not add to it.
    VORN_TWEEN_SET(c->onStart = std::move(fn));
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    VORN_TWEEN_SET(c->onUpdate = std::move(fn));
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    VORN_TWEEN_SET(c->onStepComplete = std::move(fn));
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    VORN_TWEEN_SET(c->onComplete = std::move(fn));
}
Tween& Tween::OnKill(std::function<void()> fn) {
    // Also runs after normal completion, because a finished tween that is not nested is killed.
    VORN_TWEEN_SET(c->onKill = std::move(fn));
}

#undef VORN_TWEEN_SET

void Tween::Kill(bool complete) {
    auto c = Lock();
    // A nested tween can be ended only through its sequence.
    if (!c || c->killed || c->nested) return;
    if (complete) c->CompleteNow();
    // Needed for endless tweens, which CompleteNow refuses; after a successful completion it does
    // nothing.
    c->KillNow();
}

void Tween::Complete() {
    if (auto c = Lock()) c->CompleteNow();
}

void Tween::Pause() {
    // Time stops entirely, including any delay still running.
    if (auto c = Lock(); c && !c->nested) c->playing = false;
}

void Tween::Play() {
    if (auto c = Lock(); c && !c->killed && !c->nested) c->playing = true;
}

bool Tween::IsActive() const {
    auto c = Lock();
    return c && !c->killed;
}
bool Tween::IsPlaying() const {
    auto c = Lock();
    // False during the delay, since the tween has not started by then.
    return c && !c->killed && c->started && c->playing;
}
bool Tween::IsComplete() const {
    auto c = Lock();
    return c && c->completed;
}
float Tween::Duration(bool includeLoops) const {
    auto c = Lock();
    if (!c) return 0;
    if (!includeLoops) return static_cast<float>(c->duration);
    // -1 stands for endless, in place of an infinite float.
    return c->loops < 0 ? -1.0f : static_cast<float>(c->FullDuration());
}
float Tween::Elapsed(bool includeLoops) const {
    auto c = Lock();
    if (!c) return 0;
    if (includeLoops || c->duration <= 0) return static_cast<float>(c->elapsed);
    // After the last loop the subtraction below would give 0: with 3 loops of 2 seconds, 6 - 3 *
    // 2.
    if (c->completed) return static_cast<float>(c->duration);
    return static_cast<float>(c->elapsed - c->completedLoops * c->duration);
}
float Tween::ElapsedPercentage(bool includeLoops) const {
    auto c = Lock();
    if (!c) return 0;
    const double d = includeLoops ? c->FullDuration() : c->duration;
    if (c->completed) return 1;
    // Avoids dividing by zero or infinity: a zero-length tween reads as 1, an endless one measured
    // over all its loops as 0.
    if (!(d > 0) || std::isinf(d)) return includeLoops && std::isinf(d) ? 0 : 1;
    return static_cast<float>(Elapsed(includeLoops) / d);
}
int Tween::CompletedLoops() const {
    auto c = Lock();
    return c ? c->completedLoops : 0;
}
int Tween::Loops() const {
    auto c = Lock();
    return c ? c->loops : 0;
}
float Tween::Delay() const {
    auto c = Lock();
    return c ? static_cast<float>(c->delay) : 0;
}

WaitUntil Tween::WaitForCompletion() const {
    // A weak pointer, so that waiting does not keep the tween alive. A killed tween ends the wait
    // just as a completed one does.
    std::weak_ptr<TweenCore> w = core_;
    std::function<bool()> done = [w] {
        auto c = w.lock();
        return !c || c->killed || c->completed;
    };
    return WaitUntil(std::move(done));
}

// ---- shortcuts -------------------------------------------------------------------------------

Tween Tween::Move(Transform* t, const vorn::Vector3& end, float d) {
    return MoveTween(t, end, d, false);
}
Tween Tween::MoveX(Transform* t, float end, float d) {
    return AxisMoveTween(t, 0, end, d, false);
}
Tween Tween::MoveY(Transform* t, float end, float d) {
    return AxisMoveTween(t, 1, end, d, false);
}
Tween Tween::MoveZ(Transform* t, float end, float d) {
    return AxisMoveTween(t, 2, end, d, false);
}
Tween Tween::LocalMove(Transform* t, const vorn::Vector3& end, float d) {
    return MoveTween(t, end, d, true);
}
Tween Tween::LocalMoveX(Transform* t, float end, float d) {
    return AxisMoveTween(t, 0, end, d, true);
}
Tween Tween::LocalMoveY(Transform* t, float end, float d) {
    return AxisMoveTween(t, 1, end, d, true);
}
Tween Tween::LocalMoveZ(Transform* t, float end, float d) {
    return AxisMoveTween(t, 2, end, d, true);
}
Tween Tween::Rotate(Transform* t, const vorn::Vector3& e, float d, RotateMode m) {
    return RotateTween(t, e, d, m, false);
}
Tween Tween::LocalRotate(Transform* t, const vorn::Vector3& e, float d, RotateMode m) {
    return RotateTween(t, e, d, m, true);
}
Tween Tween::RotateQuaternion(Transform* t, const Quaternion& e, float d) {
    return QuaternionTween(t, e, d, false);
}
Tween Tween::LocalRotateQuaternion(Transform* t, const Quaternion& e, float d) {
    return QuaternionTween(t, e, d, true);
}

Tween Tween::LookAt(Transform* t, const vorn::Vector3& towards, float duration, const vorn::Vector3& up) {
    if (!CheckTarget(t, "LookAt")) return {};
    auto c = std::make_shared<detail::QuaternionCore>();
    c->tr = t;
    // Only the point is stored; the rotation is worked out in Startup, from the position the
    // transform has at that moment.
    c->lookAt = true;
    c->towards = towards;
    c->up = up;
    return Register(c, duration, t);
}

Tween Tween::Scale(Transform* t, const vorn::Vector3& end, float duration) {
    if (!CheckTarget(t, "Scale")) return {};
    Ref<Transform> r(t);
    auto c = MakeValue<vorn::Vector3>([r]() { return r ? r->localScale() : vorn::Vector3::one; },
                                [r](vorn::Vector3 v) {
                                    if (r) r->SetLocalScale(v);
                                },
                                end);
    return Register(c, duration, t);
}

Tween Tween::Scale(Transform* t, float end, float duration) {
    return Scale(t, vorn::Vector3(end, end, end), duration);
}

Tween Tween::Jump(Transform* t, const vorn::Vector3& end, float power, int jumps, float d) {
    return JumpTween(t, end, power, jumps, d, false);
}
Tween Tween::LocalJump(Transform* t, const vorn::Vector3& end, float power, int jumps, float d) {
    return JumpTween(t, end, power, jumps, d, true);
}

Tween Tween::Fade(ITweenAlpha* target, float end, float duration) {
    if (!CheckTarget(target, "Fade")) return {};
    // An alpha target need not be an Object. If it is one, its lifetime is tracked; if not, the
    // caller must keep it alive until the tween ends.
    auto* obj = dynamic_cast<Object*>(target);
    Ref<Object> alive(obj);
    auto c = MakeValue<float>([target, alive, obj]() { return !obj || alive ? target->GetAlpha() : 0.0f; },
                              [target, alive, obj](float v) {
                                  if (!obj || alive) target->SetAlpha(v);
                              },
                              end);
    return Register(c, duration, obj);
}

// ---- sequences -------------------------------------------------------------------------------

bool Sequence::Add(const Tween& t, float at, bool prepend) {
    // The cast relies on a Sequence handle only ever holding a SequenceCore, which Tween::Sequence
    // creates.
    auto s = std::static_pointer_cast<detail::SequenceCore>(Lock());
    auto c = t.Lock();
    if (!s || !c) return false;
    if (s->started || s->killed) {
        Log::Warning("Sequence: a started sequence cannot take more tweens");
        return false;
    }
    // A child must be fresh: one that has started has already captured its starting values and
    // spent time outside the timeline.
    if (c == s || c->nested || c->started || c->killed) {
        Log::Warning("Sequence: a tween joins one sequence only, before it starts");
        return false;
    }
    // An infinite length would leave no place for anything after it.
    if (c->loops < 0) {
        Log::Error("Sequence: endless loops are not allowed inside a sequence; the tween plays once");
        c->loops = 1;
    }
    // From now on the manager skips this core and drops it on its next pass; the item list keeps
    // it alive.
    c->nested = true;
    // The length is taken now, so the child's delay and loops should be set before it is added;
    // later changes do not move its neighbours.
    const double len = detail::SequenceCore::Length(*c);
    if (prepend) {
        // Everything already placed moves back by the new tween's length to make room at the
        // front.
        for (auto& it : s->items) it.at += len;
        s->items.insert(s->items.begin(), {c, nullptr, 0});
        s->lastStart = 0;
        s->duration += len;
    } else {
        s->items.push_back({c, nullptr, at});
        s->lastStart = at;
        // An inserted tween may lie inside the existing span: at 2 with length 0.5, a 3-second
        // sequence stays at 3 seconds.
        s->duration = std::max(s->duration, at + len);
    }
    return true;
}

Sequence& Sequence::Append(const Tween& t) {
    // Starts at the current end: after a 2-second tween, the next begins at 2.
    if (auto s = Lock()) Add(t, static_cast<float>(s->duration), false);
    return *this;
}
Sequence& Sequence::Prepend(const Tween& t) {
    Add(t, 0, true);
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    if (auto s = std::static_pointer_cast<detail::SequenceCore>(Lock()))
        Add(t, static_cast<float>(s->lastStart), false);
    return *this;
}
Sequence& Sequence::Insert(float atPosition, const Tween& t) {
    Add(t, std::max(0.0f, atPosition), false);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // Only the length grows, so the next Append leaves a gap.
    if (auto s = Lock(); s && !s->started) s->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    auto s = std::static_pointer_cast<detail::SequenceCore>(Lock());
    if (!s || s->started) return *this;
    const double len = std::max(0.0f, seconds);
    // Shifts all items, callbacks included, so their spacing is kept.
    for (auto& it : s->items) it.at += len;
    s->duration += len;
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto s = Lock()) InsertCallback(static_cast<float>(s->duration), std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> fn) {
    auto s = std::static_pointer_cast<detail::SequenceCore>(Lock());
    if (!s || s->started || !fn) return *this;
    const double at = std::max(0.0f, atPosition);
    s->items.push_back({nullptr, std::move(fn), at});
    // A callback has no length of its own, but one placed past the end extends the sequence up to
    // it.
    s->duration = std::max(s->duration, at);
    return *this;
}

// ---- value tweens and static entry points ---------------------------------------------------

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> fn) {
    // The start value is fixed in the getter. With no target to watch, the tween runs until it
    // ends or is killed, so whatever the function uses must stay alive or be tied to it with
    // SetLink.
    auto c = MakeValue<float>([from] { return from; },
                              [fn = std::move(fn)](float v) {
                                  if (fn) fn(v);
                              },
                              to);
    return Register(c, duration, nullptr);
}

Tween Tween::Vector3(const vorn::Vector3& from, const vorn::Vector3& to, float duration,
                         std::function<void(vorn::Vector3)> fn) {
    auto c = MakeValue<vorn::Vector3>([from] { return from; },
                                      [fn = std::move(fn)](vorn::Vector3 v) {
                                          if (fn) fn(v);
                                      },
                                      to);
    return Register(c, duration, nullptr);
}

Tween Tween::Color(const vorn::Color& from, const vorn::Color& to, float duration,
                       std::function<void(vorn::Color)> fn) {
    auto c = MakeValue<vorn::Color>([from] { return from; },
                                    [fn = std::move(fn)](vorn::Color v) {
                                        if (fn) fn(v);
                                    },
                                    to);
    return Register(c, duration, nullptr);
}

// A bare core whose duration is the wait. The callback sits on the loop step, so SetLoops turns
// this into a repeating timer.
Tween Tween::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    auto c = std::make_shared<TweenCore>();
    c->ease = Ease::Linear;
    c->unscaled = ignoreTimeScale;
    c->onStepComplete = std::move(callback);
    return Register(c, delay, nullptr);
}

float Tween::EasedValue(float from, float to, float t, Ease ease) {
    // Unset means OutQuad here, whatever default the manager holds.
    return from + (to - from) * EaseEvaluate(ease == Ease::Unset ? Ease::OutQuad : ease, t);
}

Tween Tween::To(std::function<float()> g, std::function<void(float)> s, float end, float d) {
    // The library cannot tell which object the functions touch, so SetTarget or SetLink must be
    // used for it to end with that object.
    return Register(MakeValue<float>(std::move(g), std::move(s), end), d, nullptr);
}
Tween Tween::To(std::function<Vector2()> g, std::function<void(Vector2)> s, const Vector2& end, float d) {
    return Register(MakeValue<Vector2>(std::move(g), std::move(s), end), d, nullptr);
}
Tween Tween::To(std::function<vorn::Vector3()> g, std::function<void(vorn::Vector3)> s,
                  const vorn::Vector3& end, float d) {
    return Register(MakeValue<vorn::Vector3>(std::move(g), std::move(s), end), d, nullptr);
}
Tween Tween::To(std::function<vorn::Color()> g, std::function<void(vorn::Color)> s, const vorn::Color& end,
                  float d) {
    return Register(MakeValue<vorn::Color>(std::move(g), std::move(s), end), d, nullptr);
}

vorn::Sequence Tween::Sequence() {
    // Starts with length 0 and grows as items are added, all of which must happen before its first
    // update.
    auto c = std::make_shared<detail::SequenceCore>();
    Manager().Add(c);
    return vorn::Sequence(c);
}

namespace {
// Kills the matching tweens that are not nested and returns how many matched, or 0 when there is
// no manager.
template <class Match>
int ForMatching(Match match, bool complete) {
    auto* m = Runtime::TryCurrent() ? Runtime::Current().FindModule<TweenManager>() : nullptr;
    if (!m) return 0;
    // Matches are collected first, because the callbacks run by completing or killing can add
    // tweens and change the list being walked.
    std::vector<std::shared_ptr<TweenCore>> hits;
    for (const auto& t : m->tweens())
        if (!t->killed && !t->nested && match(*t)) hits.push_back(t);
    for (const auto& t : hits) {
        if (complete) t->CompleteNow();
        t->KillNow();
    }
    return static_cast<int>(hits.size());
}
}  // namespace

int Tween::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    return ForMatching([target](const TweenCore& t) { return t.hasTarget && t.target.get() == target; },
                       complete);
}
int Tween::KillId(const std::string& id, bool complete) {
    // Tweens without an id are never matched, even when asked for an empty one.
    return ForMatching([&id](const TweenCore& t) { return !id.empty() && t.id == id; }, complete);
}
int Tween::KillAll(bool complete) {
    return ForMatching([](const TweenCore&) { return true; }, complete);
}
int Tween::CompleteTarget(const Object* target) {
    auto* m = Runtime::TryCurrent() ? Runtime::Current().FindModule<TweenManager>() : nullptr;
    if (!m || !target) return 0;
    std::vector<std::shared_ptr<TweenCore>> hits;
    for (const auto& t : m->tweens())
        if (!t->killed && !t->nested && t->loops >= 0 && t->hasTarget && t->target.get() == target)
            hits.push_back(t);
    for (const auto& t : hits) t->CompleteNow();
    return static_cast<int>(hits.size());
}
bool Tween::IsTweening(const Object* target) {
    auto* m = Runtime::TryCurrent() ? Runtime::Current().FindModule<TweenManager>() : nullptr;
    if (!m || !target) return false;
    for (const auto& t : m->tweens())
        if (!t->killed && t->playing && t->hasTarget && t->target.get() == target) return true;
    return false;
}
int Tween::TotalActiveTweens() {
    auto* m = Runtime::TryCurrent() ? Runtime::Current().FindModule<TweenManager>() : nullptr;
    if (!m) return 0;
    int n = 0;
    for (const auto& t : m->tweens())
        if (!t->killed && !t->nested) ++n;
    return n;
}
void Tween::SetDefaultEase(Ease ease) {
    // Storing a real ease guarantees that Start can resolve Unset. Tweens that have not yet
    // started pick up the new default as well.
    Manager().defaultEase = ease == Ease::Unset ? Ease::OutQuad : ease;
}
Ease Tween::defaultEaseType() {
    return Manager().defaultEase;
}

}  // namespace vorn
