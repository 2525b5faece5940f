/*
 * Checks where UI layout places rectangles and how little work a repeated pass does. Tests build
 * small object trees, run ui::layout() or whole frames, and compare the rectangles stored by the
 * pass with hand-computed numbers or with ui::screenRect(), which works them out from the authored
 * fields on request. Authored positions have y pointing up from the anchors, while screen
 * rectangles have y pointing down from the top-left, so many expected values flip. Stored
 * rectangles are current only after a pass, so changes come before layout() and checks after it.
 */
#include <cmath>
#include <functional>

#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using uitest::UiFixture;

namespace {

::testing::AssertionResult rectNear(const Rect& got, const Rect& want, float tol = 0.01f) {
    // Each component is compared on its own and a difference of exactly tol still passes.
    // Returning an AssertionResult lets a failure print both rectangles instead of just "false".
    if (std::fabs(got.x - want.x) > tol || std::fabs(got.y - want.y) > tol || std::fabs(got.w - want.w) > tol ||
        std::fabs(got.h - want.h) > tol)
        return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.w << ", " << got.h
                                             << ") want (" << want.x << ", " << want.y << ", " << want.w << ", "
                                             << want.h << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult vecNear(Vec2 got, Vec2 want, float tol = 0.001f) {
    if (std::fabs(got.x - want.x) > tol || std::fabs(got.y - want.y) > tol)
        return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ") want (" << want.x << ", "
                                             << want.y << ")";
    return ::testing::AssertionSuccess();
}

// Position of `child`'s top-left corner relative to `parent`'s top-left, in screen pixels.
Vec2 offsetInParent(const SceneObject* child, const SceneObject* parent) {
    // Reads the stored rectangles, so a layout pass must have run since the last change. With y
    // pointing down, a child lower in its parent gives a larger y.
    return {child->rect.screenRect.x - parent->rect.screenRect.x, child->rect.screenRect.y - parent->rect.screenRect.y};
}

}  // namespace

using UiLayout = UiFixture;

namespace {
// Moves its object right by `dx` canvas units every frame.
class Mover : public Component {
    ENG_COMPONENT(Mover)
public:
    float dx = 0;

protected:
    // Runs in the update phase, so it changes an authored field after the previous frame's layout.
    // The masked rectangle stays old until the next pass picks the change up.
    void update() override { rect().anchoredPosition.x += dx; }
};
}  // namespace

TEST_F(UiLayout, AnchorsPivotPositionAndSizeGiveTheScreenRectangle) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, size, scale;
        Rect screen;  // expected, pixels from the top-left of a 1080x1920 screen
        Vec2 ownSize;
    };
    // Size is the anchor span plus sizeDelta, and the pivot is the point that pos places. For
    // "partial anchors" the span is 540x960, so the size is 560x980. Its bottom-left pivot sits at
    // x 270 + 10 = 280 and 480 + 10 = 490 up from the bottom, so the top edge is 1470 up, or 1920
    // - 1470 = 450 down the screen.
    const Case cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {1, 1}, {440, 910, 200, 100}, {200, 100}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {1, 1}, {10, 1850, 100, 50}, {100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {1, 1}, {970, 10, 100, 100}, {100, 100}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -200}, {1, 1}, {50, 100, 980, 1720},
         {980, 1720}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -50}, {0, 200}, {1, 1}, {0, 50, 1080, 200}, {1080, 200}},
        {"pivot top-left", {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 100}, {1, 1}, {540, 960, 100, 100}, {100, 100}},
        {"partial anchors", {.25f, .25f}, {.75f, .75f}, {0, 0}, {10, 10}, {20, 20}, {1, 1}, {280, 450, 560, 980},
         {560, 980}},
        {"scaled", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {2, .5f}, {440, 935, 200, 50}, {100, 100}},
    };
    SceneObject* c = canvas();
    for (const Case& k : cases) {
        SceneObject* o = c->addChild(k.name);
        o->rect.anchorMin = k.anchorMin;
        o->rect.anchorMax = k.anchorMax;
        o->rect.pivot = k.pivot;
        o->rect.anchoredPosition = k.pos;
        o->rect.sizeDelta = k.size;
        o->rect.localScale = k.scale;
        // This call must give the right answer with no pass run yet for the new object. After
        // layout() the stored rectangle has to agree with it.
        EXPECT_TRUE(rectNear(ui::screenRect(*o), k.screen)) << k.name << " (queried before the pass)";
        ui::layout();
        EXPECT_TRUE(rectNear(o->rect.screenRect, k.screen)) << k.name;
        EXPECT_TRUE(vecNear(o->rect.localRect.size(), k.ownSize)) << k.name;
        // Local space has its origin at the pivot, so the minimum corner is minus pivot times
        // size. The top bar, 1080x200 with pivot (0.5, 1), starts at (-540, -200). Scale is left
        // out: the "scaled" case keeps its own size of 100x100.
        EXPECT_TRUE(vecNear(o->rect.localRect.min(), {-k.pivot.x * k.ownSize.x, -k.pivot.y * k.ownSize.y})) << k.name;
    }

    // Nested: a child anchored to its parent's bottom-right corner.
    SceneObject* parent = box(c, "Parent", {100, 0}, {400, 400});
    // Anchor and pivot are both the bottom-right corner, so the two corners coincide. The parent
    // ends at (840, 1160), which puts the child's top-left at (840 - 50, 1160 - 50).
    SceneObject* child = box(parent, "Child", {0, 0}, {50, 50}, {1, 0}, {1, 0});
    ui::layout();
    EXPECT_TRUE(rectNear(parent->rect.screenRect, {440, 760, 400, 400}));
    EXPECT_TRUE(rectNear(child->rect.screenRect, {790, 1110, 50, 50}));
}

