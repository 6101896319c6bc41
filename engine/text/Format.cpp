/*
 * Turns numbers into text and back without regard to the locale, and adds small string helpers
 * that change case for ASCII only. For patterns, fixed decimals and shortest float text, a number
 * becomes a Decimal, a digit string with a point position, and is rounded and laid out there in
 * decimal. Format finds the brace items in a string and passes each argument through
 * FormatArg::ToString, which sends numbers on to FormatNumber. Parsing goes through
 * std::from_chars with stricter checks and writes its output argument only on success.
 */
#include "engine/text/Format.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <locale>
#include <system_error>

namespace vorn {

// Changes the whole process: the C++ global locale, which streams created later pick up, and the C
// locale used by functions such as printf. Streams that already exist keep the locale they have.
void UseClassicLocale() {
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
}

// ---------------------------------------------------------------------------------------------
// Decimal digits of a number
// ---------------------------------------------------------------------------------------------
namespace {

// |value| = 0.d1 d2 d3 ... * 10^point, i.e. the first `point` digits are the integer part.
// digits has no leading or trailing zeros; it is empty for zero.
struct Decimal {
    // Can be true for zero as well, since -0.0 carries a sign; writers check IsZero before they
    // print a minus.
    bool negative = false;
    std::string digits;
    // May be negative or exceed the digit count: 12.5 is "125" with point 2, 0.05 is "5" with
    // point -1, and 1200 is "12" with point 4.
    int point = 0;

    bool IsZero() const { return digits.empty(); }

    // The digit at index i after the decimal point (0 = tenths).
    char FractionDigit(int i) const {
        // Positions outside the stored digits read as 0. For 0.05, index 0 maps to -1 and gives
        // '0', and index 1 maps to 0 and gives '5'.
        const int p = point + i;
        return p >= 0 && p < static_cast<int>(digits.size()) ? digits[p] : '0';
    }
    std::string IntegerDigits() const {
        // Empty for magnitudes below 1; callers decide whether to show a 0.
        if (point <= 0 || digits.empty()) return {};
        std::string s = digits.substr(0, std::min<size_t>(digits.size(), static_cast<size_t>(point)));
        // Puts back the trailing zeros that Trim removed: "12" with point 4 becomes "1200".
        if (point > static_cast<int>(digits.size())) s.append(point - digits.size(), '0');
        return s;
    }
    // Restores the rule that digits has no outer zeros. Trailing zeros can simply go, but each
    // leading zero removed moves the point: "05" with point 1 becomes "5" with point 0, still 0.5.
    void Trim() {
        size_t end = digits.find_last_not_of('0');
        digits.resize(end == std::string::npos ? 0 : end + 1);
        size_t start = digits.find_first_not_of('0');
        if (start == std::string::npos) {
            digits.clear();
        } else if (start > 0) {
            digits.erase(0, start);
            point -= static_cast<int>(start);
        }
        if (digits.empty()) point = 0;
    }
    // Keeps the first `keep` digits, rounding half away from zero on the next one.
    void RoundToDigits(int keep) {
        if (keep >= static_cast<int>(digits.size())) return;
        // The rounding place lies more than one position ahead of the first digit, so the value is
        // under half a unit and becomes zero.
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            // Carries through a run of nines. If every kept digit was 9, a new leading 1 is added
            // and the point moves: 99.9 kept to two digits goes "99", "00", "100" with point 3,
            // which Trim shortens to "1".
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        Trim();
    }
    void RoundSignificant(int n) { RoundToDigits(n); }
    void RoundFraction(int decimals) {
        // The integer digits plus the wanted decimals. 1.005 to two places keeps 1 + 2 = 3 digits
        // of "1005" and rounds up to 1.01.
        const int keep = point + decimals;
        // The rounding place is just ahead of the first digit, so the result is one unit of the
        // last decimal or nothing. 0.007 to two places has point -2 and keep 0, and becomes "1"
        // with point -1, which is 0.01.
        if (keep == 0 && !digits.empty() && digits[0] >= '5') {
            digits = "1";
            point = 1 - decimals;
            return;
        }
        RoundToDigits(keep);
    }
};

// Parses to_chars scientific output "d.ddde+XX".
template <typename T>
Decimal ToDecimal(T value) {
    Decimal d;
    // signbit also sees the sign of -0.0, which value < 0 would miss.
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buf[64];
    // With no precision given, to_chars writes the fewest digits that read back as the same T, so
    // 0.1f yields a single 1 rather than the longer digits of its double value.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view s(buf, res.ptr - buf);
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (s[i] != '.') d.digits += s[i];
    }
    int exp10 = 0;
    std::string_view es = s.substr(e + 1);
    // from_chars does not accept a leading plus.
    if (!es.empty() && es[0] == '+') es.remove_prefix(1);
    std::from_chars(es.data(), es.data() + es.size(), exp10);
    // The scientific exponent is counted from after the first digit, and point from before it.
    // 1.25e+01 gives "125", exponent 1 and point 2, which is 12.5.
    d.point = exp10 + 1;
    d.Trim();
    return d;
}

Decimal ToDecimal(int64_t value) {
    Decimal d;
    d.negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does
    // not fit the signed type.
    const uint64_t mag = d.negative ? (~static_cast<uint64_t>(value) + 1u) : static_cast<uint64_t>(value);
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, mag);
    d.digits.assign(buf, res.ptr);
    // Must be set before Trim, which drops trailing zeros without changing the value only if point
    // already counts them.
    d.point = static_cast<int>(d.digits.size());
    d.Trim();
    return d;
}

