/*
 * Drives the tracking service with build settings and ad revenue, then reads back what the
 * analytics and attribution SDKs hold and what was logged. SetUp registers two trackers and then
 * initialises the API, so that tests start from the same list. Settings go in through API::SetInfo
 * first, and the service's own SetInfo then passes them on to the trackers. A LogCapture is
 * created before the calls whose lines a test examines.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/attribution/AttributionSdk.h"
#include "services/ServicesFixture.h"
#include "services/tracking/AppsflyerService.h"
#include "services/tracking/FirebaseTracking.h"
#include "services/tracking/ServiceTracking.h"

namespace vorn {
namespace {

using Param = sdk::AnalyticsParameter;

class TrackingTest : public test::ServicesTest {
protected:
    void SetUp() override {
        AppsflyerService::InitAppsflyer();
        FirebaseTracking::InitFirebaseTracking();
        API::Init();
    }
    ServiceTracking& tracking() { return *API::Get<ServiceTracking>(); }
    // The currency is EUR here while the tests below expect USD with the same 0.0123, so the
    // reported currency does not come from this field and the amount is not converted.
    static AdRevenueInfo Rewarded() { return {"NetA", "unit-r", "REWARDED", "X", 0.0123, "EUR", "VN"}; }
};

// SetUp leaves two entries and the extra InitAppsflyer makes three. Registering entry 0 again must
// leave three, since it is already in the list, whereas a second Appsflyer instance counts as new.
TEST_F(TrackingTest, TrackersRegisterOnceAndInitialiseInOrder) {
    AppsflyerService::InitAppsflyer();  // another instance: also kept
    ASSERT_EQ(ServiceTracking::trackings().size(), 3u);
    ServiceTracking::Register(ServiceTracking::trackings()[0]);
    EXPECT_EQ(ServiceTracking::trackings().size(), 3u);
    LogCapture cap;
    tracking().Initialize();
    ASSERT_EQ(cap.Lines().size(), 3u);
    EXPECT_EQ(cap.Lines()[0].text, "[VORN] |Appsflyer| Initialized!");
    EXPECT_EQ(cap.Lines()[1].text, "[VORN] |FirebaseTracking| Initialized!");
    EXPECT_EQ(cap.Lines()[2].text, "[VORN] |Appsflyer| Initialized!");
}

TEST_F(TrackingTest, OnePaidImpressionGivesOneEventAndOneRevenueRecord) {
    API::SetInfo({{"AppsflyerDevKey", "dev"}, {"AppsflyerAppId", "app"}});
    tracking().SetInfo();
    tracking().OnAdsRevenue(Rewarded());

    ASSERT_EQ(sdk::AnalyticsSdk::Events().size(), 1u);
    const auto& e = sdk::AnalyticsSdk::Events()[0];
    EXPECT_EQ(e.name, "ad_impression");
    EXPECT_EQ(e.parameters,
              (std::vector<Param>{Param::Text("ad_platform", "Applovin"), Param::Text("ad_source", "NetA"),
                              Param::Text("ad_unit_name", "unit-r"), Param::Text("currency", "USD"),
                              Param::Double("value", 0.0123), Param::Text("placement", "X"),
                              Param::Text("country_code", "VN"), Param::Text("ad_format", "REWARDED")}));

    const auto records = sdk::AttributionSdk::ReadStore();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].started);
    EXPECT_EQ(records[0].monetizationNetwork, "NetA");
    EXPECT_EQ(records[0].mediationNetwork, sdk::MediationNetwork::ApplovinMax);
    EXPECT_EQ(records[0].currency, "USD");
    EXPECT_DOUBLE_EQ(records[0].revenue, 0.0123);
    EXPECT_EQ(records[0].additionalParameters,
              (std::vector<std::pair<std::string, std::string>>{
                  {"country", "VN"}, {"ad_unit", "unit-r"}, {"ad_type", "REWARDED"}, {"placement", "X"}}));
}

TEST_F(TrackingTest, TheAttributionSdkStartsOnceWithConsentDataAndNoKeyIsLogged) {
    API::SetInfo({{"AppsflyerDevKey", "dev-secret"}, {"AppsflyerAppId", "app-secret"}});
    LogCapture cap;
    tracking().SetInfo();
    // The second call still logs its line, hence the count of 2 below, but must not start the SDK
    // again.
    tracking().SetInfo();
    tracking().OnAdsRevenue(Rewarded());
    EXPECT_EQ(sdk::AttributionSdk::StartCount(), 1);
    EXPECT_TRUE(sdk::AttributionSdk::HasCredentials("dev-secret", "app-secret"));
    EXPECT_TRUE(sdk::AttributionSdk::IsTCFDataCollectionEnabled());
    EXPECT_EQ(cap.Count("[VORN] Appsflyer SetInfo"), 2);
    EXPECT_TRUE(cap.Contains("[VORN] AppsflyerRevenue: 0 0.0123"));
    // Both credentials contain "secret", so one search finds either of them in a line.
    for (const auto& line : cap.Lines()) EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
}

TEST_F(TrackingTest, AMissingKeyIsNamedNotStartedAndRevenueStillFlows) {
    struct Case {
        nlohmann::json info;
        const char* named;
    };
    // Either key may be absent, and a number in place of a string, as in the third case, counts as
    // missing too.
    const Case cases[] = {
        {{{"AppsflyerAppId", "app-secret"}}, "AppsflyerDevKey"},
        {{{"AppsflyerDevKey", "dev-secret"}}, "AppsflyerAppId"},
        {{{"AppsflyerDevKey", 5}, {"AppsflyerAppId", "app-secret"}}, "AppsflyerDevKey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Every case needs an empty start, because the count of exactly one record below would
        // otherwise include the previous case's.
        API::Reset();
        sdk::AttributionSdk::Reset();
        AppsflyerService::InitAppsflyer();
        API::Init();
        API::SetInfo(c.info);
        LogCapture cap;
        API::Get<ServiceTracking>()->SetInfo();
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.named));
        for (const auto& line : cap.Lines())
            EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
        EXPECT_FALSE(sdk::AttributionSdk::IsStarted());
        API::Get<ServiceTracking>()->OnAdsRevenue(Rewarded());
        EXPECT_EQ(sdk::AttributionSdk::Records().size(), 1u);
    }
}

// No API::SetInfo call comes first, so this is an error about the whole settings object, not a
// warning naming one key.
TEST_F(TrackingTest, WithoutBuildInformationTheSdkIsNotStarted) {
    LogCapture cap;
    tracking().SetInfo();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "[VORN] Info not found"));
    EXPECT_FALSE(sdk::AttributionSdk::IsStarted());
}

}  // namespace
}  // namespace vorn
