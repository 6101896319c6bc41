// RectTransform: the layout rectangle of a UI element, kept beside its Transform. Anchors
// are normalised in the parent's rectangle, the pivot in the element's own; the element's
// Transform holds the pivot's local position, so on an overlay canvas world coordinates are
// screen pixels (origin bottom-left, y up).
//   auto* rt = go->AddComponent<RectTransform>();
//   rt->SetAnchors({0.5f, 0}, {0.5f, 0});  rt->SetSizeDelta({200, 80});  rt->SetAnchoredPosition({0, 40});
#pragma once

#include "engine/core/Core.h"
#include "engine/math/Geometry.h"

namespace vorn {

class RectTransform final : public Component {
public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    void SetPivot(const Vector2& v);
    void SetAnchoredPosition(const Vector2& v);
    void SetSizeDelta(const Vector2& v);
    void SetSizeWithCurrentAnchors(int axis, float size);  // 0: horizontal, 1: vertical

    // In local space, origin at the pivot.
    Rect rect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Whether a world-space point (z ignored) lies inside the rectangle.
    bool ContainsWorldPoint(const Vector3& p) const;

    RectTransform* parentRect() const;
    // Writes the pivot's local position from the current parent rectangle.
    void ApplyLayout();

    void Awake() override { ApplyLayout(); }
    static void Reflect(Reflector& r);

private:
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    friend class Canvas;
    Vector2 rootSize_;  // a root canvas's own size in canvas units
    bool isRoot_ = false;
};

class Camera;

namespace RectTransformUtility {
// Screen point to the rectangle's local space (pivot-relative). True when the rectangle's
// plane is hit (always, for overlay canvases: pass no camera), whether or not the point lies
// inside. With a camera the point's ray meets the plane of a world-space rectangle.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint, Vector2& localPoint);
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint, const Camera* cam,
                                        Vector2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint);
// A world point as a screen point: through the camera, or as it is on an overlay canvas.
Vector2 WorldToScreenPoint(const Vector3& worldPoint);
Vector2 WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint);
}  // namespace RectTransformUtility

}  // namespace vorn
