/*
 * Runs app-open, banner, interstitial and rewarded ads through the ads SDK under the rules of
 * ServiceAds. Start-up reads the ad ids, starts the SDK after a short delay, requests the formats
 * once it reports back, and marks ServiceAds ready when the remote-configuration fetch has ended.
 * From then on SDK events drive the work: they reload ads, report clicks and revenue, and run the
 * follow-up that a show call stored. IsAdsLeaveApp in ServiceAds is shared by the formats and
 * makes the next app-open ad give way after another ad. Delayed tasks and event handlers hold the
 * adapter weakly, so it must be owned by a shared_ptr.
 */
#include "services/ads/AppLovinAdsService.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/core/Vorn.h"
#include "framework/core/VornExtensions.h"

namespace vorn {

namespace ads = sdk::ads;

namespace {

constexpr const char* kAppOpen = "AppOpen";
constexpr const char* kBanner = "Banner";
constexpr const char* kInterstitial = "Interstitial";
constexpr const char* kRewarded = "Rewarded";

// Links are optional: calling an empty std::function would throw, so an unset one is skipped here.
template <class F, class... A>
void Call(const F& fn, A&&... args) {
    if (fn) fn(std::forward<A>(args)...);
}

void DebugLog(const std::string& message, const char* title) {
    if (Application::isDebugBuild()) Vorn::Log(message, title);
}

}  // namespace

AppLovinAdsService::AppLovinAdsService(ServiceAds& ads) : ads_(ads) {}

std::shared_ptr<AppLovinAdsService> AppLovinAdsService::InitAppLovin(ServiceAds& ads) {
    // Initialize spawns a task that uses weak_from_this, which yields an empty pointer unless a
    // shared_ptr already owns the object.
    auto adapter = std::make_shared<AppLovinAdsService>(ads);
    ServiceAds::Register(adapter);
    adapter->Initialize();
    Vorn::LogStateInitialize("AppLovinAds");
    return adapter;
}

void AppLovinAdsService::ReadConfig() {
    const std::string name = VornExtensions::ToPlatformName("Info");
    TextAsset* asset = Resources::Load<TextAsset>(name);
    if (!asset) {
        Vorn::LogError(name + " not found");
        return;
    }
    nlohmann::json j = nlohmann::json::parse(asset->text(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Vorn::LogError(name + " is not a JSON object");
        return;
    }
    // Leaves the target as it was when the key is absent or its value is not a string, so one bad
    // entry does not disturb the others.
    auto text = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_string())
            out = it->get<std::string>();
        else
            Vorn::LogWarning(name + ": " + key + " is not text");
    };
    text("AppOpen", Config.AppOpenId);
    text("Banner", Config.BannerId);
    text("Interstitial", Config.InterstitialId);
    text("Rewarded", Config.RewardedId);
    text("SDKMax", Config.SdkKey);
    std::string position;
    text("BannerPosition", position);
    // A missing or unknown name leaves the banner position of ServiceAds unchanged.
    if (!position.empty()) {
        if (auto p = BannerPositionFromName(position))
            ads_.SetBuildBannerPosition(*p);
        else
            Vorn::LogWarning(name + ": unknown BannerPosition " + position + " ignored");
    }
}

void AppLovinAdsService::Initialize() {
    ReadConfig();
    // The counts are read back from the preferences, so the milestones run over all sessions
    // rather than starting again at each launch.
    countInterstitialShowed = PlayerPrefs::GetInt(kKeyInterstitialShowed, 0);
    countRewardedShowed = PlayerPrefs::GetInt(kKeyRewardedShowed, 0);
    IsAutoLoadInterstitial = true;
    Spawn(LoadInfo());
}

// Without a current scheduler the task is dropped and does not run later; the log entry is the
// only trace.
void AppLovinAdsService::Spawn(Task<void> task) {
    if (TaskScheduler* s = TaskScheduler::Current())
        s->Spawn(std::move(task));
    else
        Vorn::LogError("AppLovinAds: no task scheduler");
}

