/*
 * Measures and places child rectangles in rows, columns and grids. In a rebuild the horizontal
 * input step collects the children and stores the group's width totals; the horizontal set step
 * then uses them, and the vertical steps repeat this with the same child list. The totals are also
 * what the group reports as a layout element, which is how nested groups and fitters see it. Rows
 * and columns share one pair of routines that treat an axis as either along or across the line of
 * children. The grid ignores its children's own sizes and places its cells entirely in the
 * vertical set step.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vorn {

// ---- LayoutGroup -----------------------------------------------------------------------------

void LayoutGroup::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

void LayoutGroup::ValidateContent(LoadContext& ctx) const {
    // The name comes from type() because the row, column and grid groups all pass through this
    // check.
    RequireRectTransform(this, ctx, type().name.c_str());
    const int p[4] = {padding.left, padding.right, padding.top, padding.bottom};
    const char* names[4] = {"left", "right", "top", "bottom"};
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0) {
            // Both scopes stay open while Fail runs, so the failure is tied to padding and to the
            // side at fault.
            LoadContext::Scope s(ctx, "padding");
            LoadContext::Scope s2(ctx, names[i]);
            ctx.Fail("padding must not be negative (got " + std::to_string(p[i]) + ")");
        }
}

void LayoutGroup::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void LayoutGroup::OnEnable() {
    // Other methods use this stored reference, so rect() is null until the group has first been
    // enabled.
    rect_ = GetComponent<RectTransform>();
    if (RectTransform* rt = rect_.get()) {
        // One object takes two roles: as the group it places the children, as a layout element it
        // reports its totals. OnDisable has to undo both.
        rt->SetLayoutGroup(this);
        rt->AddLayoutElement(this);
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

void LayoutGroup::OnDisable() {
    if (RectTransform* rt = rect_.get()) {
        // Another group may have taken the slot since, and it must not be cleared then.
        if (rt->layoutGroup() == this) rt->SetLayoutGroup(nullptr);
        rt->RemoveLayoutElement(this);
        LayoutRebuilder::MarkLayoutForRebuild(rt);
    }
}

void LayoutGroup::SetDirty() {
    if (isLive()) LayoutRebuilder::MarkLayoutForRebuild(rect_.get());
}

// Keeps the order of childRects(), which becomes the placement order. The list holds plain
// pointers and is refreshed only by the horizontal input step, so the later steps of a rebuild
// depend on that step having run.
void LayoutGroup::CollectChildren() {
    children_.clear();
    if (RectTransform* rt = rect_.get())
        for (RectTransform* c : rt->childRects())
            if (!c->ignoreLayout()) children_.push_back(c);
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    total_[axis] = {min, preferred, flexible};
}

// Turns the anchor into 0, 0.5 or 1 per axis, which relies on the enum counting three columns to a
// row. Value 5 gives 5 % 3 = 2, so 1 horizontally, and 5 / 3 = 1, so 0.5 vertically.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// The result is measured from the rectangle's left or top edge and already contains that side's
// padding. With width 200, padding 10 left and 30 right, and 100 required, the surplus is 60:
// centred content starts at 10 + 30 = 40, right-aligned content at 70, ending at 170. When the
// content is too large the surplus is negative, and any alignment but left or top moves the start
// back past the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    const Rect r = rect_ ? rect_->rect() : Rect(0, 0, 0, 0);
    const float available = axis == 0 ? r.width : r.height;
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    // From the left edge horizontally, from the top edge vertically.
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, pos, size);
}

// For children whose size the group does not control: their own sizeDelta is passed back as the
// size, so the group chooses just the position.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, pos, child->sizeDelta()[axis]);
}

// ---- HorizontalOrVerticalLayoutGroup -----------------------------------------------------

void HorizontalOrVerticalLayoutGroup::Reflect(Reflector& r) {
    LayoutGroup::Reflect(r);
    r.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

void HorizontalOrVerticalLayoutGroup::ValidateContent(LoadContext& ctx) const {
    LayoutGroup::ValidateContent(ctx);
    if (spacing < 0) {
        LoadContext::Scope s(ctx, "spacing");
        ctx.Fail("spacing must not be negative (got " + std::to_string(spacing) + ")");
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The children must be collected before they are measured; the vertical input step reuses this
    // list.
    CollectChildren();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    CalcAlongAxis(0, true);
}

// An uncontrolled child counts with its current sizeDelta as both minimum and preferred size, so
// it never shrinks. Force expand raises the flexible share to at least 1 (0 becomes 1, 2 stays 2),
// even for an uncontrolled child, whose cell then grows while the child keeps its size.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
    if (!controlSize) {
        min = child->sizeDelta()[axis];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    // A row gives false for axis 0 and true for axis 1; a column gives the opposite.
    const bool across = isVertical != (axis == 1);  // the axis the children do not follow
    const auto& children = rectChildren();
    for (const RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, control, expand, min, preferred, flexible);
        if (across) {
            // Across the line the largest child decides. With padding 20 in total and minimums of
            // 50 and 70 the group needs 90.
            totalMin = std::max(min + pad, totalMin);
            totalPreferred = std::max(preferred + pad, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            // Along the line the sizes add up, each with one spacing; the surplus one after the
            // last child is taken off below. Minimums of 50 and 70 with spacing 10 and padding 20
            // give 20 + 60 + 80 - 10 = 150. Without children only the padding remains.
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    if (!across && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Reads the totals CalcAlongAxis stored for this axis, so that must have run first. These are the
// group's own totals, not the resolved sizes of its object, so a LayoutElement beside the group
// does not change how its children share the room.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    if (!rect()) return;
    const Rect r = rect()->rect();
    const float size = axis == 0 ? r.width : r.height;
    const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool across = isVertical != (axis == 1);
    const auto& children = rectChildren();
    if (across) {
        const float inner = size - pad;
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            GetChildSizes(child, axis, control, expand, min, preferred, flexible);
            // The child fills the inner room within its limits. With size 100 and padding 20, a
            // child of minimum 30 and preferred 50 gets 50, or 80 if it is flexible; a minimum of
            // 90 stays 90 and overflows. The inner std::max keeps the upper bound from falling
            // below the lower one, which std::clamp requires.
            const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // The child keeps its size and is aligned inside the cell: a child of 30 in a
                // centred cell of 80 moves in by 25.
                const float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexibleMultiplier = 0;
    // Room beyond the preferred total either shifts the whole line by the alignment, when no child
    // is flexible, or is shared out. A surplus of 60 over flexible sizes 1 and 2 gives a
    // multiplier of 20, so the children grow by 20 and 40. The padding is subtracted from the
    // total passed to GetStartOffset because that adds it again.
    const float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - pad);
        else if (GetTotalFlexibleSize(axis) > 0)
            flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    // Between the minimum and preferred sizes when there is less room than preferred.
    float minMaxLerp = 0;
    // Equal totals would divide by zero; the factor then stays 0 and children take their minimum,
    // which equals their preferred size. With totals 100 and 200 and a size of 150 the factor is
    // 0.5, so a child of minimum 40 and preferred 100 gets 70. Below the minimum total it is 0 and
    // the line runs past the end.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, control, expand, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp;
        childSize += flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        // Advances by the cell, not by the child's own size, so an uncontrolled child does not
        // pull the next one closer.
        pos += childSize + spacing;
    }
}

// ---- GridLayoutGroup -------------------------------------------------------------------------

void GridLayoutGroup::Reflect(Reflector& r) {
    LayoutGroup::Reflect(r);
    r.Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void GridLayoutGroup::ValidateContent(LoadContext& ctx) const {
    LayoutGroup::ValidateContent(ctx);
    if (spacing.x < 0 || spacing.y < 0) {
        LoadContext::Scope s(ctx, "spacing");
        ctx.Fail("spacing must not be negative");
    }
    if (cellSize.x <= 0 || cellSize.y <= 0) {
        LoadContext::Scope s(ctx, "cellSize");
        ctx.Fail("a cell is wider and higher than 0");
    }
    // The count is not checked for Flexible, which does not use it.
    if (constraint != GridConstraint::Flexible && constraintCount < 1) {
        LoadContext::Scope s(ctx, "constraintCount");
        ctx.Fail("a fixed column or row count is at least 1");
    }
}

namespace {
// Rounds up, so a partly filled line counts as a whole one: 7 cells at 3 per line need 3 lines.
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    const int n = static_cast<int>(rectChildren().size());
    // Settings changed from code do not pass ValidateContent, so a count below 1 is raised here
    // before it is used as a divisor.
    const int count = std::max(1, constraintCount);
    int minColumns = 1, preferredColumns = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        minColumns = preferredColumns = count;
    } else if (constraint == GridConstraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(n, count);
    } else {
        // Flexible can shrink to one column but prefers a roughly square grid: 10 children ask for
        // 4 columns.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    const float pad = static_cast<float>(padding.horizontal());
    // Each column brings one spacing and the last one is taken off: 3 columns of 100 with spacing
    // 10 and padding 20 give 20 + 330 - 10 = 340. The flexible size of -1 leaves that say to other
    // elements.
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(rectChildren().size());
    const int count = std::max(1, constraintCount);
    int rows = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        rows = CeilDiv(n, count);
    } else if (constraint == GridConstraint::FixedRowCount) {
        rows = count;
    } else {
        const float width = rect() ? rect()->rect().width : 0;
        // Uses the width set by the horizontal step. One spacing is added because n columns have
        // only n - 1 gaps: an inner width of 320 with cells of 100 and spacing 10 gives 330 / 110
        // = 3. The small extra term keeps an exact fit from being rounded down to one column
        // fewer.
        const int columns = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                                     (cellSize.x + spacing.x))));
        rows = CeilDiv(n, columns);
    }
    const float h = padding.vertical() + (cellSize.y + spacing.y) * rows - spacing.y;
    // Minimum and preferred height are equal, so a parent group short of room does not squeeze the
    // rows.
    SetLayoutInputForAxis(h, h, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const auto& children = rectChildren();
    if (axis == 0) return;  // cells are placed once both axes are known
    if (!rect()) return;
    const int n = static_cast<int>(children.size());
    const Rect r = rect()->rect();
    const int count = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    auto fit = [](float room, float cell, float gap) {
        return cell + gap <= 0 ? INT_MAX : std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap))));
    };
    if (constraint == GridConstraint::FixedColumnCount) {
        cellsX = count;
        if (n > cellsX) cellsY = CeilDiv(n, cellsX);
    } else if (constraint == GridConstraint::FixedRowCount) {
        cellsY = count;
        if (n > cellsY) cellsX = CeilDiv(n, cellsY);
    } else {
        cellsX = fit(r.width - padding.horizontal(), cellSize.x, spacing.x);
        cellsY = fit(r.height - padding.vertical(), cellSize.y, spacing.y);
    }
    // Follows the order of GridCorner: odd values start at the right, values from 2 up start at
    // the bottom.
    const int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == GridAxis::Horizontal) {
        perMainAxis = cellsX;
        // perMainAxis is where a line wraps, while the actual counts are limited to the cells in
        // use, so alignment acts on the filled block. Two children in a grid with room for five
        // columns are centred as two columns, not five.
        actualX = std::clamp(cellsX, 1, std::max(1, n));
        actualY = std::clamp(cellsY, 1, std::max(1, CeilDiv(n, perMainAxis)));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, std::max(1, n));
        actualX = std::clamp(cellsX, 1, std::max(1, CeilDiv(n, perMainAxis)));
    }
    const float requiredX = actualX * cellSize.x + (actualX - 1) * spacing.x;
    const float requiredY = actualY * cellSize.y + (actualY - 1) * spacing.y;
    const float startX = GetStartOffset(0, requiredX), startY = GetStartOffset(1, requiredY);
    for (int i = 0; i < n; ++i) {
        // With 3 cells per line along the horizontal axis, child 5 lands in column 2 of row 1.
        // Starting from a right corner mirrors the column to 3 - 1 - 2 = 0.
        int x = startAxis == GridAxis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = startAxis == GridAxis::Horizontal ? i / perMainAxis : i % perMainAxis;
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        // Both axes are set here, with the cell size replacing the child's own. From a start of
        // 10, with cells of 100 and spacing 10, column 2 begins at 10 + 110 * 2 = 230.
        SetChildAlongAxis(children[i], 0, startX + (cellSize.x + spacing.x) * x, cellSize.x);
        SetChildAlongAxis(children[i], 1, startY + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

VORN_COMPONENT(HorizontalLayoutGroup)
VORN_COMPONENT(VerticalLayoutGroup)
VORN_COMPONENT(GridLayoutGroup)

}  // namespace vorn
