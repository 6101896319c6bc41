/*
 * Feeds leftover command-line options to the SDK configuration and checks what it refuses and what
 * it applies. The options travel in a command line's extra list, and the results are read back
 * from settings shared by the whole process, which is why the fixture restores them after each
 * test.
 */
#include "app/SdkOptions.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/ads/AdsSdk.h"
#include "sdk/common/SdkSettings.h"

namespace vorn {
namespace {

CommandLine WithExtra(std::vector<std::string> extra) {
    CommandLine cmd;
    cmd.extra = std::move(extra);
    return cmd;
}

// Saves the ad settings before each test and puts them back after it, along with the common SDK
// settings; otherwise a fill rate or seed set by one test would leak into the next.
class SdkOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = sdk::ads::DefaultSettings(); }
    void TearDown() override {
        sdk::ads::DefaultSettings() = saved_;
        sdk::ResetCommonSettings();
    }
    sdk::ads::Settings saved_;
};

TEST_F(SdkOptionsTest, UnknownOrRefusedStandInOptionsAreErrors) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--ofline"}, "unknown option --ofline"},
        {{"--ads-fill-rate=abc"}, "bad value for --ads-fill-rate: 'abc'"},
        {{"--sdk-seed=x", "--offline=yes"}, "option --sdk-seed needs a whole number; option --offline takes no value"},
    };
    // The third case has two bad options: reading goes on after the first error, and the messages
    // are joined with "; " in the order given.
    for (const auto& [extra, expected] : cases) {
        SCOPED_TRACE(extra[0]);
        std::string error;
        LogCapture cap;
        EXPECT_FALSE(ConfigureSdk(WithExtra(extra), error));
        EXPECT_EQ(error, expected);
        EXPECT_FALSE(cap.Contains(LogLevel::Warning, "sdk:"));  // reported once, by the caller
    }
}

TEST_F(SdkOptionsTest, KnownOptionsApplyAndWindowOptionsPassBy) {
    CommandLine cmd = WithExtra({"--ads-fill-rate=0.25", "--width=640", "--no-vsync", "--sdk-seed=9"});
    cmd.offline = true;
    std::string error;
    ASSERT_TRUE(ConfigureSdk(cmd, error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(sdk::IsInternetReachable());
    EXPECT_EQ(sdk::Seed(), 9u);
    EXPECT_DOUBLE_EQ(sdk::ads::DefaultSettings().fillRate, 0.25);
}

}  // namespace
}  // namespace vorn
