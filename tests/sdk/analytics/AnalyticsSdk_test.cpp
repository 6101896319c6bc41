#include "sdk/analytics/AnalyticsSdk.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sdk/SdkTestSupport.h"
#include "sdk/common/JsonLines.h"

namespace vorn::sdk {
namespace {

using P = AnalyticsParameter;

class AnalyticsSdkTest : public test::StandInTest {};

TEST_F(AnalyticsSdkTest, EventsKeepParameterKindsInMemoryAndInTheStore) {
    // 30 frames at a sixtieth of a second give the 0.5 s expected as the event's time below.
    Frames(30);
    AnalyticsSdk::LogEvent("plain");
    AnalyticsSdk::LogEvent("typed", {P::Integer("n", 3), P::Double("v", 0.0123), P::Text("t", "M 1")});

    // Shared by the memory and store checks. A failed ASSERT leaves only the lambda, so the second
    // check still runs.
    const auto check = [](const std::vector<AnalyticsEvent>& events) {
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].name, "plain");
        EXPECT_TRUE(events[0].parameters.empty());
        EXPECT_EQ(events[1].parameters,
                  (std::vector<P>{P::Integer("n", 3), P::Double("v", 0.0123), P::Text("t", "M 1")}));
        EXPECT_NEAR(events[1].time, 0.5, 1e-9);
    };
    check(AnalyticsSdk::Events());
    check(AnalyticsSdk::ReadStore());
}

TEST_F(AnalyticsSdkTest, CollectionSwitchDropsEventsWhileOff) {
    AnalyticsSdk::SetAnalyticsCollectionEnabled(false);
    AnalyticsSdk::LogEvent("dropped");
    AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
    AnalyticsSdk::LogEvent("kept");
    ASSERT_EQ(AnalyticsSdk::Events().size(), 1u);
    EXPECT_EQ(AnalyticsSdk::Events()[0].name, "kept");
    // The store is checked as well, since an event dropped from memory alone would still be on
    // disk.
    EXPECT_EQ(AnalyticsSdk::ReadStore().size(), 1u);
}

TEST_F(AnalyticsSdkTest, UserPropertyAndSessionTimeoutAreRecorded) {
    AnalyticsSdk::SetUserProperty("sign_up_method", "Google");
    AnalyticsSdk::SetSessionTimeoutDuration(1800);
    EXPECT_EQ(AnalyticsSdk::UserProperty("sign_up_method"), "Google");
    EXPECT_EQ(AnalyticsSdk::UserProperty("other"), "");
    EXPECT_EQ(AnalyticsSdk::SessionTimeoutDuration(), 1800);
    const auto lines = ReadJsonLines(AnalyticsSdk::kStore);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["type"], "user_property");
    EXPECT_EQ(lines[1]["seconds"], 1800);
}

TEST_F(AnalyticsSdkTest, DamagedStoreLinesAreSkipped) {
    AnalyticsSdk::LogEvent("first");
    data().Write("sdk/other.jsonl", "");
    {
        std::ofstream out(StorePath(AnalyticsSdk::kStore), std::ios::app);
        // The JSON is cut off but the line break is kept. Without it the next event would be
        // appended to the broken line and be lost with it.
        out << "{\"type\":\"event\",\"na\n";
    }
    AnalyticsSdk::LogEvent("second");
    const auto events = AnalyticsSdk::ReadStore();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "second");
}

}  // namespace
}  // namespace vorn::sdk
