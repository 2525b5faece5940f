/*
 * Computes where an object's rectangle lies in its own units, in world space and on screen, and
 * keeps the results between frames. A Node holds one object's rectangle, its own-to-world map and
 * its canvas; childNode derives it from the parent's Node, so work runs from the roots down.
 * layout drives layoutTree, which fits an active object, computes or reuses its Node, arranges its
 * group and then descends; fitting and arranging write authored fields that the later steps read,
 * so the order matters. The query functions bypass the memo and rebuild the chain with nodeOf.
 */
#include "engine/ui/Layout.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutMath.h"

namespace eng::ui {

namespace {

// The first enabled canvas counts; a disabled one is treated as none, so its object is laid out as
// an ordinary rectangle.
Canvas* enabledCanvas(const SceneObject& o) {
    if (!o.mayHave<Canvas>()) return nullptr;
    for (auto& c : o.components())
        if (auto* cv = componentCast<Canvas>(c.get()); cv && cv->enabled()) return cv;
    return nullptr;
}

}  // namespace

// --- Affine

Affine Affine::operator*(const Affine& o) const {
    // The right-hand map is applied first: a point goes through `o`, then through this one. That
    // is why childNode writes parent times local.
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
}

// `out` must be a different object from this one, since its fields are written while a, b, c and d
// are still being read. It is left untouched when the determinant is practically zero, as with a
// zero scale on either axis.
bool Affine::inverse(Affine& out) const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    float id = 1.f / det;
    out.a = d * id;
    out.b = -b * id;
    out.c = -c * id;
    out.d = a * id;
    // The inverse must send (tx, ty) back to the origin, so its translation is the negated,
    // already inverted linear part applied to (tx, ty).
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

// Scales first, then rotates, then translates. Positive degrees turn counter-clockwise with y up:
// at 90 degrees and scale 1 the x axis maps to (0, 1).
Affine Affine::trs(Vec2 t, float degrees, Vec2 s) {
    if (degrees == 0) return {s.x, 0, 0, s.y, t.x, t.y};
    float r = degrees * 3.14159265358979f / 180.f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

// --- rectangles

Vec2 rectSizeIn(const RectTransform& r, const Rect& parent) {
    // With anchors 0 and 1 in a parent 400 wide, the span is 400 and a sizeDelta of -20 gives a
    // width of 380. With the anchors together the span is 0 and sizeDelta is the size itself.
    Vec2 span{(r.anchorMax.x - r.anchorMin.x) * parent.w, (r.anchorMax.y - r.anchorMin.y) * parent.h};
    return span + r.sizeDelta;
}

Vec2 pivotInParent(const RectTransform& r, const Rect& parent) {
    Vec2 amin{parent.x + parent.w * r.anchorMin.x, parent.y + parent.h * r.anchorMin.y};
    Vec2 amax{parent.x + parent.w * r.anchorMax.x, parent.y + parent.h * r.anchorMax.y};
    // In a parent running from -200 to 200, anchors 0.25 and 0.75 lie at -100 and 100; a pivot of
    // 0.5 puts the reference point at 0, and anchoredPosition counts from there.
    Vec2 ref{lerp(amin.x, amax.x, r.pivot.x), lerp(amin.y, amax.y, r.pivot.y)};
    return ref + r.anchoredPosition;
}

Node rootCanvasNode(const SceneObject& o, const Canvas& canvas) {
    Node n;
    n.inCanvas = true;
    n.canvas = const_cast<Canvas*>(&canvas);
    // Both the size and the world unit depend on this factor, which must not be zero. A 1080 by
    // 1920 screen at factor 2 gives a canvas of 540 by 960 units.
    float s = canvasScaleFactor(canvas);
    Vec2 size{Screen::width / s, Screen::height / s};
    // The pivot is the only field of the object's own rectangle used here: anchors, sizeDelta,
    // scale and rotation have no effect on a root canvas.
    const Vec2 pivot = o.rect.pivot;
    n.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // The canvas plane fills the camera's view: its bottom-left corner is the screen's.
    float ppu = Screen::pixelsPerWorldUnit();
    float unit = s / ppu;  // world units per canvas unit
    // Screen y grows downwards, so y = height is the bottom edge.
    Vec2 corner = Screen::screenToWorld({0, float(Screen::height)});
    Vec2 pivotWorld = corner + Vec2{pivot.x * size.x, pivot.y * size.y} * unit;
    n.toWorld = {unit, 0, 0, unit, pivotWorld.x, pivotWorld.y};
    return n;
}

// Gives the Node of `o` from its parent's, with nullptr for a scene root. A canvas is looked for
// only while no ancestor has put the object in one, so a canvas nested in another is laid out like
// any other child and keeps the outer canvas in its Node.
Node childNode(const Node* parent, const SceneObject& o) {
    if (!parent || !parent->inCanvas) {
        if (Canvas* cv = enabledCanvas(o)) return rootCanvasNode(o, *cv);
    }
    Node n;
    const RectTransform& r = o.rect;
    Rect parentRect = parent ? parent->rect : Rect{};
    Vec2 size = rectSizeIn(r, parentRect);
    n.rect = {-r.pivot.x * size.x, -r.pivot.y * size.y, size.x, size.y};
    Affine local = Affine::trs(pivotInParent(r, parentRect), r.rotation, r.localScale);
    n.toWorld = parent ? parent->toWorld * local : local;
    n.inCanvas = parent && parent->inCanvas;
    n.canvas = parent ? parent->canvas : nullptr;
    return n;
}

// Collects the ancestors up to, but not including, the world root, then replays them from the top,
// as each Node needs its parent's. The cost grows with depth, and nothing is cached.
Node nodeOf(const SceneObject& obj) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = &obj; o && !o->isWorldRoot(); o = o->parent()) chain.push_back(o);
    Node n;
    bool first = true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        n = childNode(first ? nullptr : &n, **it);
        first = false;
    }
    return n;
}

