// The popups pressed as a player presses them: a finger on the button through the pointer
// routing, or Enter / Escape through the keyboard's virtual touch.
#include "game/ui/FlowPopups.h"

#include "engine/platform/Platform.h"
#include "game/flow/ManagerGame.h"
#include "game/player/PlayerFixture.h"
#include "tests/game/ui/ScriptedAds.h"

namespace vorn {
namespace {

using test::PlayerTest;
using PopupAds = test::ScriptedAds;
using test::CentreOf;


// The tests script the advertisement service through ads_ before a press, then read from the same
// object which placements were asked for. opened_ collects the addresses handed to the platform's
// URL opener, so nothing leaves the test.
class PopupTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // A new double for each test, so placements recorded and answers scripted by one test do
        // not carry over into the next.
        ads_ = std::make_shared<PopupAds>();
        ServiceAds::Register(ads_);
        Platform::SetUrlOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    // The opener captures this fixture, so it has to go before the fixture does; a later call
    // would write into a destroyed opened_.
    void TearDown() override { Platform::SetUrlOpener(nullptr); }
    static Vector2 Centre(Component* c) { return CentreOf(c); }
    // The centre is read once, before the press, so both touch phases use the same point even if
    // the button moves when pressed. Each phase gets a frame of its own, which lets the routing
    // see a press and then a release. A null button ends only this helper, not the calling test.
    void Tap(Button* b) {
        ASSERT_NE(b, nullptr);
        const Vector2 at = Centre(b);
        InputInjector::TouchEvent(9101, TouchPhase::Began, at);
        Frames(1);
        InputInjector::TouchEvent(9101, TouchPhase::Ended, at);
        Frames(1);
    }
    void Press(KeyCode key) {
        InputInjector::Key(key, true);
        Frames(2);
        InputInjector::Key(key, false);
        Frames(2);
    }
    // A null panel counts as not shown. activeSelf reads the panel's own flag, so a hidden parent
    // would not change the answer.
    static bool Shown(BaseUI* p) { return p && p->gameObject()->activeSelf(); }
    static std::string Mode() { return ManagerGame::CurrentNameMode(); }
    std::shared_ptr<PopupAds> ads_;
    std::vector<std::string> opened_;
};

TEST_F(PopupTest, EveryPopupPausesTheGameWhenShown) {
    // Playing is put back after each popup. Otherwise the Pause left by one popup would satisfy
    // the check for the next, even if that one paused nothing.
    const auto check = [&](BaseUI* p) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Game()->GameState, GameState::Pause);
        p->OnHide();
        Game()->GameState = GameState::Playing;
    };
    check(UIManager::ShowPanel<WinPanel>(0));
    check(UIManager::ShowPanel<LosePanel>(0));
    check(UIManager::ShowPanel<RevivePanel>(0));
    check(UIManager::ShowPanel<CheckPointPanel>(0));
    check(UIManager::ShowPanel<NewChapterPanel>(0));
    check(UIManager::ShowPanel<JetpackPanel>(0));
    check(UIManager::ShowPanel<ShieldPanel>(0));
    check(UIManager::ShowPanel<RatePanel>(0));
}

TEST_F(PopupTest, LoseSkipActsOnlyOnAGrantedReward) {
    struct Case {
        // acts is true only when an advertisement is loaded and its reward is granted; either one
        // missing must leave the lose screen open.
        bool loaded, reward, acts;
    } cases[] = {{true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << c.reward);
        auto* lose = UIManager::ShowPanel<LosePanel>(0);
        Frames(1);
        ads_->loaded = c.loaded;
        ads_->reward = c.reward;
        // The record is emptied each round so that exactly one request can be expected. That holds
        // for the case with nothing loaded too: the request is still made and recorded.
        ads_->rewarded.clear();
        Tap(lose->btnSkip.get());
        ASSERT_EQ(ads_->rewarded.size(), 1u);
        EXPECT_EQ(ads_->rewarded[0], "lose_btn_skip_" + Mode());
        EXPECT_EQ(Shown(lose), !c.acts);
        EXPECT_TRUE(ads_->interstitials.empty()) << "a reward button never shows an interstitial";
        // The first two cases leave the panel open, so it is closed by hand before the next round
        // shows it again.
        lose->OnHide();
    }
}

TEST_F(PopupTest, EscapeOnTheLoseScreenIsNoThanksAndWaitsForTheInterstitial) {
    auto* lose = UIManager::ShowPanel<LosePanel>(0);
    Frames(1);
    // With this set the double holds the interstitial open until CloseInterstitial, which makes
    // the moment between the key press and the panel's closing visible to the test.
    ads_->showInterstitial = true;
    Press(KeyCode::Escape);
    ASSERT_EQ(ads_->interstitials.size(), 1u);
    EXPECT_EQ(ads_->interstitials[0], "lose_btn_nothanks_" + Mode());
    EXPECT_TRUE(Shown(lose)) << "still there while the interstitial shows";
    ads_->CloseInterstitial();
    Frames(1);
    EXPECT_FALSE(Shown(lose));
}

