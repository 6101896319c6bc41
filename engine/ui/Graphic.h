// Graphics of the UI: images (sprite or colour; filled with a fill amount), raw images (a
// texture such as a render texture) and rich-text labels (wrapped, aligned, truncated or
// fitted to their rectangle). A graphic with raycastTarget receives pointer events; later
// siblings draw on top and are hit first.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"

namespace vorn {

class Canvas;

enum class GraphicKind { Image, RawImage, Text };

class Graphic : public Behaviour {
public:
    Color color = Color::white;
    bool raycastTarget = true;

    GraphicKind kind() const { return kind_; }
    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // Colour with the alpha of the canvas groups above.
    Color effectiveColor() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

protected:
    explicit Graphic(GraphicKind kind) : kind_(kind) {}
    mutable Ref<RectTransform> rect_;

private:
    GraphicKind kind_;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::ImageType, {"Simple", vorn::ImageType::Simple}, {"Sliced", vorn::ImageType::Sliced}, {"Tiled", vorn::ImageType::Tiled},
                {"Filled", vorn::ImageType::Filled})
namespace vorn {
}  // namespace vorn
VORN_ENUM_NAMES(vorn::FillMethod, {"Horizontal", vorn::FillMethod::Horizontal}, {"Vertical", vorn::FillMethod::Vertical},
                {"Radial90", vorn::FillMethod::Radial90}, {"Radial180", vorn::FillMethod::Radial180},
                {"Radial360", vorn::FillMethod::Radial360})
namespace vorn {

class Image : public Graphic {
public:
    Image() : Graphic(GraphicKind::Image) {}
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v);  // clamped to [0, 1]
    // Size of the sprite in pixels (sizeDelta); nothing without a sprite.
    void SetNativeSize();
    static void Reflect(Reflector& r);

private:
    float fillAmount_ = 1;
};

class RawImage final : public Graphic {
public:
    RawImage() : Graphic(GraphicKind::RawImage) {}
    Ref<Object> texture;  // a render texture or any texture asset
    Rect uvRect{0, 0, 1, 1};
    static void Reflect(Reflector& r);
};

class Text;

// The characters of a label. Assigning it (label->text = "...") lays the label out again;
// it reads like a std::string otherwise.
class TextString {
public:
    TextString() = default;
    TextString(const TextString& o) : value_(o.value_) {}
    TextString& operator=(const TextString& o) { return Assign(o.value_); }
    TextString& operator=(std::string_view s) { return Assign(s); }
    TextString& operator=(const std::string& s) { return Assign(s); }
    TextString& operator=(const char* s) { return Assign(s ? std::string_view(s) : std::string_view()); }
    TextString& operator+=(std::string_view s) { return Assign(value_ + std::string(s)); }
    void clear() { Assign({}); }

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }
    operator std::string_view() const { return value_; }
    bool empty() const { return value_.empty(); }
    size_t size() const { return value_.size(); }
    const char* c_str() const { return value_.c_str(); }
    // Grows with every change of the characters.
    uint32_t version() const { return version_; }

    friend bool operator==(const TextString& a, std::string_view b) { return a.value_ == b; }
    friend bool operator==(const TextString& a, const char* b) { return a.value_ == b; }
    friend bool operator==(const TextString& a, const std::string& b) { return a.value_ == b; }
    friend std::string operator+(const TextString& a, std::string_view b) { return a.value_ + std::string(b); }
    friend std::string operator+(std::string_view a, const TextString& b) { return std::string(a) + b.value_; }
    friend std::ostream& operator<<(std::ostream& o, const TextString& t) { return o << t.value_; }

private:
    friend class Text;
    TextString& Assign(std::string_view s);
    std::string value_;
    uint32_t version_ = 0;
    Text* owner_ = nullptr;
};

template <>
struct Codec<TextString> {
    static void Read(const Json& j, TextString& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("expected a text");
        v = j.get<std::string>();
    }
    static Json Write(const TextString& v) { return v.str(); }
    static void Copy(const TextString& s, TextString& d, const Remap&) { d = s; }
};

// A rich-text label. Wrapping, alignment, truncation and best fit follow its rectangle; its
// preferred size (the unwrapped width, the height wrapped at its width) feeds layout groups and
// content size fitters. Changing the text relayouts it; after changing other settings from
// code, call SetAllDirty() (drawing notices them by itself, layouts around it then follow).
class Text final : public Graphic, public ILayoutElement {
public:
    TextString text;
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    float lineSpacing = 1;
    std::string font = "DejaVuSans";
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Overflow;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    Text();
    std::vector<TextRun> runs() const { return ParseRichText(text.str(), color, fontSize, richText); }
    // Lines and glyphs for the current rectangle and settings (laid out again only on change).
    const TextLayout& layout();
    // The parsed runs the layout's glyphs point into.
    const std::vector<TextRun>& layoutRuns();
    void SetAllDirty();

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

    void OnEnable() override;
    void OnDisable() override;
    void ValidateContent(LoadContext& ctx) const;
    static void Reflect(Reflector& r);

private:
    friend class TextString;
    void TextChanged();
    TextSettings Settings() const;
    struct Key {
        uint32_t version;
        float fontSize, lineSpacing, width, height;
        int alignment, horizontal, vertical, minSize, maxSize;
        bool rich, bestFit;
        std::string font;
        bool operator==(const Key&) const = default;
    };
    Key MakeKey(bool withRect) const;
    void Parse() const;
    mutable std::vector<TextRun> runs_;
    mutable uint32_t parsedVersion_ = ~0u;
    mutable float parsedSize_ = -1;
    mutable bool parsedRich_ = true;
    TextLayout layout_;
    Key layoutKey_{};
    bool layoutValid_ = false;
    mutable TextLayout measure_;
    mutable Key widthKey_{}, heightKey_{};
    mutable bool widthValid_ = false, heightValid_ = false;
    mutable float preferredWidth_ = 0, preferredHeight_ = 0;
};

}  // namespace vorn
