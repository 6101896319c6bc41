/*
 * Checks event logging from name cleaning and parameter building to the events the analytics SDK
 * records. The first three tests work on plain values; the fixture tests start the services in
 * SetUp, log through the service, and read the result back from the SDK's static event list.
 * Events reach that list only after the adapter is registered with InitFirebaseAnalytics, so tests
 * that expect output call it first. The list is shared state, so the table-driven test resets it
 * before each case to count that case alone.
 */
#include "services/logevent/ServiceLogEvent.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/ServicesFixture.h"
#include "services/logevent/FirebaseLogEventService.h"
#include "services/remoteconfig/FirebaseManager.h"

namespace vorn {
namespace {

using P = sdk::AnalyticsParameter;

// Letters become lower case and a run of symbols becomes one underscore, at the ends as well:
// "Word  --Other" has four symbols in a row and gives "word_other", while "end!" keeps a trailing
// underscore. The three bytes of the non-ASCII letter are one such run, hence "vi_t".
TEST(ServiceLogEventNameTest, GetNameCleansPlacements) {
    const std::pair<std::string, std::string> cases[] = {
        {"btn_jetpack_Big Map", "btn_jetpack_big_map"},
        {"Word  --Other", "word_other"},
        {"a - -b", "a_b"},
        {"#start", "_start"},
        {"end!", "end_"},
        {"ABC123", "abc123"},
        {"", ""},
        {"Vi\xE1\xBB\x87t", "vi_t"},  // non-ASCII letters are symbols here
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ServiceLogEvent::GetName(in), out) << in;
}

// Adding a key again overwrites the value in its existing slot. Six calls therefore leave five
// entries, and "a" stays first with the value 2.
TEST(LogEventParameterTest, AddParamReplacesInPlaceAndKeepsKinds) {
    LogEventParameter e = LogEventParameter::Create("e");
    e.AddParam("a", 1)
        .AddParam("b", "x")
        .AddParam("a", 2)
        .AddParam("c", 2.5f)
        .AddParam("d", int64_t{5})
        .AddParam("f", true);
    // Fatal on purpose: the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(e.Params().size(), 5u);
    EXPECT_EQ(e.Params()[0].first, "a");
    // std::get throws when the variant holds another type, so these lines check the stored kind
    // along with the value. For "x" this matters because a string literal also converts implicitly
    // to bool.
    EXPECT_EQ(std::get<int32_t>(e.Params()[0].second), 2);
    EXPECT_EQ(std::get<std::string>(e.Params()[1].second), "x");
    EXPECT_EQ(std::get<float>(e.Params()[2].second), 2.5f);
    EXPECT_EQ(std::get<int64_t>(e.Params()[3].second), 5);
    EXPECT_EQ(std::get<bool>(e.Params()[4].second), true);
}

// The SDK side has three kinds here: int stays an integer, float and double both become doubles,
// and int64_t and bool travel as text ("7", "False"). 0.5 is exact in binary, so widening the
// float still compares equal.
TEST(LogEventParameterTest, ParametersBecomeSdkKinds) {
    LogEventParameter e("e");
    e.AddParam("int", 3)
        .AddParam("text", "3")
        .AddParam("f", 0.5f)
        .AddParam("d", 0.25)
        .AddParam("long", int64_t{7})
        .AddParam("flag", false);
    EXPECT_EQ(FirebaseLogEventService::GetParameters(e),
              (std::vector<P>{P::Integer("int", 3), P::Text("text", "3"), P::Double("f", 0.5),
                              P::Double("d", 0.25), P::Text("long", "7"), P::Text("flag", "False")}));
    EXPECT_TRUE(FirebaseLogEventService::GetParameters(LogEventParameter("none")).empty());
}

class ServiceLogEventTest : public test::ServicesTest {
protected:
    void SetUp() override { API::Init(); }
    // Dereferences the registered service, so it is usable only after API::Init has run in SetUp.
    ServiceLogEvent& service() { return *API::Get<ServiceLogEvent>(); }
    static const std::vector<sdk::AnalyticsEvent>& Sent() { return sdk::AnalyticsSdk::Events(); }
};

// Goes through each route to the SDK used in these tests, including the builder's own Log, and
// expects silence: neither an event nor a log line. The capture starts after SetUp, so output from
// API::Init is not counted.
TEST_F(ServiceLogEventTest, BeforeTheAdapterRegistersNothingIsSent) {
    LogCapture cap;
    service().Log("early");
    service().Log(LogEventParameter("early").AddParam("a", 1));
    service().OnShowRewarded(true, "x");
    service().OnShowBanner();
    LogEventParameter("early").Log();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(cap.Lines().empty());
}

// Five calls give three events, because the two with an empty name are dropped, whether passed as
// text or as a built event.
TEST_F(ServiceLogEventTest, EventsReachTheSdkWithTheirKinds) {
    FirebaseLogEventService::InitFirebaseAnalytics();
    LogCapture cap;
    LogEventParameter("with_int").AddParam("n", 3).Log();
    service().Log("bare");
    // The pair list follows the same replacement rule as AddParam: a=1, b="t", a=2 is sent as a=2,
    // b="t", with "a" still in front.
    service().Log("pairs",
                  {{"a", LogEventValue(1)}, {"b", LogEventValue(std::string("t"))}, {"a", LogEventValue(2)}});
    service().Log("");
    service().Log(LogEventParameter(""));
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[0].parameters, std::vector<P>{P::Integer("n", 3)});
    EXPECT_EQ(Sent()[1].name, "bare");
    EXPECT_TRUE(Sent()[1].parameters.empty());
    EXPECT_EQ(Sent()[2].parameters, (std::vector<P>{P::Integer("a", 2), P::Text("b", "t")}));
    EXPECT_TRUE(cap.Contains("[VORN] V_LogEvent: with_int"));
}

TEST_F(ServiceLogEventTest, AdvertisingMomentsSendTheirFixedEvents) {
    FirebaseLogEventService::InitFirebaseAnalytics();
    // Each row holds the call to make and the single event it must produce. The callable is a
    // std::function so that rows can capture the placement text.
    struct Case {
        std::function<void(ServiceLogEvent&)> call;
        std::string name;
        std::vector<P> params;
    };
    // The raw placement goes in and the cleaned one must come out, which shows that the ad methods
    // clean placements themselves.
    const std::string place = "btn_jetpack_Big Map";
    const std::string clean = "btn_jetpack_big_map";
    const Case cases[] = {
        {[&](ServiceLogEvent& s) { s.OnShowAppOpen(place); },
         "show_app_open_ads",
         {P::Text("placement", clean)}},
        {[&](ServiceLogEvent& s) { s.OnShowAppOpenSuccess(place); },
         "show_app_open_ads_success",
         {P::Text("placement", clean)}},
        {[&](ServiceLogEvent& s) { s.OnAppOpenClick(place); },
         "show_app_open_ads_click",
         {P::Text("placement", clean)}},
        {[](ServiceLogEvent& s) { s.OnShowBanner(); }, "show_banner_ads", {}},
        {[](ServiceLogEvent& s) { s.OnBannerClick(); }, "show_banner_click", {}},
        {[&](ServiceLogEvent& s) { s.OnShowInterstitial(true, place); },
         "show_interstitial_ads",
         {P::Text("has_ads", "True"), P::Text("placement", clean)}},
        {[&](ServiceLogEvent& s) { s.OnShowInterstitialSuccess(place); },
         "show_interstitial_ads_success",
         {P::Text("placement", clean)}},
        {[&](ServiceLogEvent& s) { s.OnInterstitialClick(place); },
         "show_interstitial_ads_click",
         {P::Text("placement", clean)}},
        {[](ServiceLogEvent& s) { s.OnInterstitialNumReach(3); },
         "impdau_inter_passed",
         {P::Integer("ImpdauPassed", 3)}},
        {[](ServiceLogEvent& s) { s.OnShowRewarded(false, "x"); },
         "show_rewarded_ads",
         {P::Text("has_ads", "False"), P::Text("placement", "x")}},
        {[&](ServiceLogEvent& s) { s.OnShowRewardedAdsSuccess(place); },
         "show_rewarded_ads_success",
         {P::Text("placement", clean)}},
        {[&](ServiceLogEvent& s) { s.OnRewardedClick(place); },
         "show_rewarded_ads_click",
         {P::Text("placement", clean)}},
        {[](ServiceLogEvent& s) { s.OnRewardedNumReach(3); },
         "impdau_rewarded_passed",
         {P::Integer("ImpdauPassed", 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, events from earlier rows would pile up and Sent()[0] would belong to
        // the first row.
        sdk::AnalyticsSdk::Reset();
        c.call(service());
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0].name, c.name);
        EXPECT_EQ(Sent()[0].parameters, c.params);
    }
    // An empty placement drops the event.
    sdk::AnalyticsSdk::Reset();
    service().OnShowAppOpen("");
    service().OnShowInterstitial(true, "");
    service().OnRewardedClick("");
    EXPECT_TRUE(Sent().empty());
}

// Registering the adapter is not enough for its start message. Ten frames pass first, so a message
// sent too early would have time to appear; it may come only after the Firebase manager has been
// started.
TEST_F(ServiceLogEventTest, TheAdapterLogsItsStartOnceTheSdkIsUp) {
    LogCapture cap;
    FirebaseLogEventService::InitFirebaseAnalytics();
    Frames(10);
    EXPECT_FALSE(cap.Contains("|FirebaseAnalytics| Initialized!"));
    FirebaseManager::InitFirebaseManager();
    ASSERT_TRUE(RunUntil([&] { return cap.Contains("[VORN] |FirebaseAnalytics| Initialized!"); }));
}

}  // namespace
}  // namespace vorn
