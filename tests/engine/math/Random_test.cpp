/*
 * Checks a random generator whose state is global: each draw moves it on, so results depend on the
 * order of calls. The fixture saves that state before a test and puts it back afterwards, leaving
 * each test free to seed it or set it. Range limits are checked over many seeded draws, and the
 * exact ends with hand-picked states.
 */
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vorn {
namespace {

// Restores the global generator after each test so that tests do not depend on each other.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Random::state(); }
    void TearDown() override { Random::SetState(saved_); }
    Random::State saved_;
};

TEST_F(RandomTest, IntRangeExcludesMax) {
    Random::InitState(7);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random::Range(0, 1), 0);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The possible values are -2 to 2, five in all, and 2000 draws are ample to meet each one.
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 3), 5);  // max <= min gives min
    // The span here is 4294967295, too large for an int, so the width has to be computed unsigned.
    const int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST_F(RandomTest, FloatRangeIncludesBothEnds) {
    // A state whose next output has all 23 low bits set gives value() == 1 exactly.
    Random::SetState({0, 1, 2, 0x7FFFF0u});
    EXPECT_EQ(Random::Range(2.0f, 5.0f), 5.0f);
    // The draw above moved the generator on, so the state is set again before each exact check.
    Random::SetState({0, 1, 2, 0x7FFFF0u});
    EXPECT_EQ(Random::value(), 1.0f);
    Random::SetState({0, 1, 2, 0x7FFFF0u});
    // The largest output lands on the second argument; sorting the bounds first would give 5.
    EXPECT_EQ(Random::Range(5.0f, 2.0f), 2.0f);  // swapped bounds
    // And a zero output gives the minimum.
    Random::SetState({0, 1, 2, 0});
    EXPECT_EQ(Random::Range(2.0f, 5.0f), 2.0f);

    Random::InitState(3);
    for (int i = 0; i < 2000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float r = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(r, -1.5f);
        ASSERT_LE(r, 2.5f);
        const float s = Random::Range(4.0f, 1.0f);
        ASSERT_GE(s, 1.0f);
        ASSERT_LE(s, 4.0f);
    }
}

TEST_F(RandomTest, SeedAndStateReplayTheSequence) {
    // Draws from wherever the generator stands, so the callers seed it first.
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 20; ++i) v.push_back(Random::Range(0.0f, 100.0f));
        return v;
    };
    Random::InitState(12345);
    const std::vector<float> first = draw();
    Random::InitState(12345);
    EXPECT_EQ(draw(), first);
    Random::InitState(12346);
    EXPECT_NE(draw(), first);

    Random::InitState(1);
    // One discarded draw puts the saved state in the middle of a sequence, not at a seed.
    Random::value();
    const Random::State mid = Random::state();
    const uint32_t a = Random::NextUInt();
    Random::SetState(mid);
    EXPECT_EQ(Random::NextUInt(), a);

    // The all-zero state would stick at zero; it is replaced.
    Random::SetState({0, 0, 0, 0});
    EXPECT_NE(Random::state(), (Random::State{0, 0, 0, 0}));
    // A generator stuck at zero would return the same number twice.
    EXPECT_NE(Random::NextUInt(), Random::NextUInt());
}

TEST_F(RandomTest, GeometricDraws) {
    Random::InitState(99);
    for (int i = 0; i < 500; ++i) {
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
        ASSERT_LE(Random::insideUnitSphere().magnitude(), 1.0f + 1e-5f);
        ASSERT_LE(Random::insideUnitCircle().magnitude(), 1.0f + 1e-5f);
        const Quaternion q = Random::rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace vorn
