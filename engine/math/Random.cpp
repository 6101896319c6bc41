/*
 * Produces random numbers, directions, points and rotations from one shared four-word state. Draws
 * go through NextUInt, which advances that state, and value() turns them into the fractions the
 * shapes are built from. An added, dropped or reordered draw therefore shifts the results that
 * follow under a fixed seed, and InitState or SetState must come before the draws that are to
 * repeat.
 */
#include "engine/math/Random.h"

#include <chrono>
#include <cmath>

#include "engine/math/Mathf.h"

namespace vorn {

namespace {

Random::State Seeded(uint32_t seed) {
    // Each word from the previous one, as a Mersenne-style initialiser does.
    Random::State s;
    // Seed 0 is usable because the added 1 makes s1 nonzero.
    s.s0 = seed;
    s.s1 = s.s0 * 1812433253u + 1u;
    s.s2 = s.s1 * 1812433253u + 1u;
    s.s3 = s.s2 * 1812433253u + 1u;
    return s;
}

Random::State& Global() {
    // Seeded on first use; when that use is InitState, the clock seed is overwritten at once.
    static Random::State state =
        Seeded(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count()));
    return state;
}

constexpr float kTwoPi = 6.28318530717958647692f;

}  // namespace

void Random::InitState(uint32_t seed) {
    Global() = Seeded(seed);
}

Random::State Random::state() {
    return Global();
}

void Random::SetState(const State& s) {
    // xorshift never leaves the all-zero state.
    Global() = (s.s0 | s.s1 | s.s2 | s.s3) == 0 ? Seeded(0) : s;
}

uint32_t Random::NextUInt() {
    State& s = Global();
    // The oldest word is mixed into the newest while the others move down one place.
    uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

float Random::value() {
    // 23 bits over 2^23 - 1, so both 0 and 1 can come out.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range consumes no draw, so the sequence stays where it was.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the span from INT_MIN to INT_MAX, 4294967295, overflows int.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + NextUInt() % span);
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = value();
    if (t >= 1.0f) return maxInclusive;
    const float r = minInclusive + (maxInclusive - minInclusive) * t;
    const float lo = Mathf::Min(minInclusive, maxInclusive), hi = Mathf::Max(minInclusive, maxInclusive);
    // Rounding could push r just past a bound; sorting the bounds first lets swapped ones work.
    return Mathf::Clamp(r, lo, hi);
}

Vector3 Random::onUnitSphere() {
    // Equal slices of z cover equal areas of a sphere, so uniform z gives no crowding at the
    // poles.
    const float z = value() * 2.0f - 1.0f;
    const float phi = value() * kTwoPi;
    const float r = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 Random::insideUnitSphere() {
    const Vector3 d = onUnitSphere();
    // Volume grows with the cube of the radius, so a draw of 0.125 becomes radius 0.5.
    return d * std::cbrt(value());
}

Vector2 Random::insideUnitCircle() {
    const float angle = value() * kTwoPi;
    // Area grows with the square, so a draw of 0.25 becomes radius 0.5.
    const float r = std::sqrt(value());
    return {r * std::cos(angle), r * std::sin(angle)};
}

Quaternion Random::rotation() {
    // Uniform over rotations: three uniforms mapped onto the unit 4-sphere.
    const float u1 = value(), u2 = value() * kTwoPi, u3 = value() * kTwoPi;
    // The squares of a and b add up to 1, so normalising only removes rounding.
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)).normalized();
}

}  // namespace vorn
