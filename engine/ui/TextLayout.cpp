/*
 * Places text runs as glyphs in a rectangle, in three stages. Shape flattens the runs into
 * characters with advances per em, Break groups those into line spans at a given scale, and Build
 * turns the spans into positioned glyphs and lines. Because advances do not depend on the scale,
 * best fit can call Break repeatedly after a single Shape. The stages share chars_, runFonts_ and
 * spans_, so Shape must run before Break, and BlockHeight describes the latest Break. The
 * preferred-size methods overwrite these buffers too but leave the public results alone.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/Font.h"

namespace vorn {

uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length, and 0 marks a byte that cannot start one. The
    // caller must pass i below s.size().
    const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        // Moving on by one byte guarantees progress, and decoding resumes at the next byte.
        ++i;
        return 0xFFFD;
    }
    // Masks off the length bits. For bytes C3 A9, n is 2 and C3 & 1F is 3, then (3 << 6) | 29
    // gives E9, all in hexadecimal except the shift.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    return cp;
}

void TextLayout::Shape(const std::vector<TextRun>& runs, const TextSettings& s) {
    chars_.clear();
    runFonts_.clear();
    for (uint32_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        const Font* f = Font::Find(s.font, run.bold, run.italic);
        // Pushed even when null, so that a character's run number indexes this list; null selects
        // the fallback metrics.
        runFonts_.push_back(f);
        for (size_t i = 0; i < run.text.size();) {
            const uint32_t cp = NextCodePoint(run.text, i);
            const float adv = f ? f->Advance(cp, 1) : FallbackAdvance(1);
            const bool space = cp == ' ' || cp == '\t';
            chars_.push_back({cp, cp == '\t' ? adv * 4 : adv, run.size, r, space, false});
        }
        // The break keeps its run's size, which gives an otherwise empty line its height.
        if (run.lineBreakAfter) chars_.push_back({'\n', 0, run.size, r, false, true});
    }
}

bool TextLayout::Break(float scale, float maxWidth, bool wrap, const TextSettings& s) {
    spans_.clear();
    bool whole = true;
    const size_t n = chars_.size();
    auto finish = [&](uint32_t first, uint32_t end) {
        Span sp{first, end, 0, 0, 0};
        float w = 0;
        for (uint32_t k = first; k < end; ++k) {
            const Char& c = chars_[k];
            if (c.hardBreak) continue;
            w += c.advance * c.size * scale;
            if (!c.space) sp.width = w;  // trailing spaces hang past the edge
            const Font* f = runFonts_[c.run];
            sp.ascent = std::max(sp.ascent, (f ? f->Ascent(c.size) : 0.8f * c.size) * scale);
            sp.descent = std::max(sp.descent, (f ? f->Descent(c.size) : 0.2f * c.size) * scale);
        }
        // Reached when the span holds no characters, or nothing but a hard break, since breaks are
        // skipped above.
        if (sp.ascent == 0 && sp.descent == 0) {
            // An empty line is as high as the text it sits in.
            const float size = (end > first && chars_[end - 1].hardBreak ? chars_[end - 1].size
                                : first < n                               ? chars_[first].size
                                                                          : s.fontSize) * scale;
            const Font* f = Font::Find(s.font, false, false);
            sp.ascent = f ? f->Ascent(size) : 0.8f * size;
            sp.descent = f ? f->Descent(size) : 0.2f * size;
        }
        spans_.push_back(sp);
    };
    uint32_t start = 0;
    while (true) {
        float w = 0;
        uint32_t breakAt = start;  // just after the last space of the line
        bool hasBreak = false, hasInk = false;
        uint32_t j = start, end = 0, next = 0;
        bool done = false;
        for (;; ++j) {
            if (j >= n) {
                end = next = static_cast<uint32_t>(n);
                done = true;
                break;
            }
            const Char& c = chars_[j];
            if (c.hardBreak) {
                end = j + 1;
                next = j + 1;
                break;
            }
            const float a = c.advance * c.size * scale;
            if (c.space) {
                w += a;
                breakAt = j + 1;
                // Spaces before the first visible character do not count as a place to break,
                // which would leave a blank line.
                hasBreak = hasInk;
                continue;
            }
            // hasInk lets every line take at least one visible character, however narrow the
            // rectangle, so the loop advances. With advances of 10 and a limit of 35, "aa bb"
            // reaches 40 at the first b and breaks after the space; the line's width is 20.
            if (wrap && hasInk && w + a > maxWidth + 0.01f) {
                if (hasBreak) {
                    end = next = breakAt;
                } else {
                    end = next = j;  // a word wider than the line breaks where it must
                    whole = false;
                }
                break;
            }
            w += a;
            hasInk = true;
        }
        finish(start, end);
        if (done) break;
        start = next;
        if (start >= n) {
            // A text ending in a line break ends in an empty line.
            if (chars_[n - 1].hardBreak) finish(start, start);
            break;
        }
    }
    return whole;
}

float TextLayout::BlockHeight(size_t count, float lineSpacing) const {
    float h = 0;
    for (size_t i = 0; i < count; ++i) {
        const float line = spans_[i].ascent + spans_[i].descent;
        // Spacing applies between lines and not after the last: two lines of 40 at spacing 1.5
        // take 60 + 40 = 100.
        h += i + 1 < count ? line * lineSpacing : line;
    }
    return h;
}

float TextLayout::PreferredWidth(const std::vector<TextRun>& runs, const TextSettings& s) {
    Shape(runs, s);
    // Hard breaks still split the text here; only wrapping is off.
    Break(1, std::numeric_limits<float>::infinity(), false, s);
    float w = 0;
    for (const Span& sp : spans_) w = std::max(w, sp.width);
    return w;
}

float TextLayout::PreferredHeight(const std::vector<TextRun>& runs, const TextSettings& s, float width) {
    Shape(runs, s);
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap && std::isfinite(width);
    Break(1, width, wrap, s);
    return BlockHeight(spans_.size(), s.lineSpacing);
}

void TextLayout::Build(const std::vector<TextRun>& runs, const TextSettings& s, const Rect& rect) {
    glyphs.clear();
    lines.clear();
    lineCount = 0;
    width = height = 0;
    fontSize = s.fontSize;
    // The scale below divides by the font size, so zero must leave before that, with the results
    // already cleared.
    if (s.fontSize <= 0) return;
    Shape(runs, s);
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    float scale = 1;
    if (s.bestFit) {
        // The largest whole size that fits without splitting a word; the minimum when none does.
        int lo = std::max(1, std::min(s.minSize, s.maxSize)), hi = std::max(lo, s.maxSize);
        int best = lo;
        // Binary search, relying on smaller sizes fitting wherever a larger one does. From 10 to
        // 40 it tries 25 first, then 33 if that fits or 17 if not.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const float k = static_cast<float>(mid) / s.fontSize;
            const bool whole = Break(k, rect.width, wrap, s);
            float w = 0;
            for (const Span& sp : spans_) w = std::max(w, sp.width);
            const bool fits = whole && w <= rect.width + 0.01f && BlockHeight(spans_.size(), s.lineSpacing) <= rect.height + 0.01f;
            if (fits) best = mid, lo = mid + 1;
            else hi = mid - 1;
        }
        // Sizes set by tags shrink in proportion: with a font size of 32 and a best of 16, a run
        // of 64 is drawn at 32.
        scale = static_cast<float>(best) / s.fontSize;
        fontSize = static_cast<float>(best);
    }
    // Needed after the search as well, because the last size tried may not be the best one.
    Break(scale, rect.width, wrap, s);
    lineCount = static_cast<int>(spans_.size());
    // Truncation keeps the lines that fit whole.
    size_t shown = spans_.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        // With lines of 40 at spacing 1.5 and a height of 100, two lines fit and a third would
        // need 160. No line is shown if the first is too tall.
        shown = 0;
        while (shown < spans_.size() && BlockHeight(shown + 1, s.lineSpacing) <= rect.height + 0.01f) ++shown;
    }
    // Measured over the shown lines only, so that vertical alignment places what remains after
    // truncation.
    height = BlockHeight(shown, s.lineSpacing);
    const int a = static_cast<int>(s.alignment);
    // Depends on the order of the TextAnchor values: LowerCenter is 7, giving column 1 and row 2.
    const int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + height / 2 : rect.yMin() + height;
    for (size_t i = 0; i < shown; ++i) {
        const Span& sp = spans_[i];
        TextLine line{top, top - sp.ascent, sp.width, sp.ascent, sp.descent, static_cast<uint32_t>(glyphs.size()), 0};
        float x = col == 0 ? rect.xMin() : col == 1 ? rect.center().x - sp.width / 2 : rect.xMax() - sp.width;
        for (uint32_t k = sp.first; k < sp.end; ++k) {
            const Char& c = chars_[k];
            if (c.hardBreak) continue;
            const float size = c.size * scale;
            // A space gets no glyph but still moves the pen below.
            if (!c.space) glyphs.push_back({c.cp, x, line.baseline, size, c.run});
            x += c.advance * size;
        }
        line.glyphCount = static_cast<uint32_t>(glyphs.size()) - line.firstGlyph;
        lines.push_back(line);
        width = std::max(width, sp.width);
        // y points up, so lines go downwards by subtraction, with the same spacing rule as
        // BlockHeight.
        top -= (sp.ascent + sp.descent) * s.lineSpacing;
    }
}

}  // namespace vorn
