/*
 * Measures objects for layout and places the children of rows, columns and grids. Sizes flow
 * upwards: the functions in `ui` and layoutSizes ask a LayoutElement first and then the object's
 * group or content, and a group answers from its own children, so nested groups recurse. Positions
 * flow downwards: arrange turns a rectangle into authored anchors, position and size on the
 * children, and the layout pass then computes them. takeOver has to come before setChildAlongAxis,
 * which assumes anchors at the parent's top-left corner. Axis 0 is horizontal and 1 vertical
 * throughout.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutMath.h"

namespace eng {

ENG_REGISTER_COMPONENT(HorizontalLayoutGroup);
ENG_REGISTER_COMPONENT(VerticalLayoutGroup);
ENG_REGISTER_COMPONENT(GridLayoutGroup);
ENG_REGISTER_COMPONENT(LayoutElement);
ENG_REGISTER_COMPONENT(ContentSizeFitter);
// Looked for on every object by every layout pass.
ENG_COMPONENT_KIND(LayoutGroup);
ENG_COMPONENT_KIND(LayoutElement);
ENG_COMPONENT_KIND(ContentSizeFitter);

namespace {

// Returns a reference, so the same code can write either coordinate of a sizeDelta.
float& along(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float along(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float sizeOn(const Rect& r, int axis) { return axis == 0 ? r.w : r.h; }

// The first enabled element decides; a disabled one neither sets sizes nor hides the child from
// its group.
LayoutElement* elementOf(const SceneObject& o) {
    if (!o.mayHave<LayoutElement>()) return nullptr;
    for (auto& c : o.components())
        if (auto* e = componentCast<LayoutElement>(c.get()); e && e->enabled()) return e;
    return nullptr;
}

// The group takes the child's anchors to the parent's top-left corner, keeping its current size.
void takeOver(SceneObject& child, const Rect& parentRect) {
    RectTransform& r = child.rect;
    const Vec2 corner{0, 1};
    if (r.anchorMin == corner && r.anchorMax == corner) return;
    // Must be read before the anchors change. Afterwards the anchors span nothing, so this size
    // can be stored directly as sizeDelta.
    Vec2 size = ui::rectSizeIn(r, parentRect);
    r.anchorMin = r.anchorMax = corner;
    r.sizeDelta = size;
}

// Places the child's edge `pos` units from the parent's top-left along `axis` with `size` units.
void setChildAlongAxis(SceneObject& child, int axis, float pos, float size) {
    RectTransform& r = child.rect;
    along(r.sizeDelta, axis) = size;
    // With pos 10, size 40 and pivot 0.5 the pivot lands at x = 30, or at y = -30 on the vertical
    // axis, where the distance runs down from the top while y points up.
    if (axis == 0) r.anchoredPosition.x = pos + size * r.pivot.x;
    else r.anchoredPosition.y = -pos - size * (1 - r.pivot.y);
}

// `min` and `preferred` are lengths in the parent's units; `flexible` is a weight for sharing out
// what is left over.
struct ChildSizes {
    float min = 0, preferred = 0, flexible = 0;
};

}  // namespace

// --- LayoutGroup

void LayoutGroup::reflect(FieldVisitor& f) {
    Component::reflect(f);
    std::vector<int> pad{padding.left, padding.right, padding.top, padding.bottom};
    f.field("padding", pad);
    // Padding travels as a list of four in the order left, right, top, bottom. A list of another
    // length leaves the padding as it was.
    if (pad.size() == 4) padding = {pad[0], pad[1], pad[2], pad[3]};
    f.field("childAlignment", childAlignment);
}

float LayoutGroup::alignmentOnAxis(int axis) const {
    // The nine alignments count row by row: value 5 gives 5 % 3 = 2, so 1 horizontally (right),
    // and 5 / 3 = 1, so 0.5 vertically (middle). Values out of range are clamped to the nearest
    // one.
    int a = std::clamp(static_cast<int>(childAlignment), 0, 8);
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// `required` excludes the padding, which is added here. With 300 available, 10 of padding on each
// side and 200 required, the surplus is 80 and centring starts at 10 + 40 = 50. If the content is
// too big the surplus is negative, and centred content sticks out on both sides.
float LayoutGroup::startOffset(int axis, float required, float available) const {
    float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    float surplus = available - (required + pad);
    return (axis == 0 ? padding.left : padding.top) + surplus * alignmentOnAxis(axis);
}

// --- HorizontalOrVerticalLayoutGroup

void HorizontalOrVerticalLayoutGroup::reflect(FieldVisitor& f) {
    LayoutGroup::reflect(f);
    f.field("spacing", spacing);
    f.field("childForceExpandWidth", childForceExpandWidth);
    f.field("childForceExpandHeight", childForceExpandHeight);
    f.field("childControlWidth", childControlWidth);
    f.field("childControlHeight", childControlHeight);
    f.field("reverseArrangement", reverseArrangement);
}

namespace {
// ui::minLayoutSize, preferredLayoutSize and flexibleLayoutSize at once, each component looked up once.
ChildSizes layoutSizes(const SceneObject& obj, int axis) {
    // Must give the same answers as the three functions at the end, which ContentSizeFitter goes
    // through, or a fitted object and one sized by its group would differ.
    ChildSizes s;
    const LayoutElement* e = elementOf(obj);
    LayoutGroup* g = ui::activeLayoutGroup(obj);
    // A negative value means "not set", so an explicit 0 still overrides the content.
    const float setMin = e ? (axis == 0 ? e->minWidth : e->minHeight) : -1;
    const float setPreferred = e ? (axis == 0 ? e->preferredWidth : e->preferredHeight) : -1;
    const float setFlexible = e ? (axis == 0 ? e->flexibleWidth : e->flexibleHeight) : -1;
    s.min = setMin >= 0 ? setMin : g ? g->minSize(axis) : 0;
    float preferred = setPreferred;
    if (preferred < 0) {
        if (g) {
            preferred = g->preferredSize(axis);
        } else {
            preferred = 0;
            // Without a group, the first enabled Text or Image in component order decides, and
            // later ones are ignored.
            for (auto& c : obj.components()) {
                if (!c->enabled()) continue;
                if (auto* t = componentCast<Text>(c.get())) {
                    preferred = along(t->preferredSize(), axis);
                    break;
                }
                if (auto* i = componentCast<Image>(c.get())) {
                    preferred = along(i->preferredSize(), axis);
                    break;
                }
            }
        }
    }
    s.preferred = std::max(preferred, s.min);
    s.flexible = setFlexible >= 0 ? setFlexible : g ? g->flexibleSize(axis) : 0;
    return s;
}

// A child whose size the group does not control counts with its current size as both minimum and
// preferred, so it is never squeezed in the calculation. Expanding gives it a weight of at least
// 1, while a larger weight of its own is kept.
ChildSizes childSizes(const SceneObject& child, int axis, bool control, bool expand, const Rect& parentRect) {
    ChildSizes s;
    if (control) {
        s = layoutSizes(child, axis);
    } else {
        s.min = s.preferred = along(ui::rectSizeIn(child.rect, parentRect), axis);
    }
    if (expand) s.flexible = std::max(s.flexible, 1.f);
    return s;
}
}  // namespace

namespace {
// The layout sizes of one child on both axes, taken once per pass (each lookup walks components).
struct Kid {
    SceneObject* obj;
    ChildSizes sizes[2];
};
}  // namespace

// Adds the children up along the group and takes the largest across it. With padding 20 in total,
// spacing 10 and preferred widths of 100 and 50, a row prefers 20 + 110 + 60 - 10 = 180. `rect`
// matters only for children that keep their own size and whose anchors span part of it.
HorizontalOrVerticalLayoutGroup::Totals HorizontalOrVerticalLayoutGroup::totals(int axis, const Rect& rect) const {
    Totals t;
    const SceneObject* self = object();
    if (!self) return t;
    const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    const bool main = axis == (vertical_ ? 1 : 0);
    t.min = t.preferred = pad;
    auto kids = ui::layoutChildren(*self);
    for (SceneObject* c : kids) {
        ChildSizes s = childSizes(*c, axis, controls(axis), expands(axis), rect);
        if (main) {
            t.min += s.min + spacing;
            t.preferred += s.preferred + spacing;
            t.flexible += s.flexible;
        } else {
            t.min = std::max(t.min, s.min + pad);
            t.preferred = std::max(t.preferred, s.preferred + pad);
            t.flexible = std::max(t.flexible, s.flexible);
        }
    }
    // Each child added one spacing, but there is one gap fewer than children. Without children
    // nothing was added, and the padding alone remains.
    if (main && !kids.empty()) {
        t.min -= spacing;
        t.preferred -= spacing;
    }
    t.preferred = std::max(t.preferred, t.min);
    return t;
}

float HorizontalOrVerticalLayoutGroup::minSize(int axis) const {
    // The rectangle is worked out from the authored fields at the time of the call, so a width
    // that an outer group has just written already counts.
    return object() ? totals(axis, ui::localRect(*object())).min : 0;
}
float HorizontalOrVerticalLayoutGroup::preferredSize(int axis) const {
    return object() ? totals(axis, ui::localRect(*object())).preferred : 0;
}
float HorizontalOrVerticalLayoutGroup::flexibleSize(int axis) const {
    return object() ? totals(axis, ui::localRect(*object())).flexible : 0;
}

void HorizontalOrVerticalLayoutGroup::arrange(const Rect& rect) {
    const SceneObject* self = object();
    if (!self) return;
    // Reused from pass to pass: a long list arranges without allocating.
    thread_local std::vector<Kid> kids;
    // The list is shared by all groups of this kind on the thread, so arrange must not be entered
    // again while it runs. Measuring a nested group is fine, because totals collects its children
    // in a separate vector.
    kids.clear();
    for (auto& c : self->children()) {
        if (!c->activeSelf() || c->destroyPending()) continue;
        if (auto* e = elementOf(*c); e && e->ignoreLayout) continue;
        kids.push_back({c.get(), {}});
    }
    // Also protects the sums below, which take one spacing back and so expect at least one child.
    if (kids.empty()) return;
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    // Done for all children before any is measured; from here on sizeDelta is a child's actual
    // size, which the branches for uncontrolled children rely on.
    for (Kid& k : kids) takeOver(*k.obj, rect);

    const int mainAxis = vertical_ ? 1 : 0;
    for (int axis = 0; axis < 2; ++axis) {
        const float size = sizeOn(rect, axis);
        const bool control = controls(axis);
        // Taken once per axis, after the first axis is placed: a wrapped text's height follows the
        // width it was just given.
        for (Kid& k : kids) k.sizes[axis] = childSizes(*k.obj, axis, control, expands(axis), rect);
        const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
        if (axis != mainAxis) {
            // Across the group: each child on its own, aligned.
            const float inner = size - pad;
            for (Kid& k : kids) {
                const ChildSizes& s = k.sizes[axis];
                // A flexible child may fill the group, others stop at their preferred size. With
                // size 100 and padding 20, a child preferring 50 gets 50, or 80 if flexible.
                // `most` is never below the minimum, as clamp requires, so a child with minimum
                // 120 gets 120 and overflows.
                float most = std::max(s.min, s.flexible > 0 ? size : s.preferred);
                float required = std::clamp(inner, s.min, most);
                float start = startOffset(axis, required, size);
                if (control) {
                    setChildAlongAxis(*k.obj, axis, start, required);
                } else {
                    float actual = along(k.obj->rect.sizeDelta, axis);
                    // The child keeps its size and is aligned within the slot: a slot of 130
                    // around an actual 100 moves it in by 15 when centred.
                    setChildAlongAxis(*k.obj, axis, start + (required - actual) * alignmentOnAxis(axis), actual);
                }
            }
            continue;
        }
        // Along the group: one after another.
        Totals t;
        t.min = t.preferred = pad;
        for (const Kid& k : kids) {
            t.min += k.sizes[axis].min + spacing;
            t.preferred += k.sizes[axis].preferred + spacing;
            t.flexible += k.sizes[axis].flexible;
        }
        t.min -= spacing;
        t.preferred -= spacing;
        t.preferred = std::max(t.preferred, t.min);
        float pos = axis == 0 ? padding.left : padding.top;
        float perFlexible = 0;
        const float surplus = size - t.preferred;
        // Spare room goes to the flexible children by weight; if there are none, the whole line is
        // shifted by the alignment. The padding is taken off first because startOffset adds it
        // again.
        if (surplus > 0) {
            if (t.flexible == 0) pos = startOffset(axis, t.preferred - pad, size);
            else perFlexible = surplus / t.flexible;
        }
        float minToPreferred = 0;
        // Between minimum and preferred, all children grow by the same fraction. Two children of
        // minimum 50 and preferred 100 with spacing 10 need 110 to 210; in 160 the fraction is 0.5
        // and each gets 75. The test avoids dividing by zero when the two totals are equal.
        if (t.min != t.preferred) minToPreferred = std::clamp((size - t.min) / (t.preferred - t.min), 0.f, 1.f);
        for (Kid& k : kids) {
            const ChildSizes& s = k.sizes[axis];
            // In 300 units the same two children leave a surplus of 90. Weights 1 and 2 make 30
            // per unit of weight, so they get 130 and 160, which with the spacing fills 300
            // exactly.
            float childSize = lerp(s.min, s.preferred, minToPreferred) + s.flexible * perFlexible;
            if (control) {
                setChildAlongAxis(*k.obj, axis, pos, childSize);
            } else {
                float actual = along(k.obj->rect.sizeDelta, axis);
                setChildAlongAxis(*k.obj, axis, pos + (childSize - actual) * alignmentOnAxis(axis), actual);
            }
            // Advances by the slot, not by the child's actual size, so uncontrolled children stay
            // evenly spread.
            pos += childSize + spacing;
        }
    }
}

// --- GridLayoutGroup

void GridLayoutGroup::reflect(FieldVisitor& f) {
    LayoutGroup::reflect(f);
    f.field("cellSize", cellSize);
    f.field("spacing", spacing);
    f.field("startCorner", startCorner);
    f.field("startAxis", startAxis);
    f.field("constraint", constraint);
    f.field("constraintCount", constraintCount);
}

namespace {
// Rounds up, so 7 children in lines of 3 need 3 lines. A divisor of zero or less returns `n`
// instead of dividing.
int ceilDiv(int n, int d) { return d <= 0 ? n : (n + d - 1) / d; }
}  // namespace

// A fixed count sets one direction and the number of children the other. Otherwise both come from
// how many cells fit in `size`, at least one each way even if there is no room.
GridLayoutGroup::Cells GridLayoutGroup::cellCounts(int n, Vec2 size) const {
    Cells cells;
    const int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cells.columns = count;
        cells.rows = std::max(1, ceilDiv(n, count));
    } else if (constraint == Constraint::FixedRowCount) {
        cells.rows = count;
        cells.columns = std::max(1, ceilDiv(n, count));
    } else {
        auto fit = [](float space, float cell, float gap) {
            if (cell + gap <= 0) return 1 << 20;
            // The last cell needs no gap after it, so one gap is added to the space: 320 with
            // cells of 100 and gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding from
            // losing a cell that fits exactly.
            return std::max(1, int(std::floor((space + gap + 0.001f) / (cell + gap))));
        };
        cells.columns = fit(size.x - padding.horizontal(), cellSize.x, spacing.x);
        cells.rows = fit(size.y - padding.vertical(), cellSize.y, spacing.y);
    }
    return cells;
}

float GridLayoutGroup::minSize(int axis) const {
    const SceneObject* self = object();
    if (!self) return 0;
    const int n = int(ui::layoutChildren(*self).size());
    const int count = std::max(1, constraintCount);
    int cells = 1;
    if (axis == 0) {
        if (constraint == Constraint::FixedColumnCount) cells = count;
        else if (constraint == Constraint::FixedRowCount) cells = ceilDiv(n, count);
        else cells = 1;
        // Three cells of 100 with gaps of 10 need 330 - 10 = 320 plus padding. With no cells the
        // formula would fall below the padding by one gap, so the padding is the lower limit.
        return std::max<float>(padding.horizontal(), padding.horizontal() + (cellSize.x + spacing.x) * cells - spacing.x);
    }
    if (constraint == Constraint::FixedColumnCount) cells = ceilDiv(n, count);
    else if (constraint == Constraint::FixedRowCount) cells = count;
    else cells = ceilDiv(n, cellCounts(n, ui::localRect(*self).size()).columns);
    return std::max<float>(padding.vertical(), padding.vertical() + (cellSize.y + spacing.y) * cells - spacing.y);
}

float GridLayoutGroup::preferredSize(int axis) const {
    if (axis == 0 && constraint == Constraint::Flexible) {
        const SceneObject* self = object();
        if (!self) return 0;
        int n = int(ui::layoutChildren(*self).size());
        // A flexible grid prefers a roughly square shape: 7 children give a square root of about
        // 2.65 and so 3 columns.
        int cols = std::max(1, int(std::ceil(std::sqrt(float(n)))));
        return std::max<float>(padding.horizontal(), padding.horizontal() + (cellSize.x + spacing.x) * cols - spacing.x);
    }
    return minSize(axis);
}

// Finds the cells in use, aligns that block as a whole and then drops the children in one by one.
// Children always take the cell's size, whatever size they had.
void GridLayoutGroup::arrange(const Rect& rect) {
    const SceneObject* self = object();
    if (!self) return;
    auto kids = ui::layoutChildren(*self);
    const int n = int(kids.size());
    if (n == 0) return;
    Cells cells = cellCounts(n, rect.size());
    const bool byRows = startAxis == Axis::Horizontal;
    const int perLine = byRows ? cells.columns : cells.rows;
    int usedX, usedY;
    if (byRows) {
        // Only cells in use count for alignment: 2 children in a row with room for 5 are centred
        // as 2 columns, not 5.
        usedX = std::clamp(cells.columns, 1, n);
        usedY = std::clamp(cells.rows, 1, std::max(1, ceilDiv(n, perLine)));
    } else {
        usedY = std::clamp(cells.rows, 1, n);
        usedX = std::clamp(cells.columns, 1, std::max(1, ceilDiv(n, perLine)));
    }
    const Vec2 required{usedX * cellSize.x + (usedX - 1) * spacing.x, usedY * cellSize.y + (usedY - 1) * spacing.y};
    const Vec2 start{startOffset(0, required.x, rect.w), startOffset(1, required.y, rect.h)};
    const int corner = static_cast<int>(startCorner);
    for (int i = 0; i < n; ++i) {
        // Filling rows of 3, child 5 lands at x = 2, y = 1; filling columns swaps the two roles.
        int x = byRows ? i % perLine : i / perLine;
        int y = byRows ? i / perLine : i % perLine;
        // An odd corner value counts columns from the right, and values 2 and 3 count rows from
        // the bottom, within the used block: x = 2 of 3 columns becomes 0.
        if (corner % 2 == 1) x = usedX - 1 - x;
        if (corner / 2 == 1) y = usedY - 1 - y;
        takeOver(*kids[i], rect);
        setChildAlongAxis(*kids[i], 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
        setChildAlongAxis(*kids[i], 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

// --- LayoutElement, ContentSizeFitter

void LayoutElement::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("ignoreLayout", ignoreLayout);
    f.field("minWidth", minWidth);
    f.field("minHeight", minHeight);
    f.field("preferredWidth", preferredWidth);
    f.field("preferredHeight", preferredHeight);
    f.field("flexibleWidth", flexibleWidth);
    f.field("flexibleHeight", flexibleHeight);
}

void ContentSizeFitter::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("horizontalFit", horizontalFit);
    f.field("verticalFit", verticalFit);
}

// --- layout sizes

namespace ui {

// Lists the children that take part in layout, in hierarchy order. It looks at each child's own
// active flag rather than its ancestors', so a group inside a hidden parent still measures the
// same. The pointers are borrowed from the parent.
std::vector<SceneObject*> layoutChildren(const SceneObject& parent) {
    std::vector<SceneObject*> out;
    out.reserve(parent.childCount());
    for (auto& c : parent.children()) {
        if (!c->activeSelf() || c->destroyPending()) continue;
        if (auto* e = elementOf(*c); e && e->ignoreLayout) continue;
        out.push_back(c.get());
    }
    return out;
}

// With several enabled groups the last one wins. Measuring and arranging both choose through this
// function, so they agree on the group.
LayoutGroup* activeLayoutGroup(const SceneObject& obj) {
    LayoutGroup* found = nullptr;
    if (!obj.mayHave<LayoutGroup>()) return found;
    for (auto& c : obj.components())
        if (auto* g = componentCast<LayoutGroup>(c.get()); g && g->enabled()) found = g;
    return found;
}

namespace {
// What the object's own content needs, before a LayoutElement has its say.
float contentSize(const SceneObject& obj, int axis, bool preferred) {
    // A group speaks for the object even if it also has an Image, such as a background, whose
    // sprite size is then ignored.
    if (LayoutGroup* g = activeLayoutGroup(obj)) return preferred ? g->preferredSize(axis) : g->minSize(axis);
    // Text and images have no minimum of their own, so they may be squeezed to nothing unless a
    // LayoutElement sets one.
    if (!preferred) return 0;
    for (auto& c : obj.components()) {
        if (!c->enabled()) continue;
        if (auto* t = componentCast<Text>(c.get())) return along(t->preferredSize(), axis);
        if (auto* i = componentCast<Image>(c.get())) return along(i->preferredSize(), axis);
    }
    return 0;
}
}  // namespace

float minLayoutSize(const SceneObject& obj, int axis) {
    if (auto* e = elementOf(obj)) {
        float v = axis == 0 ? e->minWidth : e->minHeight;
        if (v >= 0) return v;
    }
    return contentSize(obj, axis, false);
}

float preferredLayoutSize(const SceneObject& obj, int axis) {
    float pref = -1;
    if (auto* e = elementOf(obj)) pref = axis == 0 ? e->preferredWidth : e->preferredHeight;
    if (pref < 0) pref = contentSize(obj, axis, true);
    // The minimum wins over a smaller preferred size: preferred 40 with minimum 60 gives 60.
    return std::max(pref, minLayoutSize(obj, axis));
}

// An element's weight, 0 included, replaces the group's; an object with neither takes no share of
// spare room.
float flexibleLayoutSize(const SceneObject& obj, int axis) {
    if (auto* e = elementOf(obj)) {
        float v = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        if (v >= 0) return v;
    }
    if (LayoutGroup* g = activeLayoutGroup(obj)) return g->flexibleSize(axis);
    return 0;
}

}  // namespace ui

}  // namespace eng
