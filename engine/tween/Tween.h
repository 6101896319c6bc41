// Tweens: timed changes of transforms and values, driven once per frame by the runtime's
// TweenManager (FramePhase::Tweens, after routines, before animators).
//   Tween t = Tween::LocalMove(door, Vector3(0, 2, 0), 1.5f).SetEase(Ease::Linear).OnComplete([] {...});
//   Tween::LocalRotate(blades, Vector3(0, -360, 0), 1,
//   RotateMode::FastBeyond360).SetRelative().SetLoops(-1); Tween::Float(1, 0, 5, [this](float v) {
//   ring->fill = v; }).SetEase(Ease::Linear); Tween::DelayedCall(1, [] {...});          // unscaled time
//   unless told otherwise co_await t.WaitForCompletion();               // inside a Routine; a kill releases
//   it too
// Rules:
//   - Handles are weak: a finished or killed tween's handle is a no-op (IsActive() false).
//   - A tween starts on its first update (the same frame if made before the Tweens phase, else the
//     next one): start values are read then, after the delay. Default ease OutQuad (sequences:
//     Linear), scaled time, one loop, killed when complete.
//   - SetLoops/SetDelay/SetRelative have no effect once started. loops -1 = endless (OnComplete
//     never fires). 0 counts as 1.
//   - Callbacks: OnStart -> OnUpdate... -> OnStepComplete (each loop) -> OnComplete -> OnKill.
//     A lap passed within one update ends (value at its end, OnStepComplete) before the next lap's
//     value and OnUpdate; the last lap's OnStepComplete follows the final OnUpdate.
//     Kill(false): OnKill only, the target stays where it is. Kill(true) / Complete(): jump to the
//     end, OnUpdate, OnComplete, OnKill (no effect on endless loops except that Kill(true) kills).
//   - Not tied to the object's active state: a tween runs on while its target is inactive. It is
//     killed (OnKill only) once its target is destroyed, and once its SetLink owner is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/coro/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"

namespace vorn {

class AnimationCurve;
class Sequence;
class GameObject;
class Transform;

enum class LoopType { Restart, Yoyo, Incremental };

enum class RotateMode {
    Fast,           // shortest way per axis, never more than 360
    FastBeyond360,  // the Euler values literally: a spin may pass 360
    WorldAxisAdd,   // adds the rotation about world axes (the end value is always relative)
    LocalAxisAdd    // adds the rotation about the object's own axes
};

// What an alpha fade drives (the UI's canvas groups, images, ...). When the implementer is also
// an engine Object the fade is killed once it is destroyed.
struct ITweenAlpha {
    virtual ~ITweenAlpha() = default;
    virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float value) = 0;
};

namespace detail {
class TweenCore;
}

class Tween {
public:
    Tween() = default;

