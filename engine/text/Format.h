// Locale-independent number formatting, parsing and ASCII string helpers. Nothing here reads the
// C or C++ locale: decimal point is always '.', group separator always ','.
//   FormatFloat(0.1f) == "0.1";   FormatNumber(5, "00") == "05";   FormatFixed(2.5, 2) == "2.50"
//   Format("{0}_{1}_cp_{2}", {"spikes", 2, 5}) == "spikes_2_cp_5"
//   float f;  if (!ParseFloat(text, f)) Log::Warning("not a number");
//
// FormatFloat: the shortest text that reads back to the same value. Plain notation when the
// decimal exponent is in (-5, 15), otherwise "1E-05" / "1E+15" style, as the reference runtime
// prints a double (0.0001 -> "0.0001", 0.00001 -> "1E-05"); -0 prints as "0".
// FormatFixed / FormatNumber first round the value to 15 significant digits (7 for float), then
// round half away from zero to the digits shown, as the reference runtime's custom formats do.
// FormatNumber patterns: '0' digit or zero, '#' digit if significant, '.' decimal point, ','
// between placeholders = thousands grouping, ',' right before '.' or the end = divide by 1000,
// '%' times 100, '\x' and quoted text literal, "pos;neg;zero" sections; anything else is copied.
// "###" of 0 is ""; a value that rounds to zero prints without a minus sign. An empty pattern
// gives FormatFloat.
//
// Parsing is strict: the whole text must be the number, no spaces, C syntax, decimal only; one
// leading '+' is accepted ("+5"), but "+-5", "++5", "0x10", "1,5", " 5", "inf" and "nan" are not.
// Out-of-range values fail. On failure the output is left unchanged.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Sets the global C++ locale and the C locale to "C"; the app calls it once at start so that
// libraries that do read the locale agree with this file.
void UseClassicLocale();

std::string FormatFloat(double value);
std::string FormatFloat(float value);
std::string FormatFixed(double value, int decimals);  // decimals clamped to [0, 15]
std::string FormatFixed(float value, int decimals);
// Integer arguments would not know whether to be float or double.
template <std::integral T>
std::string FormatFloat(T value) {
    return FormatFloat(static_cast<double>(value));
}
template <std::integral T>
std::string FormatFixed(T value, int decimals) {
    return FormatFixed(static_cast<double>(value), decimals);
}
std::string FormatNumber(double value, std::string_view pattern);
std::string FormatNumber(float value, std::string_view pattern);
std::string FormatNumber(int64_t value, std::string_view pattern);
// Integers format exactly (and int arguments do not have to choose between float and double).
template <std::integral T>
std::string FormatNumber(T value, std::string_view pattern) {
    return FormatNumber(static_cast<int64_t>(value), pattern);
}

// One argument of Format: text, integer, float, double or bool.
class FormatArg {
public:
    FormatArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    FormatArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}
    FormatArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    FormatArg(bool b) : kind_(Kind::Text), text_(b ? "True" : "False") {}
    FormatArg(float f) : kind_(Kind::Float), f_(f) {}
    FormatArg(double d) : kind_(Kind::Double), d_(d) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) FormatArg(T i) : kind_(Kind::Int), i_(static_cast<int64_t>(i)) {}

    // The argument as text, with an optional FormatNumber pattern for numbers ("" = default form).
    std::string ToString(std::string_view pattern = {}) const;

private:
    enum class Kind { Text, Int, Float, Double };
    Kind kind_;
    std::string text_;
    int64_t i_ = 0;
    float f_ = 0;
    double d_ = 0;
};

// Composite formatting: "{0}", "{1:0.00}" (FormatNumber pattern), "{0,5}" / "{0,-5}" (pad right /
// left aligned), "{{" and "}}" for braces. A bad or missing index is copied as written.
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);
bool ParseInt(std::string_view text, int& out);
bool ParseInt64(std::string_view text, int64_t& out);

// ASCII only; other bytes (UTF-8 included) pass through untouched.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Spaces, tabs, CR, LF, VT, FF.
std::string_view Trim(std::string_view text);
std::string_view TrimStart(std::string_view text);
std::string_view TrimEnd(std::string_view text);
// Empty pieces are kept unless removeEmpty; an empty text gives one empty piece (or none).
std::vector<std::string> Split(std::string_view text, char separator, bool removeEmpty = false);
std::vector<std::string> Split(std::string_view text, std::string_view separator, bool removeEmpty = false);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}
inline bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}
inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
// Every occurrence, left to right, not rescanning replaced text; an empty `from` changes nothing.
std::string Replace(std::string_view text, std::string_view from, std::string_view to);

}  // namespace vorn
