// ServiceLogEvent: every analytics event goes through here to the one registered back end.
// Until a back end registers, every operation does nothing (events are dropped, not queued).
//   API::Get<ServiceLogEvent>()->Log("internet_not_reachable");
#pragma once

#include <memory>
#include <string>

#include "framework/core/BaseModule.h"
#include "services/logevent/ILogEventService.h"

namespace vorn {

class ServiceLogEvent : public BaseModule {
public:
    // Makes the implementation the back end, replacing any earlier one (null: none).
    static void Register(std::shared_ptr<ILogEventService> service);
    static ILogEventService* logEventService();

    // Runs of characters outside [0-9a-zA-Z] become one '_', then lower case.
    static std::string GetName(const std::string& name);

    void Log(const LogEventParameter& parameter);
    void Log(const std::string& name);
    void Log(const std::string& eventName, const LogEventParams& parameters);

    // Advertising moments; placements go through GetName, empty ones are dropped.
    void OnShowAppOpen(const std::string& placement);
    void OnShowAppOpenSuccess(const std::string& placement);
    void OnAppOpenClick(const std::string& placement);
    void OnShowInterstitialSuccess(const std::string& placement);
    void OnInterstitialClick(const std::string& placement);
    void OnShowRewardedAdsSuccess(const std::string& placement);
    void OnRewardedClick(const std::string& placement);
    void OnShowInterstitial(bool hasAds, const std::string& placement);
    void OnShowRewarded(bool hasAds, const std::string& placement);
    void OnShowBanner();
    void OnBannerClick();
    void OnInterstitialNumReach(int32_t numReach);
    void OnRewardedNumReach(int32_t numReach);

    static void ResetState();
};

}  // namespace vorn
