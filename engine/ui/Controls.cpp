/*
 * Turns pointer input into the state of buttons, toggles, sliders and scroll views. Value setters
 * first apply their limits or group rules, then store the value and update the visuals, and only
 * then invoke onValueChanged, so listeners see the finished state. Selectable supplies the shared
 * pressed and interactable state that decides the tint and whether input is accepted. A toggle
 * belongs to its group's list only while it is registered, and the group switches the others off
 * when one is turned on. In ScrollRect the drag handlers move the content directly, while
 * LateUpdate springs it back, lets it coast and measures the speed of the drag.
 */
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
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

void Selectable::OnEnable() {
    if (auto* rt = GetComponent<RectTransform>()) rt->SetSelectable(this);
}

void Selectable::OnDisable() {
    // Without this, a control disabled in the middle of a press would come back with its pressed
    // tint.
    pressed_ = false;
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->selectable() == this) rt->SetSelectable(nullptr);
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::Interactable(transform()); }

// The disabled colour wins over the pressed one, also when a CanvasGroup above is what turns
// interaction off.
Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::Reflect(Reflector& r) {
    Selectable::Reflect(r);
    r.Field("onClick", &Button::onClick);
}

// ---- Toggle ----------------------------------------------------------------------------------

void Toggle::Reflect(Reflector& r) {
    Selectable::Reflect(r);
    r.Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Field("isOn", &Toggle::isOn_);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

// Setting the current value again does nothing and sends no event. Otherwise the new state is
// stored before the group is told, so with A on, turning B on reports A off first and then B on.
void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    // In a group that needs one on, the one that is on stays on.
    ToggleGroup* g = registeredIn_.get();
    // Uses the group this toggle has actually registered in. Turning off the last one on is
    // refused silently, without an event, but only while both the toggle and its group are live.
    if (!on && g && g->isLive() && !g->allowSwitchOff && isLive()) {
        bool another = false;
        for (const auto& t : g->toggles())
            if (t && t.get() != this && t->isOn_) another = true;
        if (!another) return;
    }
    isOn_ = on;
    UpdateGraphic();
    if (on && g && g->isLive() && isLive()) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// Leaves the old group before joining the new one, so the toggle is never listed in both. A toggle
// that isn't live only stores the group, and OnEnable registers it later.
void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = registeredIn_.get()) old->UnregisterToggle(this);
    registeredIn_ = nullptr;
    group = g;
    if (g && isLive()) {
        g->RegisterToggle(this);
        registeredIn_ = g;
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group.get()) {
        g->RegisterToggle(this);
        // Remembers the group actually joined, so OnDisable leaves the right one even if `group`
        // has been assigned another value since.
        registeredIn_ = g;
    }
    // isOn_ is also a reflected field and can change without Set, so the graphic is brought into
    // line here.
    UpdateGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = registeredIn_.get()) g->UnregisterToggle(this);
    registeredIn_ = nullptr;
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void ToggleGroup::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

void ToggleGroup::RegisterToggle(Toggle* t) {
    // Registering twice is harmless: a toggle already listed is left as it is.
    for (const auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.emplace_back(t);
    // A second toggle that arrives on makes the earlier ones give way.
    if (t->isOn_ && isLive())
        for (const auto& r : toggles_)
            if (r && r.get() != t && r->isOn_) {
                NotifyToggleOn(r.get(), false);
                break;
            }
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Also sweeps out references to toggles that no longer exist.
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

// Switches off every listed toggle except the given one. It writes isOn_ directly instead of
// calling Set, so the group's rules aren't applied again for each toggle.
void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Walks by index and reads the size each time, because a listener may add or remove toggles
    // while the loop runs.
    for (size_t i = 0; i < toggles_.size(); ++i) {
        Toggle* t = toggles_[i].get();
        if (!t || t == toggle || !t->isOn_) continue;
        t->isOn_ = false;
        t->UpdateGraphic();
        if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

// If several are on, the one registered earliest is returned.
Toggle* ToggleGroup::ActiveToggle() const {
    for (const auto& r : toggles_)
        if (r && r->isOn_) return r.get();
    return nullptr;
}

// Bypasses Set, which would refuse to turn off the last toggle, so this can leave none on even
// when allowSwitchOff is false.
void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (size_t i = 0; i < toggles_.size(); ++i)
        if (Toggle* t = toggles_[i].get(); t && t->isOn_) {
            t->isOn_ = false;
            t->UpdateGraphic();
            if (notify) t->onValueChanged.Invoke(false);
        }
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff || AnyTogglesOn() || toggles_.empty()) return;
    // Goes through SetIsOn, so listeners hear about the toggle chosen by default.
    if (Toggle* first = toggles_.front().get()) first->SetIsOn(true);
}

void ToggleGroup::Start() { EnsureValidState(); }

// ---- Slider ----------------------------------------------------------------------------------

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

// Works with the bounds in either order: minValue 10 and maxValue 0 still limit to 0..10.
// Whole-number sliders round after limiting, so 3.6 becomes 4.
float Slider::Clamp(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = v < lo ? lo : (v > hi ? hi : v);
    return wholeNumbers ? std::round(v) : v;
}

// Redraws even when the value stays the same, unlike SetValue.
void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    const float next = Clamp(v);
    // Compared after clamping, so pushing a slider that is already at 10 of 10 up to 15 sends no
    // event.
    if (next == value_) return;
    value_ = next;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // An empty range gives 0 instead of dividing by zero. A reversed range works too: 2.5 between
    // 10 and 0 gives 0.75.
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

// Moves only the horizontal anchors and keeps the vertical ones. At 25 of 0..100 the fill spans 0
// to 0.25 and the handle has both anchors at 0.25.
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
    // Measuring from xMin takes the pivot out of the result. In an area 200 wide with xMin at
    // -100, a local x of 50 gives 0.75.
    SetNormalizedValue((local.x - r.xMin()) / r.width);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    // A press moves the value to the pointer at once, without waiting for a drag.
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
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("onValueChanged", &ScrollRect::onValueChanged);
}

