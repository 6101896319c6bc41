/*
 * Turns normalised time into eased progress and maps easing values to and from their names.
 * EaseEvaluate clamps the time once, then a single switch computes the curve, with the bounce and
 * elastic families sharing two helpers so that their In, Out and InOut forms stay mirror images.
 * The name lookups share one table indexed by the enumeration's numeric value. Nothing is stored
 * between calls, so a result depends on the arguments alone.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
constexpr float kPiF = 3.14159265358979f;

// Indexed by the value of Ease, so the order must match the enumeration exactly; a new easing
// needs its name at the same position here.
const char* const kEaseNames[] = {"Unset",      "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",
                              "OutQuad",    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",
                              "OutQuart",   "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",
                              "OutExpo",    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
                              "OutElastic", "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",
                              "OutBounce",  "InOutBounce",  "Custom"};

// Four parabolas of equal steepness, each shifted to its own low point and raised so that it meets
// the next at 1. At t = 2/2.75 the second one gives 7.5625 * (0.5/2.75)^2 + 0.75 = 1.
float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// A sine wave inside an exponential envelope; s shifts the phase so the curve meets its resting
// end. The period must be above zero, which the callers ensure by substituting a default.
float Elastic(float t, float amplitude, float period, bool in) {
    // Exact ends: the envelope alone would leave a residue of the order of 2^-10 at the far side.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float a = amplitude, s;
    if (a < 1) {
        a = 1;
        s = period / 4;
    } else {
        // With a = 1, asin(1) is a quarter turn, so this agrees with period / 4 above; larger
        // amplitudes need a smaller shift.
        s = period / (2 * kPiF) * std::asin(1 / a);
    }
    if (in) {
        t -= 1;
        return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPiF) / period));
    }
    return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPiF) / period) + 1;
}
}  // namespace

float EaseEvaluate(Ease ease, float t, const EaseParams& p) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
        // A custom curve is evaluated by the tween itself, so here the time passes through
        // unchanged.
        case Ease::Custom:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPiF / 2);
        case Ease::OutSine:
            return std::sin(t * kPiF / 2);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPiF * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::Unset:
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            // The second half is shifted to end at u = 0: t = 0.75 gives u = -0.5 and 0.5 * -0.125
            // + 1 = 0.9375.
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1;
            return u * u * u * u * u + 1;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u * u * u + 1;
        }
        case Ease::InExpo:
            // The power never reaches 0 (2^-10 at t = 0), so the start is returned exactly.
            return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc:
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            return 0.5f * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
        case Ease::InElastic:
            return Elastic(t, p.amplitude, p.period > 0 ? p.period : 0.3f, true);
        case Ease::OutElastic:
            return Elastic(t, p.amplitude, p.period > 0 ? p.period : 0.3f, false);
        case Ease::InOutElastic: {
            // EaseParams already defaults to 0.3, so 0.45 applies only when the period is passed
            // as zero or negative.
            const float period = p.period > 0 ? p.period : 0.45f;
            if (t < 0.5f) return 0.5f * Elastic(2 * t, p.amplitude, period, true);
            return 0.5f + 0.5f * Elastic(2 * t - 1, p.amplitude, period, false);
        }
        case Ease::InBack:
            // Dips below zero first: with the default overshoot, t = 0.5 gives about -0.088.
            return t * t * ((p.overshoot + 1) * t - p.overshoot);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((p.overshoot + 1) * u + p.overshoot) + 1;
        }
        case Ease::InOutBack: {
            const float s = p.overshoot * 1.525f;
            float u = 2 * t;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::InBounce:
            // The In form is the Out form turned around in both time and value.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * OutBounce(2 * t - 1) + 0.5f;
    }
    return t;
}

// Case-sensitive linear search; out is written only on a match.
bool EaseFromName(std::string_view name, Ease& out) {
    for (int i = 0; i < static_cast<int>(std::size(kEaseNames)); ++i)
        if (name == kEaseNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

const char* EaseName(Ease ease) {
    const int i = static_cast<int>(ease);
    // The range check keeps a value cast from a bad integer from reading past the table.
    return i >= 0 && i < static_cast<int>(std::size(kEaseNames)) ? kEaseNames[i] : "Unset";
}

}  // namespace vorn
