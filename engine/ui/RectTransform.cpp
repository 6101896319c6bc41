/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle around the pivot and a
 * local position for the Transform. rect() pulls sizes down the parent chain on demand, while
 * ApplyLayout pushes the pivot's position into the Transform. Two file-wide counters tell when a
 * cached rectangle or parent pointer is out of date, so a change costs one increment and each
 * instance recomputes at its next read. Setters that affect the size store their value first, then
 * advance the counter, move the element and queue a layout rebuild. The functions at the end
 * convert between screen, world and local points.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/ui/Layout.h"

namespace vorn {
namespace {
// Cached rectangles and parent rectangles are valid while these stay where they were read.
uint64_t g_rectEpoch = 1;
// Both counters start at 1 while an instance's own stamps start at 0, so the first read on a new
// RectTransform computes its values.
uint64_t g_hierarchyEpoch = 1;
}  // namespace

void RectTransform::Reflect(Reflector& r) {
    r.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_);
}

void RectTransform::InvalidateRects() { ++g_rectEpoch; }

RectTransform::~RectTransform() {
    // Children and graphics may still hold this one as their parent rectangle.
    ++g_hierarchyEpoch;
    ++g_rectEpoch;
}

RectTransform* RectTransform::parentRect() const {
    // A null parent is cached as well. A change of parent must advance g_hierarchyEpoch before
    // this runs, or the old pointer comes back.
    if (parentEpoch_ != g_hierarchyEpoch) {
        Transform* p = transform()->parent();
        parentRect_ = p ? p->GetComponent<RectTransform>() : nullptr;
        parentEpoch_ = g_hierarchyEpoch;
    }
    return parentRect_;
}

