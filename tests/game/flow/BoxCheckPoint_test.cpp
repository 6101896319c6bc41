/*
 * Checks when the rate popup is due and which settings texts are accepted. The settings are parsed
 * from JSON into an optional value, and the schedule function takes that value with the rated
 * flag, the number of showings so far and the checkpoint. The caller keeps the count of showings,
 * since the function only answers yes or no.
 */
#include "game/flow/BoxCheckPoint.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace vorn {
namespace {

TEST(PopupRateTest, TheRatePopupComesAtTheFirstCheckpointThenEveryIntervalUntilTheMaximum) {
    const auto s = PopupRateSetting::Parse(
        R"({"CheckpointShowPopup":3,"MaxShowPopup":2,"IntervalBetweenShowPopup":4,"IsShowPopup":true})");
    ASSERT_TRUE(s);
    // Walk checkpoints 2..12 as the game does, counting the showings.
    int shown = 0;
    std::vector<int> rateAt;
    // The next showing is due at 3 + shown * 4: first 3, then 7. At 11 two showings have been
    // made, which is the maximum.
    for (int k = 2; k <= 12; ++k)
        if (IsShowPopupRate(s, false, shown, k)) {
            rateAt.push_back(k);
            ++shown;
        }
    EXPECT_EQ(rateAt, (std::vector<int>{3, 7}));
    EXPECT_FALSE(IsShowPopupRate(s, true, 0, 3));  // rated: never
}

TEST(PopupRateTest, AnUnusableValueCountsAsAbsentWithOneLine) {
    const char* bad[] = {"not json", "[1,2]", R"({"CheckpointShowPopup":3,"MaxShowPopup":2,"IsShowPopup":true})",
                         R"({"CheckpointShowPopup":"3","MaxShowPopup":2,"IntervalBetweenShowPopup":4,"IsShowPopup":true})",
                         R"({"CheckpointShowPopup":3,"MaxShowPopup":2,"IntervalBetweenShowPopup":4,"IsShowPopup":1})",
                         R"({"CheckpointShowPopup":3,"MaxShowPopup":2,"IntervalBetweenShowPopup":99999999999,"IsShowPopup":true})"};
    for (const char* text : bad) {
        LogCapture cap;
        EXPECT_FALSE(PopupRateSetting::Parse(text)) << text;
        // The second parse of the same text must fail too, but without a second log line.
        EXPECT_FALSE(PopupRateSetting::Parse(text)) << text;
        EXPECT_EQ(cap.Count("PopupRate"), 1) << text;
    }
    EXPECT_FALSE(PopupRateSetting::Parse(""));
    EXPECT_FALSE(IsShowPopupRate(std::nullopt, false, 0, 3));
}

TEST(PopupRateTest, TheScheduleArithmeticDoesNotWrap) {
    // 2^31 - 1 checkpoints apart times two showings would wrap to a small number in 32 bits.
    PopupRateSetting s{1, 10, 2147483647, true};
    // 1 + 2 * 2147483647 is 4294967295, which 32 bits would turn into -1, the very checkpoint
    // asked for here. Two showings are below the maximum of 10, so only the arithmetic can give
    // the refusal.
    EXPECT_FALSE(IsShowPopupRate(s, false, 2, -1));
    EXPECT_FALSE(IsShowPopupRate(s, false, 2, 2147483647));
    EXPECT_TRUE(IsShowPopupRate(s, false, 0, 1));
}

}  // namespace
}  // namespace vorn
