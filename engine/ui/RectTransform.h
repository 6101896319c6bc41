// RectTransform: the layout rectangle of a UI element, kept beside its Transform. Anchors
// are normalised in the parent's rectangle, the pivot in the element's own; the element's
// Transform holds the pivot's local position, so on an overlay canvas world coordinates are
// screen pixels (origin bottom-left, y up). A rectangle with no parent rectangle (a world-space
// canvas) leaves its Transform where the scene put it.
//   auto* rt = go->AddComponent<RectTransform>();
//   rt->SetAnchors({0.5f, 0}, {0.5f, 0});  rt->SetSizeDelta({200, 80});  rt->SetAnchoredPosition({0, 40});
//
// It also keeps the object's live UI parts (graphics, layout elements and controllers, mask,
// canvas group, nested canvas) as they register themselves, and its live child rectangles, so
// the layout, drawing and pointer passes never search components. rect() is cached and only
// recomputed after a size, anchor, pivot or hierarchy change somewhere.
#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/math/Geometry.h"

namespace vorn {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask2D;
class Selectable;
struct ILayoutElement;
struct ILayoutController;

class RectTransform final : public Component {
public:
    ~RectTransform() override;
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
    // Places the element at `inset` from the parent's edge (0 left, 1 right, 2 top, 3 bottom)
    // with `size` along that axis; anchors move to that edge. Layout groups place children so.
    void SetInsetAndSizeFromParentEdge(int edge, float inset, float size);

    // In local space, origin at the pivot.
    Rect rect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Whether a world-space point (z ignored) lies inside the rectangle.
    bool ContainsWorldPoint(const Vector3& p) const;

    RectTransform* parentRect() const;
    // Writes the pivot's local position from the current parent rectangle.
    void ApplyLayout();

    // Live child rectangles in sibling order.
    const std::vector<RectTransform*>& childRects() const;
    // The object's live UI parts.
    const std::vector<Graphic*>& graphics() const { return graphics_; }
    const std::vector<ILayoutElement*>& layoutElements() const { return layoutElements_; }
    ILayoutController* layoutGroup() const { return layoutGroup_; }
    ILayoutController* layoutFitter() const { return layoutFitter_; }
    RectMask2D* mask() const { return mask_; }
    CanvasGroup* canvasGroup() const { return canvasGroup_; }
    Canvas* canvas() const { return canvas_; }
    Selectable* selectable() const { return selectable_; }
    bool ignoreLayout() const { return ignoreLayout_ > 0; }

    // Registration of the object's parts, from their OnEnable and OnDisable.
    void AddGraphic(Graphic* g);
    void RemoveGraphic(Graphic* g);
    void AddLayoutElement(ILayoutElement* e);
    void RemoveLayoutElement(ILayoutElement* e);
    void SetLayoutGroup(ILayoutController* c) { layoutGroup_ = c; }
    void SetLayoutFitter(ILayoutController* c) { layoutFitter_ = c; }
    void SetMask(RectMask2D* m) { mask_ = m; }
    void SetCanvasGroup(CanvasGroup* g) { canvasGroup_ = g; }
    void SetCanvas(Canvas* c) { canvas_ = c; }
    void SetSelectable(Selectable* s) { selectable_ = s; }
    void AddIgnoreLayout(int delta) { ignoreLayout_ += delta; }

    // Some rectangle's size, anchors, pivot or parent changed: every cached rect() is stale.
    static void InvalidateRects();

    void Awake() override { ApplyLayout(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnTransformChildrenChanged() override;
    static void Reflect(Reflector& r);

private:
    void SizeChanged();
    Rect ComputeRect() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    friend class Canvas;
    friend class UIWorld;
    Vector2 rootSize_;  // a root canvas's own size in canvas units
    bool isRoot_ = false;
    bool queued_ = false;  // waits in the layout queue

    mutable Rect rect_;
    mutable uint64_t rectEpoch_ = 0;
    mutable RectTransform* parentRect_ = nullptr;
    mutable uint64_t parentEpoch_ = 0;
    mutable std::vector<RectTransform*> childRects_;
    mutable bool childRectsValid_ = false;

    std::vector<Graphic*> graphics_;
    std::vector<ILayoutElement*> layoutElements_;
    ILayoutController* layoutGroup_ = nullptr;
    ILayoutController* layoutFitter_ = nullptr;
    RectMask2D* mask_ = nullptr;
    CanvasGroup* canvasGroup_ = nullptr;
    Canvas* canvas_ = nullptr;
    Selectable* selectable_ = nullptr;
    int ignoreLayout_ = 0;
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
