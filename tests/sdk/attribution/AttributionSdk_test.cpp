/*
 * Checks that the attribution SDK starts once, and only after it holds two non-empty credentials,
 * and that logged revenue records read back the same from memory and from the store. The SDK is
 * driven through static calls, so the order of calls matters: a record keeps whether the start had
 * already happened when it was logged.
 */
#include "sdk/attribution/AttributionSdk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "sdk/SdkTestSupport.h"
#include "sdk/common/JsonLines.h"

namespace vorn::sdk {
namespace {

class AttributionSdkTest : public test::StandInTest {};

TEST_F(AttributionSdkTest, StartsOnceAfterInitAndNeverStoresTheCredentials) {
    EXPECT_FALSE(AttributionSdk::StartSDK());
    EXPECT_FALSE(AttributionSdk::InitSDK("", "app"));
    EXPECT_FALSE(AttributionSdk::InitSDK("key", ""));
    ASSERT_TRUE(AttributionSdk::InitSDK("secret-dev-key", "secret.app.id"));
    EXPECT_TRUE(AttributionSdk::StartSDK());
    // A repeated start is refused and not counted, so StartCount stays at 1.
    EXPECT_FALSE(AttributionSdk::StartSDK());
    EXPECT_EQ(AttributionSdk::StartCount(), 1);
    EXPECT_TRUE(AttributionSdk::HasCredentials("secret-dev-key", "secret.app.id"));
    AttributionSdk::EnableTCFDataCollection(true);
    EXPECT_TRUE(AttributionSdk::IsTCFDataCollectionEnabled());

    // Both credentials contain the word "secret", so one search over the raw text of the store
    // covers the key and the app id.
    std::ifstream in(StorePath(AttributionSdk::kStore));
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str().find("secret"), std::string::npos);
}

TEST_F(AttributionSdkTest, RevenueRecordsRoundTripThroughTheStore) {
    AdRevenueRecord r;
    r.monetizationNetwork = "NetA";
    r.mediationNetwork = MediationNetwork::ApplovinMax;
    r.currency = "USD";
    r.revenue = 0.0123;
    r.additionalParameters = {
        {"country", "VN"}, {"ad_unit", "u"}, {"ad_type", "REWARDED"}, {"placement", "x"}};
    AttributionSdk::LogAdRevenue(r);  // before start: kept all the same
    ASSERT_TRUE(AttributionSdk::InitSDK("k", "a"));
    AttributionSdk::StartSDK();
    AttributionSdk::LogAdRevenue(r);

    // The in-memory list and the parsed store must agree. Index 0 is the record logged before
    // StartSDK and index 1 the one after it, so the same r comes back with two different started
    // flags.
    for (const auto& records : {AttributionSdk::Records(), AttributionSdk::ReadStore()}) {
        ASSERT_EQ(records.size(), 2u);
        EXPECT_FALSE(records[0].started);
        EXPECT_TRUE(records[1].started);
        EXPECT_EQ(records[1].monetizationNetwork, "NetA");
        EXPECT_EQ(records[1].mediationNetwork, MediationNetwork::ApplovinMax);
        EXPECT_EQ(records[1].currency, "USD");
        EXPECT_DOUBLE_EQ(records[1].revenue, 0.0123);
        EXPECT_EQ(records[1].additionalParameters, r.additionalParameters);
    }
}

}  // namespace
}  // namespace vorn::sdk