TEST_F(UiLayout, CanvasScalesWithTheScreen) {
    using Mode = CanvasScaler::ScreenMatchMode;
    struct Case {
        int w, h;
        Mode mode;
        float match;
        float scale;  // pixels per canvas unit
    };
    // At 1080x2160 the width ratio is 1080 / 1080 = 1 and the height ratio 2160 / 1920 = 1.125. A
    // match of 0 takes the first, 1 the second, and 0.5 their geometric mean, not the average
    // 1.0625. Expand takes the smaller ratio and Shrink the larger. At 540x960 both ratios are
    // 0.5, so match makes no difference.
    const Case cases[] = {
        {1080, 1920, Mode::MatchWidthOrHeight, 0.5f, 1.f},
        {1080, 2160, Mode::MatchWidthOrHeight, 0.f, 1.f},
        {1080, 2160, Mode::MatchWidthOrHeight, 1.f, 1.125f},
        {1080, 2160, Mode::MatchWidthOrHeight, 0.5f, std::sqrt(1.125f)},
        {1080, 2160, Mode::Expand, 0.5f, 1.f},
        {1080, 2160, Mode::Shrink, 0.5f, 1.125f},
        {540, 960, Mode::MatchWidthOrHeight, 0.5f, 0.5f},
        {540, 960, Mode::MatchWidthOrHeight, 1.f, 0.5f},
    };
    for (const Case& k : cases) {
        resetAll(k.w, k.h);
        SceneObject* c = canvas("Canvas", 0, k.match);
        c->getComponent<CanvasScaler>()->screenMatchMode = k.mode;
        SceneObject* full = c->addChild("Full");
        full->rect.stretch();
        SceneObject* mark = box(c, "Mark", {96, -48}, {10, 10});
        ui::layout();
        std::string what = std::to_string(k.w) + "x" + std::to_string(k.h) + " match " + std::to_string(k.match);
        EXPECT_NEAR(ui::canvasScaleFactor(*c->getComponent<Canvas>()), k.scale, 1e-4f) << what;
        // The canvas measures the screen in its own units: 1080x2160 at a scale of 1.125 gives
        // 960x1920.
        EXPECT_TRUE(vecNear(c->rect.localRect.size(), {k.w / k.scale, k.h / k.scale}, 0.01f)) << what;
        EXPECT_TRUE(rectNear(full->rect.screenRect, {0, 0, float(k.w), float(k.h)})) << what;
        // Camera space: the canvas plane fills the view, which is 10 world units tall.
        const float worldPerUnit = 10.f * k.scale / k.h;
        // At 1080x1920 with scale 1 a canvas unit is 10 / 1920 = 1/192 of a world unit, so the
        // mark at (96, -48) lies at (0.5, -0.25). World y points up like canvas y, so no sign
        // changes.
        EXPECT_TRUE(vecNear(mark->rect.worldPosition, Vec2{96, -48} * worldPerUnit)) << what;
        EXPECT_NEAR(mark->rect.worldScale, worldPerUnit, 1e-6f) << what;
        EXPECT_NEAR(ui::pixelsPerUnit(*mark), k.scale, 1e-4f) << what;
    }
    // Matching the height, one world unit is 192 canvas units whatever the screen's width.
    resetAll(1080, 2160);
    SceneObject* c = canvas("Canvas", 0, 1.f);
    EXPECT_TRUE(vecNear(ui::worldPosition(*box(c, "Unit", {192, 0}, {1, 1})), {1, 0}));
}

