/*
 * Drives the ads adapter against the local ad SDK, from start-up through loading, retries, display
 * and close, and checks the callbacks, analytics entries and revenue records that come out.
 * Whatever has to shape the start, such as SDK failures, stored settings, links or the info
 * resource, is put in place before StartAds or StartAndLoad. After that, time moves through Step
 * and WatchAd, and loads, retry waits and ad closes are answered as those frames run. Requests
 * mostly enter through the policy service, which passes them on to the adapter; app-open tests
 * call the adapter directly to see its own checks.
 */
#include "services/ads/AppLovinAdsService.h"

#include <cmath>

#include "tests/services/ads/AdsTestSupport.h"

namespace vorn::test {
namespace {

using sdk::ads::AdFormat;

// Adds observers on the SDK's load callbacks to the shared ads fixture. They see answers from the
// moment they are added, so a test that counts the first load must call RecordLoadFailures or
// CountLoads before it starts the ads.
class AppLovinTest : public AdsTest {
protected:
    // Unscaled engine times at which loads of the format failed.
    void RecordLoadFailures(AdFormat f) {
        // The callback holds its own share of the list instead of the fixture, so the list lives
        // as long as the callback does.
        auto times = failureTimes_;
        sdk::ads::Callbacks(f).loadFailed.Add([times](const std::string&, const sdk::ads::ErrorInfo&) {
            times->push_back(Time::unscaledTimeAsDouble());
        });
    }
    const std::vector<double>& failureTimes() const { return *failureTimes_; }
    int loadsOf(AdFormat f) { return loads_[static_cast<int>(f)]; }
    // Counts answers, successes and failures alike, so a load still under way is not in the
    // number. Banner loads are not observed and their slot stays at zero.
    void CountLoads() {
        for (AdFormat f : {AdFormat::AppOpen, AdFormat::Interstitial, AdFormat::Rewarded}) {
            auto& cb = sdk::ads::Callbacks(f);
            const int i = static_cast<int>(f);
            cb.loaded.Add([this, i](const std::string&, const sdk::ads::AdInfo&) { ++loads_[i]; });
            cb.loadFailed.Add([this, i](const std::string&, const sdk::ads::ErrorInfo&) { ++loads_[i]; });
        }
    }

