/*
 * Checks a calendar date and time with millisecond precision: its fields, its text form and strict
 * parsing, arithmetic, and the clamping of values outside years 1 to 9999. Most cases compare
 * whole DateTime values, so a wrong carry in any field shows up. The current time comes from a
 * process-wide override when one is set, which the last test sets and must clear again.
 */
#include "engine/text/DateTime.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(DateTime, FieldsAndDefaultText) {
    const DateTime t(2024, 3, 7, 9, 5, 3, 250);
    EXPECT_EQ(t.year(), 2024);
    EXPECT_EQ(t.month(), 3);
    EXPECT_EQ(t.day(), 7);
    EXPECT_EQ(t.hour(), 9);
    EXPECT_EQ(t.minute(), 5);
    EXPECT_EQ(t.second(), 3);
    EXPECT_EQ(t.millisecond(), 250);
    // Days of the week count from Sunday as 0.
    EXPECT_EQ(t.dayOfWeek(), 4);  // Thursday
    // 67: February has 29 days in 2024.
    EXPECT_EQ(t.dayOfYear(), 31 + 29 + 7);
    EXPECT_EQ(t.ToString(), "03/07/2024 09:05:03");
    // The quotes around the T are part of the result: this pattern copies them as they stand and
    // does not treat them as quoting.
    EXPECT_EQ(t.ToString("yyyy-MM-dd'T'HH:mm:ss.fff"), "2024-03-07'T'09:05:03.250");
    EXPECT_EQ(t.Date(), DateTime(2024, 3, 7));
    EXPECT_EQ(DateTime().ToString(), "01/01/0001 00:00:00");
    EXPECT_EQ(DateTime(1970, 1, 1).dayOfWeek(), 4);
}

TEST(DateTime, FormatParseRoundTrip) {
    const DateTime cases[] = {
        DateTime(2024, 2, 29, 23, 59, 59),  DateTime(1, 1, 1),
        DateTime(9999, 12, 31, 23, 59, 59), DateTime(2000, 1, 1, 12, 0, 0),
        DateTime(1999, 12, 31, 0, 0, 1),
    };
    // The default text carries no milliseconds, so the cases use whole seconds; otherwise the
    // first comparison would fail.
    for (const DateTime& t : cases) {
        DateTime back;
        ASSERT_TRUE(DateTime::TryParse(t.ToString(), back)) << t;
        EXPECT_EQ(back, t);
        // With no separators the parser can only go by the width of each field: four digits for
        // the year, two for each of the next five and three for milliseconds.
        ASSERT_TRUE(DateTime::TryParse(t.ToString("yyyyMMddHHmmssfff"), "yyyyMMddHHmmssfff", back)) << t;
        EXPECT_EQ(back, t);
    }
    DateTime withMs;
    ASSERT_TRUE(DateTime::TryParse("2024-03-07 09:05:03.250", "yyyy-MM-dd HH:mm:ss.fff", withMs));
    EXPECT_EQ(withMs, DateTime(2024, 3, 7, 9, 5, 3, 250));
}

