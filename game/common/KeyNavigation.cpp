/*
 * Routes Escape and Return to the open screen drawn on top. Screens enter gOpen when enabled and
 * leave it when disabled, and each one's update calls dispatch, where gHandledFrame lets one call
 * a frame through. That call reads the key events, has top compare the screens by draw place,
 * looks the action up in kTable and hands it to the screen's perform.
 */
#include "game/common/KeyNavigation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/StaticState.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "game/common/Common.h"
#include "game/common/SceneFade.h"

ENG_REGISTER_COMPONENT(KeyScreen);

namespace {

// Open screens, in no particular order.
std::vector<KeyScreen*> gOpen;
// Frame of the last dispatch let through; -1 keeps frame 0 from counting as already done.
long long gHandledFrame = -1;
const bool kStaticsReset = eng::StaticState::add("KeyNavigation", [] {
    gOpen.clear();
    gHandledFrame = -1;
});

// Indexed by the enum's value, so the order must follow ScreenKind; screenKindFromName also turns
// the index back into a kind.
constexpr std::array<const char*, 7> kKindNames = {"board", "menu", "categories", "start", "popup", "win", "busy"};

struct Row {
    ScreenKind screen;
    KeyAction escape, enter;
};
constexpr std::array<Row, 7> kTable = {{
    {ScreenKind::Board, KeyAction::Back, KeyAction::None},
    {ScreenKind::Menu, KeyAction::Back, KeyAction::Back},
    {ScreenKind::Categories, KeyAction::Back, KeyAction::None},
    {ScreenKind::Start, KeyAction::QuitPrompt, KeyAction::Main},
    {ScreenKind::Popup, KeyAction::Back, KeyAction::Main},
    {ScreenKind::Win, KeyAction::None, KeyAction::Main},
    {ScreenKind::Busy, KeyAction::None, KeyAction::None},
}};

// Where `o` is drawn: the sorting order of the layer it draws in (its root canvas, or a nested
// canvas that sorts on its own), then its place in the tree (sibling indices from the root down; a
// parent draws before its children).
struct DrawPlace {
    int layer = 0;
    std::vector<int> path;
    // Paths compare element by element and a prefix sorts first: {0,2} is below {0,2,1}, which is
    // below {0,3}.
    bool operator<(const DrawPlace& o) const { return layer != o.layer ? layer < o.layer : path < o.path; }
};

DrawPlace drawPlace(eng::SceneObject* o) {
    DrawPlace place;
    bool layerFound = false;
    const std::vector<eng::SceneObject*> roots = eng::World::get().roots();
    for (eng::SceneObject* at = o; at; at = at->parent()) {
        // The nearest sorting canvas going up decides the layer, while the climb goes on to the
        // root for the path. With no such canvas the layer stays 0.
        if (!layerFound)
            if (auto* canvas = at->getComponent<eng::Canvas>(); canvas && (canvas->isRootCanvas() || canvas->overrideSorting)) {
                place.layer = canvas->sortingOrder;
                layerFound = true;
            }
        if (at->parent()) {
            place.path.push_back(at->siblingIndex());
        } else {
            auto it = std::find(roots.begin(), roots.end(), at);
            place.path.push_back(static_cast<int>(it - roots.begin()));
        }
    }
    // Indices were gathered from the object up, but the comparison needs the root's first.
    std::reverse(place.path.begin(), place.path.end());
    return place;
}

bool pressIfShown(eng::Button* button) {
    if (!button || !button->object()->activeInHierarchy() || !button->isInteractable()) return false;
    button->press();
    return true;
}

}  // namespace

const char* screenKindName(ScreenKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

ScreenKind screenKindFromName(const std::string& name) {
    for (size_t i = 0; i < kKindNames.size(); ++i)
        if (name == kKindNames[i]) return static_cast<ScreenKind>(i);
    return ScreenKind::Popup;
}

void KeyScreen::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    // The kind passes through the visitor as text; if the visitor leaves the string alone,
    // converting it back gives the same kind.
    std::string kind = screenKindName(screen);
    f.field("screen", kind);
    screen = screenKindFromName(kind);
    f.field("back", back);
    f.field("main", main);
}

void KeyScreen::onEnable() {
    if (std::find(gOpen.begin(), gOpen.end(), this) == gOpen.end()) gOpen.push_back(this);
}

void KeyScreen::onDisable() { std::erase(gOpen, this); }

KeyScreen* KeyScreen::top() {
    KeyScreen* best = nullptr;
    DrawPlace bestPlace;
    for (KeyScreen* s : gOpen) {
        DrawPlace place = drawPlace(s->object());
        if (!best || bestPlace < place) {
            best = s;
            bestPlace = std::move(place);
        }
    }
    return best;
}

KeyScreen& KeyScreen::of(eng::SceneObject* o) {
    if (auto* screen = o->getComponent<KeyScreen>()) return *screen;
    return *o->addComponent<KeyScreen>();
}

bool KeyScreen::perform(KeyAction action) {
    switch (action) {
        case KeyAction::None: return false;
        case KeyAction::Back:
            // A set back button decides alone: while it is hidden or not interactable this returns
            // false and onBack is not tried.
            if (back) return pressIfShown(back.get());
            if (onBack) {
                onBack();
                return true;
            }
            return false;
        case KeyAction::Main: return pressIfShown(main.get());
        case KeyAction::QuitPrompt: {
            eng::SceneObject* canvas = Common::getRootTransform();
            std::unique_ptr<eng::SceneObject> popup = Common::LoadTemplate("QuitPopup");
            if (!canvas || !popup) return false;
            // The loaded template is owned by this block and freed on return; the instance made
            // from it under the canvas is what stays.
            eng::instantiate(*popup, canvas);
            return true;
        }
    }
    return false;
}

void KeyScreen::update() { KeyNavigation::dispatch(); }

KeyAction KeyNavigation::actionFor(ScreenKind screen, eng::Key key) {
    for (const Row& row : kTable) {
        if (row.screen != screen) continue;
        if (key == eng::Key::Escape) return row.escape;
        if (key == eng::Key::Return) return row.enter;
    }
    return KeyAction::None;
}

void KeyNavigation::dispatch() {
    if (gHandledFrame == eng::Time::frameCount) return;
    // Marked before the fade check, so a fading frame is spent too and later calls stop at the
    // test above.
    gHandledFrame = eng::Time::frameCount;
    if (SceneFade::Fading()) return;
    for (const eng::KeyEvent& e : eng::Input::get().keyEvents()) {
        if (e.key != eng::Key::Escape && e.key != eng::Key::Return) continue;
        // One key a frame: the first may close the screen the next would find on top.
        if (KeyScreen* screen = KeyScreen::top()) screen->perform(actionFor(screen->screen, e.key));
        // Reached even if the action did nothing, so a second Escape or Return in the same frame
        // is dropped.
        return;
    }
}
