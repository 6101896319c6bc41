/*
 * These tests fix how colours are parsed from text, converted between float and byte channels, and
 * combined. Float results are compared with a small tolerance, byte results exactly.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace {

// Compares per channel, so a failure names the channel and prints both colours.
void ExpectColorNear(const Color& a, const Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-6f) << a << " vs " << b;
    EXPECT_NEAR(a.g, b.g, 1e-6f) << a << " vs " << b;
    EXPECT_NEAR(a.b, b.b, 1e-6f) << a << " vs " << b;
    EXPECT_NEAR(a.a, b.a, 1e-6f) << a << " vs " << b;
}

TEST(Color, ParsesHtmlForms) {
    struct Case {
        const char* text;
        Color32 expected;
    };
    // Short forms repeat each digit, so the alpha 8 in #F008 becomes 0x88; a missing alpha means
    // 255. Names ignore case.
    const Case cases[] = {
        {"#FF0000", {255, 0, 0, 255}},      {"#ff000080", {255, 0, 0, 128}},
        {"#F00", {255, 0, 0, 255}},         {"#1a2B3c", {0x1a, 0x2b, 0x3c, 255}},
        {"#F008", {255, 0, 0, 0x88}},       {"red", {255, 0, 0, 255}},
        {"Red", {255, 0, 0, 255}},          {"lightblue", {0xad, 0xd8, 0xe6, 255}},
        {"darkblue", {0, 0, 0xa0, 255}},    {"orange", {0xff, 0xa5, 0, 255}},
        {"grey", {0x80, 0x80, 0x80, 255}},  {"yellow", {255, 255, 0, 255}},
        {"lime", {0, 255, 0, 255}},         {"green", {0, 0x80, 0, 255}},
        {"brown", {0xa5, 0x2a, 0x2a, 255}},
    };
    for (const Case& c : cases) {
        Color out;
        ASSERT_TRUE(Color::TryParseHtml(c.text, out)) << c.text;
        EXPECT_EQ(Color32(out), c.expected) << c.text;
    }
}

TEST(Color, RejectsMalformedTextAndKeepsTheOutput) {
    const char* bad[] = {"",       "#",           "#12345", "#1234567", "#GG0000",
                         "FF0000", "nosuchcolor", "red ",   "#12 456",  "##F00"};
    for (const char* text : bad) {
        // Magenta marks the output, so a parser that writes before it rejects the text is caught.
        Color out = Color::magenta;
        EXPECT_FALSE(Color::TryParseHtml(text, out)) << text;
        EXPECT_EQ(out, Color::magenta) << text;
    }
}

TEST(Color, ConversionsAndArithmetic) {
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(Color32(Color(1, 0.5f, 0, 1)), Color32(255, 128, 0, 255));
    EXPECT_EQ(Color32(Color(2, -1, 0.2f, 0)), Color32(255, 0, 51, 0));  // clamped
    ExpectColorNear(Color(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
    ExpectColorNear(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    ExpectColorNear(Color::Lerp(Color::black, Color::white, 3), Color::white);
    // Scaling and adding include alpha and do not clamp: here it drops to 0.5, and the sum below
    // reaches 2.
    ExpectColorNear(Color::red * 0.5f, Color(0.5f, 0, 0, 0.5f));
    ExpectColorNear(Color::red * Color::gray, Color(0.5f, 0, 0, 1));
    ExpectColorNear(Color::red + Color::blue, Color(1, 0, 1, 2));
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(200, 100, 50, 250), 0.5f),
              Color32(100, 50, 25, 125));
    EXPECT_EQ(Color(), Color(0, 0, 0, 1));
    EXPECT_EQ(Color::clear.a, 0);
    EXPECT_NEAR(Color::yellow.g, 0.92f, 0.005f);
    EXPECT_EQ(Color::ToHtmlStringRGB(Color(1, 0.5f, 0)), "FF8000");
    EXPECT_EQ(Color::ToHtmlStringRGBA(Color(1, 0.5f, 0, 0)), "FF800000");
    // Casting NaN to an integer is undefined in C++, so the conversion has to map it to 0 first.
    EXPECT_EQ(Color32(Color(std::nanf(""), 0, 0, 1)).r, 0);
}

}  // namespace
}  // namespace vorn