TEST_F(UiLayout, WorldObjectsAndConversions) {
    // Outside any canvas the anchored position is the world position.
    SceneObject* w = World::get().create("Thing");
    w->rect.anchoredPosition = {1, 2};
    // At 192 pixels per world unit this size is 384x192 pixels. The centre (1, 2) is 192 right of
    // and 384 above the screen's middle, at (732, 576), and half the size taken off gives (540,
    // 480).
    w->rect.sizeDelta = {2, 1};
    ui::layout();
    EXPECT_TRUE(vecNear(w->rect.worldPosition, {1, 2}));
    EXPECT_TRUE(rectNear(w->rect.screenRect, {540, 480, 384, 192}));

    // Inside a scaled, rotated and moved parent, setting a world position lands there exactly.
    SceneObject* c = canvas();
    SceneObject* parent = box(c, "Parent", {100, -300}, {400, 200});
    parent->rect.localScale = {2, 2};
    parent->rect.rotation = 30;
    SceneObject* child = box(parent, "Child", {10, 10}, {50, 20}, {0, 1}, {0.25f, 0.75f});
    // The call has to work backwards through the parent's rotation, scale and position and through
    // the child's corner anchor. The result is read back at once, with no pass between.
    ui::setWorldPosition(*child, {1.5f, -0.5f});
    EXPECT_TRUE(vecNear(ui::worldPosition(*child), {1.5f, -0.5f}, 1e-4f));
    ui::setWorldPosition(*w, {-3, 4});
    EXPECT_TRUE(vecNear(w->rect.anchoredPosition, {-3, 4}, 1e-5f));
    // A root canvas always covers the screen: it cannot be moved.
    ui::setWorldPosition(*c, {2, 2});
    EXPECT_EQ(c->rect.anchoredPosition, (Vec2{0, 0}));

    // Screen ↔ local round trip, and containment under rotation.
    Vec2 local{12, -7}, back;
    // Goes through the child of the rotated and scaled parent, so both directions must apply the
    // whole chain for the point to come back unchanged.
    ASSERT_TRUE(ui::screenPointToLocalPoint(*child, ui::localPointToScreen(*child, local), back));
    EXPECT_TRUE(vecNear(back, local, 1e-3f));
    SceneObject* bar = box(c, "Bar", {0, 0}, {200, 50});
    // Turned by 90 degrees, the 200x50 bar reaches 100 up and down but only 25 to each side. A
    // point 80 above the centre is therefore inside and one 80 to the right is outside, the
    // reverse of the unrotated bar.
    bar->rect.rotation = 90;
    EXPECT_TRUE(ui::rectContainsScreenPoint(*bar, {540, 960 - 80}));
    EXPECT_FALSE(ui::rectContainsScreenPoint(*bar, {540 + 80, 960}));
    SceneObject* flat = c->addChild("Flat");
    // A zero scale squeezes every local point onto one screen point, so there is no way back and
    // the conversion has to report false.
    flat->rect.localScale = {0, 0};
    EXPECT_FALSE(ui::screenPointToLocalPoint(*flat, {1, 1}, back));

    // Bounds in another object's space, and sizing with stretched anchors.
    EXPECT_TRUE(rectNear(ui::rectInSpaceOf(*bar, *c), {-25, -100, 50, 200}, 1e-3f));
    SceneObject* strip = c->addChild("Strip");
    strip->rect.anchorMin = {0, 0.5f};
    strip->rect.anchorMax = {1, 0.5f};
    // Horizontally the anchors already span the 1080 units of the canvas, so a width of 300 needs
    // a sizeDelta of 300 - 1080 = -780. Vertically the anchors coincide and sizeDelta is the
    // height itself.
    ui::setSizeWithCurrentAnchors(*strip, {300, 60});
    EXPECT_EQ(strip->rect.sizeDelta, (Vec2{-780, 60}));
    EXPECT_TRUE(vecNear(ui::localRect(*strip).size(), {300, 60}));
}

