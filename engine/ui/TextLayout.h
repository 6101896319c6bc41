// TextLayout: lines and glyph positions of rich-text runs in a rectangle: word wrap at the
// rectangle's width, explicit line breaks, nine anchors, line spacing, vertical truncation and
// best fit (the largest whole size between a minimum and a maximum that fits). Positions are
// in the rectangle's local space (pivot origin, y up); the renderer draws them as they are.
//   TextLayout l;  l.Build(ParseRichText(s, c, 32), settings, rect);
//   for (const TextGlyph& g : l.glyphs) ...  // g.x, g.baseline, l.runs()[g.run]
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Geometry.h"
#include "engine/ui/RichText.h"

namespace vorn {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::TextAnchor, {"UpperLeft", vorn::TextAnchor::UpperLeft}, {"UpperCenter", vorn::TextAnchor::UpperCenter},
                {"UpperRight", vorn::TextAnchor::UpperRight}, {"MiddleLeft", vorn::TextAnchor::MiddleLeft},
                {"MiddleCenter", vorn::TextAnchor::MiddleCenter}, {"MiddleRight", vorn::TextAnchor::MiddleRight},
                {"LowerLeft", vorn::TextAnchor::LowerLeft}, {"LowerCenter", vorn::TextAnchor::LowerCenter},
                {"LowerRight", vorn::TextAnchor::LowerRight})
VORN_ENUM_NAMES(vorn::HorizontalWrapMode, {"Wrap", vorn::HorizontalWrapMode::Wrap},
                {"Overflow", vorn::HorizontalWrapMode::Overflow})
VORN_ENUM_NAMES(vorn::VerticalWrapMode, {"Truncate", vorn::VerticalWrapMode::Truncate},
                {"Overflow", vorn::VerticalWrapMode::Overflow})
namespace vorn {

class Font;

struct TextSettings {
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Overflow;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1;
    bool bestFit = false;
    int minSize = 10, maxSize = 40;
    const char* font = "DejaVuSans";
};

struct TextGlyph {
    uint32_t codePoint;
    float x, baseline;  // pen position of the glyph's origin
    float size;         // pixels per em
    uint32_t run;       // index into runs()
};

struct TextLine {
    float top, baseline, width, ascent, descent;
    uint32_t firstGlyph, glyphCount;
};

class TextLayout {
public:
    // Lays the runs out in `rect`. Buffers are kept between calls, so a layout of text no
    // longer than the last one allocates nothing.
    void Build(const std::vector<TextRun>& runs, const TextSettings& settings, const Rect& rect);
    // Width of the widest line without wrapping, and the height of all lines wrapped at
    // `width` (no wrapping when it is infinite), at the settings' font size.
    float PreferredWidth(const std::vector<TextRun>& runs, const TextSettings& settings);
    float PreferredHeight(const std::vector<TextRun>& runs, const TextSettings& settings, float width);

    std::vector<TextGlyph> glyphs;  // visible glyphs (no spaces), line by line
    std::vector<TextLine> lines;    // lines shown (after truncation)
    int lineCount = 0;              // lines before truncation
    float fontSize = 0;             // size used (best fit changes it)
    float width = 0, height = 0;    // extent of the lines shown

private:
    struct Char {
        uint32_t cp;
        float advance;  // per em of its run's size
        float size;     // the run's size
        uint32_t run;
        bool space, hardBreak;
    };
    struct Span {
        uint32_t first, end;  // chars [first, end)
        float width, ascent, descent;
    };
    void Shape(const std::vector<TextRun>& runs, const TextSettings& s);
    // Breaks the shaped chars at `maxWidth` (scaled sizes); true when no word had to be split.
    bool Break(float scale, float maxWidth, bool wrap, const TextSettings& s);
    float BlockHeight(size_t count, float lineSpacing) const;

    std::vector<Char> chars_;
    std::vector<Span> spans_;
    std::vector<const Font*> runFonts_;
};

// The code point at s[i] (bad bytes give U+FFFD); moves i past it.
uint32_t NextCodePoint(std::string_view s, size_t& i);

}  // namespace vorn
