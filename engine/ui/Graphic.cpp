/*
 * Gives images and labels their place in the UI and turns a label's characters into measured,
 * laid-out text. Enabling a graphic registers it with the UI world and its rectangle, and a label
 * also registers as a layout element; disabling undoes this. Text flows from TextString through
 * Parse into runs, which layout() places in the rectangle and the preferred sizes measure. These
 * results are cached with the settings they were made from, so fields written directly are noticed
 * on the next query.
 */
#include "engine/ui/Graphic.h"

#include <limits>

#include "engine/ui/Canvas.h"
#include "engine/ui/UIWorld.h"

namespace vorn {

void Sprite::Reflect(Reflector& r) {
    r.Field("texture", &Sprite::texture)
        .Field("shape", &Sprite::shape)
        .Field("size", &Sprite::size)
        .Field("border", &Sprite::border)
        .Field("pixelsPerUnit", &Sprite::pixelsPerUnit)
        .Field("tint", &Sprite::tint);
}

void Graphic::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

// Looks the component up only while rect_ is null, so later calls reuse the reference.
RectTransform* Graphic::rectTransform() const {
    if (RectTransform* rt = rect_.get()) return rt;
    rect_ = GetComponent<RectTransform>();
    return rect_.get();
}

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

// The stored colour is untouched: an alpha of 0.8 under a group alpha of 0.5 is returned as 0.4.
Color Graphic::effectiveColor() const {
    Color c = color;
    c.a *= CanvasGroup::EffectiveAlpha(transform());
    return c;
}

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Graphic::OnEnable() {
    UIWorld::Get().AddGraphic(this);
    if (RectTransform* rt = rectTransform()) rt->AddGraphic(this);
}

// Uses Find and the cached rect_ instead of Get and a new lookup, so a world or rectangle that is
// already gone is skipped.
void Graphic::OnDisable() {
    if (UIWorld* w = UIWorld::Find()) w->RemoveGraphic(this);
    if (RectTransform* rt = rect_.get()) rt->RemoveGraphic(this);
}

void Image::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)  // "type" names the component in content
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillAmount", &Image::fillAmount_);
}

void Image::SetFillAmount(float v) { fillAmount_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

void Image::SetNativeSize() {
    Sprite* s = sprite.get();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    // With both anchors at one point the rectangle no longer stretches with its parent, so the
    // sizeDelta set next is the full size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(s->size);
}

void RawImage::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("texture", &RawImage::texture);
}

// ---- Text ------------------------------------------------------------------------------------

TextString& TextString::Assign(std::string_view s) {
    // Equal text leaves version_ and the caches alone, so writing the same label every frame
    // causes no new layout.
    if (s == value_) return *this;
    value_.assign(s.data(), s.size());
    ++version_;
    // The copy constructor does not take owner_ over, so a TextString outside a label changes
    // without notifying one.
    if (owner_) owner_->TextChanged();
    return *this;
}

Text::Text() : Graphic(GraphicKind::Text) {
    // Labels start out ignoring pointers, so a press reaches the graphic beneath, such as a
    // button's image.
    raycastTarget = false;
    text.owner_ = this;
}

void Text::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("font", &Text::font)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize)
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

void Text::ValidateContent(LoadContext& ctx) const {
    if (fontSize <= 0) {
        LoadContext::Scope s(ctx, "fontSize");
        ctx.Fail("a font size is above 0");
    }
    // Limits still at 10 and 40 are skipped while best fit is off; changed ones are checked even
    // then. A minimum of 50 with the default maximum of 40 fails.
    if (resizeTextForBestFit || resizeTextMinSize != 10 || resizeTextMaxSize != 40) {
        if (resizeTextMinSize < 1) {
            LoadContext::Scope s(ctx, "resizeTextMinSize");
            ctx.Fail("the smallest best-fit size is at least 1");
        }
        if (resizeTextMinSize > resizeTextMaxSize) {
            LoadContext::Scope s(ctx, "resizeTextMinSize");
            ctx.Fail("the best-fit minimum (" + std::to_string(resizeTextMinSize) + ") is above its maximum (" +
                     std::to_string(resizeTextMaxSize) + ")");
        }
    }
}