// Returns null for finite values. Callers ask this before ToDecimal, whose parsing expects an
// exponent that "inf" and "nan" do not have.
template <typename T>
const char* NonFiniteText(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    return nullptr;
}

template <typename T>
std::string ShortestText(T value) {
    if (const char* nf = NonFiniteText(value)) return nf;
    const Decimal d = ToDecimal(value);
    // Drops the sign of -0.0 as well.
    if (d.IsZero()) return "0";
    std::string out = d.negative ? "-" : "";
    const int exp10 = d.point - 1;
    // Exponents -4 to 14 are written plainly and the rest in scientific form: 0.0001 stays as it
    // is, while 0.00001 becomes "1E-05" and 1e15 becomes "1E+15".
    if (exp10 > -5 && exp10 < 15) {
        const std::string ip = d.IntegerDigits();
        out += ip.empty() ? "0" : ip;
        // A negative point adds the zeros after the decimal point: 0.05 has 1 - (-1) = 2 places.
        const int fracCount = static_cast<int>(d.digits.size()) - d.point;
        if (fracCount > 0) {
            out += '.';
            for (int i = 0; i < fracCount; ++i) out += d.FractionDigit(i);
        }
        return out;
    }
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1, std::string::npos);
    }
    out += 'E';
    out += exp10 < 0 ? '-' : '+';
    const int ae = exp10 < 0 ? -exp10 : exp10;
    // The exponent has at least two digits.
    if (ae < 10) out += '0';
    out += std::to_string(ae);
    return out;
}

std::string FixedText(Decimal d, int decimals) {
    decimals = decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals);
    d.RoundFraction(decimals);
    // Checked after rounding, so -0.004 to two decimals is "0.00" without a minus.
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    const std::string ip = d.IntegerDigits();
    out += ip.empty() ? "0" : ip;
    if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i) out += d.FractionDigit(i);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Custom numeric patterns
// ---------------------------------------------------------------------------------------------
enum class Tok { Zero, Hash, Point, Comma, Percent, PerMille, Literal };

struct Token {
    Tok kind;
    std::string text;  // for literals
};

constexpr std::string_view kPerMille = "\xE2\x80\xB0";

// Splits "pos;neg;zero", honouring quotes and backslash escapes.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
    // The views point into pattern and are valid only as long as its characters are.
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Inside quotes only the same quote character ends the run, and a backslash is ordinary
        // there. Tokenize reads quotes the same way, so both agree on where a literal stops.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            ++i;
        } else if (c == '"' || c == '\'') {
            // After two splits, further semicolons stay in the third section.
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    // Added even when empty, so there is at least one section and "0;" yields two.
    sections.push_back(pattern.substr(start));
    return sections;
}