// decelerationRate is the base of a power in LateUpdate: above 1 it would speed the content up,
// and a negative base has no real value for most exponents.
void ScrollRect::ValidateContent(LoadContext& ctx) const {
    if (decelerationRate < 0 || decelerationRate > 1) {
        LoadContext::Scope s(ctx, "decelerationRate");
        ctx.Fail("a deceleration rate is between 0 and 1");
    }
    if (elasticity < 0) {
        LoadContext::Scope s(ctx, "elasticity");
        ctx.Fail("elasticity must not be negative");
    }
}

RectTransform* ScrollRect::view() const { return viewport ? viewport.get() : GetComponent<RectTransform>(); }

namespace {
// Content edges in the viewport's local space.
Rect ContentInView(const RectTransform* content, const RectTransform* view) {
    Vector3 c[4];
    content->GetWorldCorners(c);
    // Two opposite corners are enough here, and taking the minimum and maximum keeps the rectangle
    // in order when a negative scale mirrors the content.
    const Vector3 a = view->transform()->InverseTransformPoint(c[0]);
    const Vector3 b = view->transform()->InverseTransformPoint(c[2]);
    return Rect::MinMaxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}
}  // namespace

// 0 means the left edges meet and 1 the right edges. With the view starting at -100, the content
// at -250 and a slack of 300, the result is 0.5. Content pulled past an edge gives values outside
// 0..1, since nothing is clamped.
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
    // Stops the coasting on this axis, which would otherwise carry the content away from the
    // position just set.
    velocity_.x = 0;
    // The inverse of the getter: with the view starting at -100 and a slack of 300, 0.25 puts the
    // content's left edge at -175.
    const float wantMin = vr.xMin() - t * slack;
    const float scale = content->transform()->lossyScale().x / v->transform()->lossyScale().x;
    Vector2 p = content->anchoredPosition();
    p.x += (wantMin - cr.xMin()) / (scale == 0 ? 1 : scale);
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke(Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition()));
}

// With y pointing up, 0 shows the bottom of the content and 1 the top.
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
    velocity_.y = 0;
    const float wantMin = vr.yMin() - t * slack;
    const float scale = content->transform()->lossyScale().y / v->transform()->lossyScale().y;
    Vector2 p = content->anchoredPosition();
    p.y += (wantMin - cr.yMin()) / (scale == 0 ? 1 : scale);
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke(Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition()));
}

// How far the content moves in the view's space for one unit of anchoredPosition. It is 0.5 when
// the content's parent has half the view's scale. Zero scales give 1, so callers can divide by the
// result.
float ScrollRect::ContentToView(int axis) const {
    RectTransform* v = view();
    if (!content || !v) return 1;
    const Transform* parent = content->transform()->parent();
    const float c = parent ? parent->lossyScale()[axis] : 1;
    const float w = v->transform()->lossyScale()[axis];
    return w == 0 || c == 0 ? 1 : c / w;
}