TEST_F(PopupTest, EnterOnTheCheckpointScreenContinuesThePlay) {
    auto* cp = UIManager::ShowPanel<CheckPointPanel>(0);
    Frames(1);
    Press(KeyCode::Return);
    // showInterstitial is not set here, so there is no wait: the panel is already gone and play
    // resumed when Press returns.
    ASSERT_EQ(ads_->interstitials.size(), 1u);
    EXPECT_EQ(ads_->interstitials[0], "checkpoint_btn_continue_" + Mode());
    EXPECT_FALSE(Shown(cp));
    EXPECT_EQ(Game()->GameState, GameState::Playing);
}

TEST_F(PopupTest, ABoosterOfferClosedByLaterStartsTheCoolDownAndPlayGoesOn) {
    auto* offer = UIManager::ShowPanel<JetpackPanel>(0);
    Seconds(0.5);
    // The timer is forced to -1 first, so a value above 0 afterwards can only have been set by
    // what the Later button did.
    Game()->SetTimeShowPopupJetpack(-1);
    Tap(offer->btnLater.get());
    EXPECT_EQ(ads_->interstitials.back(), "jetpack_btn_later_" + Mode());
    EXPECT_FALSE(Shown(offer));
    EXPECT_GT(Game()->TimeShowPopupJetpack(), 0);
    EXPECT_EQ(Game()->GameState, GameState::Playing);
    // Get it with a refused reward: the offer stays, the shield does not start.
    auto* shield = UIManager::ShowPanel<ShieldPanel>(0);
    Frames(1);
    ads_->reward = false;
    Tap(shield->btnGetIt.get());
    EXPECT_EQ(ads_->rewarded.back(), "shield_btn_get_it_" + Mode());
    EXPECT_TRUE(Shown(shield));
    EXPECT_FALSE(Controller()->IsShield());
    // The same panel is still open after the refusal. Enter now stands for its Get it button, and
    // the granted reward both closes the offer and starts the shield.
    ads_->reward = true;
    Press(KeyCode::Return);
    EXPECT_FALSE(Shown(shield));
    EXPECT_TRUE(Controller()->IsShield());
    EXPECT_GT(Game()->TimeShowPopupShield(), 0);
}

TEST_F(PopupTest, TheRatingRequestsCloseAlwaysGoesThroughAnInterstitialAndTheStarsNever) {
    auto* rate = UIManager::ShowPanel<RatePanel>(0);
    Frames(1);
    Press(KeyCode::Escape);
    ASSERT_EQ(ads_->interstitials.size(), 1u);
    EXPECT_EQ(ads_->interstitials[0], "rate_btn_close");
    EXPECT_FALSE(Shown(rate));
    EXPECT_EQ(Game()->GameState, GameState::Playing);
    rate = UIManager::ShowPanel<RatePanel>(0);
    Frames(1);
    Tap(rate->btn13Star.get());
    EXPECT_TRUE(opened_.empty()) << "1-3 stars open no store page";
    EXPECT_TRUE(DataManager::RateUtility()->Profile.IsRated);
    rate = UIManager::ShowPanel<RatePanel>(0);
    Frames(1);
    Tap(rate->btn45Star.get());
    // The single interstitial is the one from Escape earlier in the test, so an unchanged count
    // shows that neither star button added another.
    EXPECT_EQ(ads_->interstitials.size(), 1u);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_NE(opened_[0].find("/store/apps/details?id="), std::string::npos);
    EXPECT_EQ(Game()->GameState, GameState::Playing);
}

TEST_F(PopupTest, WithTheRemoteSwitchOnTheChapterTeleportWaitsForAGrantedReward) {
    auto* chapter = UIManager::ShowPanel<NewChapterPanel>(0);
    Frames(1);
    // The rest of the test depends on this switch: with it off, the teleport would not have to
    // wait for a reward.
    ASSERT_TRUE(chapter->rewardBtnTeleport) << "the built-in remote default is on";
    EXPECT_TRUE(chapter->iconAdsTeleport->activeSelf());
    ads_->reward = false;
    Tap(chapter->btnTeleport.get());
    ASSERT_EQ(ads_->rewarded.size(), 1u);
    EXPECT_EQ(ads_->rewarded[0], "chapter_btn_tele_" + Mode());
    EXPECT_TRUE(Shown(chapter));
    ads_->reward = true;
    Press(KeyCode::Return);
    EXPECT_FALSE(Shown(chapter));
    EXPECT_TRUE(ads_->interstitials.empty());
}

TEST_F(PopupTest, TheWinScreenWritesTheRecordInLargeRed) {
    auto* win = UIManager::ShowPanel<WinPanel>(0);
    const std::string t = win->txtYourRecord->text.str();
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // text starts with this prefix.
    EXPECT_EQ(t.rfind("YOUR RECORD: <size=150%><color=red>", 0), 0u);
    EXPECT_NE(t.find("</color></size>"), std::string::npos);
    win->OnHide();
}

}  // namespace
}  // namespace vorn