void Text::OnEnable() {
    Graphic::OnEnable();
    if (RectTransform* rt = rectTransform()) {
        rt->AddLayoutElement(this);
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

void Text::OnDisable() {
    Graphic::OnDisable();
    if (RectTransform* rt = rect_.get()) {
        // The label leaves the rectangle's list before the rebuild is marked, so the new layout no
        // longer counts its size.
        rt->RemoveLayoutElement(this);
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

void Text::TextChanged() {
    // The caches are dropped before the live test, so a label changed while inactive is measured
    // anew when next asked.
    layoutValid_ = widthValid_ = heightValid_ = false;
    if (!isLive()) return;
    // Only layouts that read this label's size need to run again.
    RectTransform* rt = rect_.get();
    if (!rt) return;
    RectTransform* parent = rt->parentRect();
    // Without a fitter here or a group on the parent, no rebuild is marked; the next layout() call
    // alone picks the change up.
    if (rt->layoutFitter() || (parent && parent->layoutGroup())) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void Text::SetAllDirty() {
    // Versions count up from 0, so ~0u stands for "not parsed" and makes the next Parse run.
    parsedVersion_ = ~0u;
    layoutValid_ = widthValid_ = heightValid_ = false;
    if (isLive()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.fontSize = fontSize;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    s.bestFit = resizeTextForBestFit;
    s.minSize = resizeTextMinSize;
    s.maxSize = resizeTextMaxSize;
    s.font = font.c_str();
    return s;
}

// Without the rectangle, width and height stay 0 in the key, so resizing does not outdate a result
// cached under it.
Text::Key Text::MakeKey(bool withRect) const {
    Rect r(0, 0, 0, 0);
    if (withRect)
        if (RectTransform* rt = rectTransform()) r = rt->rect();
    return Key{text.version(),
               fontSize,
               lineSpacing,
               r.width,
               r.height,
               static_cast<int>(alignment),
               static_cast<int>(horizontalOverflow),
               static_cast<int>(verticalOverflow),
               resizeTextMinSize,
               resizeTextMaxSize,
               richText,
               resizeTextForBestFit,
               font};
}

void Text::Parse() const {
    if (parsedVersion_ == text.version() && parsedSize_ == fontSize && parsedRich_ == richText) return;
    // Runs are parsed in white, not in the label's colour, so a colour change needs neither a new
    // parse nor a new layout.
    runs_ = ParseRichText(text.str(), Color::white, fontSize, richText);
    parsedVersion_ = text.version();
    parsedSize_ = fontSize;
    parsedRich_ = richText;
}

// A new parse replaces the runs that the glyphs of layout_ point into, so call layout() before
// reading both together.
const std::vector<TextRun>& Text::layoutRuns() {
    Parse();
    return runs_;
}

const TextLayout& Text::layout() {
    Key key = MakeKey(true);
    if (layoutValid_ && key == layoutKey_) return layout_;
    // True only when a valid layout is outdated by something that can alter the preferred size. A
    // mere resize leaves it false, and so does a text assignment, because TextChanged has already
    // cleared layoutValid_.
    const bool sizeMayChange = layoutValid_ && (key.version != layoutKey_.version || key.fontSize != layoutKey_.fontSize ||
                                                key.lineSpacing != layoutKey_.lineSpacing || key.rich != layoutKey_.rich ||
                                                key.font != layoutKey_.font);
    Parse();
    RectTransform* rt = rectTransform();
    layout_.Build(runs_, Settings(), rt ? rt->rect() : Rect(0, 0, 0, 0));
    layoutKey_ = std::move(key);
    layoutValid_ = true;
    // Settings written straight into the fields: the layouts that read this label's size
    // follow on the next pass.
    if (sizeMayChange && isLive()) TextChanged();
    // layout_ is current even if TextChanged has just cleared layoutValid_. The next call then
    // builds once more with sizeMayChange false, so the marking does not repeat.
    return layout_;
}

float Text::preferredWidth() const {
    Key key = MakeKey(false);
    if (!widthValid_ || !(key == widthKey_)) {
        Parse();
        preferredWidth_ = measure_.PreferredWidth(runs_, Settings());
        widthKey_ = std::move(key);
        widthValid_ = true;
    }
    return preferredWidth_;
}

float Text::preferredHeight() const {
    Key key = MakeKey(true);
    // The height is the result here, so it is kept out of the key: a layout that sets it forces no
    // new measurement, while a new width does.
    key.height = 0;
    if (!heightValid_ || !(key == heightKey_)) {
        Parse();
        // Wrapped text is measured at the rectangle's present width, so the width must be settled
        // before the height is asked for. Overflowing lines have no limit.
        const float w = horizontalOverflow == HorizontalWrapMode::Wrap ? key.width : std::numeric_limits<float>::infinity();
        preferredHeight_ = measure_.PreferredHeight(runs_, Settings(), w);
        heightKey_ = std::move(key);
        heightValid_ = true;
    }
    return preferredHeight_;
}

// Both calls discard a cached size, so the next query measures again even when its key is
// unchanged.
void Text::CalculateLayoutInputHorizontal() { widthValid_ = false; }
void Text::CalculateLayoutInputVertical() { heightValid_ = false; }

VORN_ASSET(Sprite)
VORN_COMPONENT(Image)
VORN_COMPONENT(RawImage)
VORN_COMPONENT(Text)

}  // namespace vorn
