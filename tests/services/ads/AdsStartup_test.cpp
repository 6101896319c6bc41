// The ads adapter's start-up hook against the service locator.
#include <gtest/gtest.h>

#include "services/ServicesFixture.h"
#include "services/ads/AppLovinAdsService.h"

namespace vorn::test {
namespace {

class AdsStartupTest : public ServicesTest {};

TEST_F(AdsStartupTest, WithoutTheLocatorsServiceNoAdapterIsMade) {
    LogCapture cap;
    EXPECT_EQ(AppLovinAdsService::InitAppLovin(), nullptr);
    EXPECT_EQ(ServiceAds::adsService(), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "the ads service is not registered"));
}

TEST_F(AdsStartupTest, TheAdapterServesTheLocatorsAdsService) {
    UseBuildResource("Android_Info");
    API::Init();
    auto adapter = AppLovinAdsService::InitAppLovin();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(ServiceAds::adsService(), adapter.get());
    EXPECT_FALSE(adapter->Config.SdkKey.empty());
    Frames(120);
    EXPECT_TRUE(adapter->isReady);
    EXPECT_TRUE(API::Get<ServiceAds>()->IsReady);
    API::Reset();  // the service goes, and its adapter with it
    EXPECT_EQ(ServiceAds::adsService(), nullptr);
}

}  // namespace
}  // namespace vorn::test
