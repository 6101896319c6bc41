// AnimationClip: keyed curves on the transforms below an animated object, played by the
// Animator's states (a state names its clip: {"name": "Walk", "clip": "Anim/Demo/Walk"}).
//   content/resources/Anim/Demo/Wave.json:
//   {"asset": "AnimationClip", "data": {"length": 1, "loop": true, "curves": [
//     {"path": "Hips/Spine/ArmR", "property": "localRotation",
//      "keys": [[0, [0, 0, 150]], [0.5, [0, 0, 120]], [1, [0, 0, 150]]]},
//     {"path": "Hips", "property": "localPosition",
//      "keys": [{"time": 0, "value": [0, 0.95, 0], "interpolation": "linear"}, {"time": 1, "value": [0, 1, 0]}]},
//     {"path": "Hips/Spine/Hat", "property": "active", "keys": [[0, false], [0.5, true]]}]}}
// Paths are names from the animated object ("" for the object itself). Properties:
// localPosition, localRotation (Euler degrees, interpolated as quaternions), localScale, active.
// Keys: time in [0, length], rising; a value [x, y, z] (a bool or 0/1 for active); then either
// tangents ("inTangent"/"outTangent", units per second like the value: Euler degrees per second
// for rotations) or an interpolation for the stretch that leaves the key: "smooth" (default;
// tangents from the neighbours, flat on a peak, wrapping round in a loop), "linear" or
// "constant" (holds until the next key). The short form is [time, value] or
// [time, value, "linear"]. Without a "length" the clip ends at its last key; "loop" defaults to
// true. Code that edits the curves calls Prepare() afterwards.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

namespace vorn {

enum class ClipProperty { LocalPosition, LocalRotation, LocalScale, Active };
enum class KeyInterpolation { Smooth, Linear, Constant };

struct ClipKey {
    float time = 0;
    Vector3 value;  // Euler degrees for rotations; x (0 or 1) for active
    KeyInterpolation interpolation = KeyInterpolation::Smooth;
    bool hasTangents = false;
    Vector3 inTangent, outTangent;  // per second, used when hasTangents
};

class ClipCurve {
public:
    ClipCurve() = default;
    ClipCurve(std::string path, ClipProperty property, std::vector<ClipKey> keys);

    std::string path;
    ClipProperty property = ClipProperty::LocalPosition;
    // Where the curve was authored ("content/.../Walk.json", "/data/curves/2"), for messages.
    std::string file, jsonPath;

    const std::vector<ClipKey>& keys() const { return keys_; }
    void SetKeys(std::vector<ClipKey> keys);  // sorted by time; prepared as a non-looping curve
    // Builds the sampled form; a looping clip whose first and last keys sit at 0 and `length`
    // gets smooth tangents that run on across the seam.
    void Prepare(float length, bool loop);

    // The value at `time` (held before the first and after the last key): x, y, z for vectors,
    // a unit quaternion (x, y, z, w) for rotations, x = 0 or 1 for active.
    glm::vec4 Sample(float time) const;
    // The same value, looking for the key from `hint` (the segment of the last call, kept by
    // the caller) before searching: a playing clip moves on by at most a key a frame.
    glm::vec4 Sample(float time, uint32_t& hint) const;

private:
    glm::vec4 SampleAt(float time, size_t k) const;
    enum class Segment : uint8_t { Hermite, Linear, Constant };
    std::vector<ClipKey> keys_;
    std::vector<float> times_;
    std::vector<glm::vec4> values_, in_, out_;
    std::vector<Segment> segments_;  // per key: how the stretch to the next key runs
};

class AnimationClip : public Asset {
public:
    float length = 1;  // seconds
    bool loop = true;
    std::vector<ClipCurve> curves;

    // Re-prepares every curve with the clip's length and loop flag (after edits from code).
    void Prepare();
    // Index of the curve on that path and property, or -1.
    int FindCurve(std::string_view path, ClipProperty property) const;

    static void Reflect(Reflector& r);

private:
    bool lengthRead_ = false, curvesRead_ = false;
    void CheckKeysWithinLength(const std::string& file) const;
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::ClipProperty, {"localPosition", vorn::ClipProperty::LocalPosition},
                {"localRotation", vorn::ClipProperty::LocalRotation},
                {"localScale", vorn::ClipProperty::LocalScale}, {"active", vorn::ClipProperty::Active})
VORN_ENUM_NAMES(vorn::KeyInterpolation, {"smooth", vorn::KeyInterpolation::Smooth},
                {"linear", vorn::KeyInterpolation::Linear}, {"constant", vorn::KeyInterpolation::Constant})