Task<void> AppLovinAdsService::LoadInfo() {
    // Taken before the wait, since the adapter may be destroyed during it. After resuming, the
    // code goes through self and no longer relies on this.
    std::weak_ptr<AppLovinAdsService> weak = weak_from_this();
    co_await Delay(0.5);
    auto self = weak.lock();
    if (!self) co_return;
    const AppLovinConfig& c = self->Config;
    if (Application::isDebugBuild()) {
        Vorn::Log("App Open Id: " + c.AppOpenId, "Ads");
        Vorn::Log("Banner Id: " + c.BannerId, "Ads");
        Vorn::Log("Interstitial Id: " + c.InterstitialId, "Ads");
    } else {
        Vorn::Log(
            "Initialize Ads " + c.AppOpenId + " " + c.BannerId + " " + c.InterstitialId + " " + c.RewardedId,
            "Ads");
    }
    // Without a key the SDK is not started from here, so OnSdkStarted and everything that follows
    // it, including SetReady, does not happen.
    if (c.SdkKey.empty()) {
        Vorn::LogError("SDKKey is null");
        co_return;
    }
    ads::Initialize([weak](const ads::SdkConfiguration& config) {
        if (auto s = weak.lock()) s->OnSdkStarted(config);
    });
}

void AppLovinAdsService::OnSdkStarted(const ads::SdkConfiguration& config) {
    // Kept for the revenue reports, which GetRevenueInfo stamps with this country.
    countryCode = config.countryCode;
    Spawn(AfterStart(weak_from_this()));
}

// The weak pointer is passed by value and so lives in the coroutine's frame. The inner block ends
// the strong reference before the fetch is awaited; otherwise a slow fetch would keep the adapter
// alive.
Task<void> AppLovinAdsService::AfterStart(std::weak_ptr<AppLovinAdsService> weak) {
    {
        auto self = weak.lock();
        if (!self) co_return;
        self->RequestRewarded();
        self->RequestAppOpen();
        self->RequestBanner();
        self->RequestInterstitial();
        // Opens CanShowInterstitial, which answers false until this point even if an ad has
        // already loaded.
        self->isReady = true;
        Vorn::Log("Tracking set info");
        Call(ServiceAds::Links().TrackingSetInfo);
    }
    // SetReady comes after the awaited task ends. With no link set, or with an invalid task, there
    // is nothing to wait for and it follows at once.
    if (auto& fetch = ServiceAds::Links().FetchRemoteConfig) {
        Task<void> fetched = fetch();
        if (fetched.Valid()) co_await fetched;
    }
    if (auto self = weak.lock()) self->ads_.SetReady();
}

