/*
 * Checks the ads policy: how it is read, merged, stored and applied to the requests of the game.
 * Stored settings come first, the remote ones replace them once the fetch has completed, and from
 * then on the policy decides by interval, start delay, click cap and switches whether a request
 * reaches the adapter. The tests change the policy through preferences, links or the public
 * setting, then press buttons or leave and return to the app. Results are read from the follow-up
 * callbacks, the SDK's current ad and the fixture's list of events.
 */
#include "services/ads/ServiceAds.h"

#include "tests/services/ads/AdsTestSupport.h"

namespace vorn::test {
namespace {

class ServiceAdsTest : public AdsTest {
protected:
    // Presses an interstitial button: whether an ad came up, and the follow-up ran exactly once
    // (at once when no ad shows, after the ad otherwise).
    bool PressInterstitial(const std::string& placement) {
        int followUps = 0;
        service->ShowInterstitial(placement, [&] { ++followUps; });
        // Read straight after the call, since an allowed ad comes up within it. A refusal must
        // have run the follow-up by now, and an ad on screen must not.
        const bool shown = sdk::ads::CurrentFullScreenAd().has_value();
        if (shown) {
            EXPECT_EQ(followUps, 0);
            WatchAd();
        }
        EXPECT_EQ(followUps, 1) << placement;
        Step(0.3);  // the next interstitial loads
        return shown;
    }
};

// The second half feeds text with one known field and one unknown field. The unknown one is
// ignored and the missing ones take their defaults, so a policy may name just the values it
// changes.
TEST(AdsSettingJson, RoundTripAndDefaultsForMissingFields) {
    AdsSetting s;
    s.IsRemoveAds = true;
    s.MaxClickBanner = 7;
    s.InterstitialDelay = 60;
    s.BannerPosition = BannerPosition::TopRight;
    s.BannerColor = BannerColor::NoColor;
    s.IntervalRefocusShow = 2.5f;
    auto back = AdsSetting::FromJson(s.ToJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);
    EXPECT_NE(s.ToJson().find("\"BannerPosition\":2"), std::string::npos);  // enumerations as numbers

    auto partial = AdsSetting::FromJson(R"({"InterstitialDelay": 60, "Unknown": 1})");
    ASSERT_TRUE(partial.has_value());
    AdsSetting expected;
    expected.InterstitialDelay = 60;
    EXPECT_EQ(*partial, expected);
}

TEST(AdsSettingJson, RejectsMalformedText) {
    // Arrays nested 100,000 deep must be refused like any other bad text, without using up the
    // call stack.
    const std::string deep = R"({"Extra": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Besides broken syntax, the list covers valid JSON that is not an object, enumeration numbers
    // out of range and values of the wrong type, such as 1 for a boolean, 2.5 for a count or a
    // position given by name. One bad field rejects the whole text, and a reason must be given.
    const std::string bad[] = {"",
                               deep,
                               "{",
                               "[1,2]",
                               "\"text\"",
                               R"({"BannerPosition": 9})",
                               R"({"BannerPosition": -1})",
                               R"({"BannerColor": 2})",
                               R"({"IsRemoveAds": 1})",
                               R"({"MaxClickBanner": 2.5})",
                               R"({"IntervalShowInterstitial": "20"})",
                               R"({"BannerPosition": "TopLeft"})"};
    for (const std::string& text : bad) {
        // Cut to 40 characters, because the deeply nested text is about 200,000 long.
        SCOPED_TRACE(text.substr(0, 40));
        std::string why;
        EXPECT_FALSE(AdsSetting::FromJson(text, &why).has_value());
        EXPECT_FALSE(why.empty());
    }
}

TEST(BannerPositionNames, NamesAndValues) {
    EXPECT_EQ(BannerPositionFromName("BottomCenter"), BannerPosition::BottomCenter);
    EXPECT_EQ(BannerPositionFromName("TopLeft"), BannerPosition::TopLeft);
    // The whole name has to match; the beginning of BottomCenter is not enough.
    EXPECT_FALSE(BannerPositionFromName("Bottom").has_value());
    EXPECT_STREQ(BannerPositionName(BannerPosition::CenterRight), "CenterRight");
}

// With no adapter there is nothing that could answer later, so each callback must run within its
// call, and a rewarded request gets false. Showing and hiding the banner must simply do nothing.
TEST_F(ServiceAdsTest, WithoutAnAdapterEveryRequestAnswersAtOnce) {
    StartAds(/*withAdapter=*/false);
    Step(0.1);
    int inter = 0, open = 0;
    std::vector<bool> rewarded;
    service->ShowInterstitial("a", [&] { ++inter; });
    service->ShowAppOpen("b", [&] { ++open; });
    service->ShowRewarded("c", [&](bool ok) { rewarded.push_back(ok); });
    service->ShowBanner();
    service->HideBanner();
    EXPECT_EQ(inter, 1);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(rewarded, std::vector<bool>{false});
    EXPECT_FALSE(service->CanShowInterstitial());
    EXPECT_FALSE(service->CanShowAppOpen());
    EXPECT_FALSE(service->CanShowRewarded());
    EXPECT_TRUE(service->IsInitialized);  // no remote configuration: the fetch completes at once
}

// The fetch stays out for 3.5 s while the adapter is already up. Until it completes, the default
// policy applies, such as 3 banner clicks, and the service is not ready.
TEST_F(ServiceAdsTest, WaitsForADelayedFetchThenAppliesTheRemoteSetting) {
    TaskCompletionSource<> fetch;
    ServiceAds::Links().FetchRemoteConfig = [fetch] { return fetch.GetTask(); };
    ServiceAds::Links().RemoteAdsSetting = [] {
        return std::string(R"({"InterstitialDelay": 60, "MaxClickBanner": 5})");
    };
    StartAndLoad();
    Step(2);
    EXPECT_FALSE(service->IsInitialized);
    EXPECT_FALSE(service->IsReady);
    EXPECT_EQ(service->Setting.MaxClickBanner, 3);
    EXPECT_FLOAT_EQ(service->InterstitialDelay, 0);  // no start delay while the fetch is out
    EXPECT_FALSE(service->CanShowInterstitial());    // but the interval counts from the start

    LogCapture cap;
    fetch.SetResult();
    Step(0.1);
    EXPECT_TRUE(service->IsInitialized);
    EXPECT_TRUE(service->IsReady);
    EXPECT_EQ(service->Setting.MaxClickBanner, 5);
    EXPECT_FLOAT_EQ(service->Setting.InterstitialDelay, 60);
    EXPECT_TRUE(cap.Contains("[VORN] Interstitial call after 60s =>"));

    // During the first minute no interstitial shows, whatever the buttons; the follow-ups still run.
    for (int i = 0; i < 5; ++i) {
        // The presses come 12.3 s apart, the last of them about 49 s after the fetch, so all five
        // fall inside the 60 s delay. The loop ends at 61.5 s, when the next press is allowed.
        EXPECT_FALSE(PressInterstitial("win_btn_home_M0"));
        Step(12);
    }
    // InterstitialDelay on the service is a moment in game time, unlike the setting of the same
    // name, which is a length in seconds.
    EXPECT_GE(Time::time(), service->InterstitialDelay);
    EXPECT_TRUE(PressInterstitial("win_btn_home_M0"));
    // Refused presses are reported as well, with True because an ad was loaded: five refused and
    // one shown make six. The success entry counts the shown one.
    EXPECT_EQ(Count("show_interstitial True win_btn_home_M0"), 6);
    EXPECT_EQ(Count("show_interstitial_success win_btn_home_M0"), 1);
}

TEST_F(ServiceAdsTest, InterstitialIntervalHoldsAndARewardedAdDoesNotTouchIt) {
    StartAndLoad();
    EXPECT_TRUE(PressInterstitial("a"));
    Step(10);
    EXPECT_FALSE(PressInterstitial("b"));  // 10 s after the first
    std::vector<bool> got;
    service->ShowRewarded("btn_shield_M0", [&](bool ok) { got.push_back(ok); });
    WatchAd();
    Step(0.3);
    EXPECT_EQ(got, std::vector<bool>{true});
    // About 21 s of frames have passed since the first ad began, yet this one is refused. The
    // interval is measured in game time, which stands still while an ad is on screen, so the two
    // ads' 5 s each do not count.
    EXPECT_FALSE(PressInterstitial("c"));  // still within 20 s of the first
    // Steps over exactly what is left of the interval, using the same clock and the same start as
    // the service.
    Step(20 - (Time::time() - service->LastTimeShowInterstitial));
    EXPECT_TRUE(PressInterstitial("d"));
}

TEST_F(ServiceAdsTest, ReturnToTheAppShowsAtMostOneAppOpenPerInterval) {
    StartAndLoad();  // no stored LastTimeRefocusShow: a day ago
    ASSERT_TRUE(service->CanShowAppOpen());
    LeaveAndReturn(1);
    EXPECT_EQ(Count("show_app_open app_unpause"), 1);
    EXPECT_TRUE(sdk::ads::CurrentFullScreenAd().has_value());  // shown at once
    WatchAd();  // the ad's own return to the app shows nothing: the player comes back from an ad
    Step(0.3);
    EXPECT_EQ(Count("show_app_open_success app_unpause"), 1);
    EXPECT_FALSE(service->IsAdsLeaveApp);

    // Two returns within 5 s of the last attempt: nothing.
    const int attempts = CountPrefix("show_app_open app_unpause");
    // Starts the interval at this moment, so that the returns below can be counted from a known
    // point.
    service->lastTimeRefocusShow = DateTime::Now();
    LeaveAndReturn(1);
    LeaveAndReturn(1);
    EXPECT_EQ(CountPrefix("show_app_open app_unpause"), attempts);
    // The returns fall at about 1, 2 and 6 s, so the third is past the 5 s interval. It comes only
    // 4 s after the second, which shows that a refused return does not start the interval again.
    LeaveAndReturn(4);
    EXPECT_EQ(Count("show_app_open_success app_unpause"), 2);
    EXPECT_EQ(PlayerPrefs::GetString(ServiceAds::kKeyLastTimeRefocusShow), DateTime::Now().ToString());
}

// A banner click opens the advertiser's page outside the app: coming back from it is coming
// back from an ad, so no app-open ad greets the player; the next return does get one.
TEST_F(ServiceAdsTest, ComingBackFromABannerClickShowsNothingThenTheNextReturnDoes) {
    StartAndLoad();
    service->ShowBanner();
    Step(0.2);
    ASSERT_TRUE(service->CanShowAppOpen());
    ASSERT_TRUE(sdk::ads::ClickAd(sdk::ads::AdFormat::Banner));
    Step(0.1);
    EXPECT_TRUE(service->IsAdsLeaveApp);
    // The flag must last through the whole visit and be cleared by the return itself. Cleared
    // earlier, an app-open ad would greet the player; kept longer, the next real return would get
    // none.
    Step(3.4);  // the advertiser's page, then back to the app
    ASSERT_FALSE(Application::isSuspended());
    EXPECT_EQ(Count("banner_click"), 1);
    EXPECT_EQ(CountPrefix("show_app_open"), 0);
    EXPECT_FALSE(sdk::ads::CurrentFullScreenAd().has_value());
    EXPECT_FALSE(service->IsAdsLeaveApp);  // spent by that return

    LeaveAndReturn(10);
    EXPECT_EQ(Count("show_app_open_success app_unpause"), 1);
}

TEST_F(ServiceAdsTest, ARewardedClickIsCountedAndReported) {
    StartAndLoad();
    service->ShowRewarded("shop_btn_claim", [](bool) {});
    Step(1);
    ASSERT_TRUE(sdk::ads::ClickAd(sdk::ads::AdFormat::Rewarded));
    WatchAd();
    Step(0.3);
    EXPECT_EQ(service->countRewardedClicked, 1);
    EXPECT_EQ(Count("rewarded_click shop_btn_claim"), 1);
    // The rewarded ad's close was the return: the flag set by the show and the click is spent.
    EXPECT_FALSE(service->IsAdsLeaveApp);
    EXPECT_EQ(CountPrefix("show_app_open_success"), 0);
}

// Two interstitial buttons in one frame, and a third while the ad is up: the ad's caller is
// answered when it closes, the refused ones at once, each exactly once.
TEST_F(ServiceAdsTest, EveryInterstitialCallersFollowUpRunsExactlyOnce) {
    StartAndLoad();
    int first = 0, second = 0, third = 0;
    service->ShowInterstitial("win_btn_home_M0", [&] { ++first; });
    // The first ad has taken the screen within its own call, so this request is refused in the
    // same frame and its follow-up runs at once.
    service->ShowInterstitial("rate_btn_close", [&] { ++second; });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    Step(1);
    ASSERT_TRUE(sdk::ads::CurrentFullScreenAd().has_value());
    service->ShowInterstitial("shop_btn_back", [&] { ++third; });
    EXPECT_EQ(third, 1);
    WatchAd();
    Step(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1);
    EXPECT_EQ(Count("show_interstitial_success win_btn_home_M0"), 1);
    // Counted over all placements, so neither refused caller can have been given an ad of its own.
    EXPECT_EQ(CountPrefix("show_interstitial_success"), 1);

    // Once it has closed the gate decides again (the interval is still running).
    Step(20);
    int fourth = 0;
    service->ShowInterstitial("checkpoint_btn_continue_M0", [&] { ++fourth; });
    EXPECT_EQ(fourth, 0);
    WatchAd();
    Step(0.5);
    EXPECT_EQ(fourth, 1);
}

// A rewarded ad stays loaded in the adapter throughout; the answers change with the service's
// settings alone.
TEST_F(ServiceAdsTest, RewardedAdsNeedInterstitialsSwitchedOn) {
    StartAndLoad();
    ASSERT_TRUE(adapter->CanShowRewarded());
    EXPECT_TRUE(service->CanShowRewarded());
    service->Setting.IsShowInterstitial = false;
    EXPECT_FALSE(service->CanShowRewarded());
    service->Setting.IsShowInterstitial = true;
    service->Setting.IsRemoveAds = true;
    EXPECT_FALSE(service->CanShowRewarded());
}

TEST_F(ServiceAdsTest, RefocusSwitchedOffShowsNothing) {
    StartAndLoad();
    // The 30 s away are well beyond the 5 s interval, so the switch is what stops the ad.
    service->SetRefocus(5, false);
    LeaveAndReturn(30);
    EXPECT_EQ(CountPrefix("show_app_open"), 0);
}

// OnAppOpenLoaded runs again after later loads, so the first-open ad needs a flag that outlives
// the show. ShowedFirstOpen is set when the ad comes up and blocks a repeat; ShowFirstOpenDone
// follows once it has closed.
TEST_F(ServiceAdsTest, FirstOpenIsShownOnce) {
    StartAndLoad();
    LogCapture cap;
    service->OnAppOpenLoaded();
    EXPECT_TRUE(service->ShowedFirstOpen);
    EXPECT_TRUE(cap.Contains("[VORN] Show First Open"));
    WatchAd();
    EXPECT_TRUE(service->ShowFirstOpenDone);
    Step(0.5);
    service->OnAppOpenLoaded();
    EXPECT_EQ(Count("show_app_open first_open"), 1);
    EXPECT_EQ(cap.Count("Show First Open"), 1);
}

// What is stored at quit is the policy in force, with the remote interval of 30 merged in, and not
// the one read at the start.
TEST_F(ServiceAdsTest, StoresTheSettingAndTheLastReturnAtQuit) {
    ServiceAds::Links().RemoteAdsSetting = [] { return std::string(R"({"IntervalShowInterstitial": 30})"); };
    StartAndLoad();
    rt().NotifyQuit();
    auto stored = AdsSetting::FromJson(PlayerPrefs::GetString(ServiceAds::kKeyAdsSetting));
    ASSERT_TRUE(stored.has_value());
    EXPECT_FLOAT_EQ(stored->IntervalShowInterstitial, 30);
    // Never returned to the app in this run: the start value, a day before the start.
    EXPECT_EQ(PlayerPrefs::GetString(ServiceAds::kKeyLastTimeRefocusShow), "02/28/2026 12:00:00");
}

// Both keys have to be there before StartAds, because the service reads them as it starts.
TEST_F(ServiceAdsTest, ReadsTheStoredKeysAtStart) {
    AdsSetting stored;
    stored.IntervalRefocusShow = 42;
    PlayerPrefs::SetString(ServiceAds::kKeyAdsSetting, stored.ToJson());
    PlayerPrefs::SetString(ServiceAds::kKeyLastTimeRefocusShow, "02/28/2026 23:59:59");
    StartAds(false);
    Step(0.1);
    EXPECT_FLOAT_EQ(service->Setting.IntervalRefocusShow, 42);
    EXPECT_EQ(service->lastTimeRefocusShow, DateTime(2026, 2, 28, 23, 59, 59));
}

// The source is never completed, so the run ends with a policy that is not settled. Quitting then
// must write neither key.
TEST_F(ServiceAdsTest, NothingIsStoredAtQuitWhileTheFetchIsOut) {
    TaskCompletionSource<> never;
    ServiceAds::Links().FetchRemoteConfig = [never] { return never.GetTask(); };
    StartAndLoad();
    rt().NotifyQuit();
    EXPECT_FALSE(PlayerPrefs::HasKey(ServiceAds::kKeyAdsSetting));
    EXPECT_FALSE(PlayerPrefs::HasKey(ServiceAds::kKeyLastTimeRefocusShow));
    EXPECT_FLOAT_EQ(service->InterstitialDelay, 0);
}

struct MalformedCase {
    const char* name;
    const char* stored;  // "" for none
    const char* remote;
    // The default of 20 when no usable text is given, otherwise the value of the last text that
    // was accepted.
    float expectedInterval;  // IntervalShowInterstitial in force
    const char* log;
};

class ServiceAdsMalformedTest : public ServiceAdsTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(ServiceAdsMalformedTest, KeepsThePolicyInForce) {
    const MalformedCase& c = GetParam();
    if (*c.stored) PlayerPrefs::SetString(ServiceAds::kKeyAdsSetting, c.stored);
    const std::string remote = c.remote;
    ServiceAds::Links().RemoteAdsSetting = [remote] { return remote; };
    LogCapture cap;
    StartAds(false);
    Step(0.1);
    EXPECT_TRUE(service->IsInitialized);
    EXPECT_FLOAT_EQ(service->Setting.IntervalShowInterstitial, c.expectedInterval);
    // Cases that name no log text check the resulting interval alone.
    if (*c.log) {
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.log)) << c.name;
    }
}

