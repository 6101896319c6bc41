/*
 * Starts the attribution SDK from the build information and turns each paid impression into an
 * ad-revenue record for it. InitAppsflyer puts an instance into ServiceTracking, which then passes
 * on Initialize, SetInfo and OnAdsRevenue. Initialize only logs; the SDK is started by SetInfo.
 */
#include "services/tracking/AppsflyerService.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/text/Format.h"
#include "framework/core/Vorn.h"
#include "sdk/attribution/AttributionSdk.h"
#include "services/API.h"
#include "services/tracking/ServiceTracking.h"

namespace vorn {
namespace {

// The text under key, or empty with a warning that names the key (never the value).
std::string InfoText(const nlohmann::json* info, const char* key) {
    // The order of these tests matters: operator[] on a const object is undefined for an absent
    // key, and get_ref throws when the value is not a string.
    if (info && info->contains(key) && (*info)[key].is_string() &&
        !(*info)[key].get_ref<const std::string&>().empty())
        return (*info)[key].get<std::string>();
    Vorn::LogWarning(std::string("Appsflyer not started: the build information has no ") + key);
    return {};
}

}  // namespace

void AppsflyerService::InitAppsflyer() {
    ServiceTracking::Register(std::make_shared<AppsflyerService>());
}

void AppsflyerService::Initialize() {
    Vorn::LogStateInitialize("Appsflyer");
}

void AppsflyerService::SetInfo() {
    Vorn::Log("Appsflyer SetInfo");
    if (isInitialized_) return;
    // Set before the keys are read, so the flag means that a start was attempted, not that it
    // succeeded. After a missing key or a failed InitSDK, later calls return early unless
    // SetIsInitialized(false) clears it.
    isInitialized_ = true;
    const nlohmann::json* info = API::Info();
    const std::string devKey = InfoText(info, kDevKey);
    // Stopping here skips the app id lookup, so a build lacking both keys logs one warning, for
    // the developer key.
    if (devKey.empty()) return;
    const std::string appId = InfoText(info, kAppId);
    if (appId.empty()) return;
    if (!sdk::AttributionSdk::InitSDK(devKey, appId)) return;
    sdk::AttributionSdk::StartSDK();
    sdk::AttributionSdk::EnableTCFDataCollection(true);
}

void AppsflyerService::OnAdsRevenue(const AdRevenueInfo& adInfo) {
    // The time is used only in the log line, so 0 is good enough when there is no current Runtime.
    const double now = Runtime::TryCurrent() ? Runtime::Current().clock.time : 0.0;
    Vorn::Log("AppsflyerRevenue: " + FormatFloat(static_cast<float>(now)) + " " +
              FormatFloat(adInfo.AdRevenue));
    sdk::AdRevenueRecord record;
    record.monetizationNetwork = adInfo.AdNetwork;
    record.mediationNetwork = sdk::MediationNetwork::ApplovinMax;
    // The currency is fixed and the amount is copied without conversion, so AdRevenue has to be in
    // US dollars already.
    record.currency = "USD";
    record.revenue = adInfo.AdRevenue;
    record.additionalParameters = {{"country", adInfo.CountryCode},
                                   {"ad_unit", adInfo.AdUnit},
                                   {"ad_type", adInfo.AdFormat},
                                   {"placement", adInfo.AdPlacement}};
    sdk::AttributionSdk::LogAdRevenue(record);
}

}  // namespace vorn
