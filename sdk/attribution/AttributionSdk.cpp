#include "sdk/attribution/AttributionSdk.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "sdk/common/JsonLines.h"

namespace vorn::sdk {
namespace {

struct AttributionState {
    std::string devKey, appId;
    bool initialized = false;
    bool started = false;
    int startCount = 0;
    bool tcf = false;
    std::vector<AdRevenueRecord> records;
};
AttributionState& AttributionStore() {
    static AttributionState s;
    return s;
}

}  // namespace

// These texts go into the store, and ReadStore() compares against the same "applovin_max"; change
// one without the other and stored records come back as Other.
const char* MediationNetworkName(MediationNetwork network) {
    return network == MediationNetwork::ApplovinMax ? "applovin_max" : "other";
}

bool AttributionSdk::InitSDK(const std::string& devKey, const std::string& appId) {
    // Refused before anything is assigned, so a failed call leaves earlier credentials in force.
    // The warning says which value is missing and never prints either; with both empty it names
    // the key.
    if (devKey.empty() || appId.empty()) {
        Log::Warning(devKey.empty() ? "attribution: InitSDK without a developer key"
                                    : "attribution: InitSDK without an app id");
        return false;
    }
    AttributionStore().devKey = devKey;
    AttributionStore().appId = appId;
    AttributionStore().initialized = true;
    return true;
}

bool AttributionSdk::StartSDK() {
    if (!AttributionStore().initialized) {
        Log::Warning("attribution: StartSDK before InitSDK");
        return false;
    }
    // A repeated start is refused without a warning and writes no line, so startCount is 0 or 1
    // until Reset() clears it together with started.
    if (AttributionStore().started) return false;
    AttributionStore().started = true;
    ++AttributionStore().startCount;
    // Holds the consent switch as it is now. EnableTCFDataCollection() has to come before the
    // start to show in this line; a later call only adds a line of its own.
    AppendJsonLine(kStore, {{"type", "start"}, {"consent_data", AttributionStore().tcf}});
    return true;
}

void AttributionSdk::EnableTCFDataCollection(bool enabled) {
    AttributionStore().tcf = enabled;
    AppendJsonLine(kStore, {{"type", "consent_data"}, {"enabled", enabled}});
}

void AttributionSdk::LogAdRevenue(const AdRevenueRecord& record) {
    AdRevenueRecord r = record;
    // The caller's value of started is ignored: the copy takes the SDK's own state, so a record
    // logged before StartSDK() is kept and marked false.
    r.started = AttributionStore().started;
    nlohmann::json params = nlohmann::json::array();
    // Each pair becomes a two-element array such as ["country","VN"], not an object member, so the
    // given order and repeated keys survive. Starting from an array also makes an empty list []
    // instead of null.
    for (const auto& [k, v] : r.additionalParameters) params.push_back({k, v});
    AppendJsonLine(kStore, {{"type", "ad_revenue"},
                            {"monetization_network", r.monetizationNetwork},
                            {"mediation_network", MediationNetworkName(r.mediationNetwork)},
                            {"currency", r.currency},
                            {"revenue", r.revenue},
                            {"params", params},
                            {"started", r.started}});
    AttributionStore().records.push_back(std::move(r));
}

bool AttributionSdk::IsInitialized() {
    return AttributionStore().initialized;
}
bool AttributionSdk::IsStarted() {
    return AttributionStore().started;
}
int AttributionSdk::StartCount() {
    return AttributionStore().startCount;
}
bool AttributionSdk::IsTCFDataCollectionEnabled() {
    return AttributionStore().tcf;
}
bool AttributionSdk::HasCredentials(const std::string& devKey, const std::string& appId) {
    // The initialized test keeps a fresh state, whose key and id are both empty, from matching
    // empty arguments.
    return AttributionStore().initialized && AttributionStore().devKey == devKey && AttributionStore().appId == appId;
}
const std::vector<AdRevenueRecord>& AttributionSdk::Records() {
    return AttributionStore().records;
}

std::vector<AdRevenueRecord> AttributionSdk::ReadStore() {
    std::vector<AdRevenueRecord> out;
    for (const auto& j : ReadJsonLines(kStore)) {
        if (j.value("type", "") != "ad_revenue") continue;
        AdRevenueRecord r;
        r.monetizationNetwork = j.value("monetization_network", "");
        r.mediationNetwork = j.value("mediation_network", "") == "applovin_max"
                                 ? MediationNetwork::ApplovinMax
                                 : MediationNetwork::Other;
        r.currency = j.value("currency", "");
        r.revenue = j.value("revenue", 0.0);
        r.started = j.value("started", false);
        // A malformed pair is dropped by itself; the record and its other pairs are kept.
        if (j.contains("params") && j["params"].is_array())
            for (const auto& p : j["params"])
                if (p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string())
                    r.additionalParameters.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
        out.push_back(std::move(r));
    }
    return out;
}

void AttributionSdk::Reset() {
    AttributionStore() = AttributionState{};
}

}  // namespace vorn::sdk