// A text is taken whole or not at all. In StoredEnumOutOfRange the interval of 30 is valid by
// itself, but the bad position rejects the text and 20 stays in force. In RemoteEnumOutOfRange the
// 40 is dropped in the same way and the stored 30 remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceAdsMalformedTest,
    ::testing::Values(
        MalformedCase{"BadStoredJson", "{oops", "", 20, "Stored AdsSetting ignored"},
        MalformedCase{"StoredEnumOutOfRange", R"({"IntervalShowInterstitial":30,"BannerPosition":12})", "",
                      20, "Stored AdsSetting ignored"},
        MalformedCase{"BadRemoteKeepsStored", R"({"IntervalShowInterstitial":30})", "not json", 30,
                      "Remote AdsSetting ignored"},
        MalformedCase{"RemoteEnumOutOfRange", R"({"IntervalShowInterstitial":30})",
                      R"({"IntervalShowInterstitial":40,"BannerColor":5})", 30, "Remote AdsSetting ignored"},
        MalformedCase{"EmptyRemoteKeepsStored", R"({"IntervalShowInterstitial":30})", "", 30, ""},
        MalformedCase{"GoodRemoteWins", R"({"IntervalShowInterstitial":30})",
                      R"({"IntervalShowInterstitial":40})", 40, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The default cap is 3 clicks. The banner is still visible before each of them and hidden after
// the third, and a later ShowBanner neither brings it back nor reports another show.
TEST_F(ServiceAdsTest, BannerClickCapHidesTheBannerForTheRun) {
    StartAndLoad();
    service->ShowBanner();
    Step(0.2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sdk::ads::CurrentBanner()->visible) << i;
        ASSERT_TRUE(sdk::ads::ClickAd(sdk::ads::AdFormat::Banner));
        Step(3.5);  // the advertiser's page, then back
    }
    EXPECT_EQ(service->ClickedBanner, 3);
    EXPECT_EQ(Count("banner_click"), 3);
    EXPECT_FALSE(service->CanRequestBanner());
    EXPECT_FALSE(sdk::ads::CurrentBanner()->visible);
    service->ShowBanner();
    EXPECT_FALSE(sdk::ads::CurrentBanner()->visible);
    EXPECT_EQ(Count("show_banner"), 1);
}

TEST_F(ServiceAdsTest, RemovedAdsKeepTheBannerHidden) {
    StartAndLoad();
    ASSERT_TRUE(sdk::ads::CurrentBanner().has_value());
    // The banner was created before the purchase, so the flag cannot stop it from loading;
    // ShowBanner has to check the flag each time.
    service->Setting.IsRemoveAds = true;  // bought during the run
    service->ShowBanner();
    Step(0.2);
    EXPECT_FALSE(sdk::ads::CurrentBanner()->visible);
    EXPECT_EQ(Count("show_banner"), 0);
}

// The service object stays alive after Dispose, until the fixture ends. Quit and return notices
// must no longer reach it: nothing is stored, and 30 s away, which would otherwise earn an
// app-open ad, brings none.
TEST_F(ServiceAdsTest, DisposeUnsubscribesFromPauseAndQuit) {
    StartAndLoad();
    service->Dispose();
    rt().NotifyQuit();
    EXPECT_FALSE(PlayerPrefs::HasKey(ServiceAds::kKeyAdsSetting));
    LeaveAndReturn(30);
    EXPECT_EQ(CountPrefix("show_app_open"), 0);
}

}  // namespace
}  // namespace vorn::test