std::vector<Token> Tokenize(std::string_view section) {
    std::vector<Token> toks;
    // Joins neighbouring literal characters into one token.
    auto literal = [&toks](std::string_view s) {
        if (!toks.empty() && toks.back().kind == Tok::Literal) {
            toks.back().text += s;
        } else {
            toks.push_back({Tok::Literal, std::string(s)});
        }
    };
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        switch (c) {
            case '0':
                toks.push_back({Tok::Zero, {}});
                break;
            case '#':
                toks.push_back({Tok::Hash, {}});
                break;
            case '.':
                toks.push_back({Tok::Point, {}});
                break;
            case ',':
                toks.push_back({Tok::Comma, {}});
                break;
            case '%':
                toks.push_back({Tok::Percent, {}});
                break;
            case '\\':
                // Takes the next character literally whatever it is; a backslash at the very end
                // is dropped.
                if (i + 1 < section.size()) literal(section.substr(++i, 1));
                break;
            case '"':
            case '\'': {
                const size_t end = section.find(c, i + 1);
                // An unclosed quote runs to the end of the section. Setting i to stop leaves it on
                // the closing quote, which the loop then steps over.
                const size_t stop = end == std::string_view::npos ? section.size() : end;
                literal(section.substr(i + 1, stop - i - 1));
                i = stop;
                break;
            }
            default:
                // The sign takes several bytes, so it is matched as a prefix; the loop's own
                // increment covers its last byte.
                if (section.substr(i).starts_with(kPerMille)) {
                    toks.push_back({Tok::PerMille, {}});
                    i += kPerMille.size() - 1;
                } else {
                    literal(section.substr(i, 1));
                }
        }
    }
    return toks;
}

bool IsDigitTok(const Token& t) {
    return t.kind == Tok::Zero || t.kind == Tok::Hash;
}

