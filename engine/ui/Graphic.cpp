#include "engine/ui/Graphic.h"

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

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

Color Graphic::effectiveColor() const {
    Color c = color;
    c.a *= CanvasGroup::EffectiveAlpha(transform());
    return c;
}

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Graphic::OnEnable() { UIWorld::Get().AddGraphic(this); }

void Graphic::OnDisable() {
    if (UIWorld* w = UIWorld::Find()) w->RemoveGraphic(this);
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
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(s->size);
}

void RawImage::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("texture", &RawImage::texture);
}

void Text::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("font", &Text::font);
}

VORN_ASSET(Sprite)
VORN_COMPONENT(Image)
VORN_COMPONENT(RawImage)
VORN_COMPONENT(Text)

}  // namespace vorn
