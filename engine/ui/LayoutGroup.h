// Layout groups: components that place their object's children, run by the layout pass
// (engine/ui/Layout.h) every frame, so one added with addComponent or removed with World::destroy
// takes effect on the next pass. Groups arrange the active children that are not marked
// `LayoutElement::ignoreLayout`, in sibling order; they write each child's anchors (to the parent's
// top-left corner), anchoredPosition and, where they control it, sizeDelta. Children keep those
// values when the group goes away. Should an object carry more than one enabled group, the last one
// added is used.
//
// Layout sizes of a child (min, preferred, flexible) come from its LayoutElement where set, else
// from its own layout group (what its children need), else from its Text or Image (text size, sprite
// size), else 0. All sizes are in the parent's own units.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace eng {

// Inner margins, authored as [left, right, top, bottom].
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void reflect(FieldVisitor& f) override;

    // Places the children of this object inside its rectangle `rect` (own units, pivot-relative).
    // Called by the layout pass.
    virtual void arrange(const Rect& rect) = 0;
    // What the children need along `axis` (0 horizontal, 1 vertical), padding included.
    virtual float minSize(int axis) const = 0;
    virtual float preferredSize(int axis) const = 0;
    virtual float flexibleSize(int axis) const = 0;

protected:
    // Offset from the rectangle's top-left along `axis` where a block of `required` units starts
    // (padding and childAlignment applied). `available` is the rectangle's size on that axis.
    float startOffset(int axis, float required, float available) const;
    float alignmentOnAxis(int axis) const;
};

// Children side by side along one axis (Horizontal: left to right; Vertical: top to bottom).
// With `childControlWidth/Height` the group sets the children's sizes from their layout sizes:
// each gets its preferred size (between min and preferred when space is short), plus a share of the
// remaining space in proportion to its flexible size. `childForceExpand...` gives every child a
// flexible size of at least 1: controlled children grow to fill, uncontrolled ones are spread out
// (each aligned in its slot). Without expansion, the block is placed by childAlignment.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool reverseArrangement = false;

    void reflect(FieldVisitor& f) override;
    void arrange(const Rect& rect) override;
    float minSize(int axis) const override;
    float preferredSize(int axis) const override;
    float flexibleSize(int axis) const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct Totals {
        float min = 0, preferred = 0, flexible = 0;
    };
    Totals totals(int axis, const Rect& rect) const;
    bool controls(int axis) const { return axis == 0 ? childControlWidth : childControlHeight; }
    bool expands(int axis) const { return axis == 0 ? childForceExpandWidth : childForceExpandHeight; }
    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENG_COMPONENT(HorizontalLayoutGroup)
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENG_COMPONENT(VerticalLayoutGroup)
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Children in a grid of equal cells of `cellSize`, `spacing` apart.
//  - constraint: Flexible fits as many columns (rows) as the width (height) allows; FixedColumnCount
//    and FixedRowCount fix that count to `constraintCount` and derive the other (n children in r fixed
//    rows make ceil(n / r) columns).
//  - startAxis Horizontal fills a row before the next; Vertical fills a column first.
//  - startCorner: the corner of the first cell (UpperLeft, UpperRight, LowerLeft, LowerRight).
//  - the block of used cells is placed by childAlignment.
class GridLayoutGroup : public LayoutGroup {
    ENG_COMPONENT(GridLayoutGroup)
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void reflect(FieldVisitor& f) override;
    void arrange(const Rect& rect) override;
    float minSize(int axis) const override;
    float preferredSize(int axis) const override;
    float flexibleSize(int) const override { return 0; }

    // Columns and rows the grid uses for `childCount` children in a rectangle of `size` (own units).
    struct Cells {
        int columns = 1, rows = 1;
    };
    Cells cellCounts(int childCount, Vec2 size) const;
};

// Overrides the layout sizes of its object; a negative value means "not set". `ignoreLayout` takes the
// object out of its parent's layout group altogether.
class LayoutElement : public Component {
    ENG_COMPONENT(LayoutElement)
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    void reflect(FieldVisitor& f) override;
};

// Sizes its own object to what its content needs (its layout group's, else its text's or image's
// min or preferred size), per axis; the pivot stays where it is. Put it on a scroll list's content so
// the list scrolls over exactly its items.
class ContentSizeFitter : public Component {
    ENG_COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void reflect(FieldVisitor& f) override;
};

namespace ui {
// Layout sizes of an object as its parent's layout group sees them (own units; see above).
float minLayoutSize(const SceneObject& obj, int axis);
float preferredLayoutSize(const SceneObject& obj, int axis);
float flexibleLayoutSize(const SceneObject& obj, int axis);
// The children a layout group on `parent` arranges, in order.
std::vector<SceneObject*> layoutChildren(const SceneObject& parent);
// The layout group that is in charge of `obj`'s children (the last enabled one), or nullptr.
LayoutGroup* activeLayoutGroup(const SceneObject& obj);
}  // namespace ui

}  // namespace eng
