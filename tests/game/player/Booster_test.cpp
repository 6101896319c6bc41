// The boosters: a rewarded advertisement gates each; the countdown ring and button; the
// jetpack's flight controls; durations from the remote configuration with safe fallbacks.
#include "game/player/Booster.h"

#include "game/player/PlayerFixture.h"
#include "game/player/X2Speed.h"

namespace vorn {
namespace {

using test::PlayerTest;

// An ads network that has a rewarded advertisement or not, and pays out or not.
class FakeAds : public IAdsService {
public:
    // `loaded` is whether there is an advertisement to show, `reward` whether watching it pays
    // out; a booster starts only when both hold.
    bool loaded = true, reward = true;
    // The placement names asked for, in order, including requests made while none was loaded.
    std::vector<std::string> placements;
    void Initialize() override {}
    bool CanShowAds() override { return true; }
    void ShowAppOpen(const std::string&, std::function<void()> cb) override {
        if (cb) cb();
    }
    bool IsAppOpenReady() override { return false; }
    void ShowBanner() override {}
    void HideBanner() override {}
    bool CanShowInterstitial() override { return false; }
    void ShowInterstitial(const std::string&, std::function<void()> cb) override {
        if (cb) cb();
    }
    bool CanShowRewarded() override { return loaded; }
    // Answers inside the call, so a test can check the booster straight after the click.
    void ShowRewarded(const std::string& where, std::function<void(bool)> cb) override {
        placements.push_back(where);
        if (cb) cb(loaded && reward);  // none loaded: the press is lost
    }
};

class BoosterTest : public PlayerTest {
protected:
    // Each test gets a new network with an empty placement list, registered once the player
    // fixture is up.
    void SetUp() override {
        PlayerTest::SetUp();
        ads_ = std::make_shared<FakeAds>();
        ServiceAds::Register(ads_);
    }
    void Click(Booster* b) { b->btnBooster->onClick.Invoke(); }
    std::shared_ptr<FakeAds> ads_;
};

TEST_F(BoosterTest, AGrantedShieldShowsForItsTimeWhileTheRingDrainsAndTheButtonWaits) {
    Shield* shield = Hud()->Shield.get();
    Click(shield);
    ASSERT_EQ(ads_->placements.size(), 1u);
    // rfind from position 0 tests for a prefix; what follows "btn_shield_" is left open.
    EXPECT_EQ(ads_->placements[0].rfind("btn_shield_", 0), 0u);
    EXPECT_TRUE(Controller()->IsShield());
    EXPECT_FALSE(shield->btnBooster->interactable);
    // The length is asked for in place of a fixed 15, so the test follows a configured value. With
    // 15 s the ring is half full at 7.5 s, and at 15.1 s the shield is over.
    const float t = Booster::RemoteSeconds("Time_Booster_Shield", 15);
    Seconds(t / 2);
    EXPECT_NEAR(shield->imgCountDown->fillAmount(), 0.5f, 0.03f);
    Seconds(t / 2 + 0.1);
    EXPECT_FALSE(Controller()->IsShield());
    EXPECT_TRUE(shield->btnBooster->interactable);
    EXPECT_NEAR(shield->imgCountDown->fillAmount(), 0, 1e-3);
}

TEST_F(BoosterTest, NoRewardOrNoAdvertisementStartsNothing) {
    // First an advertisement is shown but pays nothing, then none is loaded although it would pay.
    // In both cases the callback gets false.
    for (auto [loaded, reward] : {std::pair{true, false}, std::pair{false, true}}) {
        ads_->loaded = loaded;
        ads_->reward = reward;
        Click(Hud()->Shield.get());
        Click(Hud()->Jetpack.get());
        Frames(2);
        EXPECT_FALSE(Controller()->IsShield());
        EXPECT_FALSE(Player()->IsJetpack());
        EXPECT_TRUE(Hud()->Shield->btnBooster->interactable);
    }
}

TEST_F(BoosterTest, TheJetpackSwapsTheJumpForUpAndDownAndHoldingUpRisesSixMetresASecond) {
    vorn::Jetpack* jet = Hud()->Jetpack.get();
    Click(jet);
    EXPECT_TRUE(Player()->IsJetpack());
    EXPECT_FALSE(jet->objBtnJump->activeSelf());
    EXPECT_TRUE(jet->eventTriggerJetpackUp->gameObject()->activeSelf());
    // One call stands for pressing and holding: the climb goes on each frame until the PointUp
    // handler, so 1 s gives 6 m.
    jet->OnClickTriggerJetpackUp();
    const float y = Pos().y;
    Seconds(1);
    EXPECT_NEAR(Pos().y - y, 6, 0.15f);
    jet->OnClickTriggerJetpackPointUp();
    const float hover = Pos().y;
    Seconds(0.5);
    // Letting go stops the climb without a fall; the jetpack holds its height.
    EXPECT_NEAR(Pos().y, hover, 1e-3f);
    // Hiding and showing the HUD empties the ring and brings the jump back; the flight goes on.
    UIManager::HidePanel<GamePlayPanel>();
    UIManager::ShowPanel<GamePlayPanel>(0);
    Frames(1);
    EXPECT_TRUE(jet->objBtnJump->activeSelf());
    EXPECT_TRUE(jet->btnBooster->interactable);
    EXPECT_EQ(jet->imgCountDown->fillAmount(), 0);
    EXPECT_TRUE(Player()->IsJetpack());
}

TEST_F(BoosterTest, DoubleSpeedAndARevivesFreeShieldStartTheirCountdowns) {
    X2Speed* speed = Hud()->GetComponentInChildren<X2Speed>();
    ASSERT_NE(speed, nullptr);
    Click(speed);
    EXPECT_TRUE(Player()->isSpeedUp);
    EXPECT_FALSE(speed->btnBooster->interactable);
    // Drops the request made by the speed click, so an empty list below proves that ShieldBooster
    // asked for no advertisement.
    ads_->placements.clear();
    Hud()->Shield->ShieldBooster();
    EXPECT_TRUE(ads_->placements.empty());
    EXPECT_TRUE(Controller()->IsShield());
    EXPECT_FALSE(Hud()->Shield->btnBooster->interactable);
}

// A plain TEST without the player fixture, so no configuration answers and the second argument
// comes back.
TEST(BoosterRemoteSecondsTest, WithoutAServiceTheBuiltInDefaultServes) {
    EXPECT_EQ(Booster::RemoteSeconds("Time_Booster_Jetpack", 10), 10);
}

}  // namespace
}  // namespace vorn