TEST_F(UiLayout, HorizontalLayoutPlacesChildrenSideBySide) {
    SceneObject* c = canvas();
    SceneObject* row = box(c, "Row", {0, 0}, {600, 100});  // screen (240, 910)
    auto* h = row->addComponent<HorizontalLayoutGroup>();
    h->childControlWidth = h->childControlHeight = false;
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    h->childAlignment = TextAnchor::MiddleCenter;
    h->spacing = 10;
    SceneObject* kids[5];
    for (int i = 0; i < 5; ++i) kids[i] = box(row, "Cell", {0, 0}, {100, 50});
    kids[2]->addComponent<Image>()->setEnabled(false);  // a spacer: no picture, still a cell
    kids[3]->setActive(false);                           // inactive: no cell
    kids[4]->addComponent<LayoutElement>()->ignoreLayout = true;
    ui::layout();
    // Three cells of 100 and two gaps of 10, centred in 600.
    EXPECT_TRUE(vecNear(offsetInParent(kids[0], row), {140, 25}));
    // The block is 3 * 100 + 2 * 10 = 320 wide, so it starts at (600 - 320) / 2 = 140 and each
    // cell is 110 further on. The y of 25 centres a height of 50 in 100.
    EXPECT_TRUE(vecNear(offsetInParent(kids[1], row), {250, 25}));
    EXPECT_TRUE(vecNear(offsetInParent(kids[2], row), {360, 25}));

    // Controlled and expanded: the cells share the width (padding and spacing taken off).
    h->childControlWidth = h->childForceExpandWidth = true;
    h->padding = {20, 20, 0, 0};
    ui::layout();
    // The 600 loses 40 of padding and two gaps of 10, which leaves 180 for each of the three
    // cells. The second one starts at 20 + 180 + 10 = 210.
    const float w = (600 - 40 - 20) / 3.f;
    EXPECT_NEAR(kids[0]->rect.screenRect.w, w, 0.01f);
    EXPECT_TRUE(vecNear(offsetInParent(kids[1], row), {20 + w + 10, 25}, 0.01f));

    // Reversed: the first child takes the last slot.
    h->reverseArrangement = true;
    ui::layout();
    // The slots stay where they were and only the order of filling them turns round: the first
    // child now starts at 20 + 2 * 190 = 400.
    EXPECT_TRUE(vecNear(offsetInParent(kids[0], row), {20 + 2 * (w + 10), 25}, 0.01f));

    // Preferred sizes from layout elements, no expansion: the block is aligned.
    h->reverseArrangement = false;
    h->childForceExpandWidth = false;
    h->padding = {};
    h->childAlignment = TextAnchor::UpperRight;
    // Width is still controlled, so without expansion each cell gets its preferred 50. The block
    // is 3 * 50 + 2 * 10 = 170 wide and ends at the right edge, so it starts at 430.
    for (int i = 0; i < 3; ++i) kids[i]->addComponent<LayoutElement>()->preferredWidth = 50;
    ui::layout();
    EXPECT_TRUE(vecNear(offsetInParent(kids[0], row), {600 - 170, 0}, 0.01f));
    EXPECT_NEAR(kids[2]->rect.screenRect.w, 50, 0.01f);
}

