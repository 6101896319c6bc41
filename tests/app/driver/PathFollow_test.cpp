// Which corner of a path the steering heads for, and what of a kept plan is behind it.
#include "app/driver/PathFollow.h"

#include <gtest/gtest.h>

namespace vorn::pathfollow {
namespace {

struct AimCase {
    const char* name;
    std::vector<Vector3> corners;
    Vector3 at;
    size_t aim;
};

TEST(PathFollowTest, HeadsForTheFirstCornerNeitherReachedNorPassed) {
    const std::vector<AimCase> cases = {
        {"the next corner ahead", {{0, 0, 0}, {0, 0, 5}, {3, 0, 8}}, {0, 0, 1}, 1},
        {"a corner reached", {{0, 0, 0}, {0, 0, 5}, {3, 0, 8}}, {0.1f, 0, 4.8f}, 2},
        // Cut a little short and 0.35 m on: heading back for it would turn the walk round
        // every other frame.
        {"a corner passed beside the way on", {{0.26f, 0, 289.15f}, {0.3f, 0, 289.3f}, {0, 0, 291.2f}},
         {0.26f, 0, 289.65f}, 2},
        {"a corner beside but not yet passed", {{0, 0, 0}, {0, 0, 5}, {0, 0, 9}}, {0.2f, 0, 4.4f}, 1},
        {"a corner passed far off the way on", {{0, 0, 0}, {0, 0, 5}, {0, 0, 9}}, {0.8f, 0, 5.5f}, 1},
        {"all behind", {{0, 0, 0}, {0, 0, 5}}, {0, 0, 5.1f}, 2},
    };
    for (const AimCase& c : cases) EXPECT_EQ(FirstUnreached(c.corners, c.at), c.aim) << c.name;
}

TEST(PathFollowTest, OnAStretchIsNearItsStartOrOutAlongIt) {
    const Vector3 a(0, 0.05f, 276.9f), b(0, 0.05f, 284.3f);
    EXPECT_TRUE(OnStretch({-0.5f, 0, 276.0f}, a, b));
    // 1.5 m from the start but out on the deck over the gap.
    EXPECT_TRUE(OnStretch({-0.58f, 0, 278.34f}, a, b));
    EXPECT_TRUE(OnStretch({0.3f, 0, 284.0f}, a, b));
    EXPECT_FALSE(OnStretch({2.0f, 0, 280.0f}, a, b));
    EXPECT_FALSE(OnStretch({0, 0, 285.0f}, a, b));
}

TEST(PathFollowTest, AKeptPlanDropsWhatIsBehindTheStretchOutOn) {
    // A plan made on the near edge of a gap; the walker is out on a deck across it.
    std::vector<Vector3> plan = {{-0.66f, 0.05f, 276.9f}, {0, 0.05f, 276.9f}, {0, 0.05f, 284.3f}, {0.3f, 0.05f, 289.3f}};
    DropPassed(plan, {-0.4f, 0.03f, 280.0f});
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_FLOAT_EQ(plan[0].z, 276.9f);
    EXPECT_EQ(FirstUnreached(plan, {-0.4f, 0.03f, 280.0f}), 1u);

    // Landed just past a jump's far end: on towards the corner after it.
    std::vector<Vector3> jump = {{0, 0, 63.4f}, {0, 0, 63.6f}, {0, 0, 67.6f}, {0, 0, 75}};
    DropPassed(jump, {0, 0.3f, 67.9f});
    ASSERT_EQ(jump.size(), 2u);
    EXPECT_FLOAT_EQ(jump[1].z, 75.0f);

    // Beside none of its stretches: the plan stays as it was.
    std::vector<Vector3> off = {{0, 0, 0}, {0, 0, 5}};
    DropPassed(off, {4, 0, 2});
    EXPECT_EQ(off.size(), 2u);
}

}  // namespace
}  // namespace vorn::pathfollow