// Formats the magnitude of d with one section; zero tells whether every digit shown is 0.
std::string FormatSection(Decimal d, std::string_view section, bool& zero) {
    const std::vector<Token> toks = Tokenize(section);
    const int n = static_cast<int>(toks.size());
    // Without a point this stays n, and every placeholder counts as an integer one.
    int pointAt = n;
    for (int i = 0; i < n; ++i) {
        if (toks[i].kind == Tok::Point) {
            pointAt = i;
            break;
        }
    }
    // firstIntZero is the position of the first 0 among the integer placeholders; lastFracZero is
    // the one-based place of the last 0 after the point. From these follow the fewest digits to
    // show: "#000" has 4 and 1, so at least 3 integer digits.
    int intPlaceholders = 0, firstIntZero = -1, fracPlaceholders = 0, lastFracZero = -1;
    int lastIntPlaceholder = -1, percents = 0, perMilles = 0;
    for (int i = 0; i < n; ++i) {
        const Token& t = toks[i];
        if (t.kind == Tok::Percent) ++percents;
        if (t.kind == Tok::PerMille) ++perMilles;
        if (!IsDigitTok(t)) continue;
        if (i < pointAt) {
            if (t.kind == Tok::Zero && firstIntZero < 0) firstIntZero = intPlaceholders;
            ++intPlaceholders;
            lastIntPlaceholder = i;
        } else {
            ++fracPlaceholders;
            if (t.kind == Tok::Zero) lastFracZero = fracPlaceholders;
        }
    }
    // A comma between integer placeholders groups thousands; commas right after the last one
    // (before the point or the end) scale by 1000 each.
    bool grouping = false;
    int scaleCommas = 0;
    bool seenPlaceholder = false;
    for (int i = 0; i < pointAt; ++i) {
        if (IsDigitTok(toks[i])) seenPlaceholder = true;
        // Commas ahead of the first placeholder have no effect.
        if (toks[i].kind != Tok::Comma || !seenPlaceholder) continue;
        if (i > lastIntPlaceholder) {
            ++scaleCommas;
        } else {
            grouping = true;
        }
    }

    // FormatPattern adds the sign, since it depends on which section was chosen.
    d.negative = false;
    // Scaling moves the point instead of multiplying, so it adds no rounding error: 0.125 has
    // point 0, and one percent sign makes it 2, which is 12.5. Zero is left out to keep its point
    // at 0.
    if (!d.IsZero()) d.point += 2 * percents + 3 * perMilles - 3 * scaleCommas;
    // Comes after scaling, so the places apply to the number shown: 1234567 with "#,##0," is first
    // 1234.567, then 1235, and prints "1,235".
    d.RoundFraction(fracPlaceholders);
    zero = d.IsZero();

    std::string intDigits = d.IntegerDigits();
    const int minInt = firstIntZero < 0 ? 0 : intPlaceholders - firstIntZero;
    if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');
    std::string frac;
    for (int i = 0; i < fracPlaceholders; ++i) frac += d.FractionDigit(i);
    // Zeros are dropped only past the last 0 placeholder: "0.0##" shows 2 as "2.0" and 1.25 as
    // "1.25".
    const size_t minFrac = lastFracZero < 0 ? 0 : static_cast<size_t>(lastFracZero);
    while (frac.size() > minFrac && frac.back() == '0') frac.pop_back();

    std::string out;
    const int intCount = static_cast<int>(intDigits.size());
    auto emitIntDigit = [&](int index) {
        out += intDigits[index];
        // Separators are placed by the digits still to come: in 1234567 they follow the first
        // digit, with 6 left, and the fourth, with 3 left.
        const int remaining = intCount - 1 - index;
        if (grouping && remaining > 0 && remaining % 3 == 0) out += ',';
    };
    bool intDone = false;
    // Writes the digits that exceed the placeholders, so "0" prints 123 in full. It runs once, at
    // the first integer placeholder, which puts literals ahead of that placeholder before the
    // number.
    auto emitLeadingInt = [&](int placeholders) {
        for (int k = 0; k < intCount - placeholders; ++k) emitIntDigit(k);
        intDone = true;
    };
    int intSeen = 0, fracSeen = 0;
    for (int i = 0; i < n; ++i) {
        const Token& t = toks[i];
        if (IsDigitTok(t) && i < pointAt) {
            if (!intDone) emitLeadingInt(intPlaceholders);
            // Aligns digits to the right of the placeholders. With two digits and "###" the first
            // placeholder gets 2 - 3 = -1 and prints nothing.
            const int index = intCount - (intPlaceholders - intSeen);
            if (index >= 0) emitIntDigit(index);
            ++intSeen;
        } else if (IsDigitTok(t)) {
            if (!intDone) emitLeadingInt(0);
            if (fracSeen < static_cast<int>(frac.size())) out += frac[fracSeen];
            ++fracSeen;
        } else if (t.kind == Tok::Point && i == pointAt) {
            // A pattern such as ".00" has no integer placeholder, so 12.5 writes its 12 here and
            // becomes "12.50".
            if (!intDone && fracPlaceholders > 0) emitLeadingInt(0);
            // No point is left hanging when all decimals were dropped: "0.##" shows 2 as "2".
            if (!frac.empty()) out += '.';
        } else if (t.kind == Tok::Percent) {
            out += '%';
        } else if (t.kind == Tok::PerMille) {
            out += kPerMille;
        } else if (t.kind == Tok::Literal) {
            out += t.text;
        }
        // Commas and later points are format characters, not output.
    }
    return out;
}

