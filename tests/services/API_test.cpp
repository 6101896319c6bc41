/*
 * Tests the static API registry: Init fills it with four services in a fixed order, Get finds a
 * service by type, and Info hands out the build's JSON settings. Services and Info are shared
 * static state, so what one call adds is seen by those after it.
 */
#include "services/API.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/ServicesFixture.h"
#include "services/logevent/ServiceLogEvent.h"
#include "services/remoteconfig/ServiceRemoteConfig.h"
#include "services/tracking/ServiceTracking.h"

namespace vorn {
namespace {

class APITest : public test::ServicesTest {};

TEST_F(APITest, InitCreatesTheFourServicesOnceInOrder) {
    LogCapture cap;
    API::Init();
    ASSERT_EQ(API::services().size(), 4u);
    EXPECT_NE(dynamic_cast<ServiceTracking*>(API::services()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<ServiceRemoteConfig*>(API::services()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<ServiceLogEvent*>(API::services()[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<ServiceAds*>(API::services()[3].get()), nullptr);
    // Kept to show that the second Init leaves the same object in place instead of making a new
    // one.
    ServiceAds* ads = API::Get<ServiceAds>();

    API::Init();
    EXPECT_EQ(API::services().size(), 4u);
    EXPECT_EQ(API::Get<ServiceAds>(), ads);
    EXPECT_EQ(cap.Count("[VORN] |API| Initialized!"), 1);
    EXPECT_TRUE(API::isInitialized());
}

TEST_F(APITest, GetAndAddServiceWorkByTypeAndIdentity) {
    EXPECT_EQ(API::Get<ServiceLogEvent>(), nullptr);
    auto log = std::make_shared<ServiceLogEvent>();
    // Adding the same object twice keeps one entry, but a second object of the same type is
    // accepted, hence two services. Get returns the one added first, and asking for the base type
    // matches as well.
    API::AddService(log);
    API::AddService(log);
    API::AddService(std::make_shared<ServiceLogEvent>());
    EXPECT_EQ(API::services().size(), 2u);
    EXPECT_EQ(API::Get<ServiceLogEvent>(), log.get());
    EXPECT_EQ(API::Get<ServiceTracking>(), nullptr);
    EXPECT_NE(API::Get<BaseModule>(), nullptr);
}

TEST_F(APITest, InfoIsLoadedOnDemandAndAMissingOneIsLoggedEachTime) {
    {
        LogCapture cap;
        EXPECT_EQ(API::Info(), nullptr);
        EXPECT_EQ(API::Info(), nullptr);
        EXPECT_EQ(cap.Count("[VORN] Info not found"), 2);
    }
    // The file appears after two failed loads and is still read, so a miss is not remembered.
    content().Write("resources/Android_Info.json", "not json");
    {
        LogCapture cap;
        EXPECT_EQ(API::Info(), nullptr);
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "Info is not a JSON object"));
    }
    API::SetInfo(nlohmann::json());  // null: ignored
    EXPECT_EQ(API::Info(), nullptr);
    API::SetInfo({{"SDKMax", "k"}});
    ASSERT_NE(API::Info(), nullptr);
    EXPECT_EQ((*API::Info())["SDKMax"], "k");
}

TEST_F(APITest, TheBuildInfoHoldsEveryKeyTheAdaptersRead) {
    UseBuildResource("Android_Info");
    const nlohmann::json* info = API::Info();
    ASSERT_NE(info, nullptr);
    for (const char* key :
         {"SDKMax", "AppOpen", "Banner", "Interstitial", "Rewarded", "AppsflyerDevKey", "AppsflyerAppId"}) {
        SCOPED_TRACE(key);
        // Must stop the test when a key is missing, since operator[] on a const JSON object
        // requires the key to exist.
        ASSERT_TRUE(info->contains(key));
        EXPECT_TRUE((*info)[key].is_string());
        EXPECT_FALSE((*info)[key].get<std::string>().empty());
    }
}

}  // namespace
}  // namespace vorn
