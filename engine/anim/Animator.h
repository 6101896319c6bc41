// Animator: plays an AnimatorController's state machine on layer 0, updated once per frame in
// FramePhase::Animators (after routines and tweens, before LateUpdate).
//   anim->SetBool("Run", true);  anim->SetTrigger("Jump");  anim->SetFloat("MultiplierMove", 0.5f);
//   AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
//   if (info.IsName("Attack") && info.normalizedTime >= 1) ...
// Rules:
//   - State info reflects the last update: right after SetTrigger it still shows the old state.
//   - A trigger stays set until a transition that uses it fires (ResetTrigger clears it).
//   - Parameters keep their values when the object is deactivated and activated again; the state
//     machine restarts in its default state (unless keepAnimatorStateOnDisable).
//   - normalizedTime: whole part = completed loops, fraction = progress; it keeps growing past 1
//     in a non-looping state that is not left.
//   - Each update: the current (and, in a transition, the next) state advances by
//     dt x speed x state speed x its speed parameter, clip events passed are sent, then any-state
//     transitions and the current state's transitions are checked in order; the first whose
//     conditions (and exit time) hold fires and consumes its triggers. No interruptions.
//   - Clip events call a registered method by name on the object's components
//     (GameObject::SendMessage) with their argument; without a receiver an error is logged.
//   - Play/CrossFade take effect at the next update.
//   - Pose: after stepping, the states' motions (AnimatorController, AnimationClip) are sampled
//     and written to the bound transforms, still before LateUpdate, so a LateUpdate can correct
//     a part. A cross-fade blends the two poses (positions and scales lerp, rotations slerp,
//     active follows the nearer side). Every part a curve of the controller names is written
//     each update: a motion without a curve for it gives the value it had when bound.
//   - Binding: curve paths are resolved when the animator first updates, and again when a child
//     below it is attached, detached or renamed, or the controller changes; a path that
//     resolves to nothing is reported once (controller, state, path, and where the curve was
//     authored) and its curves are skipped. Steady updates allocate nothing.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"

namespace vorn {

struct AnimatorStateInfo {
    std::string name;
    std::string tag;
    std::string layerName;
    float normalizedTime = 0;
    float length = 0;  // seconds
    float speed = 1;
    float speedMultiplier = 1;
    bool loop = false;
    int shortNameHash = 0;
    int fullPathHash = 0;
    bool valid = false;  // false without a controller or states

    // The state's name or its full path ("Base Layer.Run").
    bool IsName(std::string_view n) const;
    bool IsTag(std::string_view t) const { return valid && tag == t; }
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
public:
    // Hash of a state or parameter name (CRC-32 of the text).
    static int StringToHash(std::string_view name);

    AnimatorController* runtimeAnimatorController() const { return controller_.get(); }
    // Parameters are reset to the new controller's defaults and the machine restarts.
    void SetRuntimeAnimatorController(AnimatorController* controller);

    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode m) { updateMode_ = m; }
    bool keepAnimatorStateOnDisable() const { return keepState_; }
    void SetKeepAnimatorStateOnDisable(bool keep) { keepState_ = keep; }

    // Parameters; an unknown name or another type logs a warning once per name and changes nothing.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    // Moves towards value, reaching it in about dampTime.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;
    int parameterCount() const { return static_cast<int>(params_.size()); }

    // Layer 0 only (other layers give empty info).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex) const;
    bool IsInTransition(int layerIndex) const;
    bool HasState(int layerIndex, std::string_view stateName) const;

    // Jumps to the state (normalizedTime < 0 keeps the time when it is already current, else 0).
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = -1);
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                   float normalizedTime = 0);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1,
                              float normalizedTime = 0);

    // One step of deltaTime seconds (before speed), then the pose; the frame loop calls it.
    void Update(float deltaTime);
    // Resolves the curve paths again (the animator does it by itself on hierarchy changes).
    void Rebind();
    // Parts the controller's curves are bound to (for tests and tools).
    int boundChannelCount() const { return static_cast<int>(channels_.size()); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    struct Param {
        AnimatorControllerParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;
    };
    struct Playing {
        int state = -1;
        double time = 0;    // seconds into the state
        double length = -1;  // the state's length at the last step (blend trees change it)
        bool fresh = true;
    };
    struct Channel {
        Transform* transform = nullptr;
        ClipProperty property = ClipProperty::LocalPosition;
        glm::vec4 rest{0};  // the value when bound: written where the motion has no curve
        // A rotation is stored normalized, so it can differ from the value written by a bit:
        // the last value written and what the transform kept of it tell a write that would
        // change nothing.
        glm::vec4 written{0}, kept{0};
        bool hasWritten = false;
    };
    struct Request {
        int state = -1;
        float normalizedTime = 0;
        double fadeSeconds = 0;
        bool fadeNormalized = false;
        float fadeAmount = 0;
        bool active = false;
    };

    const AnimatorController::Compiled* Machine() const;
    void InitParameters();
    void Restart();
    Param* FindParam(std::string_view name, AnimatorControllerParameterType type, bool forWrite) const;
    void Warn(std::string_view name, const char* what) const;
    double Multiplier(int state) const;
    bool Advance(Playing& p, double delta);  // false when an event stopped this animator
    void Step(float deltaTime);
    double StateLength(int state) const;  // at the current parameters
    double Length(const Playing& p) const { return p.length >= 0 ? p.length : StateLength(p.state); }
    bool StateLoops(int state) const;
    void Bind(const AnimatorController::Compiled& m);
    void SampleState(const AnimatorController::Compiled& m, const Playing& p, std::vector<glm::vec4>& pose);
    void SampleClip(const AnimatorController::Compiled& m, int clip, double phase, std::vector<glm::vec4>& pose) const;
    void BlendInto(std::vector<glm::vec4>& a, const std::vector<glm::vec4>& b, float weightB) const;
    void ApplyPose();
    void WritePose(const std::vector<glm::vec4>& pose);
    bool FireEvents(const AnimatorStateDef& s, double len, bool loop, double from, double to);
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    bool ExitTimeReached(const AnimatorController::Transition& t, double prevNormalized) const;
    void Begin(int state, float normalizedTime, double fadeSeconds);
    AnimatorStateInfo Info(const Playing& p) const;
    void Request_(std::string_view stateName, float normalizedTime, double fade, bool normalized,
                  float amount);

    Ref<AnimatorController> controller_;
    float speed_ = 1;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    bool keepState_ = false;

    std::vector<Param> params_;
    const AnimatorController* paramsFor_ = nullptr;
    mutable std::vector<std::string> warned_;
    Playing current_, next_;
    bool inTransition_ = false;
    double transitionTime_ = 0, transitionDuration_ = 0;
    Request request_;
    bool registered_ = false;

    // Bindings: one channel per (part, property) the controller's curves name.
    std::vector<Channel> channels_, previousChannels_;
    std::vector<std::vector<int>> curveChannel_;  // per compiled clip: each curve's channel, -1 unbound
    mutable std::vector<std::vector<uint32_t>> curveHint_;  // per compiled clip: each curve's last segment
    std::vector<glm::vec4> pose_, poseNext_, poseScratch_;
    uint64_t boundRevision_ = 0;
    uint32_t boundHierarchy_ = 0;
    bool bound_ = false;
    struct Reported {
        const AnimatorController* controller;
        int state;
        const AnimationClip* clip;
        int curve;
        bool operator==(const Reported&) const = default;
    };
    std::vector<Reported> reported_;  // unresolved paths already reported
};

}  // namespace vorn
