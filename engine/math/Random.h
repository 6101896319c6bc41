// Random: the game's global generator, xorshift128 seeded like a Mersenne-style initialiser, so a
// run under a fixed seed repeats exactly. Seeded from the clock at start unless InitState is called.
//   Random::InitState(42);
//   int i = Random::Range(0, 3);          // 0, 1 or 2 (max exclusive)
//   float f = Random::Range(1.0f, 2.0f);  // both ends inclusive
// Main thread only (one shared state, as in the reference engine).
#pragma once

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace vorn {

struct Random {
    // Whole generator state; save with state() and restore with SetState() to replay a sequence.
    struct State {
        uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        friend constexpr bool operator==(const State&, const State&) = default;
    };

    static void InitState(uint32_t seed);
    static State state();
    static void SetState(const State& s);  // an all-zero state is replaced by the seed-0 state

    // [minInclusive, maxExclusive); returns minInclusive when maxExclusive <= minInclusive.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max] both inclusive; swapped bounds work the same way.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1] inclusive

    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    static Vector3 onUnitSphere();
    static Quaternion rotation();  // uniformly distributed
    static Quaternion rotationUniform() { return rotation(); }

    // Raw 32 bits from the generator (advances it).
    static uint32_t NextUInt();
};

}  // namespace vorn
