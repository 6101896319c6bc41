/*
 * Each logging call runs under a LogCapture and is compared by level and full text, while the
 * extension helpers are called directly with literal values. The table tests run every row through
 * the same checks and label failures with the row's text or input. No state passes from one test
 * to the next here.
 */
#include "framework/core/Vorn.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "framework/core/VornExtensions.h"

namespace vorn {
namespace {

TEST(VornLogTest, LinesHaveTheFrameworkForms) {
    struct Case {
        std::function<void()> write;
        LogLevel level;
        std::string text;
    };
    const Case cases[] = {
        {[] { Vorn::Log("x"); }, LogLevel::Info, "[VORN] x"},
        {[] { Vorn::Log("x", "Ads"); }, LogLevel::Info, "[VORN] |Ads| x"},
        {[] { Vorn::Log(""); }, LogLevel::Info, "[VORN] "},
        {[] { Vorn::LogWarning("w"); }, LogLevel::Warning, "[VORN] w"},
        {[] { Vorn::LogError("e"); }, LogLevel::Error, "[VORN] e"},
        {[] { Vorn::LogStateInitialize("API"); }, LogLevel::Info, "[VORN] |API| Initialized!"},
    };
    // A fresh capture for each row keeps earlier output out, so a size of 1 proves that this call
    // wrote exactly one line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture cap;
        c.write();
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Lines()[0].level, c.level);
        EXPECT_EQ(cap.Lines()[0].text, c.text);
    }
    LogCapture cap;
    Vorn::LogColor("colour", Color::red);
    EXPECT_TRUE(cap.Lines().empty());
}

TEST(VornExtensionsTest, PlatformNamesAndEmptiness) {
    EXPECT_EQ(VornExtensions::ToPlatformName("Info"), "Android_Info");
    EXPECT_EQ(VornExtensions::ToPlatformName("RemoteConfig"), "Android_RemoteConfig");
    EXPECT_TRUE(VornExtensions::IsNullOrEmpty(std::string()));
    EXPECT_FALSE(VornExtensions::IsNullOrEmpty(std::string("a")));
    EXPECT_TRUE(VornExtensions::IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(VornExtensions::IsNullOrEmpty(0));
    EXPECT_FALSE(VornExtensions::IsNullOrEmpty(3));
    EXPECT_TRUE(VornExtensions::IsNullOrEmpty(Vector3{}));
    EXPECT_TRUE(VornExtensions::IsNullOrEmpty(std::vector<int>{}));
    // Emptiness of a list goes by its size: one element that is itself 0 still counts as content.
    EXPECT_FALSE(VornExtensions::IsNullOrEmpty(std::vector<int>{0}));
    int x = 0;
    // A pointer is judged by its address, so &x is not empty although x holds 0.
    EXPECT_FALSE(VornExtensions::IsNullOrEmpty(&x));
    EXPECT_TRUE(VornExtensions::IsInBuildSetting());
}

TEST(VornExtensionsTest, VisibilityAndBorderIndicator) {
    const Vector2 screen{800, 600};
    EXPECT_TRUE(VornExtensions::IsTargetVisible({400, 300, 5}, screen));
    EXPECT_FALSE(VornExtensions::IsTargetVisible({400, 300, -5}, screen));
    // Points on the border count as outside, here x = 0 and below y = 600 on a screen 600 high.
    EXPECT_FALSE(VornExtensions::IsTargetVisible({0, 300, 5}, screen));
    EXPECT_FALSE(VornExtensions::IsTargetVisible({400, 600, 5}, screen));

    struct Case {
        Vector3 in;
        Vector3 out;
    };
    // The bounds are half extents, 50 short of the half screen, which puts the edges at x 50 and
    // 750 and y 50 and 550.
    const Vector3 centre{400, 300, 0}, bounds{350, 250, 0};
    // The offset from the centre is scaled until it meets the bounds. For the diagonal it is
    // (1000, 1000); y reaches 250 before x reaches 350, giving (400 + 250, 300 + 250). With
    // negative z the offset (1000, 0) is negated first, so x ends at 400 - 350 = 50.
    const Case cases[] = {
        {{1400, 300, 5}, {750, 300, 0}},   // right: on the right edge
        {{400, 2300, 5}, {400, 550, 0}},   // straight up: the top edge
        {{400, -1700, 5}, {400, 50, 0}},   // straight down: the bottom edge
        {{-600, 300, 5}, {50, 300, 0}},    // left
        {{1400, 300, -5}, {50, 300, 0}},   // behind: mirrored through the centre
        {{1400, 1300, 5}, {650, 550, 0}},  // diagonal: the top edge is hit first
    };
    for (const Case& c : cases) {
        Vector3 p = c.in;
        float angle = 0;
        VornExtensions::GetArrowIndicatorPositionAndAngle(p, angle, centre, bounds);
        EXPECT_NEAR(p.x, c.out.x, 1e-2) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(p.y, c.out.y, 1e-2) << c.in.x << "," << c.in.y;
    }
}

}  // namespace
}  // namespace vorn