    std::shared_ptr<std::vector<double>> failureTimes_ = std::make_shared<std::vector<double>>();
    int loads_[sdk::ads::kFormatCount] = {};
};

// The steps follow the start-up's timeline. At 0.45 s the adapter has not begun on the SDK, at
// 0.55 s it has logged its ids but is not ready, and at 0.75 s the SDK has started and the loads
// are requested. Another 0.2 s covers the 0.1 s load latency, so the ads can then be shown.
TEST_F(AppLovinTest, StartsTheSdkAfterHalfASecondThenRequestsEveryFormat) {
    LogCapture cap;
    StartAds();
    EXPECT_TRUE(cap.Contains("[VORN] |AppLovinAds| Initialized!"));
    EXPECT_TRUE(adapter->IsAutoLoadInterstitial);
    Step(0.45);
    EXPECT_FALSE(cap.Contains("App Open Id: "));
    Step(0.1);
    EXPECT_TRUE(cap.Contains("[VORN] |Ads| App Open Id: ao-unit"));
    EXPECT_FALSE(cap.Contains("sdk-key"));  // the SDK key is never logged
    EXPECT_FALSE(adapter->isReady);
    Step(0.2);  // the SDK's start
    EXPECT_TRUE(adapter->isReady);
    EXPECT_TRUE(service->IsReady);  // no remote configuration to wait for
    EXPECT_EQ(Count("tracking_set_info"), 1);
    EXPECT_EQ(adapter->countryCode, "US");
    EXPECT_TRUE(cap.Contains("[VORN] |Rewarded| Request"));
    EXPECT_TRUE(cap.Contains("[VORN] |AppOpen| Request"));
    EXPECT_TRUE(cap.Contains("[VORN] |Banner| Request"));
    EXPECT_TRUE(cap.Contains("[VORN] |Interstitial| Request"));
    Step(0.2);
    EXPECT_TRUE(adapter->CanShowInterstitial());
    EXPECT_TRUE(adapter->CanShowRewarded());
    EXPECT_TRUE(adapter->IsAppOpenReady());
}

// StartAndLoad asserts that the adapter is ready, so what holds the service back here is the fetch
// alone. The link's lambda holds a copy of the completion source, and completing the local one
// finishes the task the service waits for.
TEST_F(AppLovinTest, SetReadyWaitsForTheRemoteConfiguration) {
    TaskCompletionSource<> fetch;
    ServiceAds::Links().FetchRemoteConfig = [fetch] { return fetch.GetTask(); };
    StartAndLoad();
    EXPECT_FALSE(service->IsReady);
    fetch.SetResult();
    Step(0.1);
    EXPECT_TRUE(service->IsReady);
    EXPECT_TRUE(service->CanShowInterstitial());  // the interval no longer holds the first one back
}

struct InfoCase {
    const char* name;
    const char* content;  // nullptr: no resource
};

// Runs the same start with each unusable form of the info resource; all of them have to end at the
// missing-key error.
class AppLovinInfoTest : public AppLovinTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(AppLovinInfoTest, WithoutAnSdkKeyNothingLoads) {
    // The fixture's constructor has already written a good resource. It must go before StartAds,
    // or the case without content would start with a valid key.
    std::filesystem::remove(content().path() + "/resources/Android_Info.json");
    if (GetParam().content) content().Write("resources/Android_Info.json", GetParam().content);
    LogCapture cap;
    CountLoads();
    StartAds();
    Step(3);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "SDKKey is null"));
    EXPECT_FALSE(sdk::ads::IsInitialized());
    EXPECT_FALSE(adapter->isReady);
    int followUps = 0;
    std::vector<bool> rewarded;
    // The two kinds of request differ when no ad can be had. An interstitial's callback is the
    // game's next step and has to run, while a rewarded request stays unanswered, neither true nor
    // false.
    service->ShowInterstitial("a", [&] { ++followUps; });
    service->ShowRewarded("b", [&](bool ok) { rewarded.push_back(ok); });
    Step(1);
    EXPECT_EQ(followUps, 1);
    EXPECT_TRUE(rewarded.empty());  // as if none were loaded: a load is asked for, no answer
    // Failures are counted too, so zero after four seconds means that no load was even tried and
    // refused.
    EXPECT_EQ(loadsOf(AdFormat::Interstitial) + loadsOf(AdFormat::AppOpen), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppLovinInfoTest,
                         ::testing::Values(InfoCase{"Missing", nullptr}, InfoCase{"NotJson", "SDKMax=abc"},
                                           InfoCase{"NotAnObject", "[\"sdk-key\"]"},
                                           InfoCase{"NoKey", R"({"Interstitial":"i"})"},
                                           InfoCase{"KeyNotText", R"({"Interstitial":"i","SDKMax":12})"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs two starts in one test, one with a known position name and one with an unknown name. The
// unknown name costs a warning and leaves the default, BottomCenter; the rest of the resource is
// still used.
TEST_F(AppLovinTest, BannerPositionFromTheResourceUnknownNamesIgnored) {
    content().Write("resources/Android_Info.json",
                    R"({"Banner":"b","SDKMax":"k","BannerPosition":"TopCenter"})");
    StartAndLoad();
    EXPECT_EQ(service->Setting.BannerPosition, BannerPosition::TopCenter);
    EXPECT_EQ(sdk::ads::CurrentBanner()->position, sdk::ads::BannerPlacement::TopCenter);

    adapter.reset();
    service.reset();
    Step(0.1);
    content().Write("resources/Android_Info.json",
                    R"({"Banner":"b","SDKMax":"k","BannerPosition":"Sideways"})");
    LogCapture cap;
    RuntimeOptions options;
    options.contentPath = content().path();
    Runtime fresh(options);  // resources are cached per runtime
    // The tick scheduler was set up by the fixture for the first runtime and has to be set up
    // again for this one before the ads start.
    TickUpdateManager::Init();
    StartAds();
    EXPECT_EQ(service->Setting.BannerPosition, BannerPosition::BottomCenter);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "unknown BannerPosition Sideways ignored"));
    // The second runtime is a local and ends with the test body, before the fixture's destructor
    // runs. The adapter and service started on it are therefore released here, while it still
    // exists.
    adapter.reset();
    service.reset();
}

// The build knows where its banner fits; neither the stored policy nor the remote one (which
// always holds a position, the shipped defaults included) moves it, whenever the remote arrives.
class AppLovinBannerPositionTest : public AppLovinTest, public ::testing::WithParamInterface<bool> {};

// Three sources disagree on the position: the build says TopRight, the stored policy TopLeft and
// the remote one 1, which is TopCenter. The build's choice must hold at the start, when the banner
// is created and after the remote policy is applied, in either order of the last two.
TEST_P(AppLovinBannerPositionTest, TheBuildsPositionWinsOverTheStoredAndTheRemotePolicy) {
    const bool remoteBeforeBanner = GetParam();
    content().Write("resources/Android_Info.json",
                    R"({"Banner":"b","SDKMax":"k","BannerPosition":"TopRight"})");
    AdsSetting stored;
    stored.BannerPosition = BannerPosition::TopLeft;
    PlayerPrefs::SetString(ServiceAds::kKeyAdsSetting, stored.ToJson());
    TaskCompletionSource<> fetch;
    // With the fetch complete before the start, the remote policy is applied before the banner is
    // created. Otherwise the banner comes first and the fetch completes further down.
    if (remoteBeforeBanner) fetch.SetResult();
    ServiceAds::Links().FetchRemoteConfig = [fetch] { return fetch.GetTask(); };
    ServiceAds::Links().RemoteAdsSetting = [] {
        return std::string(R"({"BannerPosition": 1, "IntervalShowInterstitial": 30})");
    };
    StartAds();
    EXPECT_EQ(service->Setting.BannerPosition, BannerPosition::TopRight);
    Step(1.5);
    EXPECT_EQ(service->IsInitialized, remoteBeforeBanner);
    ASSERT_TRUE(sdk::ads::CurrentBanner().has_value());
    EXPECT_EQ(sdk::ads::CurrentBanner()->position, sdk::ads::BannerPlacement::TopRight);
    // Try, because in the RemoteFirst case the source is already complete and this call has to do
    // nothing.
    fetch.TrySetResult();
    Step(0.1);
    ASSERT_TRUE(service->IsInitialized);
    EXPECT_FLOAT_EQ(service->Setting.IntervalShowInterstitial, 30);  // the rest of the remote policy applies
    EXPECT_EQ(service->Setting.BannerPosition, BannerPosition::TopRight);
    EXPECT_EQ(service->BuildBannerPosition(), BannerPosition::TopRight);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppLovinBannerPositionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "RemoteFirst" : "BannerFirst"; });

// The fixture's resource holds no BannerPosition, so the optional stays empty and the remote value
// 1, TopCenter, reaches both the policy and the SDK's banner.
TEST_F(AppLovinTest, WithoutABuildBannerPositionThePolicyPlacesTheBanner) {
    ServiceAds::Links().RemoteAdsSetting = [] { return std::string(R"({"BannerPosition": 1})"); };
    StartAndLoad();
    EXPECT_FALSE(service->BuildBannerPosition().has_value());
    EXPECT_EQ(service->Setting.BannerPosition, BannerPosition::TopCenter);
    EXPECT_EQ(sdk::ads::CurrentBanner()->position, sdk::ads::BannerPlacement::TopCenter);
}

// Eight failed loads give seven waits of 2, 4, 8, 16, 32, 64 and 64 s. The ninth load succeeds and
// clears the count.
TEST_F(AppLovinTest, InterstitialRetryWaitsDoubleUpTo64Seconds) {
    sdk::ads::CurrentSettings().failures[AdFormat::Interstitial].loads = 8;
    RecordLoadFailures(AdFormat::Interstitial);
    StartAndLoad();
    Step(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
    // A reference to the growing list, not a snapshot. Failures recorded later in the test show up
    // in it, which the second half relies on.
    const auto& t = failureTimes();
    ASSERT_EQ(t.size(), 8u);
    const double latency = sdk::ads::CurrentSettings().loadLatency;
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    // The time between two failures is the wait plus the latency of the load that failed, so the
    // latency is taken off. Two frames of tolerance cover the rounding to whole frames.
    for (size_t i = 0; i + 1 < t.size(); ++i)
        EXPECT_NEAR(t[i + 1] - t[i] - latency, expected[i], 2 * kFrame) << "wait " << i;
    // The count goes on to 8 although the wait has stopped growing at 64 s: the cap is on the
    // wait, not on the count.
    EXPECT_FLOAT_EQ(adapter->countRetryLoadInterstitial, 8);
    Step(64.5);
    EXPECT_TRUE(adapter->CanShowInterstitial());
    EXPECT_FLOAT_EQ(adapter->countRetryLoadInterstitial, 0);  // a success resets the sequence

    // After the next show the reload fails once more: the wait starts over at 2 s.
    service->ShowInterstitial("x", nullptr);
    // Set while the ad is up, because the next load starts after it closes. Two failures are
    // enough: the gap between them is the first wait of the new sequence, and it must be 2 s
    // again, not 64.
    sdk::ads::CurrentSettings().failures[AdFormat::Interstitial].loads = 2;
    const size_t before = t.size();
    WatchAd();
    Step(2 + 4 + 1);
    ASSERT_EQ(t.size(), before + 2);
    EXPECT_NEAR(t[before + 1] - t[before] - latency, 2, 2 * kFrame);
    Step(5);
    EXPECT_TRUE(adapter->CanShowInterstitial());
}

// The value -1 makes each load fail until it is changed. Without a limit the retries would go on
// through the 10 s; instead they stop after the first load and three more, and from then on a
// button press starts the next load.
TEST_F(AppLovinTest, RewardedRetriesThreeTimesThenWaitsForAButton) {
    sdk::ads::CurrentSettings().failures[AdFormat::Rewarded].loads = -1;
    CountLoads();
    StartAndLoad();
    Step(10);
    EXPECT_EQ(loadsOf(AdFormat::Rewarded), 4);  // the first load and three retries
    std::vector<bool> got;
    service->ShowRewarded("lose_btn_skip_M0", [&](bool ok) { got.push_back(ok); });
    Step(1);
    EXPECT_EQ(loadsOf(AdFormat::Rewarded), 5);  // the button started one more
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(Count("show_rewarded False lose_btn_skip_M0"), 1);

    // Loads work again, but this press still finds nothing ready and so starts a load as the one
    // before did. The success is what sets the retry count back to 0.
    sdk::ads::CurrentSettings().failures[AdFormat::Rewarded].loads = 0;
    service->ShowRewarded("lose_btn_skip_M0", [&](bool ok) { got.push_back(ok); });
    Step(1);
    EXPECT_TRUE(adapter->CanShowRewarded());
    EXPECT_EQ(adapter->countRetryRewarded, 0);
}

// One way for a rewarded ad to end, with the answers the caller must get in order. An empty list
// means that the callback must not run at all, as when the display fails.
struct RewardedCase {
    const char* name;
    bool skips, rewardAfterHidden, closeEarly, failDisplay;
    std::vector<bool> expected;
};

class AppLovinRewardedTest : public AppLovinTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(AppLovinRewardedTest, CallbackExactlyOnce) {
    const RewardedCase& c = GetParam();
    auto& s = sdk::ads::CurrentSettings();
    s.viewerSkips = c.skips;
    s.rewardAfterHidden = c.rewardAfterHidden;
    if (c.failDisplay) s.failures[AdFormat::Rewarded].displays = 1;
    StartAndLoad();
    std::vector<bool> got;
    service->ShowRewarded("revive_btn_revive_M1", [&](bool ok) { got.push_back(ok); });
    // One second into a five-second ad, so closing it here cuts it short. The 10 s that follow
    // cover the rest of a full ad, the wait for a late reward and the next load.
    Step(1);
    if (c.closeEarly) sdk::ads::CloseFullScreenAd();
    Step(10);
    EXPECT_EQ(got, c.expected);
    EXPECT_FALSE(adapter->triggerRewaredCallback);
    EXPECT_TRUE(adapter->CanShowRewarded());  // the next one is loaded
    // Expected in each case, DisplayFails and ViewerSkips included: the entry does not depend on
    // the ad having been watched or the reward given.
    EXPECT_EQ(Count("show_rewarded_success revive_btn_revive_M1"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppLovinRewardedTest,
                         ::testing::Values(RewardedCase{"Watched", false, false, false, false, {true}},
                                           RewardedCase{"ViewerSkips", true, false, false, false, {false}},
                                           RewardedCase{"ClosedEarly", false, false, true, false, {false}},
                                           RewardedCase{
                                               "RewardAfterHidden", false, true, false, false, {true}},
                                           RewardedCase{"DisplayFails", false, false, false, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// After an unrewarded close the adapter waits a while for a reward that may come late. A second
// request inside that wait must settle the first one with false before it takes over, or "a" would
// be lost or be given the reward of "b".
TEST_F(AppLovinTest, ANewRewardedRightAfterAnUnrewardedCloseAnswersTheFirstFalse) {
    // With no latency the next ad is loaded within the two frames after the close, which lets the
    // second request fall inside the wait.
    sdk::ads::CurrentSettings().loadLatency = 0;
    StartAndLoad();
    std::vector<std::string> got;
    service->ShowRewarded("a", [&](bool ok) { got.push_back(std::string("a ") + (ok ? "true" : "false")); });
    Step(1);
    sdk::ads::CloseFullScreenAd();
    Step(2 * kFrame);  // closed and reloaded, still within the wait for a late reward
    ASSERT_TRUE(adapter->CanShowRewarded());
    service->ShowRewarded("b", [&](bool ok) { got.push_back(std::string("b ") + (ok ? "true" : "false")); });
    WatchAd();
    Step(1);
    EXPECT_EQ(got, (std::vector<std::string>{"a false", "b true"}));
}

TEST_F(AppLovinTest, InterstitialCallbackOnceOnCloseAndOnDisplayFailure) {
    sdk::ads::CurrentSettings().failures[AdFormat::Interstitial].displays = 1;
    StartAndLoad();
    int calls = 0;
    service->ShowInterstitial("a", [&] { ++calls; });
    Step(0.1);
    EXPECT_EQ(calls, 1);  // failed to display
    Step(21);             // reloaded, and the interval (started by the attempt) is over
    service->ShowInterstitial("b", [&] { ++calls; });
    // Still 1, since the second ad is on screen and its callback waits for the close.
    EXPECT_EQ(calls, 1);
    WatchAd();
    Step(10);
    EXPECT_EQ(calls, 2);
}

// Each round lasts about 31 s, so the 20 s interval never refuses an interstitial and four ads of
// each kind are shown. The milestone is sent at the third show and not again at the fourth.
TEST_F(AppLovinTest, MilestonesAreSentOncePerInstallation) {
    StartAndLoad();
    for (int i = 0; i < 4; ++i) {
        service->ShowInterstitial("i", nullptr);
        WatchAd();
        Step(20);
        service->ShowRewarded("r", nullptr);
        WatchAd();
        Step(0.5);
    }
    EXPECT_EQ(Count("show_interstitial_success i"), 4);
    EXPECT_EQ(Count("inter_reach 3"), 1);
    EXPECT_EQ(Count("rewarded_reach 3"), 1);
    // The stored count stays at 3 after four shows; it stops at the milestone.
    EXPECT_EQ(PlayerPrefs::GetInt(AppLovinAdsService::kKeyInterstitialShowed), 3);
    EXPECT_EQ(PlayerPrefs::GetInt(AppLovinAdsService::kKeyRewardedShowed), 3);
}

// The interstitial count starts at 3, so another show sends nothing. The rewarded count starts at
// 2, so one show brings it to 3 and sends the milestone.
TEST_F(AppLovinTest, StoredMilestonesAreNotSentAgain) {
    PlayerPrefs::SetInt(AppLovinAdsService::kKeyInterstitialShowed, 3);
    PlayerPrefs::SetInt(AppLovinAdsService::kKeyRewardedShowed, 2);
    StartAndLoad();
    service->ShowInterstitial("i", nullptr);
    WatchAd();
    service->ShowRewarded("r", nullptr);
    WatchAd();
    Step(0.5);
    EXPECT_EQ(CountPrefix("inter_reach"), 0);
    EXPECT_EQ(Count("rewarded_reach 3"), 1);
}

struct BannerCase {
    bool tablet;
    float width;
};

class AppLovinBannerTest : public AppLovinTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(AppLovinBannerTest, WidthByDevice) {
    sdk::ads::CurrentSettings().isTablet = GetParam().tablet;
    StartAndLoad();
    ASSERT_TRUE(sdk::ads::CurrentBanner().has_value());
    EXPECT_EQ(sdk::ads::CurrentBanner()->width, GetParam().width);
    EXPECT_EQ(sdk::ads::CurrentBanner()->position, sdk::ads::BannerPlacement::BottomCenter);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppLovinBannerTest,
                         ::testing::Values(BannerCase{true, 800}, BannerCase{false, 350}));

// The country and the revenue are set to values of the test's own before the start, so they can be
// followed unchanged from the SDK into the record. The placement is the text given to
// ShowRewarded.
TEST_F(AppLovinTest, PaidImpressionsReachTracking) {
    sdk::ads::CurrentSettings().countryCode = "VN";
    sdk::ads::CurrentSettings().revenue[AdFormat::Rewarded] = 0.0123;
    StartAndLoad();
    service->ShowRewarded("shop_btn_claim", nullptr);
    WatchAd();
    ASSERT_FALSE(revenues.empty());
    // Other formats may have left records too; the rewarded ad is the latest one shown, so its
    // record is the last.
    const AdRevenueInfo& r = revenues.back();
    EXPECT_EQ(r.AdPlacement, "shop_btn_claim");
    EXPECT_EQ(r.AdUnit, "rewarded-unit");
    EXPECT_EQ(r.AdFormat, "rewarded");
    EXPECT_EQ(r.AdNetwork, sdk::ads::CurrentSettings().networkName);
    EXPECT_DOUBLE_EQ(r.AdRevenue, 0.0123);
    EXPECT_EQ(r.AdCurrency, "USD");
    EXPECT_EQ(r.CountryCode, "VN");
}

// Counts its own frames, to see the game stand still behind an ad.
class AdsFrameCounter : public Script {
public:
    int updates = 0;
    void Update() override { ++updates; }
    static void Reflect(Reflector& r) { Script::Reflect(r); }
};
VORN_COMPONENT(AdsFrameCounter)

TEST_F(AppLovinTest, TheGameStandsStillWhileAnAdShows) {
    StartAndLoad();
    auto* counter = GameObject::Create("Counter")->AddComponent<AdsFrameCounter>();
    // Lets the component run some frames before the baselines are taken.
    Step(0.1);
    int done = 0;
    const float gameTime = Time::time();
    const int updates = counter->updates;
    service->ShowInterstitial("checkpoint_btn_continue_M0", [&] { ++done; });
    ASSERT_TRUE(Application::isSuspended());
    // Four of the ad's five seconds: frames go by, yet neither the component's updates nor the
    // game time move. The next 1.2 s bring the ad to its end, where the suspension is lifted and
    // the callback runs.
    Step(4);
    EXPECT_EQ(counter->updates, updates);
    EXPECT_FLOAT_EQ(Time::time(), gameTime);
    EXPECT_EQ(done, 0);
    Step(1.2);
    EXPECT_FALSE(Application::isSuspended());
    EXPECT_EQ(done, 1);
    Step(0.2);
    EXPECT_GT(counter->updates, updates);
    EXPECT_GT(Time::time(), gameTime);
}

// The caller must be able to go on when no ad appears, so the callback runs, but the first open is
// not marked as done.
TEST_F(AppLovinTest, AppOpenDisplayFailureStillRunsTheCallback) {
    sdk::ads::CurrentSettings().failures[AdFormat::AppOpen].displays = 1;
    StartAndLoad();
    int calls = 0;
    adapter->ShowAppOpen("first_open", [&] { ++calls; });
    Step(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(service->ShowFirstOpenDone);
}

// Skipped app-open ads run no callback; one asked for while none is loaded answers at once,
// a shown one when it closes.
struct AppOpenCase {
    const char* name;
    void (*arrange)(ServiceAds&);
    bool loaded;
    // Running totals, not separate counts: 1, 1 means one call at once and no second call later.
    int atOnce, afterTheAd;
};

class AppLovinAppOpenTest : public AppLovinTest, public ::testing::WithParamInterface<AppOpenCase> {};

TEST_P(AppLovinAppOpenTest, TheCallbackRunsOnlyForAnAdAskedFor) {
    const AppOpenCase& c = GetParam();
    if (!c.loaded) sdk::ads::CurrentSettings().failures[AdFormat::AppOpen].loads = -1;
    StartAndLoad();
    // The policy is changed after the loads, so in the skipped cases an ad is ready and the
    // changed setting or flag alone keeps it from showing.
    c.arrange(*service);
    int calls = 0;
    adapter->ShowAppOpen("first_open", [&] { ++calls; });
    EXPECT_EQ(calls, c.atOnce);
    WatchAd();
    Step(0.5);
    EXPECT_EQ(calls, c.afterTheAd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppLovinAppOpenTest,
    ::testing::Values(
        AppOpenCase{"AdsRemoved", [](ServiceAds& s) { s.Setting.IsRemoveAds = true; }, true, 0, 0},
        AppOpenCase{"AppOpenOff", [](ServiceAds& s) { s.Setting.IsUseAppOpenAd = false; }, true, 0, 0},
        AppOpenCase{"ComingBackFromAnAd", [](ServiceAds& s) { s.IsAdsLeaveApp = true; }, true, 0, 0},
        AppOpenCase{"NoneLoaded", [](ServiceAds&) {}, false, 1, 1},
        AppOpenCase{"Shown", [](ServiceAds&) {}, true, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Two failures and a success make three answers within the two seconds run here. A first wait of 2
// s, as interstitials have, would not fit into that time.
TEST_F(AppLovinTest, AFailedAppOpenLoadIsRetriedAtOnce) {
    sdk::ads::CurrentSettings().failures[AdFormat::AppOpen].loads = 2;
    CountLoads();
    StartAndLoad();
    Step(0.5);
    EXPECT_EQ(loadsOf(AdFormat::AppOpen), 3);
    EXPECT_TRUE(adapter->IsAppOpenReady());
}

// The placement must be kept from the show until the close, because the click report in between
// reads it; after the close it is empty again.
TEST_F(AppLovinTest, AnAppOpenClickIsReportedWithItsPlacement) {
    StartAndLoad();
    adapter->ShowAppOpen("first_open", nullptr);
    Step(1);
    ASSERT_TRUE(sdk::ads::ClickAd(AdFormat::AppOpen));
    Step(0.1);
    EXPECT_EQ(Count("app_open_click first_open"), 1);
    WatchAd();
    EXPECT_TRUE(adapter->placementAppOpen.empty());
}

// The flag comes from the stored policy, so it is in force before the first loads: interstitial
// and app-open ads are not requested and no banner is created.
TEST_F(AppLovinTest, RemovedAdsLeaveOnlyRewarded) {
    AdsSetting s;
    s.IsRemoveAds = true;
    PlayerPrefs::SetString(ServiceAds::kKeyAdsSetting, s.ToJson());
    CountLoads();
    StartAndLoad();
    EXPECT_EQ(loadsOf(AdFormat::Interstitial), 0);
    EXPECT_EQ(loadsOf(AdFormat::AppOpen), 0);
    EXPECT_FALSE(sdk::ads::CurrentBanner().has_value());
    EXPECT_FALSE(service->CanShowRewarded());  // the service's gate says no...
    std::vector<bool> got;
    service->ShowRewarded("btn_speed_M0",
                          [&](bool ok) { got.push_back(ok); });  // ...but a button still shows one
    WatchAd();
    EXPECT_EQ(got, std::vector<bool>{true});
}

}  // namespace
}  // namespace vorn::test
