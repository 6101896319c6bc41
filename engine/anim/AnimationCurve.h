// AnimationCurve: keys with tangents, evaluated as cubic Hermite segments (authored easing
// curves, blend shapes of tweens).
//   AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 1, 1);   // smoothstep
//   float v = c.Evaluate(0.25f);
// Outside the keys the curve holds its first/last value (Clamp), or repeats (Loop, PingPong).
// An infinite tangent makes a step: the segment keeps the left key's value.
// Content: a list of keys ([t, v], [t, v, in, out] or {"time","value","inTangent","outTangent"}),
// or {"keys": [...], "preWrapMode": "Loop", "postWrapMode": "Clamp"}.
#pragma once

#include <vector>

#include "engine/core/Reflection.h"

namespace vorn {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    Keyframe() = default;
    Keyframe(float t, float v, float in = 0, float out = 0)
        : time(t), value(v), inTangent(in), outTangent(out) {}
};

enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // 0 for a curve without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    // Inserts in time order; returns the index, or -1 when a key already sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    void RemoveKey(int index);

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

template <>
struct Codec<Keyframe> {
    static void Read(const Json& j, Keyframe& v, LoadContext& ctx);
    static Json Write(const Keyframe& v) { return Json::array({v.time, v.value, v.inTangent, v.outTangent}); }
    static void Copy(const Keyframe& s, Keyframe& d, const Remap&) { d = s; }
};

template <>
struct Codec<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& v, LoadContext& ctx);
    static Json Write(const AnimationCurve& v);
    static void Copy(const AnimationCurve& s, AnimationCurve& d, const Remap&) { d = s; }
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::WrapMode, {"Clamp", vorn::WrapMode::Clamp}, {"ClampForever", vorn::WrapMode::Clamp},
                {"Once", vorn::WrapMode::Clamp}, {"Loop", vorn::WrapMode::Loop},
                {"PingPong", vorn::WrapMode::PingPong})
