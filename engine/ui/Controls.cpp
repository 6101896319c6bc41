#include "engine/ui/Controls.h"

#include <cmath>

#include "engine/ui/Canvas.h"

namespace vorn {

void Selectable::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::Interactable(transform()); }

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::Reflect(Reflector& r) {
    Selectable::Reflect(r);
    r.Field("onClick", &Button::onClick);
}

void Slider::Reflect(Reflector& r) {
    Selectable::Reflect(r);
    r.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Field("value", &Slider::value_);
}

float Slider::Clamp(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = v < lo ? lo : (v > hi ? hi : v);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    const float next = Clamp(v);
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) f->SetAnchors(Vector2(0, f->anchorMin().y), Vector2(t, f->anchorMax().y));
    if (RectTransform* h = handleRect.get()) h->SetAnchors(Vector2(t, h->anchorMin().y), Vector2(t, h->anchorMax().y));
}

void Slider::FromPointer(const Vector2& screen) {
    // Along the area the fill moves in (the fill's parent), else the slider itself.
    RectTransform* area = fillRect ? fillRect->parentRect() : nullptr;
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(area, screen, local);
    const Rect r = area->rect();
    if (r.width <= 0) return;
    SetNormalizedValue((local.x - r.xMin()) / r.width);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    pressed_ = true;
    FromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) FromPointer(e.position);
}

void ScrollRect::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("onValueChanged", &ScrollRect::onValueChanged);
}

RectTransform* ScrollRect::view() const { return viewport ? viewport.get() : GetComponent<RectTransform>(); }

namespace {
// Content edges in the viewport's local space.
Rect ContentInView(const RectTransform* content, const RectTransform* view) {
    Vector3 c[4];
    content->GetWorldCorners(c);
    const Vector3 a = view->transform()->InverseTransformPoint(c[0]);
    const Vector3 b = view->transform()->InverseTransformPoint(c[2]);
    return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}
}  // namespace

float ScrollRect::horizontalNormalizedPosition() const {
    RectTransform* v = view();
    if (!content || !v) return 0;
    const Rect vr = v->rect(), cr = ContentInView(content.get(), v);
    const float slack = cr.width - vr.width;
    if (slack <= 0) return cr.xMin() > vr.xMin() ? 1.0f : 0.0f;
    return (vr.xMin() - cr.xMin()) / slack;
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
    RectTransform* v = view();
    if (!content || !v) return;
    const Rect vr = v->rect(), cr = ContentInView(content.get(), v);
    const float slack = cr.width - vr.width;
    if (slack <= 0) return;
    const float wantMin = vr.xMin() - t * slack;
    const float scale = content->transform()->lossyScale().x / v->transform()->lossyScale().x;
    Vector2 p = content->anchoredPosition();
    p.x += (wantMin - cr.xMin()) / (scale == 0 ? 1 : scale);
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke(Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition()));
}

float ScrollRect::verticalNormalizedPosition() const {
    RectTransform* v = view();
    if (!content || !v) return 0;
    const Rect vr = v->rect(), cr = ContentInView(content.get(), v);
    const float slack = cr.height - vr.height;
    if (slack <= 0) return cr.yMin() > vr.yMin() ? 1.0f : 0.0f;
    return (vr.yMin() - cr.yMin()) / slack;
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
    RectTransform* v = view();
    if (!content || !v) return;
    const Rect vr = v->rect(), cr = ContentInView(content.get(), v);
    const float slack = cr.height - vr.height;
    if (slack <= 0) return;
    const float wantMin = vr.yMin() - t * slack;
    const float scale = content->transform()->lossyScale().y / v->transform()->lossyScale().y;
    Vector2 p = content->anchoredPosition();
    p.y += (wantMin - cr.yMin()) / (scale == 0 ? 1 : scale);
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke(Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition()));
}

void ScrollRect::Clamp() {
    if (horizontal) {
        const float t = horizontalNormalizedPosition();
        if (t < 0 || t > 1) SetHorizontalNormalizedPosition(t < 0 ? 0.0f : 1.0f);
    }
    if (vertical) {
        const float t = verticalNormalizedPosition();
        if (t < 0 || t > 1) SetVerticalNormalizedPosition(t < 0 ? 0.0f : 1.0f);
    }
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!content) return;
    const float scale = content->transform()->lossyScale().x;
    const Vector2 d = e.delta / (scale == 0 ? 1 : scale);
    Vector2 p = content->anchoredPosition();
    if (horizontal) p.x += d.x;
    if (vertical) p.y += d.y;
    content->SetAnchoredPosition(p);
    Clamp();
    onValueChanged.Invoke(Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition()));
}

VORN_COMPONENT(Button)
VORN_COMPONENT(Slider)
VORN_COMPONENT(ScrollRect)

}  // namespace vorn
