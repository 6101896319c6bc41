/*
 * Checks the settings that the SDKs share: reachability, the random seed and the options each SDK
 * adds to the command line. ApplyCommandLine returns whether the arguments were accepted, and a
 * refused one leaves a warning and the old values. The settings are global, so the fixture resets
 * them after each test.
 */
#include "sdk/common/SdkSettings.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "sdk/remoteconfig/RemoteConfigSdk.h"

namespace vorn::sdk {
namespace {

class SdkSettingsTest : public ::testing::Test {
protected:
    // Both resets are needed, because the command line also writes into
    // RemoteConfigSdk::Settings().
    void TearDown() override {
        ResetCommonSettings();
        RemoteConfigSdk::Reset();
    }
};

TEST_F(SdkSettingsTest, CommandLineSetsReachabilitySeedAndStandInOptions) {
    EXPECT_TRUE(IsInternetReachable());
    EXPECT_TRUE(ApplyCommandLine({"--offline", "--sdk-seed=42", "--remote-config-source=/tmp/rc.json",
                                  "--remote-config-dependencies=UnavailableMissing",
                                  "--remote-config-fetch=failure"}));
    EXPECT_FALSE(IsInternetReachable());
    EXPECT_EQ(Seed(), 42u);
    EXPECT_EQ(RemoteConfigSdk::Settings().source, "/tmp/rc.json");
    EXPECT_EQ(RemoteConfigSdk::Settings().dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(RemoteConfigSdk::Settings().fetchStatusOverride, LastFetchStatus::Failure);
    EXPECT_TRUE(ApplyCommandLine({"--online"}));
    EXPECT_TRUE(IsInternetReachable());
}

TEST_F(SdkSettingsTest, BadOrUnknownOptionsWarnAndChangeNothing) {
    // Covers a value that is no number, negative numbers, a value given to a plain switch, an
    // unknown name and an unknown word.
    const std::vector<std::string> cases[] = {
        {"--sdk-seed=abc"},
        {"--sdk-seed=-1"},
        {"--offline=yes"},
        {"--no-such-option"},
        {"--remote-config-fetch=maybe"},
        {"--remote-config-latency=-2"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        LogCapture cap;
        EXPECT_FALSE(ApplyCommandLine(args));
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "sdk:"));
        EXPECT_EQ(Seed(), 0u);
        EXPECT_TRUE(IsInternetReachable());
    }
}

TEST_F(SdkSettingsTest, StreamsAreRepeatableUnderASeedAndIndependent) {
    SetSeed(7);
    // A stream depends on the seed and its name. Two "ads" generators begin with the same number,
    // while "analytics" or another seed begins with a different one.
    auto a = MakeRng("ads"), again = MakeRng("ads"), other = MakeRng("analytics");
    const auto first = a();
    EXPECT_EQ(first, again());
    EXPECT_NE(first, other());
    SetSeed(8);
    EXPECT_NE(first, MakeRng("ads")());
}

TEST_F(SdkSettingsTest, RegisteredOptionsAppearInTheUsage) {
    const std::string usage = OptionsUsage();
    for (const char* name : {"--offline", "--sdk-seed", "--remote-config-source"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace vorn::sdk