// Adds the handlers of one format once per runtime. The slot remembers the runtime they were added
// under, so repeated requests do not add them twice, which would double every revenue report and
// callback; under a new runtime they are added again. Without a runtime nothing is subscribed.
void AppLovinAdsService::Subscribe(AdFormat f) {
    Runtime* rt = Runtime::TryCurrent();
    auto& slot = subscribed_[static_cast<int>(f)];
    if (!rt || slot == rt) return;
    slot = rt;
    std::weak_ptr<AppLovinAdsService> w = weak_from_this();
    // Every handler holds the adapter weakly: the SDK's lists outlive no runtime, the adapter may go first.
    auto on = [w](auto method) {
        return [w, method](const auto&... args) {
            if (auto s = w.lock()) method(*s, args...);
        };
    };
    ads::FormatCallbacks& cb = ads::Callbacks(f);
    // Added before the switch because revenue is handled alike for all four formats.
    cb.revenuePaid.Add(on([](AppLovinAdsService& s, const std::string&, const AdInfo& i) { s.Revenue(i); }));
    switch (f) {
        case AdFormat::AppOpen:
            cb.loaded.Add(on([](AppLovinAdsService&, const std::string&, const AdInfo&) {
                DebugLog("Load Success", kAppOpen);
            }));
            cb.loadFailed.Add(on([](AppLovinAdsService& s, const std::string&, const ErrorInfo& e) {
                s.OnAppOpenLoadFailed(e);
            }));
            // IsAppOpenClosed is false from here until OnAppOpenHidden sets it again.
            cb.displayed.Add(on([](AppLovinAdsService& s, const std::string&, const AdInfo&) {
                Vorn::Log("Show", kAppOpen);
                s.IsAppOpenClosed = false;
            }));
            cb.displayFailed.Add(on([](AppLovinAdsService& s, const std::string&, const ErrorInfo& e,
                                       const AdInfo&) { s.OnAppOpenDisplayFailed(e); }));
            cb.hidden.Add(
                on([](AppLovinAdsService& s, const std::string&, const AdInfo&) { s.OnAppOpenHidden(); }));
            cb.clicked.Add(
                on([](AppLovinAdsService& s, const std::string&, const AdInfo&) { s.OnAppOpenClicked(); }));
            break;
        case AdFormat::Banner:
            cb.loaded.Add(on([](AppLovinAdsService&, const std::string&, const AdInfo& i) {
                Vorn::Log("Loaded " + i.networkName, kBanner);
            }));
            // Unlike the other formats, a failed banner load is only logged here; no new load is
            // started.
            cb.loadFailed.Add(on([](AppLovinAdsService&, const std::string&, const ErrorInfo& e) {
                Vorn::Log("Failed: " + e.message, kBanner);
            }));
            cb.clicked.Add(
                on([](AppLovinAdsService& s, const std::string&, const AdInfo&) { s.OnBannerClicked(); }));
            break;
        case AdFormat::Interstitial:
            // A successful load ends the series of failures, so the next failure waits 2 seconds
            // again rather than continuing the longer delays.
            cb.loaded.Add(on([](AppLovinAdsService& s, const std::string&, const AdInfo&) {
                s.countRetryLoadInterstitial = 0;
                Vorn::Log("Loaded ", kInterstitial);
            }));
            cb.loadFailed.Add(on([](AppLovinAdsService& s, const std::string&, const ErrorInfo& e) {
                s.OnInterstitialLoadFailed(e);
            }));
            cb.displayed.Add(on([](AppLovinAdsService&, const std::string&, const AdInfo&) {
                Vorn::Log("Displayed", kInterstitial);
            }));
            cb.displayFailed.Add(on([](AppLovinAdsService& s, const std::string&, const ErrorInfo& e,
                                       const AdInfo&) { s.OnInterstitialDisplayFailed(e); }));
            cb.hidden.Add(on(
                [](AppLovinAdsService& s, const std::string&, const AdInfo&) { s.OnInterstitialHidden(); }));
            cb.clicked.Add(on(
                [](AppLovinAdsService& s, const std::string&, const AdInfo&) { s.OnInterstitialClicked(); }));
            break;
        case AdFormat::Rewarded:
            // Gives the next series of failed loads its full number of retries again.
            cb.loaded.Add(on([](AppLovinAdsService& s, const std::string&, const AdInfo&) {
                s.countRetryRewarded = 0;
                Vorn::Log("Loaded", kRewarded);
            }));
            cb.loadFailed.Add(on([](AppLovinAdsService& s, const std::string&, const ErrorInfo& e) {
                s.OnRewardedLoadFailed(e);
            }));
            cb.displayed.Add(on([](AppLovinAdsService&, const std::string&, const AdInfo&) {
                Vorn::Log("Show", kRewarded);
            }));
            cb.displayFailed.Add(on([](AppLovinAdsService& s, const std::string&, const ErrorInfo& e,
                                       const AdInfo&) { s.OnRewardedDisplayFailed(e); }));
            cb.rewardReceived.Add(on([](AppLovinAdsService& s, const std::string&, const ads::Reward&,
                                        const AdInfo&) { s.OnRewardReceived(); }));
            cb.hidden.Add(
                on([](AppLovinAdsService& s, const std::string&, const AdInfo&) { s.OnRewardedHidden(); }));
            cb.clicked.Add(
                on([](AppLovinAdsService& s, const std::string&, const AdInfo&) { s.OnRewardedClicked(); }));
            break;
    }
}

AdRevenueInfo AppLovinAdsService::GetRevenueInfo(const AdInfo& info) const {
    AdRevenueInfo r;
    r.AdNetwork = info.networkName;
    r.AdUnit = info.adUnitId;
    r.AdFormat = info.format;
    r.AdPlacement = info.placement;
    r.AdRevenue = info.revenue;
    // The currency is fixed and the amount is passed on unconverted.
    r.AdCurrency = "USD";
    r.CountryCode = countryCode;
    return r;
}

