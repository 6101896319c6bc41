// DateTime: a calendar date and wall-clock time to the millisecond, years 1..9999, without a time
// zone of its own (Now() gives local time, UtcNow() UTC). Text form is independent of the locale.
//   DateTime t = DateTime::Now().AddDays(1);
//   std::string s = t.ToString();                              // "MM/dd/yyyy HH:mm:ss"
//   DateTime back;  DateTime::TryParse(s, DateTime::kDefaultPattern, back);
//   double waited = DateTime::Now() - start;                    // seconds
// Pattern tokens: yyyy (4-digit year), MM, dd, HH (00-23), mm, ss (two digits each), fff
// (milliseconds, three digits). Any other character stands for itself. TryParse wants exactly
// those digit counts and literals, the whole text and no more, and a real calendar date.
// Tests freeze the clock with SetNowOverride(t): Now() and UtcNow() then both return t.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

class DateTime {
public:
    static constexpr std::string_view kDefaultPattern = "MM/dd/yyyy HH:mm:ss";

    DateTime() = default;  // 0001-01-01 00:00:00.000
    // Out-of-range fields are clamped into a valid date and time (Valid() tells beforehand).
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    static bool Valid(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0);

    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today() { return Now().Date(); }
    static void SetNowOverride(std::optional<DateTime> now);

    int year() const;
    int month() const;  // 1..12
    int day() const;    // 1..31
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int dayOfWeek() const;  // 0 = Sunday .. 6 = Saturday
    int dayOfYear() const;  // 1..366
    DateTime Date() const;  // same day at midnight

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);  // 0 for a bad month

    // Results outside years 1..9999 are clamped to the ends of that range.
    DateTime AddMilliseconds(double ms) const;
    DateTime AddSeconds(double s) const { return AddMilliseconds(s * 1000.0); }
    DateTime AddMinutes(double m) const { return AddMilliseconds(m * 60000.0); }
    DateTime AddHours(double h) const { return AddMilliseconds(h * 3600000.0); }
    DateTime AddDays(double d) const { return AddMilliseconds(d * 86400000.0); }

    // Seconds from earlier to this (negative when earlier is later).
    double TotalSecondsSince(const DateTime& earlier) const { return (ms_ - earlier.ms_) / 1000.0; }
    // Milliseconds since 0001-01-01 00:00:00.
    int64_t totalMilliseconds() const { return ms_; }
    static DateTime FromTotalMilliseconds(int64_t ms);
    // Seconds since 1970-01-01 00:00:00 of the same clock (for a UTC value: Unix time).
    int64_t ToUnixSeconds() const;
    static DateTime FromUnixSeconds(int64_t seconds);

    std::string ToString(std::string_view pattern = kDefaultPattern) const;
    static bool TryParse(std::string_view text, std::string_view pattern, DateTime& out);
    static bool TryParse(std::string_view text, DateTime& out) {
        return TryParse(text, kDefaultPattern, out);
    }

    friend auto operator<=>(const DateTime&, const DateTime&) = default;
    friend bool operator==(const DateTime&, const DateTime&) = default;
    // Difference in seconds.
    friend double operator-(const DateTime& a, const DateTime& b) { return a.TotalSecondsSince(b); }

private:
    explicit DateTime(int64_t ms) : ms_(ms) {}
    int64_t ms_ = 0;
};

std::ostream& operator<<(std::ostream& os, const DateTime& t);

}  // namespace vorn
