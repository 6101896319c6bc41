// Mathf: float helpers with the reference engine's names and rules, angles in degrees.
//   float a = Mathf::MoveTowardsAngle(yaw, target, 90 * dt);
//   float y = Mathf::SmoothDampAngle(yaw, target, turnVelocity, 0.1f, Mathf::Infinity, dt);
// Lerp, InverseLerp and SmoothStep clamp t; Round and RoundToInt send halves to the even neighbour.
// Epsilon is the smallest positive normal float (1.17549435e-38), the value the reference engine
// uses where denormals flush to zero; it is only good as "not exactly zero".
#pragma once

#include <cmath>
#include <concepts>
#include <initializer_list>
#include <limits>

namespace vorn {

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    static constexpr float Epsilon = std::numeric_limits<float>::min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static constexpr float Abs(float f) { return f < 0 ? -f : f; }
    // Integer overloads are templates so that mixed int/float calls pick the float form, as the
    // reference language's implicit int -> float conversion does.
    template <std::integral T>
    static constexpr T Abs(T v) {
        return v < 0 ? -v : v;
    }
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }  // 0 gives 1
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    template <std::integral T>
    static constexpr T Min(T a, T b) {
        return a < b ? a : b;
    }
    template <std::integral T>
    static constexpr T Max(T a, T b) {
        return a > b ? a : b;
    }
    static float Min(std::initializer_list<float> values);  // 0 for an empty list
    static float Max(std::initializer_list<float> values);  // 0 for an empty list
    static int Min(std::initializer_list<int> values);
    static int Max(std::initializer_list<int> values);

    static constexpr float Clamp(float v, float min, float max) {
        return v < min ? min : (v > max ? max : v);
    }
    template <std::integral T>
    static constexpr T Clamp(T v, T min, T max) {
        return v < min ? min : (v > max ? max : v);
    }
    static constexpr float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped to [0,1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Lerp along the shorter way round; t clamped.
    static float LerpAngle(float a, float b, float t);
    // Steps by at most maxDelta and never overshoots; a negative maxDelta moves away.
    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        return Abs(target - current) <= maxDelta ? target : current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Shortest signed difference target - current, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // t wrapped into [0, length).
    static float Repeat(float t, float length);
    // t bounced between 0 and length.
    static float PingPong(float t, float length);
    // Hermite step from `from` to `to`; t clamped.
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    static float Gamma(float value, float absmax, float gamma);

    // Critically damped spring towards target. smoothTime is clamped to at least 1e-4; the step is
    // limited to maxSpeed (pass Infinity for none); never overshoots the target.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    // SmoothDamp towards current + DeltaAngle(current, target), so it turns the short way across 360.
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);

    // |a - b| below a millionth of the larger magnitude (or 8 * Epsilon near zero).
    static bool Approximately(float a, float b);

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float p) { return std::exp(p); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float r) { return std::sin(r); }
    static float Cos(float r) { return std::cos(r); }
    static float Tan(float r) { return std::tan(r); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static float Round(float f);  // halves to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2
    static int RoundToInt(float f);
    static int FloorToInt(float f);
    static int CeilToInt(float f);

    // Classic 2D gradient noise, deterministic, in [0,1]; integer lattice points give 0.5.
    static float PerlinNoise(float x, float y);

    static int ClosestPowerOfTwo(int value);
    static int NextPowerOfTwo(int value);
    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
};

}  // namespace vorn
