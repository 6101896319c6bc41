// Layout: elements report minimum, preferred and flexible sizes; controllers (layout groups,
// ContentSizeFitter) set rectangles from them. A change (a child added, removed, moved or
// switched on or off, a text, a size, a layout setting) marks the layout root for a rebuild:
// the highest ancestor whose size its layout group derives from its children. Marked roots
// are rebuilt once in the next layout pass (before pointers are dispatched and before
// drawing): inputs bottom-up, then sizes top-down, widths before heights, so wrapped text
// knows its width before it reports its height. Nothing is walked when nothing changed.
//   group->spacing = 12;  group->SetDirty();     // after changing settings from code
//   LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
#pragma once

#include "engine/ui/RectTransform.h"

namespace vorn {

// Sizes an element asks for; a negative value leaves the say to other elements.
struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    // Among elements of one object, the highest priority with a say wins.
    virtual int layoutPriority() const { return 0; }
};

struct ILayoutController {
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

namespace LayoutUtility {
// Axis 0 horizontal, 1 vertical. Preferred is never below the minimum; flexible defaults to 0.
float GetMinSize(const RectTransform* rect, int axis);
float GetPreferredSize(const RectTransform* rect, int axis);
float GetFlexibleSize(const RectTransform* rect, int axis);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Queues the layout root above `rect` for the next layout pass.
void MarkLayoutForRebuild(RectTransform* rect);
// Rebuilds the subtree of `rect` now (inputs, sizes and positions).
void ForceRebuildLayoutImmediate(RectTransform* rect);
}  // namespace LayoutRebuilder

// Overrides the sizes an object reports to its parent's layout group, or takes it out.
class LayoutElement final : public Behaviour, public ILayoutElement {
public:
    bool ignoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool v);
    void SetMinWidth(float v) { Set(minWidth_, v); }
    void SetMinHeight(float v) { Set(minHeight_, v); }
    void SetPreferredWidth(float v) { Set(preferredWidth_, v); }
    void SetPreferredHeight(float v) { Set(preferredHeight_, v); }
    void SetFlexibleWidth(float v) { Set(flexibleWidth_, v); }
    void SetFlexibleHeight(float v) { Set(flexibleHeight_, v); }
    void SetLayoutPriority(int v);

    float minWidth() const override { return minWidth_; }
    float preferredWidth() const override { return preferredWidth_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return layoutPriority_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void ValidateContent(LoadContext& ctx) const;
    static void Reflect(Reflector& r);

private:
    void Set(float& field, float v);
    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1, preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    int layoutPriority_ = 1;
    bool registered_ = false;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::FitMode, {"Unconstrained", vorn::FitMode::Unconstrained}, {"MinSize", vorn::FitMode::MinSize},
                {"PreferredSize", vorn::FitMode::PreferredSize})
namespace vorn {

// Sizes its own rectangle to the minimum or preferred size of its object's layout elements
// (a layout group's children, a label's text): scroll views' contents, labels that grow.
class ContentSizeFitter final : public Behaviour, public ILayoutController {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void SetDirty();

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void ValidateContent(LoadContext& ctx) const;
    static void Reflect(Reflector& r);
};

// Content check shared by the layout components: a rectangle on the same object.
void RequireRectTransform(const Component* c, LoadContext& ctx, const char* what);

}  // namespace vorn
