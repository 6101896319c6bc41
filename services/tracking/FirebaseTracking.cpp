/*
 * Turns each paid impression into one analytics event, sent directly without consulting the
 * initialized flag. InitFirebaseTracking puts an instance into ServiceTracking, which forwards the
 * impressions to it.
 */
#include "services/tracking/FirebaseTracking.h"

#include <memory>

#include "framework/core/Vorn.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/tracking/ServiceTracking.h"

namespace vorn {

void FirebaseTracking::InitFirebaseTracking() {
    ServiceTracking::Register(std::make_shared<FirebaseTracking>());
}

void FirebaseTracking::Initialize() {
    Vorn::LogStateInitialize("FirebaseTracking");
}

void FirebaseTracking::OnAdsRevenue(const AdRevenueInfo& adInfo) {
    using P = sdk::AnalyticsParameter;
    // The revenue goes out as a number beside a fixed currency, so AdRevenue must already be in US
    // dollars.
    sdk::AnalyticsSdk::LogEvent(
        "ad_impression",
        {P::Text("ad_platform", "Applovin"), P::Text("ad_source", adInfo.AdNetwork),
         P::Text("ad_unit_name", adInfo.AdUnit), P::Text("currency", "USD"),
         P::Double("value", adInfo.AdRevenue), P::Text("placement", adInfo.AdPlacement),
         P::Text("country_code", adInfo.CountryCode), P::Text("ad_format", adInfo.AdFormat)});
}

}  // namespace vorn
