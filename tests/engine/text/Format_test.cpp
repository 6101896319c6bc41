/*
 * Checks the conversion of numbers to text and back, composite formatting with numbered items, and
 * the string helpers. Floats are written in the shortest form that parses back to the same value,
 * and the tests feed the formatter's output to the parsers to prove it. Parsing takes the whole
 * text or fails and leaves the output alone. None of this may depend on the global locale, which
 * one test swaps for a comma-decimal one and has to put back before it ends.
 */
#include "engine/text/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace vorn {
namespace {

TEST(Format, FloatIsShortestRoundTrip) {
    struct Case {
        double value;
        // Picks the float or the double overload. The shortest text depends on the type: 0.1f
        // widened to double is no longer 0.1 and would need many more digits.
        bool asFloat;
        const char* text;
    };
    // The rows pin where exponents begin: 0.0001 is written out but 0.00001 becomes 1E-05, and a
    // 15-digit whole number is written out while 1e15 is not. Exponents have at least two digits,
    // and negative zero loses its sign.
    const Case cases[] = {
        {0.1, true, "0.1"},
        {1e-7, true, "1E-07"},
        {100.0, false, "100"},
        {1.5, false, "1.5"},
        {-2.25, false, "-2.25"},
        {0.0, false, "0"},
        {-0.0, false, "0"},
        {1e15, false, "1E+15"},
        {123456789012345.0, false, "123456789012345"},
        {0.0001, false, "0.0001"},
        {0.00001, false, "1E-05"},
        {0.1, false, "0.1"},
        {1.0 / 3.0, false, "0.3333333333333333"},
        {1.0f / 3.0f, true, "0.33333334"},
        {16777216.0, true, "16777216"},
        {1.25e-10, false, "1.25E-10"},
        {3.0e38, true, "3E+38"},
    };
    for (const Case& c : cases) {
        const std::string s = c.asFloat ? FormatFloat(static_cast<float>(c.value)) : FormatFloat(c.value);
        EXPECT_EQ(s, c.text) << c.value;
    }
    EXPECT_EQ(FormatFloat(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(FormatFloat(-std::numeric_limits<float>::infinity()), "-Infinity");

    // Includes the smallest and largest positive doubles, where a lost digit would turn into zero
    // or overflow. The comparison below is exact on purpose.
    const double doubles[] = {0.1,      1.0 / 3.0, 2.0 / 3.0 * 1e200, 5e-324, 1.7976931348623157e308,
                              -123.456, 1e-5};
    for (const double d : doubles) {
        double back = 0;
        ASSERT_TRUE(ParseDouble(FormatFloat(d), back)) << FormatFloat(d);
        EXPECT_EQ(back, d);
    }
    const float floats[] = {0.1f, 1.0f / 3.0f, 3.4028235e38f, 1.17549435e-38f, -7.5f, 0.3f};
    for (const float f : floats) {
        float back = 0;
        ASSERT_TRUE(ParseFloat(FormatFloat(f), back)) << FormatFloat(f);
        EXPECT_EQ(back, f);
    }
}

TEST(Format, FixedRoundsHalfAwayFromZero) {
    EXPECT_EQ(FormatFixed(2.5, 2), "2.50");
    EXPECT_EQ(FormatFixed(0.125, 2), "0.13");
    EXPECT_EQ(FormatFixed(-0.125, 2), "-0.13");
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. The expected 1.01 requires rounding the shortest decimal digits; 2.675f is the same
    // case for float.
    EXPECT_EQ(FormatFixed(1.005, 2), "1.01");
    EXPECT_EQ(FormatFixed(2.675f, 2), "2.68");
    // A negative value that rounds to zero loses its minus, while -0.5 below rounds to -1 and
    // keeps it.
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(FormatFixed(1234.5678, 0), "1235");
    EXPECT_EQ(FormatFixed(0.5, 0), "1");
    EXPECT_EQ(FormatFixed(-0.5, 0), "-1");
    EXPECT_EQ(FormatFixed(0.0, 3), "0.000");
    EXPECT_EQ(FormatFixed(9.999, 2), "10.00");
    EXPECT_EQ(FormatFixed(1e20, 1), "100000000000000000000.0");
    EXPECT_EQ(FormatFixed(0.04, 1), "0.0");
    EXPECT_EQ(FormatFixed(0.05, 1), "0.1");
    // A negative number of decimals counts as none.
    EXPECT_EQ(FormatFixed(3.0, -2), "3");
    EXPECT_EQ(FormatFixed(5, 2), "5.00");
    EXPECT_EQ(FormatFloat(12), "12");
}

TEST(Format, CustomNumberPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // A 0 always prints a digit and a # only a significant one, so 0 with "###" gives empty text.
    // A comma after the last digit place divides by 1000 (12345 gives 12), and % multiplies by 100
    // (0.256 gives 26%). Sections are positive, negative and zero. The negative one prints no
    // minus of its own, an empty one falls back to the first with a minus, and a value that rounds
    // to zero, such as -0.001 with one decimal, takes the zero section.
    const Case cases[] = {
        {5, "00", "05"},
        {123, "00", "123"},
        {0, "###", ""},
        {1234, "###", "1234"},
        {0, "0", "0"},
        {7, "0", "7"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.4, "0", "0"},
        {-0.4, "0", "0"},
        {2.25, "0.0", "2.3"},
        {-0.04, "0.0", "0.0"},
        {3, "0.0", "3.0"},
        {1.005, "0.00", "1.01"},
        {3, "0.00", "3.00"},
        {0.5, "#.##", ".5"},
        {1, "0.##", "1"},
        {1.234, "0.##", "1.23"},
        {1234567, "#,##0", "1,234,567"},
        {999, "#,##0", "999"},
        {0, "#,##0", "0"},
        {-1234, "#,##0", "-1,234"},
        {1234.5, "#,##0.00", "1,234.50"},
        {1000, "#,###", "1,000"},
        {12345, "0,", "12"},
        {0.256, "0%", "26%"},
        {7, "Score: 0", "Score: 7"},
        {5, "0'x'", "5x"},
        {5, "\\#0", "#5"},
        {-5, "0;(0)", "(5)"},
        {5, "0;(0)", "5"},
        {0, "0;(0);zero", "zero"},
        {-0.001, "0.0;(0.0);zero", "zero"},
        {-5, "0;;zero", "-5"},
        {1.5, "00.000", "01.500"},
        {123.456, "#", "123"},
        {0.5, ".00", ".50"},
        {12.5, ".0", "12.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " with " << c.pattern;

    EXPECT_EQ(FormatNumber(5, "00"), "05");  // integers format exactly
    // This is 2^53 + 1, which a double cannot hold, so the last digit survives only if integers
    // never pass through one.
    EXPECT_EQ(FormatNumber(int64_t{9007199254740993}, "#,##0"), "9,007,199,254,740,993");
    // The smallest int64 has no positive counterpart in the type, so simply negating it before
    // printing would overflow.
    EXPECT_EQ(FormatNumber(std::numeric_limits<int64_t>::min(), "0"), "-9223372036854775808");
    EXPECT_EQ(FormatNumber(0.1f, "0.00000000"), "0.10000000");  // float keeps 7 significant digits
    // An empty pattern means the default text, and NaN below ignores its pattern.
    EXPECT_EQ(FormatNumber(1.5, ""), "1.5");
    EXPECT_EQ(FormatNumber(std::nan(""), "0"), "NaN");
}

TEST(Format, CompositeFormatting) {
    EXPECT_EQ(Format("{0}_{1}_cp_{2}", {"spikes", 2, 5}), "spikes_2_cp_5");
    EXPECT_EQ(Format("{0:00}:{1:00}", {3, 7}), "03:07");
    EXPECT_EQ(Format("{0:0.0} s", {2.25f}), "2.3 s");
    EXPECT_EQ(Format("{0} {1} {2}", {0.1f, true, std::string("x")}), "0.1 True x");
    EXPECT_EQ(Format("{{0}} {0}", {1}), "{0} 1");
    // The three bad items are an index past the arguments, a name instead of a number and a brace
    // that is never closed.
    EXPECT_EQ(Format("{5} {x} {0", {1}), "{5} {x} {0");  // bad items stay as written
    // The number after the comma is a minimum width: positive aligns right, negative aligns left,
    // so 7 gets three spaces on one side or the other.
    EXPECT_EQ(Format("[{0,4}][{0,-4}]", {7}), "[   7][7   ]");
    EXPECT_EQ(Format("no items", {}), "no items");
}

TEST(Format, ParsingIsStrict) {
    struct FloatCase {
        const char* text;
        bool ok;
        double value;
    };
    const FloatCase floats[] = {
        {"1.5", true, 1.5},  {"+2", true, 2},        {"-3.25", true, -3.25}, {".5", true, 0.5},
        {"5.", true, 5},     {"1e3", true, 1000},    {"1E-2", true, 0.01},   {"0", true, 0},
        {"-0", true, 0},     {"", false, 0},         {" 1", false, 0},       {"1 ", false, 0},
        {"1,5", false, 0},   {"+-1", false, 0},      {"++1", false, 0},      {"inf", false, 0},
        {"nan", false, 0},   {"0x10", false, 0},     {"1.5f", false, 0},     {"1e", false, 0},
        {"1e999", false, 0}, {"abc", false, 0},      {"+", false, 0},        {"-", false, 0},
        {"1.2.3", false, 0}, {"Infinity", false, 0},
    };
    for (const FloatCase& c : floats) {
        // 42 is a marker that no row parses to, so a failed parse that wrote to its output would
        // be caught.
        double d = 42;
        EXPECT_EQ(ParseDouble(c.text, d), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(d, c.ok ? c.value : 42) << '"' << c.text << '"';
        float f = 42;
        EXPECT_EQ(ParseFloat(c.text, f), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(f, c.ok ? static_cast<float>(c.value) : 42.0f) << '"' << c.text << '"';
    }
    float f = 0;
    // The largest float is about 3.4e38, so this is a failure, not infinity; the same text fits a
    // double.
    EXPECT_FALSE(ParseFloat("1e39", f));  // out of float range
    double d = 0;
    EXPECT_TRUE(ParseDouble("1e39", d));

    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // Covers both ends of int and the first value past the top. The lowest is written as a
    // subtraction because 2147483648 on its own does not fit an int. The last row is an
    // Arabic-Indic digit one: only ASCII digits count.
    const IntCase ints[] = {
        {"42", true, 42},
        {"-7", true, -7},
        {"+3", true, 3},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"", false, 0},
        {"4.0", false, 0},
        {"2147483648", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"0x1A", false, 0},
        {"1e3", false, 0},
        {"+-1", false, 0},
        {"١", false, 0},
    };
    for (const IntCase& c : ints) {
        int v = 42;
        EXPECT_EQ(ParseInt(c.text, v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : 42) << '"' << c.text << '"';
    }
    int64_t big = 0;
    EXPECT_TRUE(ParseInt64("9223372036854775807", big));
    EXPECT_EQ(big, std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(ParseInt64("9223372036854775808", big));
}

// A numpunct with a comma decimal point, standing in for a user locale that has one.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(Format, IgnoresTheGlobalLocale) {
    // The locale takes ownership of the facet, so the bare new needs no delete. The setting is
    // global to the process.
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::ostringstream os;
    os << 1.5;
    EXPECT_EQ(os.str(), "1,5");  // the stand-in took effect
    EXPECT_EQ(FormatFloat(1.5), "1.5");
    EXPECT_EQ(FormatFixed(1.5, 1), "1.5");
    EXPECT_EQ(FormatNumber(1234.5, "#,##0.0"), "1,234.5");
    float f = 0;
    EXPECT_TRUE(ParseFloat("1.5", f));
    EXPECT_EQ(f, 1.5f);
    // Restores the decimal point for the tests that follow. A stream takes the global locale when
    // it is built, so the check needs a new one.
    UseClassicLocale();
    std::ostringstream after;
    after << 1.5;
    EXPECT_EQ(after.str(), "1.5");
}

TEST(Format, StringHelpers) {
    EXPECT_EQ(ToLower("AbC-\xC3\x84"), "abc-\xC3\x84");  // non-ASCII bytes pass through
    EXPECT_EQ(ToUpper("abc1"), "ABC1");
    EXPECT_TRUE(EqualsIgnoreCase("Player", "pLAYER"));
    // A shared beginning is not enough; the lengths must match too.
    EXPECT_FALSE(EqualsIgnoreCase("Player", "Players"));
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    EXPECT_EQ(TrimStart("  x "), "x ");
    EXPECT_EQ(TrimEnd("  x "), "  x");
    EXPECT_EQ(Trim("   "), "");

    struct SplitCase {
        const char* text;
        const char* sep;
        bool removeEmpty;
        std::vector<std::string> parts;
    };
    // Every separator makes one more part, so text that ends in one yields an empty last part.
    // Empty text gives one empty part, or none when empties are removed, and an empty separator
    // never splits.
    const SplitCase splits[] = {
        {"a,,b", ",", false, {"a", "", "b"}},
        {"a,,b", ",", true, {"a", "b"}},
        {"", ",", false, {""}},
        {"", ",", true, {}},
        {"a::b::", "::", false, {"a", "b", ""}},
        {"abc", "", false, {"abc"}},
        {",", ",", false, {"", ""}},
    };
    for (const SplitCase& c : splits)
        EXPECT_EQ(Split(c.text, std::string_view(c.sep), c.removeEmpty), c.parts) << c.text;
    EXPECT_EQ(Split("1;2;3", ';'), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(Join({}, ","), "");

    EXPECT_EQ(Replace("aaa", "a", "aa"), "aaaaaa");  // replaced text is not scanned again
    EXPECT_EQ(Replace("a-b-c", "-", ""), "abc");
    // An empty search text matches nothing, so the input comes back unchanged.
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("hello {name}", "{name}", "Vorn"), "hello Vorn");
    EXPECT_TRUE(StartsWith("Player(Clone)", "Player"));
    EXPECT_TRUE(EndsWith("Player(Clone)", "(Clone)"));
    // A suffix longer than the text is simply not a match.
    EXPECT_FALSE(EndsWith("x", "xx"));
    EXPECT_TRUE(Contains("abcdef", "cde"));
}

}  // namespace
}  // namespace vorn
