// The layout pass and the conversions between an object's rectangle, world units and screen pixels.
//
// Spaces (see engine/core/Screen.h and RectTransform.h):
//  - canvas units: inside a root canvas, y up. The root canvas covers the whole screen; its size in
//    canvas units is the screen's pixel size divided by its scale factor (CanvasScaler, 1 without one).
//    Canvases render in camera space: the canvas plane fills the camera's view, so at the reference
//    height 1920 one world unit is 192 canvas units.
//  - world units: objects outside any canvas; origin at the screen centre, y up, 10 units tall.
//  - screen pixels: origin top-left, y down.
//
// Rectangles follow the anchor model: an object's anchors (0..1 of the parent's rectangle) give a
// reference rectangle in the parent; `sizeDelta` is added to its size and `anchoredPosition` places
// the object's pivot relative to the anchors' reference point (the anchors' rectangle at the pivot's
// fraction). The object's own rectangle (`RectTransform::localRect`) is in its own units, relative to
// its pivot (bottom-left corner at -pivot * size); `localScale` and `rotation` then map own units to the
// parent's. A scene root outside any canvas sits in a parent of zero size at the world origin, so its
// anchoredPosition is its world position.
//
// `layout()` runs in the layout phases of every frame (engine/core/Frame.h): it walks every active
// object in hierarchy order, applies ContentSizeFitters and layout groups (which write their
// children's authored anchors, position and size, as a UI designer would by hand), and fills the
// computed fields of every RectTransform (localRect, screenRect, worldPosition, worldScale,
// laidOut). Inactive objects keep the values of their last pass. Only what changed is computed:
// an object whose authored fields, parent and parent's rectangle are what they were at its last
// computation keeps its computed fields (a root canvas is compared by what the screen and its
// scaler make of it); layout groups and fitters run every pass, and what they move is a change.
// Under a RectMask, an unchanged object whose subtree lay wholly outside the masks' view at its last
// pass (each rectangle widened by its own size, for text running over its box) is passed over with
// everything below it, so an idle scroll list costs its visible items, not its length: what changes
// below such an object is laid out when the object moves (as scrolling moves it) or the view
// reaches it.
//
// The query functions below compute from the authored fields up the parent chain at the time of the
// call, so they are right even for an object created or moved this frame (before the pass ran);
// what layout groups will do to it this frame is only known after the pass.
#pragma once
#include "engine/core/Math.h"

namespace eng {
class SceneObject;
class Canvas;
}

namespace eng::ui {

// The frame's layout pass over the whole world.
void layout();

// What the last pass did: active objects visited, objects whose computed fields were computed
// anew, layout groups that arranged their children, and unchanged objects passed over with
// everything below them because a mask clipped them all away. For tests and benchmarks.
struct LayoutStats {
    int visited = 0, computed = 0, arranged = 0, culled = 0;
};

// Whether two screen rectangles share any point (edges included).
inline bool overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}
LayoutStats lastLayoutStats();

// --- queries, computed now from the authored fields

// The object's rectangle in its own units, relative to its pivot.
Rect localRect(const SceneObject& obj);
// Axis-aligned bounds on screen, pixels from the top-left (scale and rotation included).
Rect screenRect(const SceneObject& obj);
// The object's pivot in world units.
Vec2 worldPosition(const SceneObject& obj);
// Moves the object so that its pivot lands on `world` (world units), by changing anchoredPosition.
// A root canvas cannot be moved (it always covers the screen); the call is ignored for it.
void setWorldPosition(SceneObject& obj, Vec2 world);
// World units per own unit (canvas units → world units inside a canvas; the x axis's scale).
float worldScale(const SceneObject& obj);
// Screen pixels per own unit.
float pixelsPerUnit(const SceneObject& obj);

// Own units (relative to the pivot) ↔ screen pixels (top-left origin).
Vec2 localPointToScreen(const SceneObject& obj, Vec2 local);
// False when the object's scale is zero (nothing maps back); `local` is left unchanged then.
bool screenPointToLocalPoint(const SceneObject& obj, Vec2 screen, Vec2& local);
// True when the screen point lies inside the object's own rectangle (exact under rotation).
bool rectContainsScreenPoint(const SceneObject& obj, Vec2 screen);
// Bounds of `obj`'s rectangle in `space`'s own units (relative to `space`'s pivot).
Rect rectInSpaceOf(const SceneObject& obj, const SceneObject& space);

// Sets sizeDelta so that the rectangle's size becomes `size` (own units) with the current anchors and
// the parent's current rectangle (with anchors together, that is just sizeDelta = size).
void setSizeWithCurrentAnchors(SceneObject& obj, Vec2 size);

// The enabled root canvas the object is drawn by (nullptr for a world object).
Canvas* rootCanvas(const SceneObject& obj);
// Pixels per canvas unit of a root canvas at the current screen size.
float canvasScaleFactor(const Canvas& canvas);

}  // namespace eng::ui
