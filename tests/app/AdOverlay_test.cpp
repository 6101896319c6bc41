// The ad stand-in on screen: a shown interstitial covers the game, counts down, offers its
// close button at the end and closes on a tap there; the banner shows at its width.
#include "app/AdOverlay.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "sdk/ads/AdsSdk.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

TEST(AdOverlayTest, FullScreenAdCountsDownAndClosesOnItsButton) {
    Screen::SetResolution(1920, 1080);
    Runtime rt;
    auto& s = sdk::ads::CurrentSettings();
    s.loadLatency = 0;
    s.adLength = 2;
    AdOverlay& overlay = AdOverlay::Install();
    bool started = false;
    sdk::ads::Initialize([&](const sdk::ads::SdkConfiguration&) { started = true; });
    rt.RunFrames(3, 1.0 / 60);
    ASSERT_TRUE(started);
    sdk::ads::Load(sdk::ads::AdFormat::Interstitial, "unit");
    rt.RunFrames(3, 1.0 / 60);
    ASSERT_TRUE(sdk::ads::IsReady(sdk::ads::AdFormat::Interstitial, "unit"));
    sdk::ads::Show(sdk::ads::AdFormat::Interstitial, "unit", "test");
    rt.RunFrames(3, 1.0 / 60);
    EXPECT_TRUE(Application::isSuspended());
    EXPECT_TRUE(overlay.fullScreen()->activeSelf());
    EXPECT_EQ(overlay.countdown()->text, "Closes in 2 s");
    rt.RunFrames(70, 1.0 / 60);  // the ad's own clock runs while the game stands still
    EXPECT_EQ(overlay.countdown()->text, "Closes in 1 s");
    ASSERT_TRUE(overlay.closeButton()->activeSelf());
    InputInjector::MouseMove({1920 - 95, 1080 - 95});
    InputInjector::MouseButton(0, true);
    rt.RunFrames(2, 1.0 / 60);
    InputInjector::MouseButton(0, false);
    rt.RunFrames(5, 1.0 / 60);
    EXPECT_FALSE(sdk::ads::CurrentFullScreenAd().has_value());
    EXPECT_FALSE(overlay.fullScreen()->activeSelf());
    EXPECT_FALSE(Application::isSuspended());
}

}  // namespace
}  // namespace vorn
