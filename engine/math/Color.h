// Color (float RGBA, 0..1) and Color32 (bytes), with the reference engine's named constants.
//   Color c;  if (Color::TryParseHtml("#FF8000", c)) ...;   Color d = Color::Lerp(c, Color::white, 0.5f);
// TryParseHtml accepts "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" and the rich-text colour names
// (case-insensitive): aqua black blue brown cyan darkblue fuchsia green grey (gray) lightblue lime
// magenta maroon navy olive orange purple red silver teal white yellow. Rich text uses it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace vorn {

struct Color32;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color(const Color32& c);
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float maxColorComponent() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }
    // Same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    static Color Lerp(const Color& a, const Color& b, float t);  // t clamped
    static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Leaves out unchanged and returns false for anything it does not recognise.
    static bool TryParseHtml(std::string_view text, Color& out);
    static std::string ToHtmlStringRGB(const Color& c);   // "RRGGBB", no '#'
    static std::string ToHtmlStringRGBA(const Color& c);  // "RRGGBBAA", no '#'

    static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;
};

constexpr Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(const Color& x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}
constexpr Color operator*(float s, const Color& x) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}
constexpr Color operator/(const Color& x, float s) {
    return {x.r / s, x.g / s, x.b / s, x.a / s};
}
// Approximate, as the reference engine compares colours like 4-vectors.
constexpr bool operator==(const Color& x, const Color& y) {
    return Vector4(x) == Vector4(y);
}
constexpr bool operator!=(const Color& x, const Color& y) {
    return !(x == y);
}
std::ostream& operator<<(std::ostream& os, const Color& c);

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel clamped to [0,1], times 255, rounded.
    constexpr Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    static Color32 Lerp(const Color32& a, const Color32& b, float t);  // t clamped

    static constexpr uint8_t ToByte(float v) {
        v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN gives 0
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
};

constexpr bool operator==(const Color32& x, const Color32& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(const Color32& x, const Color32& y) {
    return !(x == y);
}
std::ostream& operator<<(std::ostream& os, const Color32& c);

constexpr Color::Color(const Color32& c)
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::yellow{1, 0.921568632f, 0.0156862754f, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};

}  // namespace vorn