    // ---- settings (chainable; a no-op on a dead handle) ----
    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshoot);                // Back
    Tween& SetEase(Ease ease, float amplitude, float period);  // Elastic
    Tween& SetEase(const AnimationCurve& curve);               // evaluated over 0..1
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: unscaled time (runs during slow motion and at timeScale 0).
    Tween& SetUpdate(bool ignoreTimeScale);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    // Killed when `owner` is destroyed (not when it is deactivated).
    Tween& SetLink(GameObject* owner);
    // The object Tween::KillTarget(target) finds it by (the shortcuts set it).
    Tween& SetTarget(Object* target);
    Tween& SetId(std::string id);

    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    // ---- control ----
    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();

    bool IsActive() const;
    bool IsPlaying() const;  // active, started and not paused
    bool IsComplete() const;
    explicit operator bool() const { return IsActive(); }
    float Duration(bool includeLoops = true) const;  // -1 for endless loops with includeLoops
    float Elapsed(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const;
    float Delay() const;

    // Resumes a routine once the tween completes or is killed (at once for a dead handle).
    WaitUntil WaitForCompletion() const;

    // ---- shortcuts (a null target logs an error and gives a dead handle) ----
    static Tween Move(Transform* t, const vorn::Vector3& end, float duration);
    static Tween MoveX(Transform* t, float end, float duration);
    static Tween MoveY(Transform* t, float end, float duration);
    static Tween MoveZ(Transform* t, float end, float duration);
    static Tween LocalMove(Transform* t, const vorn::Vector3& end, float duration);
    static Tween LocalMoveX(Transform* t, float end, float duration);
    static Tween LocalMoveY(Transform* t, float end, float duration);
    static Tween LocalMoveZ(Transform* t, float end, float duration);
    static Tween Rotate(Transform* t, const vorn::Vector3& endEuler, float duration,
                          RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform* t, const vorn::Vector3& endEuler, float duration,
                               RotateMode mode = RotateMode::Fast);
    static Tween RotateQuaternion(Transform* t, const Quaternion& end, float duration);
    static Tween LocalRotateQuaternion(Transform* t, const Quaternion& end, float duration);
    // Turns to look at a world point (the direction is taken when the tween starts).
    static Tween LookAt(Transform* t, const vorn::Vector3& towards, float duration,
                          const vorn::Vector3& up = vorn::Vector3::up);
    static Tween Scale(Transform* t, const vorn::Vector3& end, float duration);
    static Tween Scale(Transform* t, float end, float duration);
    // X and Z go linearly; Y hops jumpPower above the straight line numJumps times (at least once).
    // The whole jump is then eased (OutQuad unless SetEase says otherwise).
    static Tween Jump(Transform* t, const vorn::Vector3& end, float jumpPower, int numJumps, float duration);
    static Tween LocalJump(Transform* t, const vorn::Vector3& end, float jumpPower, int numJumps, float duration);
    static Tween Fade(ITweenAlpha* target, float end, float duration);

    // ---- value tweens (default ease OutQuad, scaled time) ----
    static Tween Float(float from, float to, float duration, std::function<void(float)> onVirtualUpdate);
    static Tween Vector3(const vorn::Vector3& from, const vorn::Vector3& to, float duration,
                         std::function<void(vorn::Vector3)> onVirtualUpdate);
    static Tween Color(const vorn::Color& from, const vorn::Color& to, float duration,
                       std::function<void(vorn::Color)> onVirtualUpdate);
    // Ignores the time scale by default.
    static Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
    static float EasedValue(float from, float to, float lifetimePercentage, Ease ease);

    // Generic getter/setter tweens (default ease OutQuad).
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
                    float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, const Vector2& end,
                    float duration);
    static Tween To(std::function<vorn::Vector3()> getter, std::function<void(vorn::Vector3)> setter,
                    const vorn::Vector3& end, float duration);
    static Tween To(std::function<vorn::Color()> getter, std::function<void(vorn::Color)> setter,
                    const vorn::Color& end, float duration);
    static vorn::Sequence Sequence();

    // By target object or id; returns how many tweens were affected. (Named apart from the
    // instance Kill/Complete, which a text argument would otherwise bind to.)
    static int KillTarget(const Object* target, bool complete = false);
    static int KillId(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int CompleteTarget(const Object* target);
    static bool IsTweening(const Object* target);
    static int TotalActiveTweens();
    // The ease of tweens that set none (OutQuad); per runtime.
    static void SetDefaultEase(Ease ease);
    static Ease defaultEaseType();

    // Engine side: wraps a tween made by the manager.
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(core) {}

protected:
    friend class vorn::Sequence;
    std::shared_ptr<detail::TweenCore> Lock() const { return core_.lock(); }
    std::weak_ptr<detail::TweenCore> core_;
};

// A timeline of tweens and callbacks, itself a tween (default ease Linear). Build it fully
// before its first update; a tween added to a sequence is driven only by it.
class Sequence : public Tween {
public:
    Sequence() = default;
    Sequence& Append(const Tween& t);
    Sequence& Prepend(const Tween& t);
    Sequence& Join(const Tween& t);  // starts with the previously appended element
    Sequence& Insert(float atPosition, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atPosition, std::function<void()> fn);

private:
    friend class Tween;
    using Tween::Tween;
    bool Add(const Tween& t, float at, bool prepend);
};

}  // namespace vorn
