// Text layout against the DejaVu metrics: a paragraph wrapped at three widths, the nine
// anchors, truncation, best fit at its bounds, rich text across wrapped lines, preferred sizes.
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

namespace vorn {
namespace {

// Has no tags, and its only break points are the single spaces between words, so the expected
// lines depend on width and size alone.
const char* kParagraph = "Run from checkpoint to checkpoint and keep away from the monsters.";

// The lines as their glyphs read (spaces are not glyphs).
std::vector<std::string> Lines(const TextLayout& l) {
    // Each line is a slice of the one shared glyph array, from firstGlyph for glyphCount entries.
    // The cast to char holds because these texts are plain ASCII.
    std::vector<std::string> out;
    for (const TextLine& line : l.lines) {
        std::string s;
        for (uint32_t i = 0; i < line.glyphCount; ++i) s += static_cast<char>(l.glyphs[line.firstGlyph + i].codePoint);
        out.push_back(s);
    }
    return out;
}

// The vertical overflow keeps its default, under which lines below the rectangle are kept. The
// size given here is separate from the one passed to ParseRichText, so a test that changes the
// size has to give it to both.
TextSettings WrappedText(float size = 32) {
    TextSettings s;
    s.fontSize = size;
    s.horizontalOverflow = HorizontalWrapMode::Wrap;
    return s;
}

TEST(TextLayoutTest, TheFontIsThere) {
    const Font* f = Font::Find("DejaVuSans", false, false);
    ASSERT_NE(f, nullptr) << Font::FilePath("DejaVuSans", false, false);
    // A wide and a narrow letter must differ, which shows that real proportional metrics were
    // loaded. The height works out as 2384 / 2048 * 32 = 37.25.
    EXPECT_GT(f->Advance('W', 32), f->Advance('i', 32));
    EXPECT_NEAR(f->LineHeight(32), 37.2f, 0.5f);  // DejaVu: (1901 + 483) / 2048 em
}

struct WrapCase {
    float width;
    std::vector<std::string> lines;
};

class ParagraphWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(ParagraphWrap, BreaksBetweenWordsWithinTheWidth) {
    const WrapCase& c = GetParam();
    TextLayout l;
    const auto runs = ParseRichText(kParagraph, Color::white, 32);
    l.Build(runs, WrappedText(), Rect(0, 0, c.width, 1000));
    EXPECT_EQ(Lines(l), c.lines);
    for (const TextLine& line : l.lines) EXPECT_LE(line.width, c.width + 0.01f);
    // Greedy: the first word of each next line would not have fitted on the line before.
    const Font* f = Font::Find("DejaVuSans", false, false);
    // Measures the first word of each following line and checks that it was pushed down for lack
    // of room. The last line has no successor, hence i + 1 in the condition, which also avoids
    // wrapping below zero when there are no lines.
    for (size_t i = 0; i + 1 < l.lines.size(); ++i) {
        const TextLine& next = l.lines[i + 1];
        float word = 0;
        for (uint32_t k = 0; k < next.glyphCount; ++k) {
            const TextGlyph& g = l.glyphs[next.firstGlyph + k];
            // Since spaces leave no glyph, a word's end shows only as a jump in x: the next glyph
            // starts beyond the previous one's x plus its advance. The extra 1 absorbs small
            // placement differences.
            if (k > 0 && g.x > l.glyphs[next.firstGlyph + k - 1].x + f->Advance(l.glyphs[next.firstGlyph + k - 1].codePoint, 32) + 1)
                break;  // a gap: the word ended
            word += f->Advance(g.codePoint, 32);
        }
        // The space that would have joined the word to the line counts too, so a word that fits
        // only without its space is rightly moved down.
        EXPECT_GT(l.lines[i].width + f->Advance(' ', 32) + word, c.width);
    }
}

// The five lines at width 300 are also what the truncation and preferred-height tests expect; a
// change of paragraph or size here has to be carried over to them.
INSTANTIATE_TEST_SUITE_P(
    ThreeWidths, ParagraphWrap,
    ::testing::Values(WrapCase{1200, {"Runfromcheckpointtocheckpointandkeepawayfromthemonsters."}},
                      WrapCase{600, {"Runfromcheckpointtocheckpoint", "andkeepawayfromthemonsters."}},
                      WrapCase{300, {"Runfrom", "checkpointto", "checkpointand", "keepawayfrom", "themonsters."}}));

TEST(TextLayoutTest, AWordWiderThanTheLineBreaksInside) {
    TextLayout l;
    // There is no space to break at and the word is wider than 80, so the break must fall between
    // letters. Joining the lines again shows that no glyph was lost or doubled at a break.
    l.Build(ParseRichText("checkpoint", Color::white, 32), WrappedText(), Rect(0, 0, 80, 500));
    ASSERT_GT(l.lines.size(), 1u);
    std::string joined;
    for (const auto& s : Lines(l)) joined += s;
    EXPECT_EQ(joined, "checkpoint");
}

struct AnchorCase {
    TextAnchor anchor;
    float x, top;  // first glyph's pen x and the first line's top, in a 400 x 300 rect at the origin
};

class Anchors : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(Anchors, PlaceTheBlockInTheRectangle) {
    const AnchorCase& c = GetParam();
    TextSettings s = WrappedText();
    s.alignment = c.anchor;
    TextLayout l;
    // The rectangle runs from -200 to 200 and from -150 to 150, with y growing upwards, so its
    // centre is the origin and an upper anchor puts the top at 150.
    l.Build(ParseRichText("Hello", Color::white, 32), s, Rect(-200, -150, 400, 300));
    ASSERT_EQ(l.lines.size(), 1u);
    const float w = l.lines[0].width, h = l.height;
    // The expected place comes from the measured block: a right anchor starts the text at 200 - w
    // so that it ends on the edge, and a lower one puts the top at -150 + h so that the bottom
    // rests on -150.
    const float x = c.x == 0 ? -200 : c.x == 1 ? -w / 2 : 200 - w;
    const float top = c.top == 0 ? 150 : c.top == 1 ? h / 2 : -150 + h;
    EXPECT_NEAR(l.glyphs[0].x, x, 1e-3f);
    EXPECT_NEAR(l.lines[0].top, top, 1e-3f);
}

// x: 0 left, 1 centre, 2 right; top: 0 upper, 1 middle, 2 lower.
INSTANTIATE_TEST_SUITE_P(Nine, Anchors,
                         ::testing::Values(AnchorCase{TextAnchor::UpperLeft, 0, 0}, AnchorCase{TextAnchor::UpperCenter, 1, 0},
                                           AnchorCase{TextAnchor::UpperRight, 2, 0}, AnchorCase{TextAnchor::MiddleLeft, 0, 1},
                                           AnchorCase{TextAnchor::MiddleCenter, 1, 1}, AnchorCase{TextAnchor::MiddleRight, 2, 1},
                                           AnchorCase{TextAnchor::LowerLeft, 0, 2}, AnchorCase{TextAnchor::LowerCenter, 1, 2},
                                           AnchorCase{TextAnchor::LowerRight, 2, 2}));

TEST(TextLayoutTest, TruncateKeepsTheLinesThatFitAndOverflowKeepsAll) {
    const auto runs = ParseRichText(kParagraph, Color::white, 32);
    TextSettings s = WrappedText();
    TextLayout l;
    l.Build(runs, s, Rect(0, 0, 300, 100));  // room for two lines of 37
    EXPECT_EQ(l.lineCount, 5);
    EXPECT_EQ(l.lines.size(), 5u);
    s.verticalOverflow = VerticalWrapMode::Truncate;
    // At about 37.25 a line, two lines take 74.5 and a third would reach 111.75, past 100.
    // Rebuilding the same object must replace the five earlier lines, not add to them.
    l.Build(runs, s, Rect(0, 0, 300, 100));
    EXPECT_EQ(l.lines.size(), 2u);
    EXPECT_LE(l.height, 100.0f);
}

TEST(TextLayoutTest, LineSpacingSpreadsTheLines) {
    const auto runs = ParseRichText("one\ntwo\nthree", Color::white, 32);
    TextSettings s = WrappedText();
    TextLayout a, b;
    a.Build(runs, s, Rect(0, 0, 500, 500));
    s.lineSpacing = 1.5f;
    b.Build(runs, s, Rect(0, 0, 500, 500));
    const float line = a.lines[0].ascent + a.lines[0].descent;
    EXPECT_NEAR(a.height, 3 * line, 1e-3f);
    // The spacing widens the gaps between lines and adds nothing after the last: three lines have
    // two gaps, each half a line larger, which makes four line heights instead of three.
    EXPECT_NEAR(b.height, 3 * line + 2 * 0.5f * line, 1e-3f);
    EXPECT_NEAR(b.lines[0].top - b.lines[1].top, 1.5f * line, 1e-3f);
}

struct FitCase {
    float width, height;
    float size;  // the size best fit picks
};

class BestFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(BestFit, PicksTheLargestSizeThatFitsWithinItsBounds) {
    const FitCase& c = GetParam();
    TextSettings s = WrappedText();
    s.bestFit = true;
    s.minSize = 14;
    s.maxSize = 60;
    TextLayout l;
    l.Build(ParseRichText(kParagraph, Color::white, 32), s, Rect(0, 0, c.width, c.height));
    EXPECT_EQ(l.fontSize, c.size);
    // At the minimum size the text may still overflow, as in the 40 x 20 case, so the fit is
    // checked only above it.
    if (c.size > s.minSize) {
        EXPECT_LE(l.height, c.height);
        for (const TextLine& line : l.lines) EXPECT_LE(line.width, c.width + 0.01f);
    }
    if (c.size > s.minSize && c.size < s.maxSize) {
        // One size up no longer fits the box.
        TextLayout u;
        // Built without best fit at the next whole size. Wrapping keeps the lines within the
        // width, so the failure to fit has to show in the height.
        u.Build(ParseRichText(kParagraph, Color::white, c.size + 1), WrappedText(c.size + 1), Rect(0, 0, c.width, c.height));
        EXPECT_GT(u.height, c.height);
    }
}

// For 300 x 200, five lines at size 34 take about 5 * 39.6 = 198 and fit, while at 35 they take
// about 204. For 600 x 200, size 47 needs three lines, about 164, and 48 forces a fourth, about
// 224.
INSTANTIATE_TEST_SUITE_P(Bounds, BestFit,
                         ::testing::Values(FitCase{4000, 400, 60},  // room to spare: the maximum
                                           FitCase{40, 20, 14},     // no room: the minimum
                                           FitCase{600, 200, 47}, FitCase{300, 200, 34}));

TEST(TextLayoutTest, RichTextKeepsItsRunsAcrossWrappedLines) {
    TextLayout l;
    const auto runs = ParseRichText("plain <color=#FF0000><b>bold red words here</b></color> tail", Color::white, 32);
    l.Build(runs, WrappedText(), Rect(0, 0, 200, 1000));
    ASSERT_GE(l.lines.size(), 3u);
    int redLines = 0;
    for (const TextLine& line : l.lines) {
        bool red = false;
        for (uint32_t i = 0; i < line.glyphCount; ++i) {
            // The run index in a glyph refers to the vector given to Build, so the same vector
            // must be used to look it up. Wrapping cuts a run over several lines without splitting
            // it into new ones.
            const TextRun& run = runs[l.glyphs[line.firstGlyph + i].run];
            if (run.colored) {
                red = true;
                EXPECT_TRUE(run.bold);
                EXPECT_EQ(run.color, Color(1, 0, 0, 1));
            }
        }
        redLines += red;
    }
    EXPECT_GE(redLines, 2);  // the red words span lines
}

TEST(TextLayoutTest, PreferredSizes) {
    TextLayout l;
    const auto runs = ParseRichText(kParagraph, Color::white, 32);
    const TextSettings s = WrappedText();
    // The width is that of the unwrapped text although the settings ask for wrapping; a rectangle
    // 10000 wide gives the single line to compare it with.
    const float w = l.PreferredWidth(runs, s);
    l.Build(runs, s, Rect(0, 0, 10000, 100));
    EXPECT_NEAR(w, l.lines[0].width, 1e-3f);
    const Font* f = Font::Find("DejaVuSans", false, false);
    EXPECT_NEAR(l.PreferredHeight(runs, s, 300), 5 * f->LineHeight(32), 1e-3f);
    EXPECT_NEAR(l.PreferredHeight(runs, s, 10000), f->LineHeight(32), 1e-3f);
}

}  // namespace
}  // namespace vorn
