/*
 * Checks the easing functions and their names. Known points pin the shape of the curves, a sweep
 * over the enum pins the ends at 0 and 1, and a second sweep turns values into names and back. The
 * tests are independent and need no running engine.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace {

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

TEST(Ease, KnownValues) {
    // Unset gives 0.75 at 0.5, the same as OutQuad. Linear at 2 gives 1, so time past the end is
    // clamped. InOutBounce at 0.25 is half of InBounce at 0.5: 0.234375 / 2 = 0.1171875.
    const EaseCase cases[] = {
        {Ease::Linear, 0.5f, 0.5f},         {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::Unset, 0.5f, 0.75f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},     {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 0.29289322f},  {Ease::OutSine, 0.5f, 0.70710677f},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InExpo, 0.0f, 0.0f},
        {Ease::OutExpo, 1.0f, 1.0f},        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.5f, 0.13397460f},  {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},    {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::Linear, 2.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EaseEvaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    // The sweep stops at Custom, so an enumerator placed after it would go untested.
    for (int i = 0; i <= static_cast<int>(Ease::Custom); ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_NEAR(EaseEvaluate(e, 0), 0, 1e-5f) << EaseName(e);
        EXPECT_NEAR(EaseEvaluate(e, 1), 1, 1e-5f) << EaseName(e);
    }
}

TEST(Ease, NamesRoundTrip) {
    for (int i = 0; i <= static_cast<int>(Ease::Custom); ++i) {
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(EaseFromName(EaseName(static_cast<Ease>(i)), parsed));
        EXPECT_EQ(parsed, static_cast<Ease>(i));
    }
    Ease e = Ease::InQuad;
    // A failed lookup returns false and must leave the output argument as it was.
    EXPECT_FALSE(EaseFromName("Wobbly", e));
    EXPECT_EQ(e, Ease::InQuad);
}

}  // namespace
}  // namespace vorn
