/*
 * Resolves the sizes an object asks for, queues and runs layout rebuilds, and supplies two
 * components that take part in them. LayoutUtility reads the elements registered on a
 * RectTransform, and fitters and layout groups set rectangles from its answers. Both components
 * register in OnEnable, unregister in OnDisable and mark their rectangle each time, which queues a
 * root on the UIWorld. A rebuild computes inputs and sets sizes for the horizontal axis, does the
 * same for the vertical one, then applies the result to the subtree. The world's rebuilding flag
 * keeps marks made during that work from queueing more.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/ui/UIWorld.h"

namespace vorn {

namespace LayoutUtility {
namespace {
// The say of the highest-priority elements that have one (the largest among equals), or
// `fallback` when none has.
float Property(const RectTransform* rect, float (ILayoutElement::*get)() const, float fallback) {
    if (!rect) return fallback;
    float value = fallback;
    int priority = -1 << 30;
    for (const ILayoutElement* e : rect->layoutElements()) {
        const float v = (e->*get)();
        // A negative value is skipped before its priority is looked at, so an element without a
        // say cannot block a lower one. Zero counts as a real answer.
        if (v < 0) continue;
        const int p = e->layoutPriority();
        // With a group at priority 0 preferring 200 and a LayoutElement at its default priority 1
        // preferring 50, the result is 50; at equal priority it would be 200.
        if (p > priority) priority = p, value = v;
        else if (p == priority && v > value) value = v;
    }
    return value;
}
}  // namespace

float GetMinSize(const RectTransform* rect, int axis) {
    return Property(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}
float GetPreferredSize(const RectTransform* rect, int axis) {
    const float pref = Property(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
    // The two sizes are resolved separately and may come from different elements: a minimum of 120
    // and a preferred size of 80 give 120.
    return std::max(GetMinSize(rect, axis), pref);
}
float GetFlexibleSize(const RectTransform* rect, int axis) {
    return Property(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}
}  // namespace LayoutUtility

namespace LayoutRebuilder {
namespace {
// Children go first because a row's or column's inputs are built from what its children report.
void Calculate(RectTransform* rt, int axis) {
    for (RectTransform* c : rt->childRects()) Calculate(c, axis);
    for (ILayoutElement* e : rt->layoutElements()) {
        if (axis == 0) e->CalculateLayoutInputHorizontal();
        else e->CalculateLayoutInputVertical();
    }
}
void Control(RectTransform* rt, int axis) {
    // The object's own size first, then its children's.
    if (ILayoutController* f = rt->layoutFitter()) axis == 0 ? f->SetLayoutHorizontal() : f->SetLayoutVertical();
    // The group reads the rectangle the fitter has just set, and places the children before the
    // recursion reaches their own controllers.
    if (ILayoutController* g = rt->layoutGroup()) axis == 0 ? g->SetLayoutHorizontal() : g->SetLayoutVertical();
    for (RectTransform* c : rt->childRects()) Control(c, axis);
}
void PlaceSubtree(RectTransform* rt) {
    rt->ApplyLayout();
    for (RectTransform* c : rt->childRects()) PlaceSubtree(c);
}
}  // namespace

void MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || !rect->isLive()) return;
    UIWorld* w = UIWorld::Find();
    if (!w || w->rebuildingLayout()) return;
    RectTransform* root = rect;
    // Climbs while the direct parent is live and has a group, since a change here can alter that
    // group's sizes. A label in a row in a column on a plain panel queues the column; a rectangle
    // with no group above it queues itself.
    for (RectTransform* p = rect->parentRect(); p && p->isLive() && p->layoutGroup(); p = p->parentRect()) root = p;
    w->QueueLayout(root);
}

void ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    UIWorld* w = UIWorld::Find();
    // The previous flag is restored at the end, so a rebuild started inside another one does not
    // clear it for the outer one. Without a UIWorld the rebuild still runs.
    const bool was = w && w->rebuildingLayout();
    if (w) w->SetRebuildingLayout(true);
    Calculate(rect, 0);
    Control(rect, 0);
    // Vertical inputs must wait for the widths: a Flexible grid, for one, derives its row count
    // from its rectangle's width.
    Calculate(rect, 1);
    Control(rect, 1);
    PlaceSubtree(rect);
    if (w) w->SetRebuildingLayout(was);
}
}  // namespace LayoutRebuilder

// Only reports the missing rectangle; the components' Awake methods are what add one.
void RequireRectTransform(const Component* c, LoadContext& ctx, const char* what) {
    if (!c->GetComponent<RectTransform>())
        ctx.Fail(std::string(what) + " needs a RectTransform on its object ('" + c->gameObject()->name() + "')");
}

// ---- LayoutElement ---------------------------------------------------------------------------

void LayoutElement::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    // registered_ is left out because it is runtime bookkeeping, not a setting.
    r.Field("ignoreLayout", &LayoutElement::ignoreLayout_)
        .Field("minWidth", &LayoutElement::minWidth_)
        .Field("minHeight", &LayoutElement::minHeight_)
        .Field("preferredWidth", &LayoutElement::preferredWidth_)
        .Field("preferredHeight", &LayoutElement::preferredHeight_)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight_)
        .Field("layoutPriority", &LayoutElement::layoutPriority_);
}

void LayoutElement::ValidateContent(LoadContext& ctx) const { RequireRectTransform(this, ctx, "LayoutElement"); }

void LayoutElement::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void LayoutElement::OnEnable() {
    if (auto* rt = GetComponent<RectTransform>()) {
        rt->AddLayoutElement(this);
        // registered_ records that this element has added its 1 to the ignore count, so OnDisable
        // takes back exactly what was added and a repeated call adds nothing.
        if (ignoreLayout_ && !registered_) rt->AddIgnoreLayout(1), registered_ = true;
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

void LayoutElement::OnDisable() {
    if (auto* rt = GetComponent<RectTransform>()) {
        rt->RemoveLayoutElement(this);
        if (registered_) rt->AddIgnoreLayout(-1), registered_ = false;
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

// Shared by the size setters. An equal value queues nothing; while the component is not live the
// value is just stored, as OnEnable marks the rectangle later.
void LayoutElement::Set(float& field, float v) {
    if (field == v) return;
    field = v;
    if (isLive()) LayoutRebuilder::MarkLayoutForRebuild(GetComponent<RectTransform>());
}

void LayoutElement::SetLayoutPriority(int v) {
    layoutPriority_ = v;
    if (isLive()) LayoutRebuilder::MarkLayoutForRebuild(GetComponent<RectTransform>());
}

void LayoutElement::SetIgnoreLayout(bool v) {
    if (v == ignoreLayout_) return;
    if (isLive()) {
        // ignoreLayout_ has to change between the two calls: OnDisable withdraws the old
        // registration, and OnEnable reads the new value to decide on the next.
        OnDisable();
        ignoreLayout_ = v;
        OnEnable();
        // The parent's group lays its children out again without (or with) this one.
        if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt->parentRect());
    } else {
        ignoreLayout_ = v;
    }
}

// ---- ContentSizeFitter -----------------------------------------------------------------------

void ContentSizeFitter::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("horizontalFit", &ContentSizeFitter::horizontalFit).Field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::ValidateContent(LoadContext& ctx) const { RequireRectTransform(this, ctx, "ContentSizeFitter"); }

void ContentSizeFitter::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void ContentSizeFitter::OnEnable() {
    if (auto* rt = GetComponent<RectTransform>()) {
        rt->SetLayoutFitter(this);
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

void ContentSizeFitter::OnDisable() {
    if (auto* rt = GetComponent<RectTransform>()) {
        // Clears the slot only if it still holds this fitter, so another one registered since then
        // stays in place.
        if (rt->layoutFitter() == this) rt->SetLayoutFitter(nullptr);
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

void ContentSizeFitter::SetDirty() {
    if (isLive()) LayoutRebuilder::MarkLayoutForRebuild(GetComponent<RectTransform>());
}

namespace {
// Unconstrained leaves the size on that axis alone. The size is the one resolved over the object's
// elements, so a LayoutElement of higher priority outweighs the group beside it.
void Fit(RectTransform* rt, FitMode mode, int axis) {
    if (!rt || mode == FitMode::Unconstrained) return;
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis, size);
}
}  // namespace

void ContentSizeFitter::SetLayoutHorizontal() { Fit(GetComponent<RectTransform>(), horizontalFit, 0); }
void ContentSizeFitter::SetLayoutVertical() { Fit(GetComponent<RectTransform>(), verticalFit, 1); }

VORN_COMPONENT(LayoutElement)
VORN_COMPONENT(ContentSizeFitter)

}  // namespace vorn
