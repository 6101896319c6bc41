/*
 * Exercises how saved skin ownership, shop records and the worn skin are fitted to the size of the
 * skin catalogue. Ownership follows the catalogue in both directions, while shop records only grow
 * or have null entries filled. Fitting a fresh profile gives it skin 0 as owned, and skin 0 is
 * also what a worn skin outside the catalogue falls back to.
 */
#include "game/flow/ProfileShop.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace vorn {
namespace {

TEST(ProfileShopTest, FittingToMoreSkinsAddsUnownedSkinsAndEmptyRecords) {
    ProfileShop s;
    s.FitToSkins(4);
    EXPECT_EQ(s.ListSkinUnlocked, (std::vector<bool>{true, false, false, false}));
    ASSERT_EQ(s.ListShopData.size(), 4u);
    for (const auto& d : s.ListShopData) {
        ASSERT_TRUE(d);
        EXPECT_EQ(d->NameSkin, "");
        EXPECT_FALSE(d->isUnlocked);
    }
}

TEST(ProfileShopTest, ShrinkingTheCatalogueDropsOwnershipButKeepsShopRecords) {
    ProfileShop s;
    s.FitToSkins(4);
    s.SetUnlockSkin(3);
    // Skin 3 is the last of four, so a catalogue of three (indexes 0 to 2) takes away both its
    // ownership and its place as the worn skin.
    s.SkinCurrent = 3;
    s.ListShopData[3]->NameSkin = "Ninja";
    s.FitToSkins(3);
    EXPECT_EQ(s.ListSkinUnlocked, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(s.ListShopData.size(), 4u);
    EXPECT_EQ(s.ListShopData[3]->NameSkin, "Ninja");
    EXPECT_EQ(s.SkinCurrent, 0);
}

TEST(ProfileShopTest, TheWornSkinIsResetOnlyWhenTheCatalogueLacksIt) {
    // Each row is the worn skin, the catalogue size and the expected result. With 5 skins, 4 is
    // the last valid index and stays, while 5 is the first invalid one and becomes 0.
    const int cases[][3] = {{7, 5, 0}, {4, 5, 4}, {5, 5, 0}, {0, 5, 0}, {-2, 5, 0}};
    for (const auto& c : cases) {
        ProfileShop s;
        s.SkinCurrent = c[0];
        s.FitToSkins(c[1]);
        EXPECT_EQ(s.SkinCurrent, c[2]) << c[0] << " of " << c[1];
    }
}

TEST(ProfileShopTest, NullShopRecordsAreReplaced) {
    ProfileShop s;
    s.ListShopData = {std::nullopt, ShopData{"A", true}, std::nullopt};
    s.FitToSkins(2);
    ASSERT_TRUE(s.ListShopData[0]);
    EXPECT_EQ(s.ListShopData[1]->NameSkin, "A");
    EXPECT_FALSE(s.ListShopData[2]) << "beyond the catalogue: left alone";
}

TEST(ProfileShopTest, UnlockingASkinOutsideTheListChangesNothing) {
    ProfileShop s;
    s.FitToSkins(2);
    LogCapture cap;
    s.SetUnlockSkin(2);
    s.SetUnlockSkin(-1);
    s.SetUnlockSkin(1);
    EXPECT_EQ(s.ListSkinUnlocked, (std::vector<bool>{true, true}));
    // Index 2 is one past the end and -1 is below it; the valid unlock of skin 1 adds no message.
    EXPECT_EQ(cap.Count("is outside the 2 saved entries"), 2);
}

}  // namespace
}  // namespace vorn
