/*
 * Checks the helpers that keep bools, date-times, big integers and vectors as ordinary PlayerPrefs
 * entries. Some tests write through Prefs and read the raw entry to pin its stored form; others
 * plant raw entries and read them through Prefs to see which ones give the caller's default. The
 * fixture drops the shared PlayerPrefs state before and after each test.
 */
#include "framework/data/UtilitiesPlayerPrefs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace vorn {
namespace {

using Prefs = UtilitiesPlayerPrefs;

// Comparing bits tells -0.0 from 0.0, which == treats as equal.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

class UtilitiesPlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::AbandonForTest(); }
    void TearDown() override { PlayerPrefs::AbandonForTest(); }
};

TEST_F(UtilitiesPlayerPrefsTest, BoolIsTrueOnlyForExactlyOne) {
    Prefs::SetBool("b", true);
    EXPECT_EQ(PlayerPrefs::TryGetInt("b"), 1);
    Prefs::SetBool("b", false);
    EXPECT_EQ(PlayerPrefs::TryGetInt("b"), 0);

    struct Case {
        int stored;
        bool read;
    };
    // Both defaults must give the same answer, which shows that a stored 2 or -1 really reads as
    // false and does not fall back to the default.
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        PlayerPrefs::SetInt("b", c.stored);
        EXPECT_EQ(Prefs::GetBool("b", true), c.read) << c.stored;
        EXPECT_EQ(Prefs::GetBool("b", false), c.read) << c.stored;
    }
    // The text "1" is not an int entry, so GetBool treats it like an absent key and returns the
    // default.
    PlayerPrefs::SetString("s", "1");
    for (bool def : {true, false}) {
        EXPECT_EQ(Prefs::GetBool("absent", def), def);
        EXPECT_EQ(Prefs::GetBool("s", def), def);
    }
}

TEST_F(UtilitiesPlayerPrefsTest, DateTimeRoundTripsToTheSecond) {
    // The stored form ends at seconds, so the 750 milliseconds are lost. The leap day shows that
    // 02/29 is accepted in 2024.
    const DateTime t(2024, 2, 29, 23, 59, 58, 750);
    Prefs::SetDateTime("t", t);
    EXPECT_EQ(PlayerPrefs::GetString("t"), "02/29/2024 23:59:58");
    EXPECT_EQ(Prefs::GetDateTime("t"), DateTime(2024, 2, 29, 23, 59, 58));

    const DateTime def(2000, 1, 1);
    EXPECT_EQ(Prefs::GetDateTime("absent", def), def);
    // Besides empty text, these are year-first order, month 13, a 30th of February, a trailing
    // space and fields without leading zeros. The reader wants exactly the form SetDateTime
    // writes.
    for (const char* text : {"", "2024-02-29 23:59:58", "13/01/2024 00:00:00", "02/30/2023 00:00:00",
                             "02/29/2024 23:59:58 ", "2/9/2024 1:02:03"}) {
        SCOPED_TRACE(text);
        PlayerPrefs::SetString("t", text);
        LogCapture cap;
        EXPECT_EQ(Prefs::GetDateTime("t", def), def);
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "no valid date-time"));
    }
}

TEST_F(UtilitiesPlayerPrefsTest, BigIntsAreValidatedDecimalText) {
    struct Case {
        const char* text;
        const char* stored;  // nullptr: refused
    };
    // Accepted text is stored in one normal form: a plus sign and leading zeros go, and "-0"
    // becomes "0", so "-000120" is stored as "-120". The first case has 39 digits, too many for a
    // 64-bit integer, so the number is handled as text.
    const Case cases[] = {
        {"123456789012345678901234567890123456789", "123456789012345678901234567890123456789"},
        {"0", "0"},
        {"-0", "0"},
        {"+7", "7"},
        {"-000120", "-120"},
        {"", nullptr},
        {"-", nullptr},
        {"+-1", nullptr},
        {"1e5", nullptr},
        {" 1", nullptr},
        {"1 ", nullptr},
        {"1,000", nullptr},
        {"0x1F", nullptr},
        {"\xd9\xa3", nullptr},  // a non-ASCII digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A known earlier value shows that a refused SetBigInt leaves the entry as it was.
        PlayerPrefs::SetString("n", "unchanged");
        LogCapture cap;
        EXPECT_EQ(Prefs::SetBigInt("n", c.text), c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(PlayerPrefs::GetString("n"), c.stored);
            EXPECT_EQ(Prefs::GetBigInt("n"), c.stored);
        } else {
            EXPECT_TRUE(cap.Contains(LogLevel::Error, "is not a decimal integer"));
            EXPECT_EQ(PlayerPrefs::GetString("n"), "unchanged");
            // Writing around SetBigInt proves that GetBigInt validates too and does not rely on
            // the writer.
            PlayerPrefs::SetString("n", c.text);  // as if written by other code
            EXPECT_EQ(Prefs::GetBigInt("n", "-1"), "-1");
        }
    }
    // The smallest int64_t has no positive counterpart, so code that negated it before printing
    // the digits would overflow.
    Prefs::SetBigInt("n", std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Prefs::GetBigInt("n"), "-9223372036854775808");
    EXPECT_EQ(Prefs::GetBigInt("absent"), "0");
}