void AppLovinAdsService::Revenue(const AdInfo& info) {
    Call(ServiceAds::Links().OnAdsRevenue, GetRevenueInfo(info));
}

bool AppLovinAdsService::CanShowAds() {
    return ads_.CanShowAds();
}

// Counts up to three, saves each step and reports the third one. With a stored count of 2, the
// next call saves 3 and sends the event with 3; later calls, also after a restart, find 3 and
// return without writing.
void AppLovinAdsService::CountMilestone(int& count, const char* key, const std::function<void(int)>& event) {
    if (count > 2) return;
    ++count;
    PlayerPrefs::SetInt(key, count);
    if (count == 3) Call(event, 3);
}

// ---- app-open --------------------------------------------------------------------------------

void AppLovinAdsService::RequestAppOpen() {
    if (!CanShowAds()) return;
    DebugLog("Request", kAppOpen);
    if (!ads_.Setting.IsUseAppOpenAd) return;
    placementAppOpen.clear();
    isRequestAppOpen = true;
    // Subscribed before the load, so that its result finds the handlers in place.
    Subscribe(AdFormat::AppOpen);
    ads::Load(AdFormat::AppOpen, Config.AppOpenId);
    Vorn::Log("Request", kAppOpen);
}

void AppLovinAdsService::OnAppOpenLoadFailed(const ErrorInfo& e) {
    Vorn::Log("Load Failed: " + e.message, kAppOpen);
    ads::Load(AdFormat::AppOpen, Config.AppOpenId);
}

void AppLovinAdsService::OnAppOpenDisplayFailed(const ErrorInfo& e) {
    Vorn::Log("Show Failed: " + e.message, kAppOpen);
    placementAppOpen.clear();
    ads::Load(AdFormat::AppOpen, Config.AppOpenId);
    RunAppOpenCallback();  // the caller's follow-up must not wait for an ad that never came
}

void AppLovinAdsService::OnAppOpenHidden() {
    IsAppOpenClosed = true;
    Vorn::Log("Hide", kAppOpen);
    // Cleared before the callback runs, because the callback may show another app-open ad, whose
    // placement must not be wiped afterwards.
    placementAppOpen.clear();
    ads::Load(AdFormat::AppOpen, Config.AppOpenId);
    ads_.ShowFirstOpenDone = true;
    // Runs last, when the flags are settled and the next load has been asked for, so the callback
    // sees a finished show.
    RunAppOpenCallback();
}

void AppLovinAdsService::OnAppOpenClicked() {
    Vorn::Log("Clicked", kAppOpen);
    // Without a known placement the click is logged but not reported.
    if (!placementAppOpen.empty()) Call(ServiceAds::Links().OnAppOpenClick, placementAppOpen);
}

// The slot is emptied before the call, so a callback runs at most once, and one that starts a new
// show can store its successor without it being erased on return.
void AppLovinAdsService::RunAppOpenCallback() {
    auto cb = std::exchange(CallbackAppOpen, nullptr);
    if (cb) cb();
}

// Only reads IsAdsLeaveApp, so asking does not use up the skip; ShowAppOpen is what clears it.
bool AppLovinAdsService::IsAppOpenReady() {
    return CanShowAds() && ads_.Setting.IsUseAppOpenAd && !ads_.IsAdsLeaveApp &&
           ads::IsReady(AdFormat::AppOpen, Config.AppOpenId);
}