Rect screenBounds(const Node& n) {
    const Rect& r = n.rect;
    Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
    // All four corners are taken because rotation, negative scale and the downward screen y can
    // each make a different corner the smallest or largest.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (Vec2 c : corners) {
        Vec2 s = Screen::worldToScreen(n.toWorld.apply(c));
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Publishes the Node into the computed fields. memoNode later reads localRect back as part of the
// memo, so nothing else may change that field between passes.
void store(SceneObject& o, const Node& n) {
    RectTransform& r = o.rect;
    r.localRect = n.rect;
    r.screenRect = screenBounds(n);
    r.worldPosition = n.toWorld.apply({0, 0});
    r.worldScale = n.toWorld.xScale();
    r.laidOut = true;
}

namespace {

// Solves rectSizeIn for sizeDelta, so the rectangle comes out at the wanted size whatever the
// anchors span. It runs before the authored fields are compared, which makes a changed fit count
// as a change of the object.
void fitContent(SceneObject& o, const Rect& parentRect) {
    auto* fitter = o.getComponent<ContentSizeFitter>();
    if (!fitter || !fitter->enabled()) return;
    using Fit = ContentSizeFitter::FitMode;
    Fit modes[2] = {fitter->horizontalFit, fitter->verticalFit};
    for (int axis = 0; axis < 2; ++axis) {
        if (modes[axis] == Fit::Unconstrained) continue;
        float want = modes[axis] == Fit::MinSize ? minLayoutSize(o, axis) : preferredLayoutSize(o, axis);
        RectTransform& r = o.rect;
        float span = axis == 0 ? (r.anchorMax.x - r.anchorMin.x) * parentRect.w
                               : (r.anchorMax.y - r.anchorMin.y) * parentRect.h;
        (axis == 0 ? r.sizeDelta.x : r.sizeDelta.y) = want - span;
    }
}

// The authored fields a node is computed from, in a fixed order.
void authoredOf(const RectTransform& r, float out[13]) {
    // A field that childNode reads must be listed here, or changing it alone would not cause a new
    // computation. The count 13 has to match the memo's array as well.
    const float v[13] = {r.anchorMin.x, r.anchorMin.y, r.anchorMax.x,  r.anchorMax.y,         r.pivot.x,
                         r.pivot.y,     r.anchoredPosition.x, r.anchoredPosition.y, r.sizeDelta.x, r.sizeDelta.y,
                         r.localScale.x, r.localScale.y, r.rotation};
    std::memcpy(out, v, sizeof v);
}

// Whether the authored fields are, bit for bit, those `memo` holds.
bool sameAuthored(const float memo[13], const RectTransform& r) {
    float now[13];
    authoredOf(r, now);
    // Comparing bits rather than values lets a NaN equal itself, so it does not force a
    // computation on every pass. 0 and -0 count as different, which costs one needless computation
    // at most.
    uint32_t diff = 0;
    for (int i = 0; i < 13; ++i) {
        uint32_t a, b;
        std::memcpy(&a, &memo[i], 4);
        std::memcpy(&b, &now[i], 4);
        diff |= a ^ b;
    }
    return diff == 0;
}

// Rebuilds the Node that was stored last. It means something only while the memo is valid, so
// callers test `valid` first.
Node memoNode(const RectTransform& r) {
    const auto& m = r.layoutMemo;
    Node n;
    n.rect = r.localRect;
    n.toWorld = {m.toWorld[0], m.toWorld[1], m.toWorld[2], m.toWorld[3], m.toWorld[4], m.toWorld[5]};
    n.inCanvas = m.inCanvas;
    n.canvas = static_cast<Canvas*>(const_cast<void*>(m.canvas));
    return n;
}

bool sameNode(const Node& a, const Node& b) {
    const Affine& x = a.toWorld;
    const Affine& y = b.toWorld;
    return a.rect == b.rect && x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty &&
           a.inCanvas == b.inCanvas && a.canvas == b.canvas;
}

struct Pass {
    bool force = false;  // the view changed: everything is computed again
    LayoutStats stats;
};

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give a zero-sized result, never a negative one, so nested masks
    // can go on intersecting it.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect unite(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool hasEnabledMask(const SceneObject& o) {
    if (!o.mayHave<RectMask>()) return false;
    for (auto& c : o.components())
        if (componentCast<RectMask>(c.get()) && c->enabled()) return true;
    return false;
}
// Raised before each use, so the first stamp given out is 1. Scene roots are passed 0 as their
// parent's stamp.
uint64_t gStamps = 0;
LayoutStats gLastStats;

// `clip`: what the masks above leave visible on screen (nullptr: no mask above).
void layoutTree(SceneObject& o, const Node* parent, const SceneObject* parentObj, uint64_t parentStamp, const Rect* clip,
                Pass& pass) {
    RectTransform& r = o.rect;
    auto& memo = r.layoutMemo;
    if (!o.activeInHierarchy()) {
        // What happened above while it was away is not known: it is computed when it comes back.
        memo.valid = false;
        return;
    }
    ++pass.stats.visited;
    Canvas* root = (!parent || !parent->inCanvas) ? enabledCanvas(o) : nullptr;
    if (o.mayHave<ContentSizeFitter>()) {
        // A scene root is fitted against a zero-sized parent, the same one childNode assumes. A
        // scene root that is itself a canvas is not fitted, as its size comes from the screen.
        if (parent) fitContent(o, parent->rect);
        else if (!root) fitContent(o, Rect{});
    }
    Node n;
    bool compute = pass.force || !memo.valid;
    if (root) {
        // A root canvas follows the screen and its scaler rather than its own fields.
        n = rootCanvasNode(o, *root);
        // The memo is compared only if it is valid, thanks to the short circuit. A new scale
        // factor changes the rectangle or the map and so shows up here.
        compute = compute || !sameNode(n, memoNode(r));
    } else {
        // A changed parent stamp means the parent was computed again, so this object must be too,
        // even if its own fields are the same. Checking the parent's address as well catches a
        // move to another parent.
        compute = compute || memo.parent != parentObj || memo.parentStamp != parentStamp || !sameAuthored(memo.authored, r);
        n = compute ? childNode(parent, o) : memoNode(r);
    }
    if (compute) {
        store(o, n);
        authoredOf(r, memo.authored);
        const Affine& m = n.toWorld;
        const float toWorld[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
        std::memcpy(memo.toWorld, toWorld, sizeof toWorld);
        memo.parent = parentObj;
        memo.parentStamp = parentStamp;
        memo.canvas = n.canvas;
        memo.inCanvas = n.inCanvas;
        // The new stamp differs from the one the children remember, so they are computed again
        // when the walk reaches them. That is how a change travels down the tree, including to
        // children not visited while this object was inactive.
        memo.stamp = ++gStamps;
        memo.valid = true;
        ++pass.stats.computed;
    }
    // Unchanged and wholly clipped away with everything below it: nothing of it can show or be hit,
    // so it keeps what it has. It is walked again as soon as it moves (a scroll moves it) or the
    // masks' view reaches it.
    if (!compute && clip && memo.reachKnown && !overlaps(memo.reach, *clip)) {
        ++pass.stats.culled;
        return;
    }
    if (LayoutGroup* g = o.mayHave<LayoutGroup>() ? activeLayoutGroup(o) : nullptr) {
        // Groups place their children from the children's content sizes, which no stamp covers:
        // they arrange every pass, and a child they move shows as a change of its own fields.
        g->arrange(n.rect);
        ++pass.stats.arranged;
    }
    Rect inMask;
    const Rect* childClip = clip;
    if (hasEnabledMask(o)) {
        // screenRect is already up to date here, whether just stored or kept. The mask limits the
        // children only; the object itself was tested against the clip from above.
        inMask = clip ? intersect(*clip, r.screenRect) : r.screenRect;
        childClip = &inMask;
    }
    const Rect& own = r.screenRect;
    // One own size is added on each side: 100 by 40 at (200, 300) reaches over 300 by 120 from
    // (100, 260). The children's reaches are then joined in, so one test against the clip speaks
    // for the whole subtree.
    Rect reach{own.x - own.w, own.y - own.h, own.w * 3, own.h * 3};
    for (auto& c : o.children()) {
        auto& cm = c->rect.layoutMemo;
        if (!c->activeInHierarchy()) {
            cm.valid = false;  // as layoutTree would, without the call: long lists hide most of theirs
            continue;
        }
        layoutTree(*c, &n, &o, memo.stamp, childClip, pass);
        // Joined after the child's own walk, so its reach is current; a child that was passed over
        // still offers the reach it kept.
        if (cm.reachKnown) reach = unite(reach, cm.reach);
    }
    memo.reach = reach;
    memo.reachKnown = true;
}

}  // namespace

void layout() {
    SceneObject::TreeWalk walk;  // layout groups run in the middle of the walk
    // World objects' screen rectangles depend on the view; a new view lays out everything.
    static float view[3] = {0, 0, 0};
    const float now[3] = {float(Screen::width), float(Screen::height), Screen::orthographicSize};
    Pass pass;
    // A forced pass computes every active object it meets, and since only objects that were not
    // computed can be culled, it culls nothing.
    pass.force = std::memcmp(view, now, sizeof now) != 0;
    std::memcpy(view, now, sizeof now);
    for (auto& root : World::get().root().children()) layoutTree(*root, nullptr, nullptr, 0, nullptr, pass);
    gLastStats = pass.stats;
}

LayoutStats lastLayoutStats() { return gLastStats; }

// --- queries

Rect localRect(const SceneObject& obj) { return nodeOf(obj).rect; }
Rect screenRect(const SceneObject& obj) { return screenBounds(nodeOf(obj)); }
Vec2 worldPosition(const SceneObject& obj) { return nodeOf(obj).toWorld.apply({0, 0}); }
float worldScale(const SceneObject& obj) { return nodeOf(obj).toWorld.xScale(); }
float pixelsPerUnit(const SceneObject& obj) { return worldScale(obj) * Screen::pixelsPerWorldUnit(); }

// Maps the target into the parent's units and shifts anchoredPosition by the difference. If the
// pivot is at x = 10 there and the target at x = 25, 15 is added. Nothing changes when the
// parent's map has no inverse.
void setWorldPosition(SceneObject& obj, Vec2 world) {
    SceneObject* p = obj.parent();
    bool hasParent = p && !p->isWorldRoot();
    if (!hasParent && enabledCanvas(obj)) return;
    Node pn;
    if (hasParent) {
        pn = nodeOf(*p);
        if (!pn.inCanvas && enabledCanvas(obj)) return;  // a root canvas under a world object
    }
    Affine inv;
    if (!pn.toWorld.inverse(inv)) return;
    Vec2 target = inv.apply(world);
    Vec2 current = pivotInParent(obj.rect, hasParent ? pn.rect : Rect{});
    obj.rect.anchoredPosition += target - current;
}

Vec2 localPointToScreen(const SceneObject& obj, Vec2 local) {
    return Screen::worldToScreen(nodeOf(obj).toWorld.apply(local));
}

bool screenPointToLocalPoint(const SceneObject& obj, Vec2 screen, Vec2& local) {
    Affine inv;
    if (!nodeOf(obj).toWorld.inverse(inv)) return false;
    local = inv.apply(Screen::screenToWorld(screen));
    return true;
}

bool rectContainsScreenPoint(const SceneObject& obj, Vec2 screen) {
    Node n = nodeOf(obj);
    Affine inv;
    if (!n.toWorld.inverse(inv)) return false;
    return n.rect.contains(inv.apply(Screen::screenToWorld(screen)));
}

// Maps the corners from own units to world and on into `space`. The result is an empty rectangle
// when `space` has no inverse.
Rect rectInSpaceOf(const SceneObject& obj, const SceneObject& space) {
    Node on = nodeOf(obj), sn = nodeOf(space);
    Affine inv;
    if (!sn.toWorld.inverse(inv)) return {};
    Affine m = inv * on.toWorld;
    const Rect& r = on.rect;
    Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (Vec2 c : corners) {
        Vec2 p = m.apply(c);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void setSizeWithCurrentAnchors(SceneObject& obj, Vec2 size) {
    SceneObject* p = obj.parent();
    Rect parentRect = (p && !p->isWorldRoot()) ? nodeOf(*p).rect : Rect{};
    RectTransform& r = obj.rect;
    // Undoes rectSizeIn: with anchors spanning 200 units, a wanted width of 150 stores -50.
    r.sizeDelta = {size.x - (r.anchorMax.x - r.anchorMin.x) * parentRect.w,
                   size.y - (r.anchorMax.y - r.anchorMin.y) * parentRect.h};
}

Canvas* rootCanvas(const SceneObject& obj) { return nodeOf(obj).canvas; }

// The factor is 1 for a canvas without an object, or without an enabled scaler.
float canvasScaleFactor(const Canvas& canvas) {
    const SceneObject* o = canvas.object();
    if (!o) return 1;
    auto* scaler = o->getComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1;
    return scaler->scaleFactorFor({float(Screen::width), float(Screen::height)});
}

}  // namespace eng::ui
