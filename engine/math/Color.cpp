/*
 * Blends colours and converts them to and from text. Parsing gathers four bytes, from a name table
 * or from hex digits, and turns them into a float Color at the end. Writing hex goes the other way
 * through Color32, which clamps and rounds, so values outside 0..1 do not survive a round trip.
 */
#include "engine/math/Color.h"

#include <array>
#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/text/Format.h"

namespace vorn {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t) {
    // Keeping t in 0..1 keeps the mix between the two bytes, so the cast back to uint8_t cannot go
    // out of range.
    t = Mathf::Clamp01(t);
    auto mix = [t](uint8_t x, uint8_t y) {
        // The cast drops the fraction: halfway between 0 and 255 is 127.5, which becomes 127.
        return static_cast<uint8_t>(static_cast<float>(x) +
                                    (static_cast<float>(y) - static_cast<float>(x)) * t);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

namespace {

// Returns 0 to 15, or -1 for a character that is not a hex digit, which the parser takes as
// failure.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Table entries give three bytes and leave alpha at its default of 255, so named colours are
// opaque.
struct NamedColor {
    std::string_view name;
    Color32 value;
};

// The colour names rich text understands.
constexpr std::array<NamedColor, 23> kNames{{
    {"aqua", {0x00, 0xff, 0xff}},    {"black", {0x00, 0x00, 0x00}},     {"blue", {0x00, 0x00, 0xff}},
    {"brown", {0xa5, 0x2a, 0x2a}},   {"cyan", {0x00, 0xff, 0xff}},      {"darkblue", {0x00, 0x00, 0xa0}},
    {"fuchsia", {0xff, 0x00, 0xff}}, {"green", {0x00, 0x80, 0x00}},     {"grey", {0x80, 0x80, 0x80}},
    {"gray", {0x80, 0x80, 0x80}},    {"lightblue", {0xad, 0xd8, 0xe6}}, {"lime", {0x00, 0xff, 0x00}},
    {"magenta", {0xff, 0x00, 0xff}}, {"maroon", {0x80, 0x00, 0x00}},    {"navy", {0x00, 0x00, 0x80}},
    {"olive", {0x80, 0x80, 0x00}},   {"orange", {0xff, 0xa5, 0x00}},    {"purple", {0x80, 0x00, 0x80}},
    {"red", {0xff, 0x00, 0x00}},     {"silver", {0xc0, 0xc0, 0xc0}},    {"teal", {0x00, 0x80, 0x80}},
    {"white", {0xff, 0xff, 0xff}},   {"yellow", {0xff, 0xff, 0x00}},
}};

// Writes two digits, high half first, so 10 becomes "0A" and the width stays fixed.
void AppendHex(std::string& out, uint8_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
}

}  // namespace

bool Color::TryParseHtml(std::string_view text, Color& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        for (const NamedColor& n : kNames) {
            if (EqualsIgnoreCase(n.name, text)) {
                out = Color(n.value);
                return true;
            }
        }
        return false;
    }
    const std::string_view hex = text.substr(1);
    // Alpha starts at 255 and stays so when the text has three or six digits.
    uint8_t ch[4] = {0, 0, 0, 255};
    if (hex.size() == 3 || hex.size() == 4) {  // #RGB, #RGBA: each digit doubled
        for (size_t i = 0; i < hex.size(); ++i) {
            const int v = HexValue(hex[i]);
            if (v < 0) return false;
            // v * 17 equals v * 16 + v, the digit written twice: 8 gives 136 (0x88) and F gives
            // 255.
            ch[i] = static_cast<uint8_t>(v * 17);
        }
    } else if (hex.size() == 6 || hex.size() == 8) {
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
            if (hi < 0 || lo < 0) return false;
            // Two digits make one byte, so i / 2 picks the channel: "80" at i = 2 puts 128 into
            // green.
            ch[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
    } else {
        // Other lengths fail, including a lone "#".
        return false;
    }
    // out is written after the last digit has passed, so a bad digit late in the text leaves it
    // unchanged.
    out = Color(Color32(ch[0], ch[1], ch[2], ch[3]));
    return true;
}

std::string Color::ToHtmlStringRGB(const Color& c) {
    // The conversion clamps and rounds: 0.5 becomes 128 and prints as "80", while 1.5 prints as
    // "FF".
    const Color32 b(c);
    std::string s;
    AppendHex(s, b.r);
    AppendHex(s, b.g);
    AppendHex(s, b.b);
    return s;
}

std::string Color::ToHtmlStringRGBA(const Color& c) {
    std::string s = ToHtmlStringRGB(c);
    AppendHex(s, Color32(c).a);
    return s;
}

// Prints the stored floats without clamping, unlike the hex forms.
std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << "RGBA(" << FormatFloat(c.r) << ", " << FormatFloat(c.g) << ", " << FormatFloat(c.b) << ", "
              << FormatFloat(c.a) << ')';
}

std::ostream& operator<<(std::ostream& os, const Color32& c) {
    // The int casts matter: a stream would print uint8_t values as characters.
    return os << "RGBA(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}

}  // namespace vorn
