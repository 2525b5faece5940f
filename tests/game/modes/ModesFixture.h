// The game board on one of the sample's picture-mode categories (their pictures are the bundled
// ones), with the modes' prices and sounds, and a finger that presses, moves and lifts at screen
// points one frame at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/physics/Camera.h"
#include "engine/resources/Resources.h"
#include "tests/game/board/BoardFixture.h"

namespace modestest {

constexpr int kPixelateCost = 20, kErasureCost = 5, kPlankCost = 15;

inline boardtest::BoardScene::Configure withModes(boardtest::BoardScene::Configure more = {}) {
    return [more](DataManager& dm) {
        dm.pixelateCost = kPixelateCost;
        dm.erasureCost = kErasureCost;
        dm.plankCost = kPlankCost;
        dm.pen = eng::resources::texture("UI/pen");
        if (auto* music = dm.getComponent<MusicManager>())
            for (const char* s : {"pixelate", "shot", "miss", "startAim"})
                if (auto clip = eng::AudioClip::load(std::string("Sounds/") + s)) music->sounds.push_back(clip);
        if (more) more(dm);
    };
}

class ModeBoard : public boardtest::BoardScene {
public:
    explicit ModeBoard(Configure more = {}, test::HarnessOptions options = {}) : BoardScene(withModes(std::move(more)), options) {}

    // Opens `name` (a sample category with its pictures) in `type`, resuming `saved` when given.
    void playMode(const std::string& name, GameType type, std::shared_ptr<LevelInfo> saved = nullptr,
                  std::vector<std::string> answers = {"apple", "pear"}) {
        if (saved) dm->saveInstance()->SetDirectoryState(saved);
        play({boardtest::category(name, std::move(answers), type)});
    }
    // Leaves the board and opens it again on the same category (the save points run in between).
    void reopen() {
        h.loadScene(1);
        waitForInput();
    }

    eng::Image* picture() const { return board() ? board()->taskImage.get() : nullptr; }
    template <class T>
    T* mode() const {
        auto* p = picture();
        return p ? p->getComponent<T>() : nullptr;
    }
    eng::SceneObject* modeButton() const { return h.find("Canvas/Board/ModeButton"); }

    // --- a finger at screen points (pixels from the top-left), one frame per call
    void press(eng::Vec2 p) {
        eng::Input::get().pointerPress(p);
        h.step(1);
    }
    void moveTo(eng::Vec2 p) {
        eng::Input::get().pointerMove(p);
        h.step(1);
    }
    void release() {
        eng::Input::get().pointerRelease(eng::Input::get().pointerPosition());
        h.step(1);
    }
    // The screen point of a world point.
    static eng::Vec2 screenOf(eng::Vec2 world) { return eng::Camera::worldToScreenPoint(world); }
};

}  // namespace modestest