std::string FormatPattern(const Decimal& d, std::string_view pattern) {
    const std::vector<std::string_view> sections = SplitSections(pattern);
    bool zero = false;
    if (sections.size() == 1) {
        std::string s = FormatSection(d, sections[0], zero);
        // The minus goes ahead of the whole section, literals included: -5 with "(0)" gives
        // "-(5)".
        return d.negative && !zero ? "-" + s : s;
    }
    // An empty third section counts as absent.
    const bool hasZeroSection = sections.size() >= 3 && !sections[2].empty();
    size_t index = 0;
    bool minus = false;
    if (d.IsZero() && hasZeroSection) {
        index = 2;
    } else if (d.negative && !d.IsZero()) {
        // An empty negative section borrows the first one and adds a minus. A section with content
        // must show the sign itself: -5 with "0;(0)" gives "(5)".
        if (sections[1].empty()) {
            minus = true;
        } else {
            index = 1;
        }
    }
    std::string s = FormatSection(d, sections[index], zero);
    // Only formatting reveals that a value rounds to zero, so the section is chosen again: -0.3
    // with "0;(0)" first gives "(0)" and is then redone as "0".
    if (zero && index != 2) {
        // Rounded to zero: the zero section, or the positive one, shows it.
        if (hasZeroSection) {
            s = FormatSection(d, sections[2], zero);
        } else if (index == 1) {
            s = FormatSection(d, sections[0], zero);
        }
        minus = false;
    }
    return minus && !zero ? "-" + s : s;
}

// The reference runtime keeps 15 significant digits of a double and 7 of a float before it
// applies a custom or fixed-point format.
constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;

}  // namespace

std::string FormatFloat(double value) {
    return ShortestText(value);
}
std::string FormatFloat(float value) {
    return ShortestText(value);
}

std::string FormatFixed(double value, int decimals) {
    if (const char* nf = NonFiniteText(value)) return nf;
    Decimal d = ToDecimal(value);
    // Cuts binary noise before the decimals are rounded: 0.1 + 0.2 has the digits
    // 0.30000000000000004, and 15 of them leave 0.3.
    d.RoundSignificant(kDoubleDigits);
    return FixedText(d, decimals);
}

std::string FormatFixed(float value, int decimals) {
    if (const char* nf = NonFiniteText(value)) return nf;
    Decimal d = ToDecimal(value);
    // Large floats lose their last digits here: 16777216 becomes 16777220.
    d.RoundSignificant(kFloatDigits);
    return FixedText(d, decimals);
}

std::string FormatNumber(double value, std::string_view pattern) {
    // The shortest form skips the cut to 15 digits, so its text reads back as the same value.
    if (pattern.empty()) return FormatFloat(value);
    if (const char* nf = NonFiniteText(value)) return nf;
    Decimal d = ToDecimal(value);
    d.RoundSignificant(kDoubleDigits);
    return FormatPattern(d, pattern);
}

std::string FormatNumber(float value, std::string_view pattern) {
    if (pattern.empty()) return FormatFloat(value);
    if (const char* nf = NonFiniteText(value)) return nf;
    Decimal d = ToDecimal(value);
    d.RoundSignificant(kFloatDigits);
    return FormatPattern(d, pattern);
}

std::string FormatNumber(int64_t value, std::string_view pattern) {
    if (pattern.empty()) return std::to_string(value);
    // Integers are not cut to a number of significant digits, so large ones stay exact.
    return FormatPattern(ToDecimal(value), pattern);
}