TEST_F(UtilitiesPlayerPrefsTest, VectorsRoundTripAsShortestText) {
    Prefs::SetVector3("v", {1.5f, -2.0f, 0.1f});
    // Each part is the shortest text that reads back as the same float: -2.0f gives "-2", and 0.1f
    // gives "0.1" without the digits of its binary rounding.
    EXPECT_EQ(PlayerPrefs::GetString("v"), "1.5:-2:0.1");
    Prefs::SetVector2("w", {0.25f, 100.0f});
    EXPECT_EQ(PlayerPrefs::GetString("w"), "0.25:100");

    constexpr float kInf = std::numeric_limits<float>::infinity();
    // These include the largest finite float, the smallest subnormal and both infinities, where
    // printing too few digits or a limited range would change the bits.
    const Vector3 values[] = {{0.1f, 0.0f, 3.4028235e38f}, {1e-45f, -1e-7f, 123456.79f}, {kInf, -kInf, 1.0f}};
    for (const Vector3& v : values) {
        Prefs::SetVector3("v", v);
        const Vector3 got = Prefs::GetVector3("v");
        EXPECT_EQ(Bits(got.x), Bits(v.x));
        EXPECT_EQ(Bits(got.y), Bits(v.y));
        EXPECT_EQ(Bits(got.z), Bits(v.z));
        Prefs::SetVector2("w", Vector2(v.x, v.y));
        const Vector2 got2 = Prefs::GetVector2("w");
        EXPECT_EQ(Bits(got2.x), Bits(v.x));
        EXPECT_EQ(Bits(got2.y), Bits(v.y));
    }
    Prefs::SetVector2("w", {std::numeric_limits<float>::quiet_NaN(), 1.0f});
    // For NaN only the kind of value is checked, not its bits.
    EXPECT_TRUE(std::isnan(Prefs::GetVector2("w").x));
}

TEST_F(UtilitiesPlayerPrefsTest, MalformedVectorTextGivesTheDefault) {
    struct Case {
        const char* text;
        bool validAsVector2;
    };
    // The number of parts must match the type exactly, so "1:2" is a Vector2 but no Vector3.
    // "1::3" and "1:2:" contain an empty part, and "1,5:2" uses a decimal comma.
    const Case cases[] = {{"", false},       {"1", false},     {"1:2", true},    {"1:2:3:4", false},
                          {"1::3", false},   {"a:b:c", false}, {"1,5:2", false}, {"1:2:", false},
                          {" 1:2:3", false}, {"1;2;3", false}};
    const Vector3 def3(7, 8, 9);
    const Vector2 def2(7, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlayerPrefs::SetString("v", c.text);
        const Vector3 got = Prefs::GetVector3("v", def3);
        // The default comes back whole: parts that did parse, such as the 1 and 2 of "1:2", are
        // not mixed into it.
        EXPECT_TRUE(got.x == 7 && got.y == 8 && got.z == 9);
        const Vector2 got2 = Prefs::GetVector2("v", def2);
        EXPECT_EQ(got2.x == 1 && got2.y == 2, c.validAsVector2);
        EXPECT_EQ(got2.x == 7 && got2.y == 8, !c.validAsVector2);
    }
    // A well-formed value under the same key is read, so the defaults above came from the text and
    // not from the key.
    PlayerPrefs::SetString("v", "1:2:3");
    EXPECT_EQ(Prefs::GetVector3("v", def3).z, 3.0f);
    PlayerPrefs::SetInt("i", 5);
    EXPECT_EQ(Prefs::GetVector3("i", def3).x, 7.0f);
}

}  // namespace
}  // namespace vorn
