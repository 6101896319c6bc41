// ServiceAds: the one place game code asks for advertisements. Holds the ads policy
// (AdsSetting) and the timing state, decides whether an interstitial or an app-open ad may
// show now and forwards every request to the registered adapter (IAdsService).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/coro/Task.h"
#include "engine/text/DateTime.h"
#include "framework/core/BaseModule.h"

namespace vorn {

enum class BannerPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};
enum class BannerColor { Black = 0, NoColor = 1 };

// Member name <-> value ("BottomCenter"); nullopt for an unknown name.
std::optional<BannerPosition> BannerPositionFromName(const std::string& name);
const char* BannerPositionName(BannerPosition p);

// The tunable ads policy. Stored as JSON (field names as below, enumerations as numbers).
struct AdsSetting {
    bool IsRemoveAds = false;
    bool IsUseAppOpenAd = true;
    bool IsShowBanner = true;
    bool IsShowInterstitial = true;
    bool IsShowAdBreak = true;
    int MaxClickBanner = 3;
    int MaxClickInterstitial = 3;
    int MaxClickRewarded = 3;
    float TimeLoadAppOpen = 15;
    float InterstitialDelay = 0;
    vorn::BannerPosition BannerPosition = vorn::BannerPosition::BottomCenter;
    vorn::BannerColor BannerColor = vorn::BannerColor::Black;
    float IntervalShowInterstitial = 20;
    bool IsRefocusShowAds = true;
    float IntervalRefocusShow = 5;

    std::string ToJson() const;
    // Fields missing from the text keep their defaults. Bad JSON, a field of the wrong type or
    // an enumeration value out of range gives nullopt and a reason in *error.
    static std::optional<AdsSetting> FromJson(const std::string& text, std::string* error = nullptr);

    friend bool operator==(const AdsSetting&, const AdsSetting&) = default;
};

// The identifiers an adapter needs.
struct AdsConfig {
    std::string AppOpenId, BannerId, MRECId, InterstitialId, RewardedId;
};

// One paid impression, for the tracking service.
struct AdRevenueInfo {
    std::string AdNetwork, AdUnit, AdFormat, AdPlacement;
    double AdRevenue = 0;
    std::string AdCurrency, CountryCode;
};

// What an ads adapter offers. Callbacks run on the main thread.
//   ShowInterstitial  the callback runs exactly once: when the ad closes or fails to display,
//                     or at once when the request is refused (also while another is showing)
//   ShowRewarded      exactly once with the reward's outcome; never when none was loaded
//   ShowAppOpen       skipped (ads removed, app-open off, coming back from an ad) without the
//                     callback; otherwise once when the ad closes, or at once when none is loaded
class IAdsService {
public:
    virtual ~IAdsService() = default;
    virtual void Initialize() = 0;
    virtual bool CanShowAds() = 0;
    virtual void ShowAppOpen(const std::string& location, std::function<void()> callback) = 0;
    virtual bool IsAppOpenReady() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual bool CanShowInterstitial() = 0;
    virtual void ShowInterstitial(const std::string& location, std::function<void()> callback) = 0;
    virtual bool CanShowRewarded() = 0;
    virtual void ShowRewarded(const std::string& location, std::function<void(bool)> callback) = 0;
};

// Calls out of the ads code into the other services (remote configuration, analytics,
// tracking). Each is optional; an empty one does nothing (FetchRemoteConfig then completes
// at once, RemoteAdsSetting reads empty). Wired at start-up by the services' own code.
struct AdsLinks {
    std::function<Task<void>()> FetchRemoteConfig;
    std::function<std::string()> RemoteAdsSetting;  // the remote "AdsSetting" text
    // Analytics moments.
    std::function<void(const std::string&)> OnShowAppOpen, OnShowAppOpenSuccess, OnAppOpenClick;
    std::function<void()> OnShowBanner, OnBannerClick;
    std::function<void(bool, const std::string&)> OnShowInterstitial, OnShowRewarded;
    std::function<void(const std::string&)> OnShowInterstitialSuccess, OnInterstitialClick;
    std::function<void(const std::string&)> OnShowRewardedAdsSuccess, OnRewardedClick;
    std::function<void(int)> OnInterstitialNumReach, OnRewardedNumReach;
    // Tracking.
    std::function<void()> TrackingSetInfo;
    std::function<void(const AdRevenueInfo&)> OnAdsRevenue;
};

class ServiceAds : public BaseModule {
public:
    static constexpr const char* kKeyAdsSetting = "AdsSetting";
    static constexpr const char* kKeyLastTimeRefocusShow = "LastTimeRefocusShow";

    ServiceAds();
    ~ServiceAds() override;

    // The banner position of the build information. It wins over the stored and the remote
    // policy for the whole run: the build knows its own screen layout, the policy is shared by
    // every build. A build information without one leaves the position to the policy.
    void SetBuildBannerPosition(vorn::BannerPosition position);
    std::optional<vorn::BannerPosition> BuildBannerPosition() const { return buildBannerPosition_; }

    // The registered adapter (one per process; null to unregister).
    static void Register(std::shared_ptr<IAdsService> adsService);
    static IAdsService* adsService();
    // Links to the other services; shared by the policy and the adapter.
    static AdsLinks& Links();

    AdsSetting Setting;
    bool ShowedFirstOpen = false;
    bool ShowFirstOpenDone = false;
    float LastTimeShowInterstitial = 0;
    float InterstitialDelay = 0;
    bool IsAdsLeaveApp = false;  // a full-screen ad was shown or any ad (the banner too) was clicked
    DateTime lastTimeRefocusShow;
    bool IsReady = false;
    bool IsInitialized = false;
    int ClickedBanner = 0;
    int countRewardedClicked = 0;

    // Module life cycle. Initialize starts the asynchronous set-up on the current task
    // scheduler; InitializeAsync is that set-up, for callers that await it.
    void Initialize() override;
    void SetInfo() override {}
    void Dispose() override;
    Task<void> InitializeAsync();

    void ShowInterstitial(const std::string& location, std::function<void()> callback);
    void ShowRewarded(const std::string& location, std::function<void(bool)> callback);
    void ShowAppOpen(const std::string& location, std::function<void()> callback);
    void ShowBanner();
    void HideBanner();

    bool CanShowAds() const;
    bool CanShowInterstitial() const;
    void OnShowInterstitial();
    bool CanShowAppOpen() const;
    void OnAppOpenLoaded();
    bool CanShowRewarded() const;
    bool CanRequestBanner() const;
    bool CanRequestVideo() const;
    void OnRewardedAdClicked(const std::string& placement);
    void SetReady();
    void SetRefocus(float interval, bool isShow);

    // Application notifications (subscribed at the end of Initialize).
    void OnPause(bool pause);
    void OnQuit();

private:
    static Task<void> InitializeSteps(ServiceAds* self, std::shared_ptr<bool> alive);
    void StoreLastTimeRefocusShow() const;

    std::shared_ptr<bool> alive_;  // false once destroyed: a late resume of the set-up stops
    std::optional<vorn::BannerPosition> buildBannerPosition_;

    // Listener ids in the scheduler's pause and quit lists; 0 when not subscribed.
    int pauseListener_ = 0, quitListener_ = 0;
};

}  // namespace vorn
