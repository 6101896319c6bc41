// ILogEventService: the analytics back end behind ServiceLogEvent.
#pragma once

#include <cstdint>
#include <string>

#include "services/logevent/LogEventParameter.h"

namespace vorn {

// The contract between ServiceLogEvent and a concrete back end. ServiceLogEvent owns the
// implementation through a shared_ptr, hence the virtual destructor, and filters before it
// forwards: Log gets a non-empty event name, and placements arrive non-empty and normalised by
// GetName.
class ILogEventService {
public:
    virtual ~ILogEventService() = default;
    virtual void Initialize() = 0;
    virtual void Log(const LogEventParameter& parameter) = 0;
    virtual void OnShowAppOpen(const std::string& placement) = 0;
    virtual void OnAppOpenClick(const std::string& placement) = 0;
    virtual void OnShowAppOpenSuccess(const std::string& placement) = 0;
    virtual void OnBannerClick() = 0;
    virtual void OnShowBanner() = 0;
    virtual void OnMRecClick(const std::string& placement) = 0;
    virtual void OnShowInterstitial(bool hasAds, const std::string& placement) = 0;
    virtual void OnInterstitialClick(const std::string& placement) = 0;
    // ServiceLogEvent forwards the number without a range check, so zero and negative values can
    // arrive here.
    virtual void OnInterstitialNumReach(int32_t numReach) = 0;
    virtual void OnShowInterstitialSuccess(const std::string& placement) = 0;
    virtual void OnShowRewarded(bool hasAds, const std::string& placement) = 0;
    virtual void OnRewardedClick(const std::string& placement) = 0;
    virtual void OnRewardedNumReach(int32_t numReach) = 0;
    virtual void OnShowRewardedSuccess(const std::string& placement) = 0;
};

// Placements of the app-open advertisement, shared with the ads service.
struct LogEventParameters {
    // Both texts are already in the form GetName produces, so they pass through it unchanged.
    static constexpr const char* FIRST_OPEN = "first_open";
    static constexpr const char* APP_UNPAUSE = "app_unpause";
};

}  // namespace vorn
