/*
 * Runs the in-play HUD inside the player fixture's world and reads back what the player would see:
 * the coin count, the clock, the control hints, the health bar, the light countdown and the frame
 * rate. The tests change the stored profile, the game state or a widget, let frames or seconds
 * pass, then compare label texts, active flags and fill amounts. After writing a coin balance they
 * either show the panel again or call OnChangedTextCoin, which starts the label counting towards
 * the stored value. The time scale is global, so the slow-motion test sets it back to 1 before it
 * ends.
 */
#include "game/ui/GamePlayPanel.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/player/PlayerFixture.h"
#include "game/ui/CointText.h"
#include "game/ui/FPSUIGAME.h"
#include "game/ui/GreenLightRedLightPanel.h"
#include "game/ui/HealthPlayerUI.h"
#include "game/ui/TimeText.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/logevent/FirebaseLogEventService.h"

namespace vorn::test {
namespace {

class HudTest : public PlayerTest {
protected:
    static UtilityCoin* Coins() { return DataManager::CoinUtility(); }
    static UtilityGamePlay* Play() { return DataManager::GamePlayUtility(); }
    std::string CoinText() const { return Hud()->textCoin->text.str(); }
    std::string TimeText() const { return Hud()->txtTimePlayGame->text.str(); }
    // Corners 0 and 2 are used as opposite corners, so their midpoint is the centre: (100, 50) and
    // (300, 110) give (200, 80).
    static Vector2 Centre(Component* c) {
        Vector3 corners[4];
        c->gameObject()->GetComponent<RectTransform>()->GetWorldCorners(corners);
        return Vector2((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    }
    void Tap(Vector2 at) {
        InputInjector::TouchEvent(9001, TouchPhase::Began, at);
        Frames(1);
        InputInjector::TouchEvent(9001, TouchPhase::Ended, at);
        Frames(1);
    }
};

TEST_F(HudTest, EveryShowHidesTheBlockerAndTheBazookaPanelAndCountsTheCoinsUp) {
    ASSERT_NE(Hud()->textCoin, nullptr);
    // Both overlays are switched on first, so that the next show has something to clear.
    Hud()->ActivePanelNotClick(true);
    Hud()->ActivePanelShootBazoka(true);
    EXPECT_TRUE(Hud()->IsActivePanelShootBazooka());
    Coins()->Profile.Coin = 40;
    UIManager::HidePanel<GamePlayPanel>();
    UIManager::ShowPanel<GamePlayPanel>(0);
    EXPECT_FALSE(Hud()->panelNotClick->activeSelf());
    EXPECT_FALSE(Hud()->IsActivePanelShootBazooka());
    // The count must still be under way after 0.25 s and finished by 0.6 s in total. The middle
    // reading tells a running count from a label that jumps straight to 40.
    Seconds(0.25);
    const int mid = std::stoi(CoinText());
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 40);
    Seconds(0.35);
    EXPECT_EQ(CoinText(), "40");
}

TEST_F(HudTest, TheCoinCountRunsAtFullSpeedInSlowMotionAndASecondChangeStartsFromWhatIsShown) {
    // Lets the count started by showing the panel finish, so only the one started below is
    // measured.
    Seconds(0.6);
    Coins()->Profile.Coin = 100;
    Time::SetTimeScale(0.1f);
    Hud()->OnChangedTextCoin();
    Seconds(0.2);
    const int shown = std::stoi(CoinText());
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 100);
    Coins()->Profile.Coin = 0;
    Hud()->OnChangedTextCoin();
    Frames(1);
    // A restart from the old target of 100 would put a number above the one last shown on the
    // label for a moment.
    EXPECT_LE(std::stoi(CoinText()), shown) << "the second animation starts from the number on screen";
    // At a time scale of 0.1 these 0.6 s are only 0.06 s of scaled time, so reaching 0 below needs
    // an animation that ignores the scale.
    Seconds(0.6);
    Time::SetTimeScale(1);
    EXPECT_EQ(CoinText(), "0");
}

TEST_F(HudTest, ALabelThatIsNotAWholeNumberJumpsToItsTargetWithAWarning) {
    std::vector<std::string> warnings;
    auto sink = Log::AddSink([&](LogLevel l, std::string_view text) {
        if (l == LogLevel::Warning) warnings.emplace_back(text);
    });
    // A decimal or digits followed by words must be refused as a whole: reading only the leading
    // 12 or 7 would start a count from a number the label does not really show.
    for (const char* bad : {"12.5", "", "abc", "7 coins"}) {
        Hud()->textCoin->text = bad;
        Coins()->Profile.Coin = 9;
        Hud()->OnChangedTextCoin();
        EXPECT_EQ(CoinText(), "9") << bad;
        EXPECT_FALSE(Hud()->tweenCoin.IsActive());
    }
    // The sink holds a reference to the local warnings vector, so it is removed while that vector
    // still exists. Four bad labels must then have given four warnings, one each.
    Log::RemoveSink(sink);
    EXPECT_EQ(warnings.size(), 4u);
    // CointText: a new call stops the previous one on whichever label it ran.
    Hud()->textCoin->text = "0";
    CointText::IncreaseCoin(Hud()->textCoin.get(), 50);
    Seconds(0.1);
    // The clock label is given a whole number first, since a text such as 00:03 could not be
    // counted up from and would jump instead.
    Hud()->txtTimePlayGame->text = "0";
    CointText::IncreaseCoin(Hud()->txtTimePlayGame.get(), 5);
    // Read with no frame between it and the second call, so any later change would mean the first
    // count is still running.
    const std::string frozen = CoinText();
    Seconds(0.6);
    EXPECT_EQ(CoinText(), frozen);
    EXPECT_EQ(Hud()->txtTimePlayGame->text.str(), "5");
}

TEST_F(HudTest, TimePlayedGrowsEverySecondOfPlayAndStandsStillWhilePaused) {
    const int start = Play()->Profile.GetTimePlayGame();
    // The extra 0.05 s carries the clock past its third tick and stays well short of the fourth.
    Seconds(3.05);
    EXPECT_EQ(Play()->Profile.GetTimePlayGame(), start + 3);
    EXPECT_EQ(TimeText(), IntoTimeCountDownLimitedHours(start + 3));
    Game()->GameState = GameState::Pause;
    Seconds(3);
    EXPECT_EQ(Play()->Profile.GetTimePlayGame(), start + 3);
    EXPECT_EQ(TimeText(), IntoTimeCountDownLimitedHours(start + 3));
    Game()->GameState = GameState::Playing;
    Frames(2);
    EXPECT_EQ(Play()->Profile.GetTimePlayGame(), start + 4) << "one second at once on resuming";
    // Resuming already gave one second at once, and the next comes a full second later, which
    // makes start + 5.
    Seconds(1.02);
    EXPECT_EQ(Play()->Profile.GetTimePlayGame(), start + 5);
    // Hiding stops the routine; the next show starts one afresh (no double count).
    UIManager::HidePanel<GamePlayPanel>();
    Seconds(2);
    EXPECT_EQ(Play()->Profile.GetTimePlayGame(), start + 5);
    UIManager::ShowPanel<GamePlayPanel>(0);
    // After a fresh show the first second is counted only once it has passed, so 2.05 s add two. A
    // routine left over from before the hide would add its own seconds and overshoot start + 7.
    Seconds(2.05);
    EXPECT_EQ(Play()->Profile.GetTimePlayGame(), start + 7);
}

TEST_F(HudTest, EachHintGoesAtTheFirstTouchOfItsControl) {
    ASSERT_NE(Hud()->tutDragToMove, nullptr);
    EXPECT_TRUE(Hud()->tutDragToMove->activeSelf());
    EXPECT_TRUE(Hud()->tutDragToRotate->activeSelf());
    // A half push of the stick is enough to dismiss the move hint, while the rotate hint has to
    // wait for a drag on its own pad.
    HoldStick(Vector2(0.5f, 0));
    ReleaseStick();
    EXPECT_FALSE(Hud()->tutDragToMove->activeSelf());
    EXPECT_TRUE(Hud()->tutDragToRotate->activeSelf());
    DragPad(Vector2(40, 0));
    EXPECT_FALSE(Hud()->tutDragToRotate->activeSelf());
    // A later show does not bring them back: they are first-use hints.
    UIManager::HidePanel<GamePlayPanel>();
    UIManager::ShowPanel<GamePlayPanel>(0);
    EXPECT_FALSE(Hud()->tutDragToMove->activeSelf());
}

TEST_F(HudTest, TheShopButtonPressedByAFingerReportsTheMode) {
    sdk::AnalyticsSdk::Reset();
    FirebaseLogEventService::InitFirebaseAnalytics();
    API::Init();
    Frames(1);
    // The second reset drops whatever initialisation reported, so the events searched below come
    // from the tap and the frames around it.
    sdk::AnalyticsSdk::Reset();
    Tap(Centre(Hud()->btnShop.get()));
    bool sent = false;
    // Matches at position 0 only, so an event counts when its name begins with popup_shop_,
    // whatever mode follows.
    for (const auto& e : sdk::AnalyticsSdk::Events()) sent |= e.name.rfind("popup_shop_", 0) == 0;
    EXPECT_TRUE(sent);
}

TEST_F(HudTest, DamageLeavingAHundredthOrLessKillsAndTakesTheBazookaAway) {
    HealthPlayerUI* bar = Hud()->HealthPlayerUI.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->Progress(), 1);
    // Damage is taken from a full bar of 1. A hit of 0.99 leaves 0.01 and kills, 0.989 leaves
    // 0.011 and does not, and 1.5 goes below zero yet must still call the action exactly once.
    const std::pair<float, bool> cases[] = {{0.99f, true}, {0.989f, false}, {1.5f, true}, {0.2f, false}};
    for (const auto& [damage, dies] : cases) {
        // The bar and the bazooka panel are set up again each round, because a killing hit in the
        // previous case leaves the bar empty and the panel off.
        bar->SetProgress(1);
        Hud()->ActivePanelShootBazoka(true);
        int died = 0;
        bar->TakeDamage(damage, [&] { ++died; });
        EXPECT_EQ(died, dies ? 1 : 0) << damage;
        EXPECT_EQ(Hud()->IsActivePanelShootBazooka(), !dies) << damage;
    }
    bar->SetProgress(0.3f);
    bar->TakeDamage(0.5f);  // no action: only the bar and the bazooka
    EXPECT_FALSE(Hud()->IsActivePanelShootBazooka());
    // Enabled again: full.
    bar->gameObject()->SetActive(false);
    // The bar was drained just above, so a reading of 1 after this can come only from the enabling
    // itself.
    bar->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(bar->Progress(), 1);
}

TEST_F(HudTest, ANewGreenPhaseRestartsTheCountdownAndTheKilledOneNeverTurnsRed) {
    auto* panel = UIManager::ShowPanel<GreenLightRedLightPanel>(0);
    ASSERT_NE(panel, nullptr);
    panel->CountDownGreenRed(4.5f);
    EXPECT_EQ(panel->textGreenLightRedLight->text, "GREEN LIGHT");
    Seconds(3);
    // 3 s of 4.5 s are gone, leaving 1.5 / 4.5 = 1/3 of the ring. The tolerance of 0.03 is about
    // 0.135 s, room for the frames that do not fall exactly on the second.
    EXPECT_NEAR(panel->imageCountDown->fillAmount(), 1.0f / 3, 0.03f);
    panel->CountDownGreenRed(4.5f);
    EXPECT_FLOAT_EQ(panel->imageCountDown->fillAmount(), 1);
    Seconds(2);  // the first would have ended here
    EXPECT_EQ(panel->textGreenLightRedLight->text, "GREEN LIGHT");
    EXPECT_NEAR(panel->imageCountDown->fillAmount(), 1 - 2 / 4.5f, 0.03f);
    // Together with the 2 s above this is 4.6 s since the restart, just past the 4.5 s of the
    // second countdown.
    Seconds(2.6);
    EXPECT_EQ(panel->textGreenLightRedLight->text, "RED LIGHT");
    EXPECT_FLOAT_EQ(panel->imageCountDown->fillAmount(), 0);
    UIManager::HidePanel<GreenLightRedLightPanel>();
}

TEST_F(HudTest, TheFrameRateOverlayWritesItsAverage) {
    GameObject* go = GameObject::Create("Fps", Hud()->transform());
    go->AddComponent<RectTransform>();
    auto* overlay = go->AddComponent<FPSUIGAME>();
    overlay->fpsText = go->AddComponent<Text>();
    // A rate of 0 writes the caption without a number.
    overlay->Show(0);
    EXPECT_EQ(overlay->fpsText->text, "FPS: ");
    overlay->Show(59.6f);
    EXPECT_EQ(overlay->fpsText->text, "FPS: 60");
    overlay->Show(29.4f);
    EXPECT_EQ(overlay->fpsText->text, "FPS: 29");
    // The colour comes from the unrounded rate: 29.4 / 60 = 0.49, whereas the 29 shown in the text
    // would give about 0.483.
    EXPECT_FLOAT_EQ(overlay->fpsText->color.g, 29.4f / 60);
}

}  // namespace
}  // namespace vorn::test