Rect RectTransform::ComputeRect() const {
    Vector2 size = sizeDelta_;
    if (isRoot_) {
        // A root canvas fills the screen around its centre, whatever pivot it was authored with.
        return Rect(-rootSize_.x / 2, -rootSize_.y / 2, rootSize_.x, rootSize_.y);
    } else if (RectTransform* p = parentRect()) {
        // Recurses upwards through the cached rect(). With a parent 800 wide, anchors at 0 and 1
        // and a size delta of -20, the width is 800 - 20 = 780, and a pivot of 0.5 puts the left
        // edge at -390. With equal anchors the size delta is the whole size.
        const Rect pr = p->rect();
        size = Vector2(pr.width * (anchorMax_.x - anchorMin_.x), pr.height * (anchorMax_.y - anchorMin_.y)) + sizeDelta_;
    }
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

Rect RectTransform::rect() const {
    if (rectEpoch_ != g_rectEpoch) {
        rect_ = ComputeRect();
        rectEpoch_ = g_rectEpoch;
    }
    return rect_;
}

const std::vector<RectTransform*>& RectTransform::childRects() const {
    // The list leaves out children that are not live, so a child clears this flag on its parent
    // when it is enabled or disabled, not just when it is moved.
    if (!childRectsValid_) {
        childRects_.clear();
        for (Transform* c : transform()->children())
            if (auto* rt = c->GetComponent<RectTransform>(); rt && rt->isLive()) childRects_.push_back(rt);
        childRectsValid_ = true;
    }
    return childRects_;
}

void RectTransform::ApplyLayout() {
    if (isRoot_) return;
    RectTransform* p = parentRect();
    if (!p) return;  // a world-space canvas sits where its Transform is
    const Rect pr = p->rect();
    // Anchor reference: the anchors' box, weighted by the pivot when the anchors are split.
    const Vector2 a(anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                    anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y);
    // In an 800x600 parent with a centred pivot, pr starts at (-400, -300). Anchors at (0.5, 0)
    // give ref (0, -300), and an anchored position of (0, 40) puts the pivot at (0, -260).
    const Vector2 ref(pr.x + pr.width * a.x, pr.y + pr.height * a.y);
    const Vector2 local = ref + anchoredPosition_;
    const Vector3 now = transform()->localPosition();
    // Layout decides x and y only, so z keeps its value.
    if (now.x != local.x || now.y != local.y) transform()->SetLocalPosition(Vector3(local.x, local.y, now.z));
}

void RectTransform::SizeChanged() {
    InvalidateRects();
    ApplyLayout();
    LayoutRebuilder::MarkLayoutForRebuild(this);
}

void RectTransform::OnEnable() {
    // The counter must advance before parentRect() is called, which would otherwise return the
    // parent cached earlier.
    ++g_hierarchyEpoch;
    InvalidateRects();
    if (RectTransform* p = parentRect()) {
        p->childRectsValid_ = false;
        LayoutRebuilder::MarkLayoutForRebuild(p);
    }
    ApplyLayout();
}

void RectTransform::OnDisable() {
    ++g_hierarchyEpoch;
    InvalidateRects();
    // Reads the parent from the Transform directly, which leaves this object's parent cache
    // unfilled while it is being disabled.
    if (Transform* t = transform()->parent())
        if (auto* p = t->GetComponent<RectTransform>()) {
            p->childRectsValid_ = false;
            LayoutRebuilder::MarkLayoutForRebuild(p);
        }
}

void RectTransform::OnTransformParentChanged() {
    ++g_hierarchyEpoch;
    InvalidateRects();
    ApplyLayout();
    LayoutRebuilder::MarkLayoutForRebuild(this);
}

void RectTransform::OnTransformChildrenChanged() {
    childRectsValid_ = false;
    LayoutRebuilder::MarkLayoutForRebuild(this);
}

void RectTransform::AddGraphic(Graphic* g) {
    if (std::find(graphics_.begin(), graphics_.end(), g) == graphics_.end()) graphics_.push_back(g);
}
void RectTransform::RemoveGraphic(Graphic* g) { std::erase(graphics_, g); }
void RectTransform::AddLayoutElement(ILayoutElement* e) {
    if (std::find(layoutElements_.begin(), layoutElements_.end(), e) == layoutElements_.end())
        layoutElements_.push_back(e);
}
void RectTransform::RemoveLayoutElement(ILayoutElement* e) { std::erase(layoutElements_, e); }

void RectTransform::SetAnchorMin(const Vector2& v) {
    anchorMin_ = v;
    SizeChanged();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    anchorMax_ = v;
    SizeChanged();
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    // Both anchors are stored before the one SizeChanged call, so no layout sees a new minimum
    // with an old maximum.
    anchorMin_ = min;
    anchorMax_ = max;
    SizeChanged();
}
void RectTransform::SetPivot(const Vector2& v) {
    pivot_ = v;
    SizeChanged();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    anchoredPosition_ = v;
    if (!isRoot_ && !parentRect()) {
        // Without a parent rectangle the anchored position is the local position.
        const Vector3 now = transform()->localPosition();
        transform()->SetLocalPosition(Vector3(v.x, v.y, now.z));
        return;
    }
    // The rectangle is relative to the pivot and does not depend on the anchored position, so
    // cached rectangles stay valid here. On a root, ApplyLayout returns at once and the value is
    // only stored.
    ApplyLayout();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    SizeChanged();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    RectTransform* p = parentRect();
    const Rect pr = p ? p->rect() : Rect(0, 0, 0, 0);
    Vector2 d = sizeDelta_;
    // Solves ComputeRect for the size delta. With a parent 800 wide, anchors 0.25 and 0.75 and a
    // wanted size of 300, the delta is 300 - 400 = -100. Without a parent the delta is the size
    // itself.
    if (axis == 0)
        d.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        d.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(int edge, float inset, float size) {
    const int axis = edge >= 2 ? 1 : 0;
    const bool end = edge == 1 || edge == 2;  // right or top: measured from the far side
    const float anchor = end ? 1.0f : 0.0f;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // The position is that of the pivot, not of the edge. Inset 10, size 100 and pivot 0.5 give 60
    // from the left edge, or -60 from the right one, where the element's right side ends at -60 +
    // 50 = -10.
    anchoredPosition_[axis] = end ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
    SizeChanged();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Rect r = rect();
    const Transform* t = transform();
    out[0] = t->TransformPoint(Vector3(r.xMin(), r.yMin(), 0));
    out[1] = t->TransformPoint(Vector3(r.xMin(), r.yMax(), 0));
    out[2] = t->TransformPoint(Vector3(r.xMax(), r.yMax(), 0));
    out[3] = t->TransformPoint(Vector3(r.xMax(), r.yMin(), 0));
}

bool RectTransform::ContainsWorldPoint(const Vector3& p) const {
    // The point takes this element's own depth before the conversion, so the caller's z has no
    // effect. The comparisons below include the borders.
    const Vector3 local = transform()->InverseTransformPoint(Vector3(p.x, p.y, transform()->position().z));
    const Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

namespace RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint, Vector2& localPoint) {
    if (!rect) return false;
    const Transform* t = rect->transform();
    const Vector3 local = t->InverseTransformPoint(Vector3(screenPoint.x, screenPoint.y, t->position().z));
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint) {
    return rect && rect->ContainsWorldPoint(Vector3(screenPoint.x, screenPoint.y, 0));
}

Vector2 WorldToScreenPoint(const Vector3& worldPoint) { return Vector2(worldPoint.x, worldPoint.y); }

Vector2 WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint) {
    return cam ? Vector2(cam->WorldToScreenPoint(worldPoint)) : WorldToScreenPoint(worldPoint);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint, const Camera* cam,
                                        Vector2& localPoint) {
    if (!cam) return ScreenPointToLocalPointInRectangle(rect, screenPoint, localPoint);
    if (!rect) return false;
    const Transform* t = rect->transform();
    const Ray ray = cam->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
    // The plane passes through the pivot and faces along the element's forward axis, so a tilted
    // canvas works too. When the ray misses it, localPoint is left unwritten.
    const Plane plane(t->forward(), t->position());
    float enter = 0;
    if (!plane.Raycast(ray, enter)) return false;
    const Vector3 local = t->InverseTransformPoint(ray.GetPoint(enter));
    localPoint = Vector2(local.x, local.y);
    return true;
}

}  // namespace RectTransformUtility

VORN_COMPONENT(RectTransform)

}  // namespace vorn
