#include "engine/ui/RectTransform.h"

#include "engine/render/Camera.h"

namespace vorn {

void RectTransform::Reflect(Reflector& r) {
    r.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_);
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 size = sizeDelta_;
    if (isRoot_) {
        // A root canvas fills the screen around its centre, whatever pivot it was authored with.
        return Rect(-rootSize_.x / 2, -rootSize_.y / 2, rootSize_.x, rootSize_.y);
    } else if (RectTransform* p = parentRect()) {
        const Rect pr = p->rect();
        size = Vector2(pr.width * (anchorMax_.x - anchorMin_.x), pr.height * (anchorMax_.y - anchorMin_.y)) + sizeDelta_;
    }
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

void RectTransform::ApplyLayout() {
    if (isRoot_) return;
    RectTransform* p = parentRect();
    if (!p) {
        transform()->SetLocalPosition(Vector3(anchoredPosition_.x, anchoredPosition_.y, transform()->localPosition().z));
        return;
    }
    const Rect pr = p->rect();
    // Anchor reference: the anchors' box, weighted by the pivot when the anchors are split.
    const Vector2 a(anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                    anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y);
    const Vector2 ref(pr.x + pr.width * a.x, pr.y + pr.height * a.y);
    const Vector2 local = ref + anchoredPosition_;
    transform()->SetLocalPosition(Vector3(local.x, local.y, transform()->localPosition().z));
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    anchorMin_ = v;
    ApplyLayout();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    anchorMax_ = v;
    ApplyLayout();
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyLayout();
}
void RectTransform::SetPivot(const Vector2& v) {
    pivot_ = v;
    ApplyLayout();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    anchoredPosition_ = v;
    ApplyLayout();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    sizeDelta_ = v;
    ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    RectTransform* p = parentRect();
    const Rect pr = p ? p->rect() : Rect(0, 0, 0, 0);
    if (axis == 0)
        sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    ApplyLayout();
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
