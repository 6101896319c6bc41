// Canvas: the root of a UI tree. Overlay canvases lay out in screen pixels; world-space
// canvases sit in the scene like any object (health bars over enemies) and are drawn after
// the 3D scene of each camera, hidden by what stands in front of them. Canvases draw by
// sortingOrder (lowest first) and take pointers in the reverse order; a canvas nested in
// another draws as a layer of its own by its sortingOrder, above its parent canvas at equal
// orders.
// CanvasScaler scales an overlay canvas with the screen; CanvasGroup fades and blocks groups.
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

namespace vorn {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::RenderMode, {"ScreenSpaceOverlay", vorn::RenderMode::ScreenSpaceOverlay},
                {"WorldSpace", vorn::RenderMode::WorldSpace})
namespace vorn {

class Canvas final : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    float scaleFactor() const { return scaleFactor_; }
    // Lays out this canvas and every rectangle under it now (the layout pass otherwise only
    // rebuilds what changed).
    void UpdateLayout();
    // Places a root overlay canvas over the screen (size and scale from its scaler).
    void PlaceOnScreen();
    // Render mode of the root canvas above (a nested canvas draws as its root does).
    RenderMode effectiveRenderMode() const;
    // Canvases above this one (0 for a root canvas).
    int nestingDepth() const;

    // Size of the screen the overlay canvases fill: the Screen's resolution (headless 1920x1080).
    static Vector2 screenSize();
    static void SetScreenSize(const Vector2& size);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    static void Reflect(Reflector& r);

private:
    void FindParents();
    float scaleFactor_ = 1;
    // Canvases above, looked up when the canvas goes live or moves.
    Ref<Canvas> root_;
    int depth_ = 0;
    bool parentsKnown_ = false;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::ScaleMode, {"ConstantPixelSize", vorn::ScaleMode::ConstantPixelSize},
                {"ScaleWithScreenSize", vorn::ScaleMode::ScaleWithScreenSize})
namespace vorn {

class CanvasScaler final : public Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // ConstantPixelSize

    // 2^lerp(log2(W/refW), log2(H/refH), match).
    float ScaleFor(const Vector2& screen) const;
    static void Reflect(Reflector& r);
};

// Fades with Tween::Fade(group, end, duration).
class CanvasGroup final : public Behaviour, public ITweenAlpha {
public:
    float alpha = 1;
    float GetAlpha() const override { return alpha; }
    void SetAlpha(float value) override { alpha = value; }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Through the groups above a transform (alpha multiplies; ignoreParentGroups cuts).
    static float EffectiveAlpha(const Transform* t);
    static bool BlocksRaycasts(const Transform* t);
    static bool Interactable(const Transform* t);
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);
};

// Clips the drawing and the pointer hits of its children to its own rectangle (scroll views).
class RectMask2D final : public Behaviour {
public:
    // The rectangle in screen pixels (axis-aligned bounds of its corners).
    Rect ScreenRect() const;
    // Whether a screen point passes every live mask above `t` (inclusive).
    static bool Passes(const Transform* t, const Vector2& screenPoint);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r) { Behaviour::Reflect(r); }
};

}  // namespace vorn
