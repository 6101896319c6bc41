// Local stand-in of the attribution SDK: initialised with a developer key and an app id,
// started, a switch for the collection of consent-framework data, and ad-revenue records
// with additional parameters. Records are kept in memory and appended to the store
// <data>/sdk/attribution.jsonl:
//   {"type":"start","consent_data":false}
//   {"type":"ad_revenue","monetization_network":"net","mediation_network":"applovin_max",
//    "currency":"USD","revenue":0.0123,"params":[["country","VN"],["placement","x"]],"started":true}
// The key and the id are secrets of the build: they are never written to the store or a log.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorn::sdk {

enum class MediationNetwork { ApplovinMax, Other };
const char* MediationNetworkName(MediationNetwork network);

struct AdRevenueRecord {
    std::string monetizationNetwork;
    MediationNetwork mediationNetwork = MediationNetwork::Other;
    std::string currency;
    double revenue = 0;
    std::vector<std::pair<std::string, std::string>> additionalParameters;  // in the order given
    bool started = false;  // the SDK had been started when the record came in
};

class AttributionSdk {
public:
    static constexpr const char* kStore = "attribution";

    // Keeps the key and the id for StartSDK; an empty one is refused (false, a warning).
    static bool InitSDK(const std::string& devKey, const std::string& appId);
    // Starts once after a successful InitSDK; false otherwise.
    static bool StartSDK();
    static void EnableTCFDataCollection(bool enabled);
    static void LogAdRevenue(const AdRevenueRecord& record);

    static bool IsInitialized();
    static bool IsStarted();
    static int StartCount();
    static bool IsTCFDataCollectionEnabled();
    // Whether the SDK holds these credentials, without handing them out.
    static bool HasCredentials(const std::string& devKey, const std::string& appId);
    static const std::vector<AdRevenueRecord>& Records();
    // Records of the store file, in order.
    static std::vector<AdRevenueRecord> ReadStore();
    static void Reset();
};

}  // namespace vorn::sdk
