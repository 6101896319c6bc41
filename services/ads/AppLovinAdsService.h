// AppLovinAdsService: the ads adapter over the ad-mediation SDK (sdk/ads). Reads the unit ids
// and the SDK key from the "Android_Info" resource, starts the SDK, keeps one app-open, one
// interstitial and one rewarded ad loaded (with a retry rule per format), runs the banner, shows
// ads when ServiceAds asks and turns the SDK's notifications into the callers' callbacks, the
// milestone events and the revenue reports.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/coro/Task.h"
#include "sdk/ads/AdsSdk.h"
#include "services/ads/ServiceAds.h"

namespace vorn {

class Runtime;

struct AppLovinConfig : AdsConfig {
    std::string SdkKey;
};

class AppLovinAdsService final : public IAdsService, public std::enable_shared_from_this<AppLovinAdsService> {
public:
    static constexpr const char* kKeyInterstitialShowed = "InterstitialShowed";
    static constexpr const char* kKeyRewardedShowed = "RewardedShowed";
    // How long a rewarded ad closed without its reward waits for a late reward notification.
    static constexpr double kLateRewardGrace = 0.25;

    explicit AppLovinAdsService(ServiceAds& ads);

    // The load-time entry: creates the adapter, registers it with the ads service and starts it.
    static std::shared_ptr<AppLovinAdsService> InitAppLovin(ServiceAds& ads);
    // The same for the locator's ads service (the start-up hook after API.Init); null without one.
    static std::shared_ptr<AppLovinAdsService> InitAppLovin();

    // IAdsService
    void Initialize() override;
    bool CanShowAds() override;
    void ShowAppOpen(const std::string& location, std::function<void()> callback) override;
    bool IsAppOpenReady() override;
    void ShowBanner() override;
    void HideBanner() override;
    bool CanShowInterstitial() override;
    void ShowInterstitial(const std::string& location, std::function<void()> callback) override;
    bool CanShowRewarded() override;
    void ShowRewarded(const std::string& location, std::function<void(bool)> callback) override;

    // Waits 500 ms of engine time, then starts the SDK (unless the SDK key is missing).
    Task<void> LoadInfo();
    void RequestAppOpen();
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewarded();
    bool CanShowAppOpen() { return IsAppOpenReady(); }
    AdRevenueInfo GetRevenueInfo(const sdk::ads::AdInfo& info) const;

    AppLovinConfig Config;
    bool IsAppOpenClosed = false;
    bool IsAutoLoadInterstitial = false;
    std::string placementInterstitial, placementReward;
    bool isReady = false;
    bool isRequestAppOpen = false;
    std::string placementAppOpen;
    std::function<void()> CallbackAppOpen;
    int countInterstitialShowed = 0;
    std::function<void()> CallbackInterstitial;
    float countRetryLoadInterstitial = 0;
    int countRetryRewarded = 0;
    int countRewardedShowed = 0;
    bool triggerRewaredCallback = false;
    std::function<void(bool)> CallbackRewarded;
    std::string countryCode;  // from the SDK's start-up configuration

private:
    using AdFormat = sdk::ads::AdFormat;
    using AdInfo = sdk::ads::AdInfo;
    using ErrorInfo = sdk::ads::ErrorInfo;

    void ReadConfig();
    void OnSdkStarted(const sdk::ads::SdkConfiguration& config);
    static Task<void> AfterStart(std::weak_ptr<AppLovinAdsService> self);
    static Task<void> RetryInterstitialAfter(std::weak_ptr<AppLovinAdsService> self, double seconds);
    static Task<void> LateRewardCheck(std::weak_ptr<AppLovinAdsService> self, int showId);
    void Spawn(Task<void> task);
    // Subscribes the handlers of a format once per engine runtime.
    void Subscribe(AdFormat format);
    void RunAppOpenCallback();
    void RunInterstitialCallback();
    void RunRewardedCallback(bool granted);
    void CountMilestone(int& count, const char* key, const std::function<void(int)>& event);
    void Revenue(const AdInfo& info);

    // Handlers of the SDK's notifications.
    void OnAppOpenLoadFailed(const ErrorInfo& e);
    void OnAppOpenDisplayFailed(const ErrorInfo& e);
    void OnAppOpenHidden();
    void OnAppOpenClicked();
    void OnBannerClicked();
    void OnInterstitialLoadFailed(const ErrorInfo& e);
    void OnInterstitialDisplayFailed(const ErrorInfo& e);
    void OnInterstitialHidden();
    void OnInterstitialClicked();
    void OnRewardedLoadFailed(const ErrorInfo& e);
    void OnRewardedDisplayFailed(const ErrorInfo& e);
    void OnRewardReceived();
    void OnRewardedHidden();
    void OnRewardedClicked();

    ServiceAds& ads_;
    Runtime* subscribed_[sdk::ads::kFormatCount] = {};
    int rewardedShowId_ = 0;
    bool interstitialShowing_ = false;  // shown, its close or display failure not heard yet
};

}  // namespace vorn