void AppLovinAdsService::ShowAppOpen(const std::string& location, std::function<void()> callback) {
    // A skipped app-open ad answers nobody: only one that was asked for and not loaded does.
    if (!CanShowAds() || !ads_.Setting.IsUseAppOpenAd) return;
    // The flag skips one request. After a click on an interstitial, for example, the next
    // ShowAppOpen clears it and returns without running its callback, and the one after that goes
    // ahead.
    if (ads_.IsAdsLeaveApp) {
        ads_.IsAdsLeaveApp = false;  // the player is coming back from an ad: show nothing this time
        return;
    }
    placementAppOpen = location;
    // Stored before the show, so that a failure or close reported by the SDK finds the callback to
    // run.
    CallbackAppOpen = std::move(callback);
    Vorn::Log("Show In: " + location, kAppOpen);
    Call(ServiceAds::Links().OnShowAppOpen, location);
    if (ads::IsReady(AdFormat::AppOpen, Config.AppOpenId)) {
        // Showing this ad may itself make the app look left and re-entered, so the next app-open
        // request is skipped as well.
        ads_.IsAdsLeaveApp = true;
        ads::Show(AdFormat::AppOpen, Config.AppOpenId, location);
        Call(ServiceAds::Links().OnShowAppOpenSuccess, location);
    } else {
        // No ad is loaded, so no later event would answer the caller; it is answered here instead.
        RunAppOpenCallback();
    }
}

// ---- banner ----------------------------------------------------------------------------------

void AppLovinAdsService::RequestBanner() {
    if (!CanShowAds() || !ads_.Setting.IsShowBanner || !ads_.CanRequestBanner()) return;
    Subscribe(AdFormat::Banner);
    ads::SetBannerWidth(Config.BannerId, ads::IsTablet() ? 800.0f : 350.0f);
    // The position crosses over by its number, so the two enums must keep matching values;
    // reordering one would put the banner in the wrong place without a compile error.
    ads::CreateBanner(Config.BannerId,
                      static_cast<ads::BannerPlacement>(static_cast<int>(ads_.Setting.BannerPosition)));
    Vorn::Log("Request", kBanner);
}

void AppLovinAdsService::OnBannerClicked() {
    ads_.IsAdsLeaveApp = true;  // the click opens the advertiser's page: the return is no return to the game
    Call(ServiceAds::Links().OnBannerClick);
    // Raised before CanRequestBanner is asked, so that its answer can take this click into account
    // and hide the banner at once.
    ++ads_.ClickedBanner;
    if (!ads_.CanRequestBanner()) HideBanner();
    Vorn::Log("Clicked", kBanner);
}

void AppLovinAdsService::ShowBanner() {
    if (!CanShowAds() || !ads_.CanRequestBanner() || !ads_.Setting.IsShowBanner) return;
    Call(ServiceAds::Links().OnShowBanner);
    Vorn::Log("Show", kBanner);
    ads::ShowBanner(Config.BannerId);
}

// Has none of the conditions of ShowBanner, so a banner on screen can still be hidden after ads
// have been switched off.
void AppLovinAdsService::HideBanner() {
    Vorn::Log("Hide", kBanner);
    ads::HideBanner(Config.BannerId);
}

// ---- interstitial ----------------------------------------------------------------------------

void AppLovinAdsService::RequestInterstitial() {
    // An ad that is already loaded is kept; asking again would gain nothing.
    if (!CanShowAds() || ads::IsReady(AdFormat::Interstitial, Config.InterstitialId)) return;
    placementInterstitial.clear();
    Subscribe(AdFormat::Interstitial);
    ads::Load(AdFormat::Interstitial, Config.InterstitialId);
    Vorn::Log("Request", kInterstitial);
}

void AppLovinAdsService::OnInterstitialLoadFailed(const ErrorInfo& e) {
    Vorn::Log("Load Failed: " + e.message, kInterstitial);
    // The delay doubles with each failure in a row and is capped at the sixth: 2, 4, 8, 16, 32, 64
    // seconds, then 64 each time. The count is raised first, so the first failure waits 2 seconds
    // and not 1.
    countRetryLoadInterstitial += 1;
    Spawn(
        RetryInterstitialAfter(weak_from_this(), std::pow(2.0, std::min(6.0f, countRetryLoadInterstitial))));
}

// Takes a weak pointer so that a wait of up to 64 seconds does not keep the adapter alive; if it
// has gone by then, the retry is dropped.
Task<void> AppLovinAdsService::RetryInterstitialAfter(std::weak_ptr<AppLovinAdsService> weak,
                                                      double seconds) {
    co_await Delay(seconds);
    if (auto self = weak.lock()) ads::Load(AdFormat::Interstitial, self->Config.InterstitialId);
}

