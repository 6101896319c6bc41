/*
 * Checks a weighted draw that returns the index of the winning entry. Many seeded draws are
 * counted and each share is compared with its weight over the sum of the positive weights; lists
 * with nothing to win must give -1.
 */
#include "game/ui/CustomPercentRandom.h"

#include <gtest/gtest.h>

#include "engine/math/Random.h"

namespace vorn {
namespace {

TEST(CustomPercentRandomTest, ManyDrawsFollowTheWeights) {
    Random::InitState(17);
    const struct {
        std::vector<int> weights;
    } cases[] = {{{50, 30, 20}}, {{1, 0, 3}}, {{0, 0, 7, 0}}, {{5, -4, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.weights));
        std::vector<int> wins(c.weights.size(), 0);
        const int draws = 40000;
        for (int i = 0; i < draws; ++i) {
            const int k = CustomPercentRandom(c.weights);
            ASSERT_GE(k, 0);
            ++wins[k];
        }
        int total = 0;
        for (int w : c.weights) total += std::max(w, 0);
        // Negative weights count as 0: {5, -4, 5} totals 10, so the outer entries expect 0.5 each.
        // Over 40000 draws a share of 0.5 has a standard deviation of 0.0025, well inside the
        // 0.012 tolerance.
        for (size_t i = 0; i < wins.size(); ++i) {
            const double expected = std::max(c.weights[i], 0) / static_cast<double>(total);
            if (expected == 0)
                EXPECT_EQ(wins[i], 0) << "a weight of 0 or less never wins";
            else
                EXPECT_NEAR(wins[i] / static_cast<double>(draws), expected, 0.012) << "gift " << i;
        }
    }
}

TEST(CustomPercentRandomTest, NoPositiveWeightDrawsNothing) {
    EXPECT_EQ(CustomPercentRandom({}), -1);
    EXPECT_EQ(CustomPercentRandom({0, 0, 0}), -1);
    EXPECT_EQ(CustomPercentRandom({-3, 0}), -1);
}

}  // namespace
}  // namespace vorn