// ---------------------------------------------------------------------------------------------
// Composite formatting
// ---------------------------------------------------------------------------------------------
std::string FormatArg::ToString(std::string_view pattern) const {
    // Text ignores the pattern. Float and Double stay apart because they keep different numbers of
    // digits.
    switch (kind_) {
        case Kind::Text:
            return text_;
        case Kind::Int:
            return FormatNumber(i_, pattern);
        case Kind::Float:
            return FormatNumber(f_, pattern);
        case Kind::Double:
            return FormatNumber(d_, pattern);
    }
    return text_;
}

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A doubled brace stands for one; a single '}' outside an item is copied as it is.
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const size_t close = pattern.find('}', i);
        // An item that is never closed is copied with everything after it.
        if (close == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        // An item is index, optional width and optional pattern: "{0,8:0.00}" has the head "0,8"
        // and the pattern "0.00". It ends at the first '}', so a pattern cannot contain one.
        const std::string_view item = pattern.substr(i + 1, close - i - 1);
        const size_t colon = item.find(':');
        std::string_view head = item.substr(0, colon);
        const std::string_view itemPattern =
            colon == std::string_view::npos ? std::string_view{} : item.substr(colon + 1);
        int width = 0;
        // Searched in the head only, so the comma in "{0:#,##0}" is not taken for a width.
        if (const size_t comma = head.find(','); comma != std::string_view::npos) {
            // An unreadable width is ignored and the argument still prints.
            if (!ParseInt(Trim(head.substr(comma + 1)), width)) width = 0;
            head = head.substr(0, comma);
        }
        int index = -1;
        if (!ParseInt(Trim(head), index) || index < 0 || index >= static_cast<int>(args.size())) {
            out.append(pattern.substr(i, close - i + 1));  // left as written
            i = close;
            continue;
        }
        std::string text = (args.begin() + index)->ToString(itemPattern);
        // Width is a minimum in bytes and never cuts. A positive one aligns right, so "{0,5}"
        // turns 42 into three spaces and 42; a negative one aligns left.
        const size_t w = static_cast<size_t>(width < 0 ? -width : width);
        if (text.size() < w) {
            if (width > 0) {
                text.insert(0, w - text.size(), ' ');
            } else {
                text.append(w - text.size(), ' ');
            }
        }
        out += text;
        i = close;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------------------------
namespace {

// Drops one leading '+', refusing a sign after it.
bool StripPlus(std::string_view& text) {
    if (text.empty()) return false;
    if (text[0] == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus but no plus; without this test "+-5" would pass as -5.
        if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    }
    return true;
}

template <typename T>
bool ParseFloating(std::string_view text, T& out) {
    if (!StripPlus(text)) return false;
    // Only digits, a point, a sign and an exponent; this keeps out inf, nan and hex forms.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    T value{};
    const auto res =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Demands that the whole text was used, so "1.5-" fails, as does "1e999", which is out of
    // range.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

template <typename T>
bool ParseInteger(std::string_view text, T& out) {
    if (!StripPlus(text)) return false;
    T value{};
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Refuses trailing characters and values too large for T, such as 3000000000 for an int.
    // Spaces are refused too, which is why Format trims first.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace

bool ParseFloat(std::string_view text, float& out) {
    return ParseFloating(text, out);
}
bool ParseDouble(std::string_view text, double& out) {
    return ParseFloating(text, out);
}
bool ParseInt(std::string_view text, int& out) {
    return ParseInteger(text, out);
}
bool ParseInt64(std::string_view text, int64_t& out) {
    return ParseInteger(text, out);
}

// ---------------------------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------------------------
namespace {
// Touches A to Z only, so the bytes of multi-byte UTF-8 characters pass through unchanged.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsSpace(char c) {
    // Spelled out because std::isspace depends on the locale and is undefined for negative char
    // values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::string ToLower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = LowerAscii(c);
    return s;
}

std::string ToUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = UpperAscii(c);
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

std::string_view TrimStart(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return text.substr(i);
}

std::string_view TrimEnd(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && IsSpace(text[n - 1])) --n;
    return text.substr(0, n);
}

// Returns a view into the caller's characters, not a copy, so they must outlive it.
std::string_view Trim(std::string_view text) {
    return TrimEnd(TrimStart(text));
}

std::vector<std::string> Split(std::string_view text, std::string_view separator, bool removeEmpty) {
    std::vector<std::string> parts;
    // An empty separator would be found at every start without moving forward, and the loop would
    // never end.
    if (separator.empty()) {
        if (!(removeEmpty && text.empty())) parts.emplace_back(text);
        return parts;
    }
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        const std::string_view piece =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        // "a,,b" gives "a", "" and "b", or just "a" and "b" with removeEmpty. Empty text gives one
        // empty part unless removeEmpty is set.
        if (!(removeEmpty && piece.empty())) parts.emplace_back(piece);
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return parts;
}

std::vector<std::string> Split(std::string_view text, char separator, bool removeEmpty) {
    // The view covers the local parameter, which is enough because the parts are copied into
    // strings.
    return Split(text, std::string_view(&separator, 1), removeEmpty);
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
    // An empty search text would match without advancing, as in Split.
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        const size_t at = text.find(from, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        out.append(to);
        // Resumes after the match in the source, so inserted text is not searched again and
        // matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace vorn
