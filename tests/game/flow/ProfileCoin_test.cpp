/*
 * Exercises the coin total and the per-mode coin flags of a player profile. The cases size the
 * flags with FitToModes, then fit again with other counts or take coins through IncreaseCoin, and
 * compare the flags left behind. The total and the flags are checked separately, because a coin
 * adds its value even when it has no flag to set.
 */
#include "game/flow/ProfileCoin.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace vorn {
namespace {

std::vector<size_t> FlagCounts(const ProfileCoin& c) {
    std::vector<size_t> out;
    for (const auto& m : c.ListCoin) out.push_back(m ? m->ListCoinMap.size() : 0);
    return out;
}

TEST(ProfileCoinTest, FittingGivesEveryModeItsCoinFlagsAndShortensNothing) {
    ProfileCoin c;
    c.FitToModes({2, 0, 5});
    EXPECT_EQ(FlagCounts(c), (std::vector<size_t>{2, 0, 5}));

    c.ListCoin[2]->ListCoinMap[4] = true;
    c.FitToModes({2, 0, 3, 1});  // mode 2 lost two coins, a fourth mode came
    EXPECT_EQ(FlagCounts(c), (std::vector<size_t>{2, 0, 5, 1}));
    EXPECT_TRUE(c.ListCoin[2]->ListCoinMap[4]);

    c.FitToModes({1});
    EXPECT_EQ(c.ListCoin.size(), 4u);
}

TEST(ProfileCoinTest, NullModesAreReplacedAndNegativeCountsMeanNoCoins) {
    ProfileCoin c;
    c.ListCoin = {std::nullopt, CoinMap{{true}}};
    c.FitToModes({1, 3, -4});
    EXPECT_EQ(FlagCounts(c), (std::vector<size_t>{1, 3, 0}));
    // FlagCounts reports 0 for a null mode as well as for an empty one, so this tells the two
    // apart.
    ASSERT_TRUE(c.ListCoin[2]);
    EXPECT_EQ(c.ListCoin[1]->ListCoinMap, (std::vector<bool>{true, false, false}));
}

TEST(ProfileCoinTest, ACoinTakenAgainAddsItsValueAgain) {
    ProfileCoin c;
    c.FitToModes({3, 3});
    c.IncreaseCoin(1, 10, 1);
    c.IncreaseCoin(1, 10, 1);
    EXPECT_EQ(c.Coin, 20);
    EXPECT_EQ(c.ListCoin[1]->ListCoinMap, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(c.ListCoin[0]->ListCoinMap, (std::vector<bool>{false, false, false}));
}

TEST(ProfileCoinTest, CoinsOutsideTheFlagsAreStillCountedAndNeverOverflow) {
    ProfileCoin c;
    c.FitToModes({1});
    c.ListCoin.push_back(std::nullopt);
    LogCapture cap;
    c.IncreaseCoin(5, 2, 0);
    c.IncreaseCoin(0, 2, 1);
    c.IncreaseCoin(0, 2, 7);
    // Three coins worth 2 each, none with a flag to set, still make 6.
    EXPECT_EQ(c.Coin, 6);
    EXPECT_EQ(cap.Count("nothing changed"), 3);
    // One below the limit, adding 5 has to stop at the maximum instead of wrapping to a negative
    // total, and the flag is still set.
    c.Coin = std::numeric_limits<int>::max() - 1;
    c.IncreaseCoin(0, 5, 0);
    EXPECT_EQ(c.Coin, std::numeric_limits<int>::max());
    EXPECT_TRUE(c.ListCoin[0]->ListCoinMap[0]);
}

}  // namespace
}  // namespace vorn
