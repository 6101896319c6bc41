/*
 * Splits marked-up text into runs of one style each. ParseRichText walks the bytes once, keeps a
 * stack of open styles and collects literal text until a tag or line break ends the run. ReadTag
 * only recognises a tag's form; whether it takes effect is decided by the parser, from the stack
 * and the parsed value. StripRichText reuses the same parser, so it drops exactly the tags that
 * the parser accepts.
 */
#include "engine/ui/RichText.h"

#include "engine/text/Format.h"

namespace vorn {
namespace {

struct Style {
    Color color;
    float size;
    bool bold, italic;
    std::string tag;  // which tag opened it
    bool colored = false;
};

// Reads "<name=value>" or "</name>" at text[i]; false when it is not a tag we know.
bool ReadTag(std::string_view text, size_t i, std::string& name, std::string& value, bool& closing, size_t& end) {
    if (text[i] != '<') return false;
    const size_t close = text.find('>', i);
    if (close == std::string_view::npos) return false;
    std::string_view body = text.substr(i + 1, close - i - 1);
    closing = !body.empty() && body[0] == '/';
    if (closing) body.remove_prefix(1);
    const size_t eq = body.find('=');
    name = ToLower(body.substr(0, eq));
    value = eq == std::string_view::npos ? std::string() : std::string(body.substr(eq + 1));
    // Needs two characters, so a lone quote mark is not taken for a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (name != "color" && name != "size" && name != "b" && name != "i") return false;
    if (!closing && (name == "color" || name == "size") && value.empty()) return false;
    end = close + 1;
    return true;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const Color& baseColor, float baseSize, bool richText) {
    std::vector<TextRun> runs;
    // The bottom entry is the base style. Closing tags pop only above it, so stack.back() stays
    // valid.
    std::vector<Style> stack{{baseColor, baseSize, false, false, "", false}};
    std::string current;
    auto flush = [&](bool lineBreak) {
        // A break right after a closed tag ends the run before it.
        if (current.empty() && lineBreak && !runs.empty() && !runs.back().lineBreakAfter) {
            runs.back().lineBreakAfter = true;
            return;
        }
        // A second break in a row pushes an empty run, so "a\n\nb" gives "a", "" and "b", the
        // first two with a break after them.
        if (!current.empty() || lineBreak) {
            const Style& s = stack.back();
            runs.push_back({current, s.color, s.size, s.bold, s.italic, lineBreak, s.colored});
            current.clear();
        }
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            flush(true);
            ++i;
            continue;
        }
        std::string name, value;
        bool closing = false;
        size_t end = 0;
        if (richText && ReadTag(text, i, name, value, closing, end)) {
            if (closing) {
                // Only the innermost open tag can be closed. In "<b><i>x</b>" the "</b>" stays as
                // text.
                if (stack.size() > 1 && stack.back().tag == name) {
                    // Flushing comes before the stack changes, because flush takes the style from
                    // its top.
                    flush(false);
                    stack.pop_back();
                    i = end;
                    continue;
                }
            } else {
                Style s = stack.back();
                s.tag = name;
                bool ok = true;
                if (name == "color") {
                    ok = Color::TryParseHtml(value, s.color);
                    s.colored = true;
                } else if (name == "size") {
                    float v = 0;
                    if (!value.empty() && value.back() == '%') {
                        ok = ParseFloat(std::string_view(value).substr(0, value.size() - 1), v);
                        // Percentages refer to the enclosing size: at base 32, 50% gives 16, and
                        // another 50% inside it gives 8.
                        s.size = stack.back().size * v / 100.0f;
                    } else {
                        ok = ParseFloat(value, v);
                        s.size = v;
                    }
                } else if (name == "b") {
                    s.bold = true;
                } else {
                    s.italic = true;
                }
                // A value that fails to parse discards the copied style, and the tag falls through
                // to be added as literal text.
                if (ok) {
                    flush(false);
                    stack.push_back(s);
                    i = end;
                    continue;
                }
            }
        }
        current += text[i++];
    }
    flush(false);
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const TextRun& r : ParseRichText(text, Color::white, 1)) {
        out += r.text;
        if (r.lineBreakAfter) out += '\n';
    }
    return out;
}

}  // namespace vorn
