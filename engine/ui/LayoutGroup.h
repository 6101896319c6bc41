// Layout groups: place their object's live child rectangles (those not ignoring layout) in a
// row, a column or a grid inside the padding, and report the sizes that takes as their
// object's layout element (so groups nest and a ContentSizeFitter can size to them).
//   {"type": "HorizontalLayoutGroup", "padding": {"left": 24, "right": 24, "top": 16, "bottom": 16},
//    "spacing": 16, "childAlignment": "MiddleCenter", "childControlWidth": true, "childForceExpandWidth": false}
//   {"type": "GridLayoutGroup", "cellSize": [240, 300], "spacing": [24, 24], "constraint": "FixedColumnCount",
//    "constraintCount": 3, "startCorner": "UpperLeft"}
#pragma once

#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/TextLayout.h"

namespace vorn {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    static void Reflect(StructReflector<RectOffset>& r) {
        r.Field("left", &RectOffset::left).Field("right", &RectOffset::right).Field("top", &RectOffset::top).Field("bottom", &RectOffset::bottom);
    }
};

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // Lays the children out again after settings were changed from code.
    void SetDirty();

    float minWidth() const override { return total_[0].min; }
    float preferredWidth() const override { return total_[0].preferred; }
    float flexibleWidth() const override { return total_[0].flexible; }
    float minHeight() const override { return total_[1].min; }
    float preferredHeight() const override { return total_[1].preferred; }
    float flexibleHeight() const override { return total_[1].flexible; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void ValidateContent(LoadContext& ctx) const;
    static void Reflect(Reflector& r);

protected:
    RectTransform* rect() const { return rect_.get(); }
    // The children this group places, collected at each horizontal input pass.
    const std::vector<RectTransform*>& rectChildren() const { return children_; }
    void CollectChildren();
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetTotalMinSize(int axis) const { return total_[axis].min; }
    float GetTotalPreferredSize(int axis) const { return total_[axis].preferred; }
    float GetTotalFlexibleSize(int axis) const { return total_[axis].flexible; }
    float GetAlignmentOnAxis(int axis) const;
    // Offset from the padding edge that places `requiredSpaceWithoutPadding` by the alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos);

private:
    struct Totals {
        float min = 0, preferred = 0, flexible = -1;
    };
    Totals total_[2];
    Ref<RectTransform> rect_;
    std::vector<RectTransform*> children_;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    void ValidateContent(LoadContext& ctx) const;
    static void Reflect(Reflector& r);

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(const RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                       float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
    static void Reflect(Reflector& r) { HorizontalOrVerticalLayoutGroup::Reflect(r); }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
    static void Reflect(Reflector& r) { HorizontalOrVerticalLayoutGroup::Reflect(r); }
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
}  // namespace vorn
VORN_ENUM_NAMES(vorn::GridCorner, {"UpperLeft", vorn::GridCorner::UpperLeft}, {"UpperRight", vorn::GridCorner::UpperRight},
                {"LowerLeft", vorn::GridCorner::LowerLeft}, {"LowerRight", vorn::GridCorner::LowerRight})
VORN_ENUM_NAMES(vorn::GridAxis, {"Horizontal", vorn::GridAxis::Horizontal}, {"Vertical", vorn::GridAxis::Vertical})
VORN_ENUM_NAMES(vorn::GridConstraint, {"Flexible", vorn::GridConstraint::Flexible},
                {"FixedColumnCount", vorn::GridConstraint::FixedColumnCount},
                {"FixedRowCount", vorn::GridConstraint::FixedRowCount})
namespace vorn {

// Cells of one size, filled along the start axis from the start corner; the constraint fixes
// the number of columns or rows (Flexible: as many as fit the width).
class GridLayoutGroup final : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }
    void ValidateContent(LoadContext& ctx) const;
    static void Reflect(Reflector& r);

private:
    void SetCellsAlongAxis(int axis);
};

}  // namespace vorn