TEST_F(UiLayout, GridLayoutCornersAxesAlignmentAndFixedCounts) {
    using G = GridLayoutGroup;
    struct Case {
        const char* name;
        G::Corner corner;
        G::Axis axis;
        G::Constraint constraint;
        int count;
        TextAnchor align;
        int child;
        Vec2 topLeft;  // of that child, relative to the grid's top-left, pixels
    };
    // 6 cells of 100x50, spacing (2, 3), in a 1000x200 grid.
    const Case cases[] = {
        {"2 rows, second row", G::Corner::UpperLeft, G::Axis::Horizontal, G::Constraint::FixedRowCount, 2,
         TextAnchor::UpperLeft, 4, {102, 53}},
        {"from the upper right", G::Corner::UpperRight, G::Axis::Horizontal, G::Constraint::FixedRowCount, 2,
         TextAnchor::UpperLeft, 0, {204, 0}},
        {"from the upper right, second row", G::Corner::UpperRight, G::Axis::Horizontal,
         G::Constraint::FixedRowCount, 2, TextAnchor::UpperLeft, 3, {204, 53}},
        {"from the lower left", G::Corner::LowerLeft, G::Axis::Horizontal, G::Constraint::FixedRowCount, 2,
         TextAnchor::UpperLeft, 0, {0, 53}},
        {"centred block", G::Corner::UpperLeft, G::Axis::Horizontal, G::Constraint::FixedRowCount, 2,
         TextAnchor::MiddleCenter, 0, {348, 48.5f}},
        {"2 columns filled by column", G::Corner::UpperLeft, G::Axis::Vertical, G::Constraint::FixedColumnCount, 2,
         TextAnchor::UpperLeft, 4, {102, 53}},
        {"flexible: as many columns as fit", G::Corner::UpperLeft, G::Axis::Horizontal, G::Constraint::Flexible, 0,
         TextAnchor::UpperLeft, 5, {510, 0}},
    };
    // Six cells in two rows make three columns, a block of 304x103. Centred, it starts at ((1000 -
    // 304) / 2, (200 - 103) / 2) = (348, 48.5). From the upper right, child 0 takes the third
    // column, at 2 * 102 = 204. In the flexible case nine columns fit, as 9 * 100 + 8 * 2 = 916
    // and a tenth would need 1018, so child 5 is still in the first row at 5 * 102 = 510.
    for (const Case& k : cases) {
        World::get().reset();
        SceneObject* c = canvas();
        SceneObject* grid = box(c, "Grid", {0, 0}, {1000, 200});
        auto* g = grid->addComponent<GridLayoutGroup>();
        g->cellSize = {100, 50};
        g->spacing = {2, 3};
        g->startCorner = k.corner;
        g->startAxis = k.axis;
        g->constraint = k.constraint;
        g->constraintCount = k.count;
        g->childAlignment = k.align;
        std::vector<SceneObject*> kids;
        // The children start at 10x10 with an uneven pivot. The grid has to replace the size and
        // allow for the pivot, so that the top-left corner lands on the cell.
        for (int i = 0; i < 6; ++i) kids.push_back(box(grid, "Cell", {0, 0}, {10, 10}, {0.5f, 0.5f}, {0.3f, 0.8f}));
        ui::layout();
        EXPECT_TRUE(vecNear(offsetInParent(kids[k.child], grid), k.topLeft, 0.01f)) << k.name;
        EXPECT_TRUE(vecNear(kids[k.child]->rect.screenRect.size(), {100, 50})) << k.name;
    }
}

TEST_F(UiLayout, TwoRowAnswerGridPutsTheFirstHalfInTheFirstRow) {
    // 20 answer cells in exactly two rows, width 850 / ratio / 10 each, centred.
    const float ratio = 1920.f / 1080.f;
    // This comes to 47.8125 units. Ten cells and nine gaps of 2 are then 496.125 wide, which
    // leaves 201.9375 on either side of the block in the 900 units.
    const float cell = 850.f / ratio / 10;
    for (auto corner : {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Corner::UpperRight}) {
        World::get().reset();
        SceneObject* fields = box(canvas(), "LettersFields", {0, 0}, {900, 170});
        auto* g = fields->addComponent<GridLayoutGroup>();
        g->constraint = GridLayoutGroup::Constraint::FixedRowCount;
        g->constraintCount = 2;
        g->cellSize = {cell, 65};
        g->spacing = {2, 3};
        g->childAlignment = TextAnchor::MiddleCenter;
        g->startCorner = corner;
        std::vector<SceneObject*> kids;
        for (int i = 0; i < 20; ++i) kids.push_back(box(fields, "LetterField", {0, 0}, {10, 10}));
        ui::layout();
        const float blockW = 10 * cell + 9 * 2;
        const float left = (900 - blockW) / 2, top = (170 - (2 * 65 + 3)) / 2.f;
        const bool rtl = corner == GridLayoutGroup::Corner::UpperRight;
        // col counts from the left edge whatever the start corner is, so right-to-left filling
        // shows only in the column passed in. Rows are 65 + 3 = 68 apart and the first is at (170
        // - 133) / 2 = 18.5.
        auto expectAt = [&](int i, int col, int row) {
            EXPECT_TRUE(vecNear(offsetInParent(kids[i], fields), {left + col * (cell + 2), top + row * 68}, 0.01f))
                << "cell " << i << (rtl ? " right to left" : "");
        };
        // Cells 0, 9, 10 and 19 are the ends of the two halves, so these four checks show both the
        // direction of filling and that the row breaks after ten cells.
        expectAt(0, rtl ? 9 : 0, 0);
        expectAt(9, rtl ? 0 : 9, 0);
        expectAt(10, rtl ? 9 : 0, 1);
        expectAt(19, rtl ? 0 : 9, 1);
    }
}

