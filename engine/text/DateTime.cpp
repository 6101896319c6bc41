/*
 * Keeps a moment as one count of milliseconds since 0001-01-01 and converts it to and from
 * calendar fields, Unix seconds and text. std::chrono does the calendar arithmetic on days counted
 * from 1970, which kUnixEpochDays shifts to year 1. Split turns the count back into fields for the
 * date getters and ToString. The private constructor checks nothing, so AddMilliseconds and
 * FromTotalMilliseconds clamp to 0..kMaxMs first. ToString and TryParse walk their pattern with
 * the same token table.
 */
#include "engine/text/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <ostream>

namespace vorn {

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerDay = 86400 * kMsPerSecond;

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 719162;
// Milliseconds from 0001-01-01 to the last millisecond of 9999-12-31.
constexpr int64_t kMaxMs = 3652059 * kMsPerDay - 1;

// Built on first use, so it also works when called during static initialisation. An empty optional
// means the real clock is read.
std::optional<DateTime>& NowOverride() {
    static std::optional<DateTime> value;
    return value;
}

// Rounds down where C++ division truncates toward zero: FloorDiv(-1, 1000) is 0 - 1 = -1. Moments
// before 1970 need this.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 0001-01-01 of a valid date.
int64_t DaysFromCivil(int y, int m, int d) {
    using namespace std::chrono;
    // Expects a real date; callers clamp or validate first. For 1970-01-01 chrono counts 0 days
    // and the result is 719162.
    const sys_days days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
    return days.time_since_epoch().count() + kUnixEpochDays;
}

std::chrono::year_month_day CivilFromDays(int64_t days) {
    using namespace std::chrono;
    return year_month_day{sys_days{std::chrono::days{days - kUnixEpochDays}}};
}

// The defaults form a valid date, so parsing with a pattern such as "HH:mm" succeeds and lands on
// 0001-01-01.
struct Fields {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
};

// Takes off whole days, then hours, minutes and seconds from what remains. For example 90061001 ms
// is 1 day, 1 h, 1 min, 1 s and 1 ms, giving 0001-01-02 01:01:01.001.
Fields Split(int64_t ms) {
    const int64_t days = FloorDiv(ms, kMsPerDay);
    int64_t rest = ms - days * kMsPerDay;
    const auto ymd = CivilFromDays(days);
    Fields f;
    f.year = static_cast<int>(ymd.year());
    f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    f.hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    f.minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    f.second = static_cast<int>(rest / 1000);
    f.ms = static_cast<int>(rest % 1000);
    return f;
}

int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

DateTime FromTm(const std::tm& tm, int ms) {
    // std::tm counts years from 1900 and months from 0, and may report second 60 for a leap
    // second, which is held at 59.
    return DateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                    tm.tm_sec > 59 ? 59 : tm.tm_sec, ms);
}

// Pads with zeros but never cuts: 7 at width 3 becomes "007", while a longer value keeps all its
// digits.
void AppendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    out += digits;
}

// Pattern tokens, longest first.
struct PatternToken {
    std::string_view text;
    int width;
};
// No two tokens share a first letter, counting case, so ToString and TryParse can switch on
// text[0] alone. A new token has to keep that true.
constexpr PatternToken kTokens[] = {{"yyyy", 4}, {"fff", 3}, {"MM", 2}, {"dd", 2},
                                    {"HH", 2},   {"mm", 2},  {"ss", 2}};

// Null means the character at i is a literal. Matching runs left to right, so "ddd" is the token
// dd followed by a plain d.
const PatternToken* TokenAt(std::string_view pattern, size_t i) {
    for (const PatternToken& t : kTokens) {
        if (pattern.substr(i).starts_with(t.text)) return &t;
    }
    return nullptr;
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    year = ClampInt(year, 1, 9999);
    month = ClampInt(month, 1, 12);
    // Year and month must be clamped before this, because they set the last day: 2023-02-31
    // becomes 2023-02-28.
    day = ClampInt(day, 1, DaysInMonth(year, month));
    hour = ClampInt(hour, 0, 23);
    minute = ClampInt(minute, 0, 59);
    second = ClampInt(second, 0, 59);
    millisecond = ClampInt(millisecond, 0, 999);
    ms_ = DaysFromCivil(year, month, day) * kMsPerDay + hour * 3600000LL + minute * 60000LL +
          second * 1000LL + millisecond;
}

bool DateTime::Valid(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999;
}

bool DateTime::IsLeapYear(int year) {
    // 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::Now() {
    if (NowOverride()) return *NowOverride();
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Taken from the same reading as t, so the seconds and milliseconds belong together.
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return FromTm(tm, ms < 0 ? 0 : ms);
}

DateTime DateTime::UtcNow() {
    if (NowOverride()) return *NowOverride();
    const auto now = std::chrono::system_clock::now();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // The system clock already counts from 1970 in UTC, so shifting the epoch is enough.
    return DateTime(ms + kUnixEpochDays * kMsPerDay);
}

void DateTime::SetNowOverride(std::optional<DateTime> now) {
    NowOverride() = now;
}

