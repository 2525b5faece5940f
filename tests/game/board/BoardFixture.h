// A game board opened on hand-made levels: the game data is created in code (no start menu), its
// content is replaced by the test's categories once it is ready, and scene 1 is loaded on the first.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "game/board/LevelManager.h"
#include "game/board/Letter.h"
#include "game/board/LetterField.h"
#include "game/board/UIManager.h"
#include "game/start/DataManager.h"
#include "game/save/SaveManager.h"
#include "game/common/MusicManager.h"
#include "tests/support/Harness.h"

namespace boardtest {

inline TasksDictionary category(const std::string& name, std::vector<std::string> answers,
                                GameType type = GameType::Default) {
    TasksDictionary c;
    c.name = name;
    c.localizedName = name;
    c.gameType = type;
    c.orderNumber = 1;
    for (size_t i = 0; i < answers.size(); ++i) {
        TaskExample t;
        t.number = static_cast<int>(i) + 1;
        t.rightAnswer = answers[i];
        c.Levels.push_back(t);
    }
    return c;
}

class BoardScene {
public:
    using Configure = std::function<void(DataManager&)>;

    explicit BoardScene(Configure configure = {}, test::HarnessOptions options = {}) : h(options) {
        eng::SceneObject* canvas = eng::World::get().create("Menu");
        canvas->tag = "main_canvas";
        canvas->addComponent<eng::Canvas>();

        eng::SceneObject* obj = eng::World::get().create("GameData");
        obj->setActive(false);
        dm = obj->addComponent<DataManager>();
        dm->Languages = {"english"};
        dm->fullLettersCount = 12;
        dm->solveTaskCost = 90;
        dm->defaultWinReward = 10;
        dm->startCoins = 200;
        dm->colors = {eng::Color::rgba(0xFF5E5BFF), eng::Color::rgba(0x3D7BFFFF)};
        auto* music = obj->addComponent<MusicManager>();
        auto* source = obj->addComponent<eng::AudioSource>();
        source->playOnAwake = false;
        music->soundsPlayer.set(source);
        for (const char* s : {"blup", "delete", "wrong", "menus", "start", "coins"})
            if (auto clip = eng::AudioClip::load(std::string("Sounds/") + s)) music->sounds.push_back(clip);
        if (configure) configure(*dm);
        obj->setActive(true);
        for (int i = 0; i < 600 && !dm->isDataReady(); ++i) h.step(1);
        EXPECT_TRUE(dm->isDataReady());
    }

    // Replaces the content by `categories` and opens the board on the first.
    void open(std::vector<TasksDictionary> categories, std::vector<char32_t> filler = {}) {
        dm->levelsData = std::move(categories);
        if (!filler.empty()) dm->randomLetters = std::move(filler);
        dm->currentDir = dm->levelsData.front().name;
        h.loadScene(1);
    }
    // Opens the board and waits until the letters are in and the board takes input.
    void play(std::vector<TasksDictionary> categories, std::vector<char32_t> filler = {}) {
        open(std::move(categories), std::move(filler));
        waitForInput();
    }
    void waitForInput() {
        for (int i = 0; i < 240 && LevelManager::isPaused; ++i) h.step(1);
        EXPECT_FALSE(LevelManager::isPaused);
    }

    UIManager* board() const { return eng::World::get().findObjectOfType<UIManager>(); }
    std::vector<Letter*> letters() const {
        std::vector<Letter*> out;
        if (auto* b = board())
            for (auto& l : b->letters()) out.push_back(l.get());
        return out;
    }
    std::vector<LetterField*> fields() const {
        std::vector<LetterField*> out;
        if (auto* b = board())
            for (auto& f : b->fields()) out.push_back(f.get());
        return out;
    }
    // The first available letter button showing `shown` (upper-case form).
    Letter* letter(const std::string& shown) const {
        for (Letter* l : letters())
            if (l && l->interactable() && l->text() == shown) return l;
        return nullptr;
    }
    // Taps a letter button through the pointer (raycast), as a player would.
    bool tapLetter(const std::string& shown) {
        Letter* l = letter(shown);
        if (!l) return false;
        return h.tap(l->object()->path());
    }
    std::string shownAnswer() const {
        std::string s;
        for (LetterField* f : fields()) s += f->getText().empty() ? "." : f->getText();
        return s;
    }
    std::shared_ptr<LevelInfo> record(const std::string& name) const {
        return dm->saveInstance()->GetDirectoryState(name);
    }

    test::Harness h;
    DataManager* dm = nullptr;
};

}  // namespace boardtest
