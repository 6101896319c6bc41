/*
 * Calls the game's analytics functions and compares the events that reach the analytics SDK, by
 * exact name and parameter list. Most checks go through one helper, which empties the SDK's event
 * list, makes a single call and hands back the event it left. Functions of the same signature are
 * run from tables, so a new event of a known shape needs one more row. The last tests cover calls
 * that send nothing, the lines written to the log, and the behaviour with no adapter registered.
 */
#include "game/flow/AnalyticFirebase.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/ServicesFixture.h"
#include "services/logevent/FirebaseLogEventService.h"
#include "services/logevent/ServiceLogEvent.h"

namespace vorn {
namespace {

using P = sdk::AnalyticsParameter;
using A = AnalyticFirebase;

// The analytics service is set up before each test because the functions under test send through
// it; the last test takes it away again.
class AnalyticFirebaseTest : public test::ServicesTest {
protected:
    void SetUp() override {
        FirebaseLogEventService::InitFirebaseAnalytics();
        API::Init();
    }
    // The one event the call sent.
    static sdk::AnalyticsEvent SentBy(const std::function<void()>& call) {
        // The reset comes right before the call, so events from the set-up or an earlier call
        // can't be counted as this one's.
        sdk::AnalyticsSdk::Reset();
        call();
        EXPECT_EQ(sdk::AnalyticsSdk::Events().size(), 1u);
        // The size check above doesn't stop the test, so an empty list must yield a blank event
        // here instead of an access past its end.
        return sdk::AnalyticsSdk::Events().empty() ? sdk::AnalyticsEvent{} : sdk::AnalyticsSdk::Events()[0];
    }
};

TEST_F(AnalyticFirebaseTest, CheckpointEventsSendTheNextNumberAsText) {
    using Op = void (*)(int, std::string_view);
    // Each row pairs a function with the start of its event name; the mode is appended to it
    // unchanged, space included.
    const std::pair<Op, const char*> cases[] = {
        {A::LogCheckpoint, "checkpoint_"},
        {A::LogLoseCheckpoint, "lose_checkpoint_"},
        {A::LogPopupCheckpoint, "popup_checkpoint_"},
        {A::LogCheckpointContinue, "checkpoint_continue_"},
        {A::LogPopupLose, "popup_lose_"},
        {A::LogLoseSkip, "lose_skip_"},
        {A::LogLoseNoThanks, "lose_nothanks_"},
        {A::LogBoosterJetpack, "booster_jetpack_"},
        {A::LogBoosterShield, "booster_shield_"},
        {A::LogBoosterSpeed, "booster_speed_"},
        {A::LogResetGame, "settings_reset_game_"},
        {A::LogSettingsHome, "settings_home_"},
        {A::LogPopupTakeMe, "popup_take_me_"},
        {A::LogTakeMeLater, "take_me_later_"},
        {A::LogPopupJetpack, "popup_jetpack_"},
        {A::LogJetpackLater, "jetpack_later_"},
        {A::LogJetpackGetIt, "jetpack_get_it_"},
        {A::LogPopupShield, "popup_shield_"},
        {A::LogShieldLater, "shield_later_"},
        {A::LogShieldGetIt, "shield_get_it_"},
        {A::LogPopupRevive, "popup_revive_"},
        {A::LogReviveRevive, "revive_revive_"},
        {A::LogReviveNoThanks, "revive_nothanks_"},
    };
    for (const auto& [op, prefix] : cases) {
        SCOPED_TRACE(prefix);
        // The init capture is needed because a structured binding can't be captured by name in
        // C++17. The index 3 must come out as the text "4".
        const auto e = SentBy([op = op] { op(3, "Big Map"); });
        EXPECT_EQ(e.name, std::string(prefix) + "Big Map");  // mode names are not cleaned
        EXPECT_EQ(e.parameters, std::vector<P>{P::Text("checkpoint", "4")});
    }
    // The lowest index, 0, is sent as "1", so the first checkpoint isn't reported as zero.
    EXPECT_EQ(SentBy([] { A::LogCheckpoint(0, "M"); }).parameters,
              std::vector<P>{P::Text("checkpoint", "1")});
}

TEST_F(AnalyticFirebaseTest, RateEventsSendTheStoredCheckpointAsGiven) {
    // The rate events add nothing to the number, unlike the checkpoint events above: 3 stays "3",
    // and -1 goes out as "-1".
    EXPECT_EQ(SentBy([] { A::LogPopupRate(3, "M"); }).parameters, std::vector<P>{P::Text("checkpoint", "3")});
    const auto close = SentBy([] { A::LogRateClose(-1, "M"); });
    EXPECT_EQ(close.name, "rate_close_M");
    EXPECT_EQ(close.parameters, std::vector<P>{P::Text("checkpoint", "-1")});
}

TEST_F(AnalyticFirebaseTest, FixedNameEventsCarryTheMode) {
    using Op = void (*)(std::string_view);
    // Here the mode isn't part of the event name; it travels as the only parameter, again with its
    // space kept.
    const std::pair<Op, const char*> cases[] = {
        {A::LogStartMode, "start_mode"},
        {A::LogPopupWin, "popup_win"},
        {A::LogWinPlayAgain, "win_btn_play_again"},
        {A::LogWinHome, "win_btn_home"},
        {A::LogPopupNewChapter, "popup_new_chapter"},
        {A::LogNewChapterHome, "new_chapter_home"},
    };
    for (const auto& [op, name] : cases) {
        SCOPED_TRACE(name);
        const auto e = SentBy([op = op] { op("M 2"); });
        EXPECT_EQ(e.name, name);
        EXPECT_EQ(e.parameters, std::vector<P>{P::Text("mode", "M 2")});
    }
}

TEST_F(AnalyticFirebaseTest, OtherEventsOfTheCatalogue) {
    struct Case {
        std::function<void()> call;
        std::string name;
        std::vector<P> params;
    };
    // Completion time goes in as seconds and comes out as whole minutes rounded up: 61 gives 2, 60
    // gives 1, 0.5 gives 1 and 0 stays 0. Coin and character numbers are sent one higher than
    // given, so coin 0 becomes "1" and ("Cat", 2) becomes "Cat_3". For the shop claim and the
    // teleport, the second argument ends the event name instead of the mode.
    const Case cases[] = {
        {[] { A::LogTimeEndGame(61, "M"); }, "complete_map_M", {P::Text("completion_time", "2")}},
        {[] { A::LogTimeEndGame(60, "M"); }, "complete_map_M", {P::Text("completion_time", "1")}},
        {[] { A::LogTimeEndGame(0, "M"); }, "complete_map_M", {P::Text("completion_time", "0")}},
        {[] { A::LogTimeEndGame(0.5, "M"); }, "complete_map_M", {P::Text("completion_time", "1")}},
        {[] { A::LogCoin(0, "M"); }, "coins_M", {P::Text("coin", "1")}},
        {[] { A::LogLoseBy("laser_boss_cp_3", "M"); }, "lose_by_M", {P::Text("lose", "laser_boss_cp_3")}},
        {[] { A::LogPopupShop("M"); }, "popup_shop_M", {}},
        {[] { A::LogShopClaim("Ninja", "coin"); }, "shop_claim_coin", {P::Text("character", "Ninja")}},
        {[] { A::LogShopClaim("", "reward"); }, "shop_claim_reward", {P::Text("character", "")}},
        {[] { A::LogTakeMeTakeNow("Cat", 2, "M"); }, "take_me_take_now_M", {P::Text("character", "Cat_3")}},
        {[] { A::LogRateStar("4_5", "M"); }, "rate_star_M", {P::Text("star", "4_5")}},
        {[] { A::LogNewChapterTeleport("M", "no_ads"); },
         "new_chapter_teleport_no_ads",
         {P::Text("mode", "M")}},
        {[] { A::LogNewChapterTeleport("M", "ads"); }, "new_chapter_teleport_ads", {P::Text("mode", "M")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = SentBy(c.call);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.parameters, c.params);
    }
}

TEST_F(AnalyticFirebaseTest, SettingsTogglesSendNothing) {
    // Emptying the list first makes the final check speak for these three calls alone.
    sdk::AnalyticsSdk::Reset();
    A::LogSettingSound("true");
    A::LogSettingMusic("false");
    A::LogSettingVibrate("true");
    EXPECT_TRUE(sdk::AnalyticsSdk::Events().empty());
}

TEST_F(AnalyticFirebaseTest, TheDevelopmentLogShowsTheValue) {
    LogCapture cap;
    A::LogCheckpoint(0, "M");
    A::LogStartMode("M");
    A::LogTimeEndGame(61, "M");
    // The log shows the value as sent, after adding one or rounding up: index 0 appears as 1 and
    // 61 seconds as 2. The start_mode line carries the mode in its text although the event name
    // doesn't.
    EXPECT_TRUE(cap.Contains("[VORN] checkpoint_M----1"));
    EXPECT_TRUE(cap.Contains("[VORN] start_mode_M"));
    EXPECT_TRUE(cap.Contains("[VORN] completion_time: 2"));
}

TEST_F(AnalyticFirebaseTest, WithoutTheAnalyticsAdapterNothingIsSent) {
    // A null registration removes the adapter, and the call below must then return normally and
    // leave no event behind.
    ServiceLogEvent::Register(nullptr);
    sdk::AnalyticsSdk::Reset();
    A::LogCheckpoint(0, "M");
    EXPECT_TRUE(sdk::AnalyticsSdk::Events().empty());
}

}  // namespace
}  // namespace vorn
