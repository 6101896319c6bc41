/*
 * Keeps keys sorted by time and evaluates the cubic between two neighbours. The factories and the
 * JSON reader all end in SetKeys, which sets up the order that the binary searches in AddKey and
 * Evaluate depend on. Evaluate first folds a time outside the keys back into range by the wrap
 * mode of that side, then finds the segment and blends its two values and tangents.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace vorn {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would make the slope divide by zero, so the curve collapses to one key holding
    // valueStart.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    // With both facing tangents equal to this slope the cubic becomes a straight line: from (0, 0)
    // to (2, 10) the slope is 5 and Evaluate(0.5) gives 2.5.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({Keyframe(timeStart, valueStart, 0, slope), Keyframe(timeEnd, valueEnd, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    // Tangents default to 0, so the curve leaves and arrives flat: from (0, 0) to (1, 1), time
    // 0.25 gives 0.15625.
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // Keys with equal times are kept here, unlike in AddKey. The stable sort leaves them in input
    // order, which decides the values before and after the jump.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) return -1;
    const auto index = it - keys_.begin();
    keys_.insert(it, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

namespace {
float Wrap(float t, float start, float end, WrapMode mode) {
    const float len = end - start;
    // Keys that all share one time span no range, and fmod by 0 would give NaN.
    if (len <= 0) return start;
    switch (mode) {
        case WrapMode::Loop: {
            float r = std::fmod(t - start, len);
            // fmod keeps the sign of its first argument: with keys from 0 to 2, time -0.5 stays
            // -0.5 and is moved up to 1.5.
            if (r < 0) r += len;
            return start + r;
        }
        case WrapMode::PingPong: {
            float r = std::fmod(t - start, 2 * len);
            if (r < 0) r += 2 * len;
            // A period runs there and back: with keys from 0 to 2, time 3 is on the way back and
            // gives 4 - 3 = 1.
            return start + (r > len ? 2 * len - r : r);
        }
        case WrapMode::Clamp:
        default:
            return std::clamp(t, start, end);
    }
}
}  // namespace

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1) return keys_[0].value;
    const float start = keys_.front().time, end = keys_.back().time;
    if (time < start) time = Wrap(time, start, end, preWrapMode);
    // A time exactly on the last key is not wrapped: with keys from 0 to 2 under Loop, time 2
    // gives the last value but time 4 the first.
    if (time > end) time = Wrap(time, start, end, postWrapMode);
    if (time <= start) return keys_.front().value;
    if (time >= end) return keys_.back().value;
    // Time now lies strictly between the first and last key, so the search cannot return begin or
    // end and it - 1 is valid.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void Codec<Keyframe>::Read(const Json& j, Keyframe& v, LoadContext& ctx) {
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4)
            ctx.Fail("expected a key [time, value] or [time, value, in, out]");
        // The two-number form leaves both tangents at 0.
        float f[4] = {0, 0, 0, 0};
        ReadNumberArray(j, f, static_cast<int>(j.size()), ctx, "expected numbers");
        v = Keyframe(f[0], f[1], f[2], f[3]);
        return;
    }
    if (!j.is_object()) ctx.Fail("expected a key");
    v = Keyframe();
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        float* dst = it.key() == "time"         ? &v.time
                     : it.key() == "value"      ? &v.value
                     : it.key() == "inTangent"  ? &v.inTangent
                     : it.key() == "outTangent" ? &v.outTangent
                                                : nullptr;
        if (!dst) ctx.Fail("unknown field '" + it.key() + "'");
        Codec<float>::Read(it.value(), *dst, ctx);
    }
}

void Codec<AnimationCurve>::Read(const Json& j, AnimationCurve& v, LoadContext& ctx) {
    std::vector<Keyframe> keys;
    // Reading into a fresh curve gives absent fields their defaults instead of what v held before.
    AnimationCurve out;
    if (j.is_array()) {
        Codec<std::vector<Keyframe>>::Read(j, keys, ctx);
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            LoadContext::Scope s(ctx, it.key());
            if (it.key() == "keys")
                Codec<std::vector<Keyframe>>::Read(it.value(), keys, ctx);
            else if (it.key() == "preWrapMode")
                Codec<WrapMode>::Read(it.value(), out.preWrapMode, ctx);
            else if (it.key() == "postWrapMode")
                Codec<WrapMode>::Read(it.value(), out.postWrapMode, ctx);
            else
                ctx.Fail("unknown field '" + it.key() + "'");
        }
    } else {
        ctx.Fail("expected a list of keys or {\"keys\": [...]}");
    }
    out.SetKeys(std::move(keys));
    v = std::move(out);
}

Json Codec<AnimationCurve>::Write(const AnimationCurve& v) {
    Json o = Json::object();
    o["keys"] = Codec<std::vector<Keyframe>>::Write(v.keys());
    o["preWrapMode"] = Codec<WrapMode>::Write(v.preWrapMode);
    o["postWrapMode"] = Codec<WrapMode>::Write(v.postWrapMode);
    return o;
}

}  // namespace vorn
