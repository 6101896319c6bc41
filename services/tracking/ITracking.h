// ITracking: one receiver of paid advertisement impressions behind ServiceTracking.
#pragma once

#include "services/ads/ServiceAds.h"

namespace vorn {

class ITracking {
public:
    virtual ~ITracking() = default;
    virtual bool IsInitialized() const = 0;
    virtual void SetIsInitialized(bool value) = 0;
    virtual void Initialize() = 0;
    virtual void SetInfo() = 0;
    virtual void OnAdsRevenue(const AdRevenueInfo& adInfo) = 0;
};

}  // namespace vorn