TEST_F(UiLayout, LayoutGroupsSwappedAtRunTimeTakeEffectNextFrame) {
    SceneObject* fields = box(canvas(), "LettersFields", {0, 0}, {600, 100});
    auto* h = fields->addComponent<HorizontalLayoutGroup>();
    h->childControlWidth = h->childControlHeight = false;
    h->childForceExpandWidth = h->childForceExpandHeight = false;
    std::vector<SceneObject*> kids;
    for (int i = 0; i < 4; ++i) kids.push_back(box(fields, "Field", {0, 0}, {50, 50}));
    frame();
    EXPECT_TRUE(vecNear(offsetInParent(kids[1], fields), {50, 0}));

    // Destroyed: gone at the end of the frame; a grid added afterwards arranges the next frame.
    World::get().destroy(h);
    // destroy() is deferred, so a frame has to finish before getComponent() below can return null.
    frame();
    EXPECT_EQ(fields->getComponent<HorizontalLayoutGroup>(), nullptr);
    auto* g = fields->addComponent<GridLayoutGroup>();
    g->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    g->constraintCount = 2;
    g->cellSize = {40, 40};
    frame();
    // Four cells in two rows give two columns: child 1 is beside child 0 and child 2 starts the
    // second row.
    EXPECT_TRUE(vecNear(offsetInParent(kids[1], fields), {40, 0}));
    EXPECT_TRUE(vecNear(offsetInParent(kids[2], fields), {0, 40}));
    EXPECT_TRUE(vecNear(kids[2]->rect.screenRect.size(), {40, 40}));

    // Swapped within one frame: the group added last is in charge straight away.
    World::get().destroy(g);
    // The old grid is still waiting to be destroyed when this is added, so for a moment the object
    // carries two groups and only the new one may arrange.
    auto* h2 = fields->addComponent<HorizontalLayoutGroup>();
    h2->childControlWidth = h2->childControlHeight = false;
    h2->childForceExpandWidth = h2->childForceExpandHeight = false;
    frame();
    // The new group does not control sizes, so the children keep the 40x40 the grid gave them and
    // child 2 starts at 2 * 40 = 80, not at 100 as with their first size of 50.
    EXPECT_TRUE(vecNear(offsetInParent(kids[2], fields), {80, 0}));

    // Without a group the children stay where the last one put them.
    World::get().destroy(h2);
    frames(2);
    // A group still at work would now move child 2 to 10 + 40 = 50. Staying at 80 shows that
    // nothing arranges any more.
    kids[0]->rect.sizeDelta = {10, 10};
    frame();
    EXPECT_TRUE(vecNear(offsetInParent(kids[2], fields), {80, 0}));
}

TEST_F(UiLayout, ContentSizeFitterSizesAListToItsItems) {
    SceneObject* view = box(canvas(), "Viewport", {0, 0}, {400, 300});
    SceneObject* content = box(view, "Content", {0, 0}, {0, 0}, {0, 1}, {0, 1});
    // The anchors now span the parent's width, so a sizeDelta of 0 across means the full 400. The
    // height has no span to draw on and comes from the fitter alone.
    content->rect.anchorMax = {1, 1};  // full width, pinned to the top
    auto* v = content->addComponent<VerticalLayoutGroup>();
    v->childControlHeight = false;
    v->childForceExpandHeight = false;
    v->spacing = 10;
    v->padding = {0, 0, 5, 5};
    auto* fit = content->addComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<SceneObject*> items;
    for (int i = 0; i < 3; ++i) items.push_back(box(content, "Item", {0, 0}, {100, 100}));
    ui::layout();
    // Three items of 100, two gaps of 10 and 5 of padding at each end make 330. A fourth item adds
    // 100 + 10, hence the 440 below.
    EXPECT_TRUE(vecNear(content->rect.localRect.size(), {400, 330}));
    EXPECT_TRUE(vecNear(offsetInParent(items[2], content), {0, 5 + 2 * 110}));
    EXPECT_NEAR(items[0]->rect.screenRect.w, 400, 0.01f);  // width controlled and expanded

    // One more item: the content grows on the next pass.
    box(content, "Item", {0, 0}, {100, 100});
    ui::layout();
    EXPECT_NEAR(content->rect.localRect.h, 440, 0.01f);
}