int DateTime::year() const {
    return Split(ms_).year;
}
int DateTime::month() const {
    return Split(ms_).month;
}
int DateTime::day() const {
    return Split(ms_).day;
}
int DateTime::hour() const {
    // The time of day needs no calendar, only remainders, which relies on ms_ not being negative.
    return static_cast<int>((ms_ % kMsPerDay) / 3600000);
}
int DateTime::minute() const {
    return static_cast<int>((ms_ % 3600000) / 60000);
}
int DateTime::second() const {
    return static_cast<int>((ms_ % 60000) / 1000);
}
int DateTime::millisecond() const {
    return static_cast<int>(ms_ % 1000);
}

// Day 0 gives 1, Monday. 1970-01-01 is day 719162, and 719163 % 7 = 4, a Thursday.
int DateTime::dayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((FloorDiv(ms_, kMsPerDay) + 1) % 7);
}

int DateTime::dayOfYear() const {
    const Fields f = Split(ms_);
    // Days since 1 January, plus one: 1 February gives 31 + 1 = 32.
    return static_cast<int>(FloorDiv(ms_, kMsPerDay) - DaysFromCivil(f.year, 1, 1)) + 1;
}

DateTime DateTime::Date() const {
    return DateTime(FloorDiv(ms_, kMsPerDay) * kMsPerDay);
}

DateTime DateTime::AddMilliseconds(double ms) const {
    // NaN would slip past both range tests below and reach the cast.
    if (std::isnan(ms)) return *this;
    // The sum is made in double so that huge or infinite steps can be compared with the limits
    // before the cast, which is undefined for values outside int64_t. Counts up to kMaxMs are
    // exact in a double.
    const double target = static_cast<double>(ms_) + std::round(ms);
    if (target <= 0.0) return DateTime(int64_t{0});
    if (target >= static_cast<double>(kMaxMs)) return DateTime(kMaxMs);
    return DateTime(static_cast<int64_t>(target));
}

DateTime DateTime::FromTotalMilliseconds(int64_t ms) {
    return DateTime(ms < 0 ? 0 : (ms > kMaxMs ? kMaxMs : ms));
}

int64_t DateTime::ToUnixSeconds() const {
    // Half a second before 1970 gives -1, not 0.
    return FloorDiv(ms_ - kUnixEpochDays * kMsPerDay, kMsPerSecond);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
    const int64_t limit = kMaxMs / kMsPerSecond;
    // These bounds keep the multiplication below from overflowing. The upper one is loose, as it
    // counts from year 1; FromTotalMilliseconds sets the exact end.
    if (seconds < -kUnixEpochDays * 86400) seconds = -kUnixEpochDays * 86400;
    if (seconds > limit) seconds = limit;
    return FromTotalMilliseconds(seconds * kMsPerSecond + kUnixEpochDays * kMsPerDay);
}

// There is no quoting, so token letters inside ordinary words are replaced too: "address" contains
// dd and ss.
std::string DateTime::ToString(std::string_view pattern) const {
    const Fields f = Split(ms_);
    std::string out;
    out.reserve(pattern.size() + 4);
    for (size_t i = 0; i < pattern.size();) {
        const PatternToken* t = TokenAt(pattern, i);
        if (!t) {
            out += pattern[i++];
            continue;
        }
        int value = 0;
        switch (t->text[0]) {
            case 'y':
                value = f.year;
                break;
            case 'f':
                value = f.ms;
                break;
            case 'M':
                value = f.month;
                break;
            case 'd':
                value = f.day;
                break;
            case 'H':
                value = f.hour;
                break;
            case 'm':
                value = f.minute;
                break;
            case 's':
                value = f.second;
                break;
        }
        AppendPadded(out, value, t->width);
        i += t->text.size();
    }
    return out;
}

bool DateTime::TryParse(std::string_view text, std::string_view pattern, DateTime& out) {
    // Values gather here and out is assigned only at the end, so a failed parse leaves it
    // unchanged.
    Fields f;
    size_t pos = 0;
    for (size_t i = 0; i < pattern.size();) {
        const PatternToken* t = TokenAt(pattern, i);
        if (!t) {
            if (pos >= text.size() || text[pos] != pattern[i]) return false;
            ++pos;
            ++i;
            continue;
        }
        // Guards the digit loop, which reads exactly width characters; "7" for dd therefore fails.
        if (pos + t->width > text.size()) return false;
        int value = 0;
        for (int k = 0; k < t->width; ++k) {
            const char c = text[pos + k];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        switch (t->text[0]) {
            case 'y':
                f.year = value;
                break;
            case 'f':
                f.ms = value;
                break;
            case 'M':
                f.month = value;
                break;
            case 'd':
                f.day = value;
                break;
            case 'H':
                f.hour = value;
                break;
            case 'm':
                f.minute = value;
                break;
            case 's':
                f.second = value;
                break;
        }
        pos += t->width;
        i += t->text.size();
    }
    if (pos != text.size()) return false;
    // Must precede the constructor, which would quietly clamp 30 February to a real day.
    if (!Valid(f.year, f.month, f.day, f.hour, f.minute, f.second, f.ms)) return false;
    out = DateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.ms);
    return true;
}

std::ostream& operator<<(std::ostream& os, const DateTime& t) {
    // Largest unit first and zero-padded, so the text sorts in time order.
    return os << t.ToString("yyyy-MM-dd HH:mm:ss.fff");
}

}  // namespace vorn
