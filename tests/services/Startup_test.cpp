// The services' start-up as the engine runs it: hooks after the first scene, the stand-ins,
// the remote configuration fetched from a local HTTP server.
#include "engine/core/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "sdk/HttpTestServer.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/ServicesFixture.h"
#include "services/remoteconfig/FirebaseManager.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"

namespace vorn {
namespace {

// Gives the index of the first hook with this name, or -1 when there is none. Callers compare
// indexes to judge order, so they must rule out -1 first: it would pass as earlier than any real
// position.
int Position(const std::vector<const StartupHook*>& hooks, const std::string& name) {
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i]->name == name) return static_cast<int>(i);
    return -1;
}

TEST(ServicesStartupOrderTest, ProvidersRegisterBeforeTheLocatorAndTheAdsAdapterAfter) {
    const auto hooks = StartupHooks::InOrder(StartupPhase::AfterSceneLoad);
    const int api = Position(hooks, "API.Init");
    ASSERT_GE(api, 0);
    for (const char* early : {"FirebaseManager.InitFirebaseManager", "FirebaseRemoteConfigService.Register",
                              "FirebaseLogEventService.InitFirebaseAnalytics",
                              "AppsflyerService.InitAppsflyer", "FirebaseTracking.InitFirebaseTracking"}) {
        // Presence is asserted before order, because a missing hook gives -1 and -1 < api would
        // pass.
        const int at = Position(hooks, early);
        ASSERT_GE(at, 0) << early;
        EXPECT_LT(at, api) << early;
    }
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i]->name.find("AppLovin") != std::string::npos)
            EXPECT_GT(static_cast<int>(i), api) << hooks[i]->name;
}

class ServicesStartupTest : public test::ServicesTest {};

TEST_F(ServicesStartupTest, TheWholeStartUpCompletesAndTheAdsPolicyWaitsForTheRemoteSetting) {
    UseBuildResource("Android_Info");
    UseBuildResource("Android_RemoteConfig");
    AdsSetting remote;
    // An interval of 25 differs from the default of 20, so the later equality check shows that the
    // fetched policy replaced the local one.
    remote.InterstitialDelay = 60;
    remote.IntervalShowInterstitial = 25;
    // ToJson gives text, so the policy travels as a JSON string inside the outer JSON object,
    // while the booster speed is a plain number.
    const nlohmann::json server = {{"AdsSetting", remote.ToJson()}, {"Time_Booster_Speed", 20}};
    test::HttpTestServer http(server.dump());
    sdk::RemoteConfigSdk::Settings().source = http.Url("/remote_config.json");
    // The answer is held back for a second, which leaves a window in which the engine has booted
    // and the configuration is not there yet.
    sdk::RemoteConfigSdk::Settings().latencySeconds = 1.0;

    LogCapture cap;
    ASSERT_TRUE(rt().Boot());
    auto* ads = API::Get<ServiceAds>();
    ASSERT_NE(ads, nullptr);
    Frames(30);  // half a second: the fetch is still under way
    EXPECT_FALSE(ServiceRemoteConfig::IsRemoteConfigInitialized());
    EXPECT_FALSE(ads->IsInitialized);

    ASSERT_TRUE(RunUntil([&] { return ads->IsInitialized; }));
    EXPECT_TRUE(ServiceRemoteConfig::IsRemoteConfigInitialized());
    EXPECT_EQ(ads->Setting, remote);
    EXPECT_EQ(API::Get<ServiceRemoteConfig>()->GetValue<int>("Time_Booster_Speed"), 20);
    EXPECT_TRUE(API::Get<ServiceRemoteConfig>()->GetValue<bool>("Show_Inter_Shop"));  // built-in default
    // One request serves the whole start-up, both for the ads policy and for the single values
    // read above.
    EXPECT_EQ(http.requests(), 1);
    EXPECT_EQ(http.lastPath(), "/remote_config.json");
    EXPECT_TRUE(std::filesystem::exists(FirebaseManager::CachePath()));
    for (const char* line : {"[VORN] |API| Initialized!", "[VORN] |FirebaseRemoteConfig| Initialized!",
                             "[VORN] |FirebaseAnalytics| Initialized!", "[VORN] |Appsflyer| Initialized!",
                             "[VORN] |FirebaseTracking| Initialized!"})
        EXPECT_TRUE(cap.Contains(line)) << line;
    EXPECT_EQ(sdk::AnalyticsSdk::UserProperty("sign_up_method"), "Google");

    // The ads adapter's start-up goes on to start the attribution SDK.
    ASSERT_NE(ServiceAds::adsService(), nullptr);
    // Readiness comes after IsInitialized: the policy is in place first, and the adapter's SDK
    // start still needs frames.
    EXPECT_TRUE(RunUntil([&] { return ads->IsReady; }));
    EXPECT_TRUE(sdk::AttributionSdk::IsStarted());
}

TEST_F(ServicesStartupTest, OfflineTheStartUpGoesOnWithTheLocalValues) {
    UseBuildResource("Android_Info");
    UseBuildResource("Android_RemoteConfig");
    // Set before Boot, since booting runs the start-up hooks that begin the fetch.
    sdk::ApplyCommandLine({"--offline"});
    ASSERT_TRUE(rt().Boot());
    // 120 frames are two seconds, long enough for a fetch to have ended. Firebase itself still
    // reports that it is initialized; the remote configuration and the ads policy that waits for
    // it do not.
    Frames(120);
    EXPECT_TRUE(FirebaseManager::isFirebaseInitialized());
    EXPECT_FALSE(ServiceRemoteConfig::IsRemoteConfigInitialized());
    EXPECT_FLOAT_EQ(API::Get<ServiceRemoteConfig>()->GetValue<float>("Time_Booster_Jetpack"), 10.0f);
    EXPECT_FALSE(API::Get<ServiceAds>()->IsInitialized);
}

}  // namespace
}  // namespace vorn
