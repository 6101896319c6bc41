// FirebaseLogEventService: the analytics back end over the analytics SDK stand-in. Registers
// itself from a start-up hook; the advertising moments become the fixed events below.
#pragma once

#include <vector>

#include "sdk/analytics/AnalyticsSdk.h"
#include "services/logevent/ILogEventService.h"

namespace vorn {

class FirebaseLogEventService final : public ILogEventService {
public:
    // Start-up hook: creates the back end, registers it and initialises it.
    static void InitFirebaseAnalytics();
    // Event parameters as SDK parameters (32-bit integers as integers, float and double as
    // floating point, the rest as text), in the event's order.
    static std::vector<sdk::AnalyticsParameter> GetParameters(const LogEventParameter& parameter);

    // Logs the initialisation line once the SDK is up, without blocking.
    void Initialize() override;
    void Log(const std::string& name);
    void Log(const std::string& eventName, const LogEventParams& parameters);
    void Log(const LogEventParameter& parameter) override;

    void OnShowAppOpen(const std::string& placement) override;
    void OnAppOpenClick(const std::string& placement) override;
    void OnShowAppOpenSuccess(const std::string& placement) override;
    void OnBannerClick() override;
    void OnShowBanner() override;
    void OnMRecClick(const std::string& placement) override;
    void OnShowInterstitial(bool hasAds, const std::string& placement) override;
    void OnInterstitialClick(const std::string& placement) override;
    void OnInterstitialNumReach(int32_t numReach) override;
    void OnShowInterstitialSuccess(const std::string& placement) override;
    void OnShowRewarded(bool hasAds, const std::string& placement) override;
    void OnRewardedClick(const std::string& placement) override;
    void OnRewardedNumReach(int32_t numReach) override;
    void OnShowRewardedSuccess(const std::string& placement) override;
};

}  // namespace vorn
