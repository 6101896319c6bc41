// AnimatorController: the state machine an Animator plays, loaded as an asset record.
//   content/resources/Anim/Player.json:
//   {"asset": "AnimatorController", "data": {
//     "parameters": [{"name": "Run", "type": "Bool"}, {"name": "Jump", "type": "Trigger"},
//                    {"name": "MultiplierMove", "type": "Float", "defaultFloat": 1},
//                    {"name": "Foot", "type": "Float"}],
//     "defaultState": "Idle",
//     "states": [{"name": "Idle", "blendTree": {"parameter": "Foot", "children": [
//                   {"clip": "Anim/Player/Idle0", "threshold": 0}, {"clip": "Anim/Player/Idle1", "threshold": 1}]}},
//                {"name": "Run", "clip": "Anim/Player/Run", "speedParameter": "MultiplierMove",
//                 "events": [{"time": 0.2, "function": "StartFootsteps", "intParameter": 1}]},
//                {"name": "Jump", "length": 0.6, "loop": false}],
//     "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "mode": "If"}],
//                      "duration": 0.1},
//                     {"from": "AnyState", "to": "Jump", "conditions": [{"parameter": "Jump"}]},
//                     {"from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}}
// A state's motion is a clip (AnimationClip) or a 1D blend tree: child clips at rising
// thresholds of a float parameter, weighted by the two neighbours of its value (linear between
// their thresholds, the end child alone outside them), all at one normalized time.
// Defaults: type Bool; a state's length is its motion's (a blend tree's: the weighted mean of its
// children's), 1 s without a motion, unless the state gives "length"; it loops as its motion
// does (the first child of a tree) unless it gives "loop", and loops without a motion; speed 1.
// Transitions without exit time, duration 0 s (hasFixedDuration true: seconds; false: fraction
// of the source state's length), condition mode If. "AnyState" as `from` makes an any-state
// transition (checked first). An event passes at most one of intParameter, floatParameter,
// stringParameter. Negative lengths and durations are content errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

namespace vorn {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorParameterDef {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    static void Reflect(StructReflector<AnimatorParameterDef>& r);
};

struct AnimatorConditionDef {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    static void Reflect(StructReflector<AnimatorConditionDef>& r);
};

struct AnimationEventDef {
    float time = 0;  // seconds into the clip
    std::string functionName;
    Value argument;  // none, int, float or text
};

struct BlendChildDef {
    Ref<AnimationClip> clip;
    float threshold = 0;
    static void Reflect(StructReflector<BlendChildDef>& r);
};

struct BlendTreeDef {
    std::string parameter;  // a float parameter
    std::vector<BlendChildDef> children;  // thresholds rising
    static void Reflect(StructReflector<BlendTreeDef>& r);
};

struct AnimatorStateDef {
    std::string name;
    std::string tag;
    float length = -1;  // seconds at speed 1; negative: the motion's length (1 s without one)
    float speed = 1;
    std::string speedParameter;  // a float parameter multiplying speed; empty for none
    bool loop = true;            // used without a motion, or with loopFromMotion false
    bool loopFromMotion = true;  // false once content gives "loop"
    Ref<AnimationClip> clip;     // the motion: a clip, or
    BlendTreeDef blendTree;      // a blend tree (when it has children)
    std::vector<AnimationEventDef> events;
    static void Reflect(StructReflector<AnimatorStateDef>& r);
};

struct AnimatorTransitionDef {
    std::string from;  // a state name, or "AnyState"
    std::string to;
    std::vector<AnimatorConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized time of the source state
    float duration = 0;
    bool hasFixedDuration = true;
    float offset = 0;                 // normalized start time in the destination
    bool canTransitionToSelf = true;  // any-state transitions only
    static void Reflect(StructReflector<AnimatorTransitionDef>& r);
};

class AnimatorController : public Asset {
public:
    std::string layerName = "Base Layer";
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;

    static void Reflect(Reflector& r);

    // ---- resolved form (built on first use; bad references are logged once and dropped) ----
    struct Condition {
        int parameter = -1;
        AnimatorConditionMode mode;
        float threshold;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = -1;
        std::vector<Condition> conditions;
        const AnimatorTransitionDef* def = nullptr;
    };
    struct Motion {
        int clip = -1;                // index in `clips` for a single clip
        int parameter = -1;           // a blend tree's float parameter
        std::vector<int> children;    // a blend tree's clips (indices in `clips`), by threshold
        std::vector<float> thresholds;
        // The blend tree's rule for a parameter value: clip a alone, or a and b with b's weight.
        void Weights(float value, int& a, int& b, float& weightB) const;
    };
    struct Compiled {
        uint64_t revision = 0;  // differs for every compiled form, so bindings can tell
        int defaultState = -1;
        std::vector<const AnimationClip*> clips;  // every clip the states play, once each
        std::vector<Motion> motions;              // per state
        std::vector<int> speedParameter;                 // per state, -1 for none
        std::vector<std::vector<Transition>> fromState;  // per state
        std::vector<Transition> fromAny;
    };
    const Compiled& compiled() const;
    int FindState(std::string_view name) const;      // name or "Layer.Name"; -1 if absent
    int FindParameter(std::string_view name) const;  // -1 if absent
    // Call after editing the definitions from code.
    void Invalidate() { compiled_.reset(); }

private:
    mutable std::shared_ptr<Compiled> compiled_;
};

template <>
struct Codec<AnimationEventDef> {
    static void Read(const Json& j, AnimationEventDef& v, LoadContext& ctx);
    static Json Write(const AnimationEventDef& v);
    static void Copy(const AnimationEventDef& s, AnimationEventDef& d, const Remap&) { d = s; }
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::AnimatorControllerParameterType,
                {"Float", vorn::AnimatorControllerParameterType::Float},
                {"Int", vorn::AnimatorControllerParameterType::Int},
                {"Bool", vorn::AnimatorControllerParameterType::Bool},
                {"Trigger", vorn::AnimatorControllerParameterType::Trigger})
VORN_ENUM_NAMES(vorn::AnimatorConditionMode, {"If", vorn::AnimatorConditionMode::If},
                {"IfNot", vorn::AnimatorConditionMode::IfNot},
                {"Greater", vorn::AnimatorConditionMode::Greater},
                {"Less", vorn::AnimatorConditionMode::Less}, {"Equals", vorn::AnimatorConditionMode::Equals},
                {"NotEqual", vorn::AnimatorConditionMode::NotEqual})
