/*
 * Flattens the object tree into a back-to-front list of graphics and draws it. The walk hands each
 * child a copy of the inherited alpha, clip and layer, and files graphics into layers shared by
 * the whole walk. Those layers are then sorted and joined, and drawing starts at the last graphic
 * that hides everything beneath it. The list holds plain pointers and rectangles computed earlier,
 * so it is good only while the tree stays unchanged.
 */
#include "engine/ui/UiRender.h"

#include <algorithm>
#include <climits>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace eng::ui {

namespace {

struct Layer {
    int order;
    std::vector<DrawItem> items;
};

// Passed by value, so what an object changes reaches its descendants but not its siblings. `layer`
// is an index because `layers` grows during the walk and may move its elements.
struct WalkState {
    float alpha = 1;
    bool blocks = true;
    std::optional<Rect> clip;
    bool inCanvas = false;
    size_t layer = 0;
};

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

void walk(const SceneObject& o, WalkState st, std::vector<Layer>& layers) {
    if (!o.activeInHierarchy()) return;
    // Most objects carry none of the components the pass looks for; those cost one mask test.
    if (o.mayHave<Canvas>() || o.mayHave<CanvasGroup>() || o.mayHave<RectMask>() || o.mayHave<Graphic>()) {
        const float ppu = o.rect.worldScale * Screen::pixelsPerWorldUnit();
        // The graphics join the layer the object's own canvas may open, so they are added last.
        size_t firstGraphic = o.components().size();
        // This pass settles the state before any graphic is stored, so a graphic listed ahead of
        // its object's RectMask or CanvasGroup still gets their clip and alpha.
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* comp = o.components()[i].get();
            if (!comp->enabled()) continue;
            if (auto* cv = componentCast<Canvas>(comp)) {
                // A nested canvas without overrideSorting stays in the layer it inherited.
                if (!st.inCanvas || cv->overrideSorting) {
                    layers.push_back({cv->sortingOrder, {}});
                    st.layer = layers.size() - 1;
                    st.inCanvas = true;
                }
            } else if (auto* g = componentCast<CanvasGroup>(comp)) {
                // Groups multiply: 0.5 inside 0.5 gives 0.25, while an inner 0.5 that ignores its
                // parents stays 0.5.
                if (g->ignoreParentGroups) {
                    st.alpha = g->alpha;
                    st.blocks = g->blocksRaycasts;
                } else {
                    st.alpha *= g->alpha;
                    st.blocks = st.blocks && g->blocksRaycasts;
                }
            } else if (componentCast<RectMask>(comp)) {
                st.clip = st.clip ? intersect(*st.clip, o.rect.screenRect) : o.rect.screenRect;
            } else if (componentCast<Graphic>(comp)) {
                firstGraphic = std::min(firstGraphic, i);
            }
        }
        // Taken after the last push_back of this call and unused once the children are walked,
        // since either could leave the reference dangling.
        auto& items = layers[st.layer].items;
        for (size_t i = firstGraphic; i < o.components().size(); ++i) {
            Component* comp = o.components()[i].get();
            if (!comp->enabled()) continue;
            if (auto* gr = componentCast<Graphic>(comp)) items.push_back({gr, st.alpha, ppu, st.clip, st.inCanvas, st.blocks});
        }
    }
    for (auto& c : o.children()) walk(*c, st, layers);
}

}  // namespace

std::vector<DrawItem> drawList() {
    std::vector<Layer> layers;
    layers.push_back({INT_MIN, {}});  // world objects, beneath every canvas
    for (auto& root : World::get().root().children()) walk(*root, WalkState{}, layers);
    // Stable, so equal orders keep hierarchy order and the world layer, pushed first, stays lowest
    // even against a canvas at INT_MIN.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
    std::vector<DrawItem> out;
    size_t n = 0;
    for (auto& l : layers) n += l.items.size();
    out.reserve(n);
    for (auto& l : layers) out.insert(out.end(), l.items.begin(), l.items.end());
    return out;
}

void render(Renderer& renderer) {
    SceneObject::TreeWalk walk;  // the draw list holds the graphics by plain pointer
    std::optional<Rect> clip;
    // Puts the renderer in step with the local `clip`, which the loop below compares against to
    // skip repeated setClip calls.
    renderer.setClip(clip);
    const std::vector<DrawItem> items = drawList();
    // Whatever lies under the last opaque cover of the whole screen (a full-screen popup) is not seen.
    const PixelSize out = renderer.outputSize();
    const Rect screen{0, 0, float(out.width), float(out.height)};
    size_t first = 0;
    // Searches from the top down; with no cover found, `first` stays 0 and the whole list is
    // drawn.
    for (size_t i = items.size(); i-- > 0;) {
        const DrawItem& item = items[i];
        DrawContext ctx;
        ctx.alpha = item.alpha;
        ctx.pixelsPerUnit = item.pixelsPerUnit;
        ctx.clip = item.clip;
        if (item.alpha > 0 && item.graphic->coversOpaquely(screen, ctx)) {
            first = i;
            break;
        }
    }
    for (size_t i = first; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (item.alpha <= 0) continue;
        if (item.clip != clip) {
            clip = item.clip;
            renderer.setClip(clip);
        }
        if (clip && (clip->w <= 0 || clip->h <= 0)) continue;
        DrawContext ctx;
        ctx.alpha = item.alpha;
        ctx.pixelsPerUnit = item.pixelsPerUnit;
        ctx.clip = item.clip;
        item.graphic->draw(renderer, ctx);
    }
    if (clip) renderer.setClip(std::nullopt);
}

void reset() { EventSystem::get().reset(); }

}  // namespace eng::ui
