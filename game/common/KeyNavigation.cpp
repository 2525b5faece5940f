#include "game/common/KeyNavigation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/StaticState.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "game/common/Common.h"
#include "game/common/SceneFade.h"

ENG_REGISTER_COMPONENT(KeyScreen);
ENG_REGISTER_COMPONENT(KeyNavigation);

namespace {

// Open screens, in the order they opened.
std::vector<KeyScreen*> gOpen;
long long gHandledFrame = -1;
const bool kStaticsReset = eng::StaticState::add("KeyNavigation", [] {
    gOpen.clear();
    gHandledFrame = -1;
});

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
    std::string kind = screenKindName(screen);
    f.field("screen", kind);
    screen = screenKindFromName(kind);
    f.field("back", back);
    f.field("main", main);
}

void KeyScreen::onEnable() {
    std::erase(gOpen, this);
    gOpen.push_back(this);
}

void KeyScreen::onDisable() { std::erase(gOpen, this); }

KeyScreen* KeyScreen::top() { return gOpen.empty() ? nullptr : gOpen.back(); }

KeyScreen& KeyScreen::of(eng::SceneObject* o) {
    if (auto* screen = o->getComponent<KeyScreen>()) return *screen;
    return *o->addComponent<KeyScreen>();
}

bool KeyScreen::perform(KeyAction action) {
    switch (action) {
        case KeyAction::None: return false;
        case KeyAction::Back:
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
            eng::instantiate(*popup, canvas);
            return true;
        }
    }
    return false;
}

KeyAction KeyNavigation::actionFor(ScreenKind screen, eng::Key key) {
    for (const Row& row : kTable) {
        if (row.screen != screen) continue;
        if (key == eng::Key::Escape) return row.escape;
        if (key == eng::Key::Return) return row.enter;
    }
    return KeyAction::None;
}

void KeyNavigation::update() {
    // A second navigator (the game data's object of a reloaded start menu, on its way out) leaves
    // the frame's keys to the first.
    if (gHandledFrame == eng::Time::frameCount) return;
    gHandledFrame = eng::Time::frameCount;
    if (SceneFade::Fading()) return;
    for (const eng::KeyEvent& e : eng::Input::get().keyEvents()) {
        if (e.key != eng::Key::Escape && e.key != eng::Key::Return) continue;
        // One key a frame: the first one may close the screen the next would have found on top.
        if (KeyScreen* screen = KeyScreen::top()) screen->perform(actionFor(screen->screen, e.key));
        return;
    }
}
