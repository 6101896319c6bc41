/*
 * Checks the HUD's number work without any scene: the clock text, the frame rate colour and the
 * averaging counter. The counter is driven by hand with running totals of frames and time, so each
 * accepted Update leaves one sample with a known rate, and GetAverageFps then reads back from the
 * newest.
 */
#include <gtest/gtest.h>

#include "game/ui/FPSUIGAME.h"
#include "game/ui/TimeText.h"

namespace vorn {
namespace {

// 3725 s is 1 h, 2 min and 5 s. The half-second cases show halves going to the even second (0.5 to
// 0, 1.5 to 2), negative time reads as zero, and hours may grow to three digits.
TEST(TimeText, MinutesAndSecondsUnderAnHourHoursFromAnHourOn) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},        {59, "00:59"},       {75, "01:15"},       {3599, "59:59"},
        {3600, "01:00:00"},  {3725, "01:02:05"},  {36000, "10:00:00"}, {360000, "100:00:00"},
        {0.5, "00:00"},      {1.5, "00:02"},      {-3, "00:00"},
    };
    for (const auto& [t, want] : cases) EXPECT_EQ(IntoTimeCountDownLimitedHours(t), want) << t;
}

TEST(FpsOverlay, ColourRunsFromRedAtZeroToGreenFromSixty) {
    // Green is the rate divided by 60 and capped at 1, red is the remainder: 30 gives 0.5 and 0.5,
    // 144 the same as 60.
    const struct {
        float fps;
        float r, g;
    } cases[] = {{0, 1, 0}, {30, 0.5f, 0.5f}, {60, 0, 1}, {144, 0, 1}};
    for (const auto& c : cases) {
        const Color col = FPSUIGAME::ColorFor(c.fps);
        EXPECT_FLOAT_EQ(col.r, c.r) << c.fps;
        EXPECT_FLOAT_EQ(col.g, c.g) << c.fps;
        EXPECT_FLOAT_EQ(col.b, 0);
        EXPECT_FLOAT_EQ(col.a, 1);
    }
}

TEST(FpsCounter, AveragesTheNewestSamplesUntilTheirLengthPassesTheWindow) {
    FPSCounterGame c;
    c.lastFrameCount = 0;
    c.lastTime = 0;
    EXPECT_EQ(c.GetAverageFps(1), 0) << "no sample yet";
    // Ten samples at 30 fps (3 frames per 0.1 s), then ten at 60 fps.
    long frames = 0;
    float now = 0;
    for (int i = 0; i < 10; ++i) c.Update(0.1f, frames += 3, now += 0.1f);
    EXPECT_NEAR(c.GetAverageFps(1), 30, 0.01);
    for (int i = 0; i < 10; ++i) c.Update(0.1f, frames += 6, now += 0.1f);
    // 0.1 s samples in floats: the window of 1 s is passed by the 10th or 11th sample.
    const float avg = c.GetAverageFps(1);
    // Ten samples at 60 average 60. If rounding lets in an eleventh, from the slower run, the
    // result is 63 frames in 1.1 s, about 57.3.
    EXPECT_GE(avg, 57);
    EXPECT_LE(avg, 60.01);
    EXPECT_NEAR(c.GetAverageFps(0.05f), 60, 0.01) << "the sample that crosses the window counts";
    // Below the sample length nothing is sampled.
    const int slot = c.index_;
    c.Update(0.05f, frames + 3, now + 0.05f);
    EXPECT_EQ(c.index_, slot);
}

TEST(FpsCounter, TheRingWrapsAtAHundredSamples) {
    FPSCounterGame c;
    c.lastFrameCount = 0;
    c.lastTime = 0;
    long frames = 0;
    float now = 0;
    for (int i = 0; i < 150; ++i) c.Update(0.1f, frames += 2, now += 0.1f);
    // 150 writes into 100 places leave the next index at 150 - 100 = 50.
    EXPECT_EQ(c.index_, 50);
    // 2 frames per 0.1 s is 20 fps. The window is far longer than all recorded time, so the number
    // of stored samples is what ends the averaging.
    EXPECT_NEAR(c.GetAverageFps(1000), 20, 0.05) << "at most 100 samples";
}

}  // namespace
}  // namespace vorn
