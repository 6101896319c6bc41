/*
 * Supplies the scalar helpers too long to be inline: wrapping, angles, smoothing, rounding, powers
 * of two and gradient noise. The angle functions build on one another, with Repeat feeding
 * DeltaAngle and DeltaAngle turning each angular problem into a plain linear one. Nothing mutable
 * is kept between calls; damping carries its velocity in a variable the caller owns and must pass
 * back each step. The noise reads a permutation table built at compile time.
 */
#include "engine/math/Mathf.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorn {

float Mathf::Min(std::initializer_list<float> values) {
    // For an empty list min_element returns the end iterator, which must not be dereferenced.
    return values.size() == 0 ? 0.0f : *std::min_element(values.begin(), values.end());
}
float Mathf::Max(std::initializer_list<float> values) {
    return values.size() == 0 ? 0.0f : *std::max_element(values.begin(), values.end());
}
int Mathf::Min(std::initializer_list<int> values) {
    return values.size() == 0 ? 0 : *std::min_element(values.begin(), values.end());
}
int Mathf::Max(std::initializer_list<int> values) {
    return values.size() == 0 ? 0 : *std::max_element(values.begin(), values.end());
}

float Mathf::Repeat(float t, float length) {
    // Floor rather than truncation makes negatives wrap upwards: -30 with length 360 gives 330.
    // The clamp catches rounding that falls outside the range. A zero length yields NaN.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Folds a double-length cycle about its middle: with length 3, t = 4 gives 3 - |4 - 3| = 2.
    return length - Abs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Returns target as given, so the number may jump by a full turn: 350 towards 10 with maxDelta
    // 30 gives 10, while maxDelta 5 gives 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::Gamma(float value, float absmax, float gamma) {
    const bool negative = value < 0.0f;
    const float absval = Abs(value);
    // Magnitudes beyond absmax bypass the curve, which maps absmax to itself and so joins up
    // without a step.
    if (absval > absmax) return negative ? -absval : absval;
    const float result = std::pow(absval / absmax, gamma) * absmax;
    // The power is taken of the magnitude and the sign restored here, since a negative base with a
    // fractional exponent gives NaN.
    return negative ? -result : result;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Keeps the division for omega finite.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x). It stays between 0 and 1 for non-negative x, so long
    // time steps decay instead of blowing up.
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Limiting the distance to the target is what limits the speed. The target moves to match, so
    // originalTo is kept for the overshoot test.
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    // temp was taken from the old velocity and is used again for the output, so it must be
    // computed before this update.
    currentVelocity = (currentVelocity - omega * temp) * k;
    float output = target + (change + temp) * k;
    // Never pass the original target: stop on it.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        // Rising from 0 towards 10 with an output of 10.2, both comparisons are true; falling past
        // the target, both are false. Clearing the velocity stops the next call from carrying on
        // through.
        output = originalTo;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    // Restates the target within half a turn of current: 350 towards 10 aims at 370. The returned
    // angle is therefore not wrapped.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

bool Mathf::Approximately(float a, float b) {
    return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::Round(float f) {
    const float r = std::round(f);  // halves away from zero
    // Halving first sends ties to the even neighbour: 2.5 becomes round(1.25) * 2 = 2, and 3.5
    // becomes round(1.75) * 2 = 4.
    if (std::fabs(f - std::trunc(f)) == 0.5f) return 2.0f * std::round(f * 0.5f);
    return r;
}

namespace {
// Float to int without undefined behaviour: saturates, NaN gives the minimum.
int SaturateToInt(float f) {
    // NaN is the only value unequal to itself.
    if (!(f == f)) return std::numeric_limits<int>::min();
    // The literal rounds to 2^31 as a float, so >= catches the first value that does not fit.
    if (f >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}
}  // namespace

int Mathf::RoundToInt(float f) {
    return SaturateToInt(Round(f));
}
int Mathf::FloorToInt(float f) {
    return SaturateToInt(std::floor(f));
}
int Mathf::CeilToInt(float f) {
    return SaturateToInt(std::ceil(f));
}

int Mathf::NextPowerOfTwo(int value) {
    if (value <= 0) return 0;
    // 2^31 does not fit an int, so larger inputs get 2^30, a result below the input.
    if (value > (1 << 30)) return 1 << 30;
    int p = 1;
    while (p < value) p <<= 1;
    return p;
}

int Mathf::ClosestPowerOfTwo(int value) {
    if (value <= 0) return 0;
    const int next = NextPowerOfTwo(value);
    // next is below value only when NextPowerOfTwo hit its cap.
    if (next == value || next < value) return next;
    const int prev = next >> 1;
    // Ties go up: 5 gives 4, but 6 lies equally far from 4 and 8 and gives 8.
    return (value - prev) < (next - value) ? prev : next;
}

// ---------------------------------------------------------------------------------------------
// PerlinNoise
// ---------------------------------------------------------------------------------------------
namespace {

// Fixed permutation made by shuffling 0..255 with a fixed xorshift sequence, so the noise field
// is the same on every run and platform.
constexpr std::array<uint8_t, 512> MakePermutation() {
    std::array<uint8_t, 512> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
    // Xorshift needs a non-zero state. Changing this seed or the shifts changes all the noise.
    uint32_t s = 0x9E3779B9u;
    for (int i = 255; i > 0; --i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // j stays within 0..i, so each step is a swap and the table remains a permutation.
        const int j = static_cast<int>(s % static_cast<uint32_t>(i + 1));
        const uint8_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
    // The second copy spares wrapping in lookups: the largest index used is 255 + 255 + 1 = 511.
    for (int i = 0; i < 256; ++i) p[256 + i] = p[i];
    return p;
}
constexpr std::array<uint8_t, 512> kPerm = MakePermutation();

float Fade(float t) {
    // Slope and curvature are zero at 0 and 1, so neighbouring cells join smoothly.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Eight gradients: the axes and the diagonals.
float Grad(uint8_t hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

float LerpF(float a, float b, float t) {
    return a + (b - a) * t;
}

int WrapCell(float f) {
    const double c = std::floor(static_cast<double>(f));
    // Wrapping in double before the cast keeps huge coordinates within int range, and negatives
    // wrap upwards: cell -1 becomes 255.
    const double wrapped = c - 256.0 * std::floor(c / 256.0);
    return static_cast<int>(wrapped) & 255;
}

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    // Infinity or NaN has no cell, and casting it to int would be undefined.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const int xi = WrapCell(x), yi = WrapCell(y);
    const float xf = x - std::floor(x), yf = y - std::floor(y);
    const float u = Fade(xf), v = Fade(yf);
    const uint8_t aa = kPerm[kPerm[xi] + yi], ab = kPerm[kPerm[xi] + yi + 1];
    const uint8_t ba = kPerm[kPerm[xi + 1] + yi], bb = kPerm[kPerm[xi + 1] + yi + 1];
    // Each corner's gradient is dotted with the offset from that corner, hence the - 1.0f terms,
    // then blended along x and finally y. On a lattice point only the first corner counts and its
    // offset is zero, giving 0.5.
    const float n = LerpF(LerpF(Grad(aa, xf, yf), Grad(ba, xf - 1.0f, yf), u),
                          LerpF(Grad(ab, xf, yf - 1.0f), Grad(bb, xf - 1.0f, yf - 1.0f), u), v);
    return Clamp01((n + 1.0f) * 0.5f);
}

}  // namespace vorn
