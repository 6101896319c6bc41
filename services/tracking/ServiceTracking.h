// ServiceTracking: passes paid impressions to every registered tracker, in registration order.
#pragma once

#include <memory>
#include <vector>

#include "framework/core/BaseModule.h"
#include "services/tracking/ITracking.h"

namespace vorn {

class ServiceTracking : public BaseModule {
public:
    // Appends the tracker unless it is registered already.
    static void Register(std::shared_ptr<ITracking> tracking);
    static const std::vector<std::shared_ptr<ITracking>>& trackings();

    void Initialize() override;
    // Called by the ads adapter once its SDK is up: this is when the attribution SDK starts.
    void SetInfo() override;
    void OnAdsRevenue(const AdRevenueInfo& adInfo);

    static void ResetState();
};

}  // namespace vorn
