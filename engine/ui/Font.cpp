/*
 * Loads TrueType faces through stb_truetype and answers how wide and tall their text is. Find
 * turns family and style into a path, reads the file and keeps the face in a map shared by the
 * whole program. Metrics are stored per em, so asking for a pixel size is only a multiplication.
 */
#include "engine/ui/Font.h"

#include <fstream>
#include <map>

#include "engine/core/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if __has_include(<stb/stb_truetype.h>)
#include <stb/stb_truetype.h>
#else
#include <stb_truetype.h>
#endif

namespace vorn {

struct Font::Impl {
    // stbtt_fontinfo keeps a pointer into these bytes, so they must outlive it and not be
    // reallocated.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitsToEm = 0;
};

Font::~Font() = default;

float FallbackAdvance(float px) { return 0.6f * px; }

std::string Font::FilePath(std::string_view family, bool bold, bool italic) {
    std::string f = "/usr/share/fonts/truetype/dejavu/" + std::string(family.empty() ? "DejaVuSans" : family);
    if (bold && italic) f += "-BoldOblique";
    else if (bold) f += "-Bold";
    else if (italic) f += "-Oblique";
    return f + ".ttf";
}

const Font* Font::Find(std::string_view family, bool bold, bool italic) {
    // Faces live for the whole program, like the type tables: text of any runtime shares them.
    static std::map<std::string, std::unique_ptr<Font>, std::less<>> faces;
    const std::string path = FilePath(family, bold, italic);
    if (auto it = faces.find(path); it != faces.end()) return it->second.get();
    std::unique_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    std::ifstream in(path, std::ios::binary);
    Impl& m = *font->impl_;
    m.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The empty test comes first because stb_truetype would otherwise read header bytes that are
    // not there.
    const bool ok = !m.data.empty() && stbtt_InitFont(&m.info, m.data.data(), stbtt_GetFontOffsetForIndex(m.data.data(), 0)) != 0;
    if (!ok) {
        // A face that cannot be read: bold or italic fall back on the regular face.
        Log::Warning("UI font not readable: " + path);
        const Font* fallback = (bold || italic) ? Find(family, false, false) : nullptr;
        faces[path] = nullptr;
        return fallback;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&m.info, &ascent, &descent, &gap);
    // Factor from font units to an em of 1 pixel: with 2048 units per em, an advance of 1024
    // becomes 0.5.
    m.unitsToEm = stbtt_ScaleForMappingEmToPixels(&m.info, 1.0f);
    font->ascent_ = static_cast<float>(ascent) * m.unitsToEm;
    // stb_truetype reports the descent as negative; flipping it lets LineHeight add both.
    font->descent_ = static_cast<float>(-descent) * m.unitsToEm;
    font->ascii_.resize(256);
    for (int cp = 0; cp < 256; ++cp) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&m.info, cp, &adv, &lsb);
        font->ascii_[cp] = static_cast<float>(adv) * m.unitsToEm;
    }
    return (faces[path] = std::move(font)).get();
}

// Code points from 256 up are looked up in the face on each call. An advance of 0.5 em at 32
// pixels gives 16.
float Font::Advance(uint32_t cp, float px) const {
    if (cp < 256) return ascii_[cp] * px;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &adv, &lsb);
    return static_cast<float>(adv) * impl_->unitsToEm * px;
}

}  // namespace vorn