// Returns the correction to add to anchoredPosition once `delta` has been applied, or zero if the
// content is in bounds. At equal scales, a view of -100..100 with content at -100..400 moved by 30
// leaves a gap on the left and gives -30. Locked axes stay at 0.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset;
    RectTransform* v = view();
    if (!content || !v || movementType == MovementType::Unrestricted) return offset;
    const Rect vr = v->rect(), cr = ContentInView(content.get(), v);
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal : !vertical) continue;
        float min = (axis == 0 ? cr.xMin() : cr.yMin()) + delta[axis] * ContentToView(axis);
        float max = (axis == 0 ? cr.xMax() : cr.yMax()) + delta[axis] * ContentToView(axis);
        const float vmin = axis == 0 ? vr.xMin() : vr.yMin(), vmax = axis == 0 ? vr.xMax() : vr.yMax();
        // Content smaller than the view is held where its pivot puts it.
        const float excess = (vmax - vmin) - (max - min);
        // The content's span is widened to the view's size around its pivot. For content 50 long
        // in a view of 200, a pivot of 0 puts all 150 at the far end, and 0.5 puts 75 on each
        // side, which centres it.
        if (excess > 0) {
            const float pivot = content->pivot()[axis];
            min -= excess * pivot;
            max += excess * (1 - pivot);
        }
        float o = 0;
        if (min > vmin) o = vmin - min;
        else if (max < vmax) o = vmax - max;
        offset[axis] = o / ContentToView(axis);
    }
    return offset;
}

// Callers must have checked that content is set. Locked axes keep their present value, and an
// unchanged position sends no event.
void ScrollRect::SetContentPosition(Vector2 p) {
    if (!horizontal) p.x = content->anchoredPosition().x;
    if (!vertical) p.y = content->anchoredPosition().y;
    if (p == content->anchoredPosition()) return;
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke(Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition()));
}

namespace {
// How far elastic content goes when dragged `over` past an edge of a view `size` long.
float RubberDelta(float over, float size) {
    if (size <= 0) return 0;
    // Grows ever more slowly and stays below `size`. For a view 200 long, a pull of 100 past the
    // edge gives about 43.
    return (1 - 1 / (std::fabs(over) * 0.55f / size + 1)) * size * (over < 0 ? -1.0f : 1.0f);
}
}  // namespace

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = view();
    if (!content || !v || !isLive()) return;
    // Grabbing content that is still coasting stops it.
    velocity_ = Vector2(0, 0);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(v, e.position, pointerStart_);
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* v = view();
    if (!content || !v || !isLive()) return;
    // A drag can arrive with no start recorded, for instance after OnDisable has cleared
    // dragging_, so it starts from here.
    if (!dragging_) OnBeginDrag(e);
    Vector2 cursor;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(v, e.position, cursor);
    const Vector2 moved = cursor - pointerStart_;
    // Worked out from the start of the drag instead of adding up steps, so errors don't build up
    // and the content follows the cursor back after being pulled past an edge.
    Vector2 position = contentStart_ + Vector2(moved.x / ContentToView(0), moved.y / ContentToView(1));
    // CalculateOffset measures from where the content is now, so it needs the change from the
    // current position, not from the start of the drag.
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position = position + offset;
    if (movementType == MovementType::Elastic) {
        const Rect vr = v->rect();
        // The position is already back at the edge. The offset points inward, so subtracting its
        // damped length lets the content stick out in the direction of the pull.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, vr.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, vr.height);
    }
    SetContentPosition(position);
}

void ScrollRect::OnDisable() {
    Script::OnDisable();
    dragging_ = false;
    velocity_ = Vector2(0, 0);
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    // Unscaled time keeps scrolling alive when the game's time scale is zero.
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(Vector2(0, 0));
    if (!dragging_ && (offset != Vector2(0, 0) || velocity_ != Vector2(0, 0)) && dt > 0) {
        Vector2 position = content->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                // Spring back to the edge.
                float speed = velocity_[axis];
                // The current velocity is passed in and updated, so a fling that crosses an edge
                // flows into the spring without a jump. The lower limit keeps an elasticity of 0
                // from giving a smoothing time of zero.
                position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                                   std::max(elasticity, 1e-4f), Mathf::Infinity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity_[axis] = speed;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.25, a speed of 1000 falls to 500 in half a second. Speeds below 1 count as
                // stopped, so the motion ends.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Checks the new position before it is applied, so clamped content isn't shown past
            // its edge, and then drops the speed on the axis that hit it.
            const Vector2 back = CalculateOffset(position - content->anchoredPosition());
            position = position + back;
            if (back.x != 0) velocity_.x = 0;
            if (back.y != 0) velocity_.y = 0;
        }
        SetContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        // The fling's speed, smoothed over the last frames of the drag.
        const Vector2 now = (content->anchoredPosition() - previous_) / dt;
        // Closes part of the gap each frame, about a sixth at 60 frames per second. The cap at 1
        // keeps a long frame from overshooting the measured speed.
        velocity_ = velocity_ + (now - velocity_) * std::min(1.0f, dt * 10);
    }
    // Stored outside drags as well, so the first frame of a drag measures only its own movement.
    previous_ = content->anchoredPosition();
}

VORN_COMPONENT(Button)
VORN_COMPONENT(Toggle)
VORN_COMPONENT(ToggleGroup)
VORN_COMPONENT(Slider)
VORN_COMPONENT(ScrollRect)

}  // namespace vorn