TEST(DateTime, ParseRejectsBadText) {
    const char* bad[] = {
        "13/01/2024 00:00:00",  // month 13
        "00/10/2024 00:00:00",  // month 0
        "02/30/2024 00:00:00",  // no such day
        "02/29/2023 00:00:00",  // not a leap year
        "01/32/2024 00:00:00",  "01/00/2024 00:00:00",
        "01/01/0000 00:00:00",  // year 0
        "01/01/2024 24:00:00",  "01/01/2024 00:60:00",  "01/01/2024 00:00:60",
        "1/01/2024 00:00:00",  // wrong width
        "01/01/24 00:00:00",
        "01/01/2024 00:00:00x",  // trailing junk
        "01/01/2024 00:00:00 ", " 01/01/2024 00:00:00",
        "01/01/2024 00:00",     // too short
        "01-01-2024 00:00:00",  // wrong separator
        "01/01/2024 00:00:0a",  "+1/01/2024 00:00:00",  "",
    };
    for (const char* text : bad) {
        // The preset date shows that a failed parse leaves the output as it was.
        DateTime out(2000, 1, 1);
        EXPECT_FALSE(DateTime::TryParse(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, DateTime(2000, 1, 1)) << '"' << text << '"';
    }
}

TEST(DateTime, ArithmeticAcrossBoundaries) {
    struct Case {
        DateTime start;
        double seconds;
        DateTime expected;
    };
    // 86400 seconds is one day, so the same step from 28 February lands on the 29th in 2024 and on
    // 1 March in 2023. 1e12 seconds is over 31,000 years, far past either end of the range.
    const Case cases[] = {
        {DateTime(2023, 12, 31, 23, 59, 59), 1, DateTime(2024, 1, 1)},
        {DateTime(2024, 2, 28, 12), 86400, DateTime(2024, 2, 29, 12)},
        {DateTime(2023, 2, 28, 12), 86400, DateTime(2023, 3, 1, 12)},
        {DateTime(2024, 3, 1), -1, DateTime(2024, 2, 29, 23, 59, 59)},
        {DateTime(2024, 1, 1), 0.5, DateTime(2024, 1, 1, 0, 0, 0, 500)},
        {DateTime(2024, 1, 1), 1e12, DateTime(9999, 12, 31, 23, 59, 59, 999)},  // clamped
        {DateTime(2024, 1, 1), -1e12, DateTime(1, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.start.AddSeconds(c.seconds), c.expected) << c.start << " + " << c.seconds;

    const DateTime a(2024, 1, 1), b = a.AddDays(1.5);
    EXPECT_EQ(b, DateTime(2024, 1, 2, 12));
    // Subtracting dates gives seconds: 1.5 * 86400 = 129600.
    EXPECT_DOUBLE_EQ(b - a, 129600.0);
    EXPECT_DOUBLE_EQ(a.TotalSecondsSince(b), -129600.0);
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.AddHours(2).AddMinutes(30), DateTime(2024, 1, 1, 2, 30));
    // 10957 days after the start of 1970, times 86400.
    EXPECT_EQ(DateTime(2000, 1, 1).ToUnixSeconds(), 946684800);
    EXPECT_EQ(DateTime::FromUnixSeconds(0), DateTime(1970, 1, 1));
    EXPECT_EQ(DateTime::FromUnixSeconds(-1), DateTime(1969, 12, 31, 23, 59, 59));
}

TEST(DateTime, ValidationAndClamping) {
    EXPECT_TRUE(DateTime::Valid(2024, 2, 29));
    // Century years are leap years only when 400 divides them: 2000 is, 2100 is not.
    EXPECT_FALSE(DateTime::Valid(2100, 2, 29));
    EXPECT_TRUE(DateTime::Valid(2000, 2, 29));
    EXPECT_FALSE(DateTime::Valid(2024, 4, 31));
    EXPECT_EQ(DateTime::DaysInMonth(2024, 13), 0);
    EXPECT_EQ(DateTime(2023, 2, 31), DateTime(2023, 2, 28));  // out-of-range fields clamp
    // Each field is clamped by itself with no carry: month 14 becomes 12, hour 25 becomes 23, and
    // 61 becomes 59. The day limit depends on the year and month, as the line above shows.
    EXPECT_EQ(DateTime(2024, 14, 1, 25, 61, 61), DateTime(2024, 12, 1, 23, 59, 59));
}

TEST(DateTime, NowCanBeFrozen) {
    const DateTime frozen(2024, 6, 1, 8, 30);
    DateTime::SetNowOverride(frozen);
    EXPECT_EQ(DateTime::Now(), frozen);
    EXPECT_EQ(DateTime::UtcNow(), frozen);
    EXPECT_EQ(DateTime::Today(), DateTime(2024, 6, 1));
    // The override outlives the test, so it is cleared here; later tests would otherwise read the
    // frozen time.
    DateTime::SetNowOverride(std::nullopt);
    EXPECT_GE(DateTime::Now().year(), 2024);
    EXPECT_GE(DateTime::UtcNow().year(), 2024);
}

}  // namespace
}  // namespace vorn
