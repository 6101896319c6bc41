// AppsflyerService: starts the attribution SDK (once, when the ads adapter calls SetInfo) and
// reports every paid impression to it as an ad-revenue record. The developer key and app id
// come from the build information and are never logged.
#pragma once

#include "services/tracking/ITracking.h"

namespace vorn {

class AppsflyerService final : public ITracking {
public:
    static constexpr const char* kDevKey = "AppsflyerDevKey";
    static constexpr const char* kAppId = "AppsflyerAppId";

    // Start-up hook: creates the tracker and registers it.
    static void InitAppsflyer();

    bool IsInitialized() const override { return isInitialized_; }
    void SetIsInitialized(bool value) override { isInitialized_ = value; }
    void Initialize() override;
    void SetInfo() override;
    void OnAdsRevenue(const AdRevenueInfo& adInfo) override;

private:
    bool isInitialized_ = false;
};

}  // namespace vorn
