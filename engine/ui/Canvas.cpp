/*
 * Places overlay canvases over the screen and answers, for a given transform, which fade,
 * blocking, interaction and clipping rules reach it from above. Enabling a canvas finds its
 * ancestor canvases, registers it with UIWorld, sizes its rectangle and then starts layout. The
 * cached ancestors hold only while parentsKnown_ is set; otherwise the same answers come from
 * walking up the parents. Canvas, CanvasGroup and RectMask2D each hand themselves to their
 * RectTransform when enabled and withdraw when disabled. The static queries on groups and masks
 * keep no cache and walk the hierarchy on each call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"
#include "engine/ui/UIWorld.h"

#include "engine/ui/Layout.h"

namespace vorn {

Vector2 Canvas::screenSize() { return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())); }
// Fractions are cut off, not rounded: 1280.9 becomes 1280.
void Canvas::SetScreenSize(const Vector2& size) {
    Screen::SetResolution(static_cast<int>(size.x), static_cast<int>(size.y));
}

void Canvas::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("renderMode", &Canvas::renderMode).Field("sortingOrder", &Canvas::sortingOrder);
}

bool Canvas::isRootCanvas() const {
    if (parentsKnown_) return depth_ == 0;
    Transform* p = transform()->parent();
    return !p || !p->GetComponentInParent<Canvas>(true);
}

// A known parent set with an empty root_ means that this canvas is itself the root. Without the
// cache, the walk runs to the top and keeps the last canvas met, not the nearest.
Canvas* Canvas::rootCanvas() const {
    if (parentsKnown_) return root_ ? root_.get() : const_cast<Canvas*>(this);
    const Canvas* c = this;
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* up = p->GetComponent<Canvas>()) c = up;
    return const_cast<Canvas*>(c);
}

// The last canvas found on the way up overwrites root_, so it ends as the topmost one. With canvas
// A above B above this one, root_ is A and depth_ is 2.
void Canvas::FindParents() {
    parentsKnown_ = false;
    root_ = nullptr;
    depth_ = 0;
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* up = p->GetComponent<Canvas>()) {
            root_ = up;
            ++depth_;
        }
    parentsKnown_ = true;
}

void Canvas::OnTransformParentChanged() {
    // PlaceOnScreen asks isRootCanvas(), so the ancestors must be looked up again first.
    FindParents();
    PlaceOnScreen();
}

RenderMode Canvas::effectiveRenderMode() const { return rootCanvas()->renderMode; }

int Canvas::nestingDepth() const {
    if (parentsKnown_) return depth_;
    int d = 0;
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) ++d;
    return d;
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    FindParents();
    UIWorld::Get().AddCanvas(this);
    if (auto* rt = GetComponent<RectTransform>()) {
        rt->SetCanvas(this);
        PlaceOnScreen();
        rt->ApplyLayout();
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

void Canvas::OnDisable() {
    parentsKnown_ = false;
    // Find may return null here, in which case there is no list to leave.
    if (UIWorld* w = UIWorld::Find()) w->RemoveCanvas(this);
    // The rectangle is released only if it still points at this canvas, so another canvas set in
    // the meantime is kept.
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->canvas() == this) rt->SetCanvas(nullptr);
}

void Canvas::UpdateLayout() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    // The root size and scale have to be current before the rectangles under it are rebuilt.
    PlaceOnScreen();
    LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void Canvas::PlaceOnScreen() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    if (renderMode == RenderMode::ScreenSpaceOverlay && isRootCanvas()) {
        const Vector2 screen = screenSize();
        auto* scaler = GetComponent<CanvasScaler>();
        // A missing or disabled scaler means one canvas unit per pixel.
        scaleFactor_ = scaler && scaler->enabled() ? scaler->ScaleFor(screen) : 1.0f;
        // The rectangle is sized in canvas units. A 1280x720 screen at scale 2/3 gives 1920x1080,
        // which the transform's scale brings back to screen pixels.
        const Vector2 size = screen / scaleFactor_;
        // Compared before the fields are overwritten, so cached rectangles are dropped only when
        // the root state or size really changes.
        if (!rt->isRoot_ || rt->rootSize_ != size) RectTransform::InvalidateRects();
        rt->isRoot_ = true;
        rt->rootSize_ = size;
        // The canvas keeps its place in the hierarchy (its parent's activation and destruction
        // still reach it) while its world placement is the screen's.
        Transform* t = transform();
        t->SetPositionAndRotation(Vector3(screen.x / 2, screen.y / 2, 0), Quaternion::identity);
        Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3::one;
        // Cancels the parent's scale so that the world scale equals scaleFactor_: under a parent
        // scaled by 2, a factor of 1.5 gives a local scale of 0.75. A zero parent scale can't be
        // cancelled and is treated as 1 to avoid dividing by zero.
        auto inv = [](float s) { return s == 0 ? 1.0f : 1.0f / s; };
        t->SetLocalScale(Vector3(scaleFactor_ * inv(parentScale.x), scaleFactor_ * inv(parentScale.y),
                                 scaleFactor_ * inv(parentScale.z)));
    } else {
        // Nested and world-space canvases give up the forced root size, and their transform is
        // left as it is.
        if (rt->isRoot_) RectTransform::InvalidateRects();
        rt->isRoot_ = false;
    }
}

// Placement depends on whether the scaler is enabled, so switching it on or off lays the canvas
// out again. A canvas that isn't live is skipped, since its own OnEnable places it.
void CanvasScaler::OnEnable() {
    if (auto* c = GetComponent<Canvas>(); c && c->isLive()) c->UpdateLayout();
}
void CanvasScaler::OnDisable() {
    if (auto* c = GetComponent<Canvas>(); c && c->isLive()) c->UpdateLayout();
}

void CanvasGroup::OnEnable() {
    if (auto* rt = GetComponent<RectTransform>()) rt->SetCanvasGroup(this);
}
void CanvasGroup::OnDisable() {
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->canvasGroup() == this) rt->SetCanvasGroup(nullptr);
}

void RectMask2D::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}
void RectMask2D::OnEnable() {
    if (auto* rt = GetComponent<RectTransform>()) rt->SetMask(this);
}
void RectMask2D::OnDisable() {
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->mask() == this) rt->SetMask(nullptr);
}

void CanvasScaler::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::ScaleFor(const Vector2& screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // Keeps zero and negative sizes out of the division and the logarithm.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    // Blending logarithms makes doubling and halving cancel out. A 3840x1080 screen against
    // 1920x1080 gives lw = 1 and lh = 0, so a match of 0 scales by 2, 1 by 1, and 0.5 by about
    // 1.41.
    const float lw = std::log2(screen.x / referenceResolution.x);
    const float lh = std::log2(screen.y / referenceResolution.y);
    return std::pow(2.0f, lw + (lh - lw) * matchWidthOrHeight);
}

void CanvasGroup::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// Starts at `t` itself, and a null transform gives 1. Two nested groups at 0.5 give 0.25, but if
// the inner one ignores its parents the result is 0.5, because its own alpha is applied before the
// walk stops.
float CanvasGroup::EffectiveAlpha(const Transform* t) {
    float a = 1;
    for (; t; t = t->parent())
        for (const auto& c : t->gameObject()->components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->enabled()) continue;
            a *= g->alpha;
            if (g->ignoreParentGroups) return a;
        }
    return a;
}

bool CanvasGroup::BlocksRaycasts(const Transform* t) {
    for (; t; t = t->parent())
        for (const auto& c : t->gameObject()->components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->enabled()) continue;
            // Tested before ignoreParentGroups, so a group that cuts off its parents can still
            // refuse raycasts itself. Disabled groups neither refuse nor cut.
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) return true;
        }
    return true;
}

bool CanvasGroup::Interactable(const Transform* t) {
    for (; t; t = t->parent())
        for (const auto& c : t->gameObject()->components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->enabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    return true;
}

Rect RectMask2D::ScreenRect() const {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return Rect(0, 0, 0, 0);
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // Starting from a real corner rather than zero keeps the origin out of the bounds. A rotated
    // mask gives the larger upright box around it.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool RectMask2D::Passes(const Transform* t, const Vector2& p) {
    for (; t; t = t->parent())
        for (auto* m : t->GetComponents<RectMask2D>()) {
            if (!m->isLive()) continue;
            const Rect r = m->ScreenRect();
            // Points exactly on an edge pass. Nested masks act as an intersection, since one miss
            // is enough to reject the point.
            if (p.x < r.xMin() || p.x > r.xMax() || p.y < r.yMin() || p.y > r.yMax()) return false;
        }
    return true;
}

VORN_COMPONENT(RectMask2D)
VORN_COMPONENT(Canvas)
VORN_COMPONENT(CanvasScaler)
VORN_COMPONENT(CanvasGroup)

}  // namespace vorn