void AppLovinAdsService::OnInterstitialDisplayFailed(const ErrorInfo& e) {
    if (IsAutoLoadInterstitial) ads::Load(AdFormat::Interstitial, Config.InterstitialId);
    // Cleared before the callback runs. Otherwise a callback that asks for another interstitial
    // would be refused as if this one were still on screen.
    interstitialShowing_ = false;
    RunInterstitialCallback();
    Vorn::Log("Failed To Display: " + e.message, kInterstitial);
}

void AppLovinAdsService::OnInterstitialHidden() {
    // Cleared before the callback, which may start a new show with a placement of its own.
    placementInterstitial.clear();
    if (IsAutoLoadInterstitial) ads::Load(AdFormat::Interstitial, Config.InterstitialId);
    interstitialShowing_ = false;
    RunInterstitialCallback();
    // An interstitial counts towards the milestone when it is closed, so one that failed to
    // display is not counted.
    CountMilestone(countInterstitialShowed, kKeyInterstitialShowed,
                   ServiceAds::Links().OnInterstitialNumReach);
}

void AppLovinAdsService::OnInterstitialClicked() {
    // The click leads out of the app, so the app-open ad on the way back is to be skipped.
    ads_.IsAdsLeaveApp = true;
    if (!placementInterstitial.empty()) Call(ServiceAds::Links().OnInterstitialClick, placementInterstitial);
    Vorn::Log("Clicked", kInterstitial);
}

// Empties the slot before calling, for the same reasons as RunAppOpenCallback.
void AppLovinAdsService::RunInterstitialCallback() {
    auto cb = std::exchange(CallbackInterstitial, nullptr);
    if (cb) cb();
}

bool AppLovinAdsService::CanShowInterstitial() {
    return isReady && CanShowAds() && ads::IsReady(AdFormat::Interstitial, Config.InterstitialId);
}

void AppLovinAdsService::ShowInterstitial(const std::string& location, std::function<void()> callback) {
    // Reports the request with whether an ad was loaded, before the gate is consulted, so refused
    // requests are reported too.
    Call(ServiceAds::Links().OnShowInterstitial, ads::IsReady(AdFormat::Interstitial, Config.InterstitialId),
         location);
    // One interstitial at a time holds a follow-up; a request refused meanwhile (by the gate or
    // because one is still out) answers its own caller at once and leaves the pending one alone.
    if (!interstitialShowing_ && ads_.CanShowInterstitial()) {
        // Callback, placement and the showing flag are all in place before Show, because the
        // events that follow it read and clear them.
        CallbackInterstitial = std::move(callback);
        placementInterstitial = location;
        interstitialShowing_ = true;
        ads::Show(AdFormat::Interstitial, Config.InterstitialId, location);
        Call(ServiceAds::Links().OnShowInterstitialSuccess, location);
        ads_.OnShowInterstitial();
    } else if (callback) {
        callback();
    }
    Vorn::Log("Show In: " + location, kInterstitial);
}

// ---- rewarded --------------------------------------------------------------------------------

void AppLovinAdsService::RequestRewarded() {
    // Asks CanRequestVideo, not the CanShowAds used for the other formats, so rewarded ads follow
    // a rule of their own.
    if (!ads_.CanRequestVideo() || ads::IsReady(AdFormat::Rewarded, Config.RewardedId)) return;
    placementReward.clear();
    Subscribe(AdFormat::Rewarded);
    ads::Load(AdFormat::Rewarded, Config.RewardedId);
    Vorn::Log("Request", kRewarded);
}

void AppLovinAdsService::OnRewardedLoadFailed(const ErrorInfo& e) {
    placementReward.clear();
    Vorn::Log("Failed To Load: " + e.message, kRewarded);
    // Allows three immediate retries. The first three failures find 0, 1 and 2 and load again; the
    // fourth finds 3 and stops. ShowRewarded can still start a load after that, but a failure of
    // it is not retried until some load has succeeded and reset the count.
    if (countRetryRewarded <= 2) {
        ++countRetryRewarded;
        ads::Load(AdFormat::Rewarded, Config.RewardedId);
    }
}

