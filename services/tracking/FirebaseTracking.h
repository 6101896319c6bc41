// FirebaseTracking: sends every paid impression as the analytics event "ad_impression",
// straight to the analytics SDK.
#pragma once

#include "services/tracking/ITracking.h"

namespace vorn {

class FirebaseTracking final : public ITracking {
public:
    // Start-up hook: creates the tracker and registers it.
    static void InitFirebaseTracking();

    bool IsInitialized() const override { return isInitialized_; }
    void SetIsInitialized(bool value) override { isInitialized_ = value; }
    void Initialize() override;
    void SetInfo() override {}
    void OnAdsRevenue(const AdRevenueInfo& adInfo) override;

private:
    bool isInitialized_ = false;
};

}  // namespace vorn
