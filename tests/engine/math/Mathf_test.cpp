/*
 * Checks scalar math helpers against fixed tables of inputs and results, plus a few compile-time
 * asserts. Most tables hold edge cases: halves, values past the int range, NaN, angles across 360
 * and negative steps. The smoothing tests work in two ways: one step is compared with a
 * hand-worked value, then many steps are run to rest. In those runs the velocity variable is
 * passed back in on each call, so it must start at zero and live as long as the position it
 * belongs to.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <set>

namespace vorn {
namespace {

// Mixed int/float arguments pick the float overloads, as the game's source language does.
static_assert(Mathf::Min(1, 2) == 1);
// The int 1 has to be converted to float before comparing; an int overload would cut 2.5f to 2 and
// fail here.
static_assert(Mathf::Max(1, 2.5f) == 2.5f);
static_assert(Mathf::Clamp(5, 0, 3) == 3);
static_assert(Mathf::Abs(-3) == 3);
static_assert(Mathf::Epsilon == 1.17549435e-38f);

TEST(Mathf, RoundingSendsHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4; rounding halves away from
    // zero would give 3 for the first. The values just beside 2.5 show that only exact halves are
    // treated this way.
    const Case cases[] = {{2.5f, 2},     {3.5f, 4},  {-2.5f, -2}, {10.5f, 10}, {11.5f, 12},
                          {-10.5f, -10}, {0.5f, 0},  {1.5f, 2},   {-1.5f, -2}, {2.4999f, 2},
                          {2.5001f, 3},  {-0.2f, 0}, {7.0f, 7},   {-7.6f, -8}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
}

TEST(Mathf, FloorCeilToIntAndSaturation) {
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.9f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.1f), 3);
    // Converting an out-of-range float to int is undefined in C++, so large values must stop at
    // the int limits. NaN ends at the minimum.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), std::numeric_limits<int>::min());
}

TEST(Mathf, SignAndClampAndLerp) {
    // Zero counts as positive, so the result here is 1 and not 0.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-1.0f), 0.0f);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    // Equal ends leave a zero-width range, where the plain formula would divide 0 by 0; the result
    // must be 0.
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3, 9, 2}), 9);
    // An empty list yields 0. The element type is spelled out because bare braces give the
    // compiler nothing to deduce it from.
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 1.0f, 3.0f), 1.0f);
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
    struct Case {
        float current, target, maxDelta, out;
    };
    // A step larger than the gap lands on the target: from 9 towards 10 by 3 gives 10, not 12.
    const Case cases[] = {
        {0, 10, 3, 3}, {9, 10, 3, 10}, {10, 0, 4, 6}, {1, 0, 5, 0}, {0, 10, -3, -3},  // negative moves away
        {5, 5, 1, 5},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.out)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }
}

TEST(Mathf, AnglesWrapTheShortWay) {
    struct Case {
        float current, target, delta;
    };
    // Results lie above -180 and go up to 180 inclusive, so a half turn comes out as +180 even for
    // a target of -180. For 350 to 10 the raw difference of -340 becomes 20.
    const Case cases[] = {{0, 350, -10}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, -180, 180},
                          {0, 540, 180}, {720, 10, 10}, {-90, 90, 180}, {179, -179, 2}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f)
            << c.current << " -> " << c.target;
    }
    // The gap from 350 to 10 is +20. A step of 5 gives 355, while a step of 30 covers the gap and
    // returns the target as given, 10 and not 370. LerpAngle doesn't wrap its result: 350 + 20 *
    // 0.5 stays 360.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0);
}

TEST(Mathf, RepeatAndPingPong) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat stays non-negative for negative t: -0.5 with length 3 gives 2.5. PingPong folds a
    // period of twice the length: 3.5 is 0.5 past the top, so it gives 3 - 0.5 = 2.5.
    const Case cases[] = {
        {0, 3, 0, 0}, {3.5f, 3, 0.5f, 2.5f}, {-0.5f, 3, 2.5f, 0.5f}, {7, 3, 1, 1}, {4, 2, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f) << c.t;
    }
}

TEST(Mathf, ApproximatelyScalesWithMagnitude) {
    // The tolerance grows with the inputs: a gap of 0.5 is accepted at a million, yet 0.0001 is
    // refused at 1. Beside zero it shrinks so far that 1e-30 still counts as different.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Mathf, SmoothDampFirstStepMatchesTheSpring) {
    // omega = 20, x = 0.4, k = 1 / 1.49184; change -90, q = -36.
    float v = 0;
    // By the numbers above, y is 90 + (-90 - 36) * k, about 5.54, and the new velocity is 20 * 36
    // * k, about 482.6.
    const float y = Mathf::SmoothDamp(0, 90, v, 0.1f, Mathf::Infinity, 0.02f);
    EXPECT_NEAR(y, 90.0f - 126.0f / 1.49184f, 1e-3f);
    EXPECT_NEAR(v, 720.0f / 1.49184f, 1e-2f);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershootAndHonoursMaxSpeed) {
    float x = 0, v = 0;
    float prev = x;
    for (int i = 0; i < 300; ++i) {
        x = Mathf::SmoothDamp(x, 10, v, 0.3f, Mathf::Infinity, 1.0f / 60);
        // Each step must stay at or below the target and never go back, which rules out
        // oscillation as well as overshoot.
        ASSERT_LE(x, 10.0f);
        ASSERT_GE(x, prev);
        prev = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);

    float limited = 0, lv = 0;
    // With speed 2 and smoothing time 1 the step chases a change of 2 instead of 1000, which moves
    // it only about 0.035.
    limited = Mathf::SmoothDamp(limited, 1000, lv, 1.0f, 2.0f, 0.1f);
    EXPECT_LT(limited, 1.0f);  // at most maxSpeed * smoothTime of change is chased

    // A large velocity that would carry past the target stops on it with zero velocity.
    float fast = 10000;
    EXPECT_EQ(Mathf::SmoothDamp(0, 90, fast, 0.1f, Mathf::Infinity, 1.0f), 90.0f);
    EXPECT_EQ(fast, 0.0f);

    // A zero time step changes nothing and does not produce NaN.
    float still = 0;
    EXPECT_EQ(Mathf::SmoothDamp(5, 5, still, 0.1f, Mathf::Infinity, 0.0f), 5.0f);
    EXPECT_EQ(still, 0.0f);
}

TEST(Mathf, SmoothDampAngleTurnsAcross360) {
    struct Case {
        float current, target, y, v;
    };
    // The same figures as the scalar first step, so each turn below must behave like a plain move
    // of 90 from its own start: 350 to 80 gives about 355.54, unwrapped.
    const float y90 = 90.0f - 126.0f / 1.49184f;  // first step of a 90 degree turn
    const float v90 = 720.0f / 1.49184f;
    const Case cases[] = {
        {0, 90, y90, v90},           {350, 80, 350 + y90, v90},  // across 360 upwards
        {10, -80, 10 - y90, -v90},                               // across 0 downwards
        {10, 280, 10 - y90, -v90},                               // 280 is 90 degrees the other way
        {-720, 90, -720 + y90, v90},                             // current far out of range
    };
    for (const Case& c : cases) {
        float v = 0;
        const float y = Mathf::SmoothDampAngle(c.current, c.target, v, 0.1f, Mathf::Infinity, 0.02f);
        EXPECT_NEAR(y, c.y, 2e-3f) << c.current << " -> " << c.target;
        EXPECT_NEAR(v, c.v, 2e-2f) << c.current << " -> " << c.target;
    }

    // Run to rest from 350 towards 10: ends at 370 (the same direction), never past it.
    float yaw = 350, v = 0;
    for (int i = 0; i < 200; ++i) {
        yaw = Mathf::SmoothDampAngle(yaw, 10, v, 0.1f, Mathf::Infinity, 1.0f / 60);
        ASSERT_LE(yaw, 370.0f);
    }
    EXPECT_NEAR(yaw, 370.0f, 1e-3f);
}

TEST(Mathf, PerlinNoiseIsDeterministicBoundedAndVaried) {
    std::set<int> buckets;
    for (int i = 0; i < 400; ++i) {
        // x runs from -50 to about 97.6, so negative coordinates are covered too.
        const float x = i * 0.37f - 50.0f, y = i * 0.21f + 3.0f;
        const float n = Mathf::PerlinNoise(x, y);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
        // Sorting samples into tenths shows spread: a constant or nearly flat function would fill
        // too few buckets.
        buckets.insert(static_cast<int>(n * 10));
    }
    EXPECT_GE(buckets.size(), 4u);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3, 7), 0.5f);  // lattice points
    // Comparing a call with itself still tests something: a NaN result would fail, as NaN equals
    // nothing.
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(1e30f, 0), Mathf::PerlinNoise(1e30f, 0));
    EXPECT_EQ(Mathf::PerlinNoise(std::nanf(""), 0), 0.5f);
    // Continuous: neighbouring samples are close.
    EXPECT_NEAR(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(1.301f, 2.7f), 0.01f);
}

TEST(Mathf, PowersOfTwo) {
    struct Case {
        int in, closest, next;
    };
    // Ties go up: 3 is as far from 2 as from 4 and gives 4. For 90, 64 is 26 away and 128 is 38
    // away, so the closest is 64 but the next is 128. Zero and negatives give 0.
    const Case cases[] = {{1, 1, 1},       {3, 4, 4},     {5, 4, 8}, {6, 8, 8},
                          {100, 128, 128}, {90, 64, 128}, {0, 0, 0}, {-4, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.in), c.closest) << c.in;
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.in), c.next) << c.in;
    }
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(12));
}

}  // namespace
}  // namespace vorn