TEST_F(UiLayout, APassComputesOnlyWhatChangedAndEveryChangeInTheSameFrame) {
    // A canvas with a panel holding a row of three boxes, and a list of 20 cards with a label each.
    SceneObject* c = canvas();
    SceneObject* panel = box(c, "Panel", {0, 0}, {600, 200});
    SceneObject* row = box(panel, "Row", {0, 0}, {600, 100});
    auto* group = row->addComponent<HorizontalLayoutGroup>();
    group->childControlWidth = group->childControlHeight = group->childForceExpandWidth = false;
    for (int i = 0; i < 3; ++i) image(box(row, "Item", {0, 0}, {100, 100}));
    SceneObject* list = box(c, "List", {0, -400}, {500, 800});
    for (int i = 0; i < 20; ++i) box(box(list, "Card", {0, 390.f - 40 * i}, {500, 36}), "Label", {0, 0}, {400, 30});
    // The canvas, the panel and its row, three items, the list, and 20 cards with a label each: 47
    // objects.
    const int objects = 1 + 2 + 3 + 1 + 40;

    ui::layout();
    EXPECT_EQ(ui::lastLayoutStats().visited, objects);
    EXPECT_EQ(ui::lastLayoutStats().computed, objects);
    ui::layout();
    EXPECT_EQ(ui::lastLayoutStats().computed, 0) << "nothing changed";
    EXPECT_EQ(ui::lastLayoutStats().arranged, 1) << "groups arrange every pass";

    struct Change {
        const char* what;
        std::function<void()> make;
        SceneObject* watched;     // whose rectangle must be right after the pass
        int computed;             // objects computed anew: the changed one and everything below it
    };
    // Both pointers are taken before the changes run. Once the card has moved to the panel,
    // list->child(7) would be a different card.
    SceneObject* card = list->child(7);
    SceneObject* item = row->child(1);
    // The cases run in order on the same tree and build on each other. Scaling the panel computes
    // the panel, its row and three items, which is 5, because the card joins the panel only in the
    // last case. A moved card counts 2, itself and its label. Widening the first item from 100 to
    // 160 changes the items but not the row above them, so it counts 3.
    const Change changes[] = {
        {"a card moves", [&] { card->rect.anchoredPosition.y += 5; }, card->child(0), 2},
        {"a label grows", [&] { card->child(0)->rect.sizeDelta.x = 420; }, card->child(0), 1},
        {"the panel scales", [&] { panel->rect.localScale = {0.5f, 0.5f}; }, item, 1 + 1 + 3},
        {"a group item is resized, so the group moves its neighbours",
         [&] { row->child(0)->rect.sizeDelta.x = 160; }, item, 3},
        {"a card moves under another parent", [&] { card->setParent(panel); }, card->child(0), 2},
    };
    for (const Change& k : changes) {
        SCOPED_TRACE(k.what);
        const Rect before = k.watched->rect.screenRect;
        k.make();
        ui::layout();
        EXPECT_EQ(ui::lastLayoutStats().computed, k.computed);
        // What the authored fields (the group's writes included) give, computed up the chain now.
        EXPECT_TRUE(rectNear(k.watched->rect.screenRect, ui::screenRect(*k.watched)));
        // Guards the check above it: if a change had no visible effect, an outdated rectangle
        // would pass just as well.
        EXPECT_FALSE(rectNear(k.watched->rect.screenRect, before));
        ui::layout();
        // The group arranges again in this pass, but writing the same values back must not count
        // as a change.
        EXPECT_EQ(ui::lastLayoutStats().computed, 0);
    }

    // Through the engine's frames: a change made by an update is laid out before that frame draws,
    // and a frame in which no code runs does not lay out a second time.
    auto* mover = card->child(0)->addComponent<Mover>();
    int layouts = 0;
    Rect drawnAt, current;
    FramePhases phases = ui::framePhases();
    // The real layout step is copied out before phases.layout is replaced. Calling phases.layout
    // from inside the wrapper would make it call itself without end.
    const auto pass = phases.layout;
    phases.layout = [&] {
        ++layouts;
        pass();
    };
    // Takes the place of drawing and notes, at the moment a picture would be made, both the stored
    // rectangle and the one the fields give.
    phases.render = [&] {
        drawnAt = card->child(0)->rect.screenRect;
        current = ui::screenRect(*card->child(0));
    };
    // dx is still 0 in this frame, so the mover gets started without moving anything and the
    // position read below is one at rest.
    runFrame(1.f / 60.f, phases, true);  // the mover starts
    mover->dx = 12;
    const Rect before = card->child(0)->rect.screenRect;
    layouts = 0;
    runFrame(1.f / 60.f, phases, true);
    EXPECT_GT(drawnAt.x, before.x);
    EXPECT_TRUE(rectNear(drawnAt, current));
    EXPECT_EQ(layouts, 1) << "only the update ran, before the first layout";
}

