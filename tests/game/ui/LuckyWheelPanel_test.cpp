// The lucky wheel pressed through the pointer routing and the keys: the spin's locked buttons,
// the winner stopping under the pointer from wherever the wheel stands, full speed in slow
// motion, a won coin gift credited, and the refused spin with no positive weight.
#include "game/ui/LuckyWheelPanel.h"

#include <cmath>

#include "engine/core/Time.h"
#include "game/ui/ShopFixture.h"

namespace vorn {
namespace {

// Touches, keys, the scripted advertisements and the coin balance are inherited from ShopTest; the
// helpers here open the wheel, wait for a spin and measure where a slot has come to rest.
class LuckyWheelTest : public test::ShopTest {
protected:
    LuckyWheelPanel* Open() {
        auto* wheel = UIManager::ShowPanel<LuckyWheelPanel>(0);
        Frames(2);
        return wheel;
    }
    // The won slot's angle on the screen, 0 = under the pointer at the top, in (-180, 180].
    static float SlotAngle(LuckyWheelPanel* p, int k) {
        const float z = p->lstLuckyWheelGift.at(k)->transform()->rotation().eulerAngles().z;
        // Folding to the nearest turn lets a slot at 359.99 degrees read as -0.01, so a comparison
        // with 0 works on both sides of the top.
        return std::remainder(z, 360.0f);
    }
    void SpinToTheEnd(LuckyWheelPanel* p) {
        // The wait is limited to the spin's length plus one second, counted at 60 frames a second,
        // so a spin that never ends fails the test instead of hanging it.
        ASSERT_TRUE(RunUntil([&] { return !p->IsSpinning(); }, static_cast<int>((p->timeRotate + 1) * 60)));
        Frames(1);
    }
};

TEST_F(LuckyWheelTest, TheWheelHasOneSlotPerGiftEachTurnedToItsPlace) {
    auto* p = Open();
    const int n = p->SlotCount();
    ASSERT_EQ(n, 8);
    ASSERT_EQ(static_cast<int>(p->lstLuckyWheelGift.size()), n);
    EXPECT_FLOAT_EQ(p->angeOfOneGift, 45);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        LuckyWheelGift* slot = p->lstLuckyWheelGift[i].get();
        EXPECT_EQ(slot->txtNameValueGift->text, "x" + std::to_string(p->lstWheelGift[i].ValueGift));
        EXPECT_EQ(slot->imgIconGift->sprite.get(), p->lstWheelGift[i].IconGift.get());
        // Slot i must stand at 45 * (1 - i) degrees: slot 0 at 45, slot 1 at 0 and slot 2 at -45.
        // The difference is folded because Euler angles may come back as 315 instead of -45.
        EXPECT_NEAR(std::remainder(slot->transform()->localEulerAngles().z + 45.0f * (i - 1), 360.0f), 0, 1e-3);
        // The weights are held in a list beside the gifts, and later tests change that list to
        // decide the draw.
        EXPECT_EQ(p->lstRandomPercentageGift[i], p->lstWheelGift[i].percentageGift);
    }
    p->OnHide();
    p = Open();
    EXPECT_EQ(static_cast<int>(p->lstLuckyWheelGift.size()), n) << "the slots are made once";
}

TEST_F(LuckyWheelTest, ASpinLocksTheButtonsAndStopsTheWinnerUnderThePointerEveryTime) {
    auto* p = Open();
    ads_->loaded = false;  // the spin does not wait for the advertisement
    // The wheel is not turned back between rounds, so the second and third spins begin from the
    // angle where the previous winner stopped.
    for (int spin = 0; spin < 3; ++spin) {
        SCOPED_TRACE(spin);
        ads_->rewarded.clear();
        Tap(p->btnSpin.get());
        ASSERT_TRUE(p->IsSpinning());
        ASSERT_EQ(ads_->rewarded.size(), 1u);
        EXPECT_EQ(ads_->rewarded[0], "lucky_wheel_btn_spin");
        EXPECT_FALSE(p->btnSpin->interactable);
        EXPECT_FALSE(p->btnClose->interactable);
        Seconds(1);
        Tap(p->btnClose.get());
        EXPECT_TRUE(Shown(p)) << "no closing while the wheel turns";
        SpinToTheEnd(p);
        EXPECT_TRUE(p->btnSpin->interactable);
        // lastDrawn is an index into both the slots and the gifts, so it ties the slot under the
        // pointer to the reward shown.
        const int k = p->lastDrawn();
        ASSERT_GE(k, 0);
        EXPECT_NEAR(SlotAngle(p, k), 0, 0.01) << "the won slot stops under the pointer";
        EXPECT_TRUE(p->currentReward->activeSelf());
        EXPECT_EQ(p->txtValueReward->text, "x" + std::to_string(p->lstWheelGift[k].ValueGift));
        EXPECT_EQ(p->imgIconCurrentReward->sprite.get(), p->lstWheelGift[k].IconGift.get());
    }
    Press(KeyCode::Escape);
    EXPECT_FALSE(Shown(p));
}

TEST_F(LuckyWheelTest, ASpinCutShortByHidingThePanelLeavesTheButtonsUsable) {
    auto* p = Open();
    Tap(p->btnSpin.get());
    ASSERT_TRUE(p->IsSpinning());
    // Hides the panel in the middle of the spin, while both buttons are still locked; reopening
    // has to find them unlocked and the spin over.
    UIManager::HideAllPanel();
    Frames(1);
    p = Open();
    EXPECT_FALSE(p->IsSpinning());
    EXPECT_TRUE(p->btnSpin->interactable);
    EXPECT_TRUE(p->btnClose->interactable);
    Tap(p->btnSpin.get());
    SpinToTheEnd(p);
    EXPECT_NEAR(SlotAngle(p, p->lastDrawn()), 0, 0.01) << "a new spin from wherever the cut one left the wheel";
}

TEST_F(LuckyWheelTest, TheWheelTurnsAtFullSpeedInSlowMotion) {
    auto* p = Open();
    Time::SetTimeScale(0.1f);
    Press(KeyCode::Return);
    ASSERT_TRUE(p->IsSpinning());
    // On scaled time the spin would need ten times timeRotate at this scale, so being finished now
    // shows that it runs on unscaled time.
    Seconds(p->timeRotate + 0.2);
    EXPECT_FALSE(p->IsSpinning());
    Time::SetTimeScale(1);
}

TEST_F(LuckyWheelTest, AWonCoinGiftIsAddedToTheCoins) {
    auto* p = Open();
    // Only the second coin gift can win.
    for (size_t i = 0; i < p->lstRandomPercentageGift.size(); ++i) p->lstRandomPercentageGift[i] = 0;
    int coinGift = -1;
    // Picks the first coin gift past index 0. Giving it the only positive weight makes the draw
    // certain, whatever the random numbers are.
    for (size_t i = 0; i < p->lstWheelGift.size() && coinGift < 0; ++i)
        if (p->lstWheelGift[i].NameGift == "Coin" && i > 0) coinGift = static_cast<int>(i);
    ASSERT_GE(coinGift, 0);
    p->lstRandomPercentageGift[coinGift] = 1;
    Coins() = 40;
    Tap(p->btnSpin.get());
    SpinToTheEnd(p);
    EXPECT_EQ(p->lastDrawn(), coinGift);
    EXPECT_EQ(Coins(), 40 + p->lstWheelGift[coinGift].ValueGift);
    // The balance is credited by the end of the spin, but the HUD label counts up to it and needs
    // this time to arrive.
    Seconds(0.6);
    EXPECT_EQ(Hud()->textCoin->text, std::to_string(Coins()));
}

TEST_F(LuckyWheelTest, WithNoPositiveWeightTheSpinIsRefusedAndTheButtonsStayUsable) {
    auto* p = Open();
    for (int& w : p->lstRandomPercentageGift) w = 0;
    const Quaternion before = p->wheel->localRotation();
    Tap(p->btnSpin.get());
    EXPECT_FALSE(p->IsSpinning());
    // The refusal comes before the advertisement is requested, so the player is not asked to watch
    // one for a spin that cannot happen.
    EXPECT_TRUE(ads_->rewarded.empty());
    EXPECT_TRUE(p->btnSpin->interactable);
    EXPECT_TRUE(p->btnClose->interactable);
    Frames(5);
    EXPECT_EQ(p->wheel->localRotation(), before);
    Tap(p->btnClose.get());
    EXPECT_FALSE(Shown(p));
}

TEST_F(LuckyWheelTest, SlotsFollowTheGiftsThereAre) {
    auto* hidden = UIManager::Panel<LuckyWheelPanel>();
    ASSERT_NE(hidden, nullptr);
    // Set on the hidden panel before its first show, because the slots are built then and not made
    // again.
    hidden->numberOfGifts = 12;  // more slots asked for than gifts authored
    auto* p = Open();
    EXPECT_EQ(static_cast<int>(p->lstLuckyWheelGift.size()), static_cast<int>(p->lstWheelGift.size()));
    // The circle is divided by the number of gifts and not by the 12 asked for, so the slots leave
    // no gap in the wheel.
    EXPECT_FLOAT_EQ(p->angeOfOneGift, 360.0f / p->lstWheelGift.size());
    Tap(p->btnSpin.get());
    SpinToTheEnd(p);
    EXPECT_NEAR(SlotAngle(p, p->lastDrawn()), 0, 0.01);
}

TEST_F(LuckyWheelTest, AWheelWithoutGiftsHasNoSlotAngleAndCannotSpin) {
    auto* hidden = UIManager::Panel<LuckyWheelPanel>();
    ASSERT_NE(hidden, nullptr);
    // With no gifts the angle would be 360 divided by zero; the panel has to report 0 instead and
    // ignore Enter.
    hidden->lstWheelGift.clear();
    auto* p = Open();
    EXPECT_EQ(p->angeOfOneGift, 0);
    EXPECT_TRUE(p->lstLuckyWheelGift.empty());
    Press(KeyCode::Return);
    EXPECT_FALSE(p->IsSpinning());
    EXPECT_TRUE(p->btnClose->interactable);
}

}  // namespace
}  // namespace vorn