void AppLovinAdsService::OnRewardedDisplayFailed(const ErrorInfo& e) {
    Vorn::Log("Failed To Display: " + e.message, kRewarded);
    // The ad never appeared: the caller gets no answer, and nothing of this show lingers.
    triggerRewaredCallback = false;
    // Dropped without being run, so a later show cannot answer this caller by mistake.
    CallbackRewarded = nullptr;
    ads::Load(AdFormat::Rewarded, Config.RewardedId);
}

void AppLovinAdsService::OnRewardReceived() {
    // Marks the show as answered. If the close comes later, it starts no late check; if a check is
    // already waiting, it finds the flag cleared and leaves.
    triggerRewaredCallback = false;
    ads::Load(AdFormat::Rewarded, Config.RewardedId);
    RunRewardedCallback(true);
    CountMilestone(countRewardedShowed, kKeyRewardedShowed, ServiceAds::Links().OnRewardedNumReach);
}

// The reward may arrive before or after the close. If it came first, the flag is already clear and
// nothing is left to answer; otherwise the check is spawned with the id of this show.
void AppLovinAdsService::OnRewardedHidden() {
    placementReward.clear();
    ads::Load(AdFormat::Rewarded, Config.RewardedId);
    // Some networks report the reward just after the close; give it a moment before answering false.
    if (triggerRewaredCallback) Spawn(LateRewardCheck(weak_from_this(), rewardedShowId_));
}

Task<void> AppLovinAdsService::LateRewardCheck(std::weak_ptr<AppLovinAdsService> weak, int showId) {
    co_await Delay(kLateRewardGrace);
    auto self = weak.lock();
    // The flag alone is not enough: if show 5 closes and show 6 starts within the grace period,
    // the flag is true again, but for show 6. The id comparison makes the check of show 5 leave,
    // so show 6 is not answered false while it is running.
    if (!self || self->rewardedShowId_ != showId || !self->triggerRewaredCallback) co_return;
    self->triggerRewaredCallback = false;
    self->RunRewardedCallback(false);
}

void AppLovinAdsService::OnRewardedClicked() {
    Vorn::Log("Clicked", kRewarded);
    ads_.IsAdsLeaveApp = true;
    ads_.OnRewardedAdClicked(placementReward);
}

// Takes the callback out before running it, so the reward and the late check cannot both answer
// the same show.
void AppLovinAdsService::RunRewardedCallback(bool granted) {
    auto cb = std::exchange(CallbackRewarded, nullptr);
    if (cb) cb(granted);
}

bool AppLovinAdsService::CanShowRewarded() {
    return CanShowAds() && ads::IsReady(AdFormat::Rewarded, Config.RewardedId);
}

void AppLovinAdsService::ShowRewarded(const std::string& location, std::function<void(bool)> callback) {
    Vorn::Log("Show In: " + location, kRewarded);
    const bool hasAds = ads::IsReady(AdFormat::Rewarded, Config.RewardedId);
    Call(ServiceAds::Links().OnShowRewarded, hasAds, location);
    if (!hasAds) {
        // RequestRewarded may have returned before subscribing, so the handlers are ensured here;
        // if they are already in place, this does nothing.
        Subscribe(AdFormat::Rewarded);
        ads::Load(AdFormat::Rewarded, Config.RewardedId);
        return;
    }
    if (triggerRewaredCallback) {
        // The last one closed without its reward moments ago: answer it before this one starts.
        triggerRewaredCallback = false;
        RunRewardedCallback(false);
    }
    // The new id makes any late check still waiting for an earlier show ineffective.
    ++rewardedShowId_;
    CallbackRewarded = std::move(callback);
    // True means this show still owes an answer; the reward, the late check, a display failure or
    // the next show clears it.
    triggerRewaredCallback = true;
    ads_.IsAdsLeaveApp = true;
    placementReward = location;
    ads::Show(AdFormat::Rewarded, Config.RewardedId, location);
    Call(ServiceAds::Links().OnShowRewardedAdsSuccess, location);
}

}  // namespace vorn
