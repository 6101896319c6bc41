// Font: metrics of the UI's TrueType faces (DejaVu Sans in its four styles), read with
// stb_truetype so that text measures the same headless and in the window. Sizes are pixels
// per em, as SDL2_ttf's point sizes at 72 dpi.
//   const Font* f = Font::Find("DejaVuSans", /*bold*/ true, /*italic*/ false);
//   float w = f->Advance('A', 32);  float up = f->Ascent(32);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class Font {
public:
    // The face of a family in a style, loaded once; null (and one warning) when its file is
    // missing. The family is a file name under the system's DejaVu folder ("DejaVuSans").
    static const Font* Find(std::string_view family, bool bold, bool italic);
    // File of a face: /usr/share/fonts/truetype/dejavu/<family>[-Bold|-Oblique|-BoldOblique].ttf.
    static std::string FilePath(std::string_view family, bool bold, bool italic);

    float Advance(uint32_t codePoint, float px) const;
    float Ascent(float px) const { return ascent_ * px; }
    float Descent(float px) const { return descent_ * px; }  // positive, below the baseline
    float LineHeight(float px) const { return (ascent_ + descent_) * px; }

    ~Font();

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float ascent_ = 0.8f, descent_ = 0.2f;  // per em
    std::vector<float> ascii_;              // advances per em of code points below 256
};

// A monospaced stand-in for a missing font file, so layout still works (0.6 em per glyph).
float FallbackAdvance(float px);

}  // namespace vorn