TEST_F(UiLayout, AMaskedListLaysOutWhatItShowsAndCatchesUpOnWhatScrollsIn) {
    // A viewport of 300 units showing a list of 200 cards of 100 units, each with a label.
    SceneObject* view = box(canvas(), "Viewport", {0, 0}, {400, 300});
    view->addComponent<RectMask>();
    // The top of the list hangs from the top of the view, so its anchoredPosition.y is simply how
    // far it is scrolled. Card i spans 50 + 100 * i to 140 + 100 * i below the list's top.
    SceneObject* list = box(view, "List", {0, 0}, {400, 20000}, {0.5f, 1}, {0.5f, 1});
    list->rect.pivot = {0.5f, 1};
    std::vector<SceneObject*> cards;
    for (int i = 0; i < 200; ++i) {
        SceneObject* card = box(list, "Card", {0, -50.f - 100 * i}, {400, 90}, {0.5f, 1}, {0.5f, 1});
        box(card, "Label", {0, 0}, {300, 40});
        cards.push_back(card);
    }
    ui::layout();
    // The first pass computes clipped cards too. Culling starts with the pass after it, once there
    // are rectangles to compare with the view.
    ASSERT_TRUE(rectNear(cards[150]->child(0)->rect.screenRect, ui::screenRect(*cards[150]->child(0))));
    ui::layout();
    EXPECT_GT(ui::lastLayoutStats().culled, 150) << "cards far out of the view are passed over";
    // Canvas, view and list are 3 and every card may be looked at, but at most a few labels.
    // Walking the whole tree would visit 3 + 200 * 2 = 403 objects.
    EXPECT_LT(ui::lastLayoutStats().visited, 3 + 200 + 20) << "only the cards near the view are walked into";

    struct Change {
        const char* what;
        std::function<void()> make;
        SceneObject* watched;
    };
    // These cases also build on each other. The first scrolls the list by 12000, which the second
    // relies on: card 60 at -12150 then lies 150 below the top of the view. The third grows the
    // view to show 12000 to 15000, and card 140 at 14050 falls inside.
    const Change changes[] = {
        // Made while clipped away, seen as soon as the list scrolls there.
        {"a culled card's label grows, then the list scrolls to it",
         [&] {
             cards[120]->child(0)->rect.sizeDelta.x = 360;
             // A pass runs while the card is still culled. The label's change must survive being
             // passed over, or the old width of 300 would show once the list scrolls there.
             ui::layout();
             list->rect.anchoredPosition.y = 100 * 120;
         },
         cards[120]->child(0)},
        // The card itself moving into the view is a change of its own fields.
        {"a culled card is moved into the view", [&] { cards[60]->rect.anchoredPosition.y = -100 * 120 - 150; },
         cards[60]->child(0)},
        {"the view grows over culled cards", [&] { view->rect.sizeDelta.y = 3000; }, cards[140]->child(0)},
    };
    for (const Change& k : changes) {
        SCOPED_TRACE(k.what);
        k.make();
        ui::layout();
        EXPECT_TRUE(rectNear(k.watched->rect.screenRect, ui::screenRect(*k.watched)));
        // Makes sure the watched label really has come into view, since a rectangle still clipped
        // away would not test the catching up.
        EXPECT_TRUE(ui::overlaps(k.watched->rect.screenRect, view->rect.screenRect));
    }
}
