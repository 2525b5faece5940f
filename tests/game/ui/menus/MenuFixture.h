// The bundled start menu (scene 0) with its game data ready; tests replace the content and the
// progress before they open the category list. `beforeStart` sets the preferences the game finds at
// start-up; by default the player has confirmed the first-start consent dialog, and the language is
// settled before `beforeStart` runs (either would otherwise cover the menu).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Text.h"
#include "game/start/DataManager.h"
#include "game/save/SaveManager.h"
#include "game/ui/DirectoryPopup.h"
#include "game/ui/MainMenuManager.h"
#include "game/common/MusicManager.h"
#include "tests/support/Harness.h"

namespace menutest {

inline constexpr const char* kList = "Canvas/Directories/Frame/Scroll/Viewport/List";

class StartMenu {
public:
    static void consentConfirmed() { eng::Prefs::setInt("confirmed", 1); }

    explicit StartMenu(test::HarnessOptions options = {}, std::function<void()> beforeStart = consentConfirmed)
        : h(options) {
        eng::Prefs::setInt("lang_chosen", 1);
        if (beforeStart) beforeStart();
        load();
    }

    // (Re)loads scene 0 and waits until the menu has wired its buttons.
    void load() {
        h.loadScene(0);
        for (int i = 0; i < 600; ++i) {
            dm = DataManager::Instance;
            if (dm && dm->isDataReady() && MusicManager::instance) break;
            h.step(1);
        }
        ASSERT_TRUE(dm && dm->isDataReady());
        if (bundled_.empty()) bundled_ = dm->levelsData;
        // The loading screen stays over the menu a moment after the start-up.
        for (int i = 0; i < 240 && h.find("Canvas/LoadingScreen"); ++i) h.step(1);
        h.step(2);
    }

    // Runs frames until a reload of the game data (DataManager::Reload) has brought the menu back.
    void reloaded() {
        for (int i = 0; i < 600 && (eng::scenes::loadPending() || !dm->isDataReady()); ++i) h.step(1);
        for (int i = 0; i < 240 && h.find("Canvas/LoadingScreen"); ++i) h.step(1);
        h.step(5);
    }

    // A copy of the bundled category `name` with `levels` levels, at `order`, of mode `type`.
    TasksDictionary category(const std::string& name, int order, int levels = 20,
                             GameType type = GameType::Default) const {
        for (const TasksDictionary& c : bundled_)
            if (c.name == name) {
                TasksDictionary out = c;
                out.orderNumber = order;
                out.gameType = type;
                out.useMixedTypes = false;
                out.Levels.resize(static_cast<size_t>(levels));
                for (size_t i = 0; i < out.Levels.size(); ++i) {
                    out.Levels[i].number = static_cast<int>(i) + 1;
                    out.Levels[i].wrongAnswers.clear();
                }
                return out;
            }
        ADD_FAILURE() << "no bundled category " << name;
        return {};
    }
    // Replaces the content by `categories` (groups and switches are left to the test).
    void content(std::vector<TasksDictionary> categories) { dm->levelsData = std::move(categories); }
    void progress(const std::string& name, int level) {
        dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>(name, level));
    }

    // Taps Play and lets the list build.
    void openList() {
        ASSERT_TRUE(h.tap("Canvas/Buttons/Play"));
        h.step(3);
        ASSERT_NE(list(), nullptr);
    }
    DirectoryPopup* list() const {
        eng::SceneObject* o = h.find(kList, true);
        return o ? o->getComponent<DirectoryPopup>() : nullptr;
    }
    eng::SceneObject* listObject() const { return h.find(kList); }
    // The cards on screen, in order.
    std::vector<eng::SceneObject*> shown() const {
        std::vector<eng::SceneObject*> out;
        if (eng::SceneObject* l = listObject())
            for (auto& c : l->children())
                if (c->activeSelf()) out.push_back(c.get());
        return out;
    }
    // The card whose title reads `title` (upper-cased), shown or not.
    eng::SceneObject* card(const std::string& title) const {
        if (eng::SceneObject* l = listObject())
            for (auto& c : l->children())
                if (text(c.get(), "Text1") == eng::unicode::toUpper(title)) return c.get();
        return nullptr;
    }
    static std::string text(eng::SceneObject* card, const char* child) {
        eng::SceneObject* o = card ? card->find(child) : nullptr;
        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
        return t ? t->text : std::string("<none>");
    }
    std::vector<std::string> shownTitles() const {
        std::vector<std::string> out;
        for (eng::SceneObject* c : shown()) out.push_back(text(c, "Text1"));
        return out;
    }
    // Taps a card through the pointer.
    bool tapCard(eng::SceneObject* c) { return c && h.tap(c->path()); }

    test::Harness h;
    DataManager* dm = nullptr;

private:
    std::vector<TasksDictionary> bundled_;
};

}  // namespace menutest
