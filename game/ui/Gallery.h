// Gallery — pages through the levels of a finished category over the start menu (the packed template
// "Gallery", created by the category list). For each level: its picture (the four pictures of a
// four-picture level combined into one 2 x 2 picture), its answer in upper case, its number, the
// coins it paid ("+" and the level's cost, or the game's default reward when that is 0) or, for a
// level lost in choose-an-answer mode, the coins it cost without a "+" on an orange frame, and for
// text-clue and choose-an-answer levels the clue text.
//
// It hides itself when created and shows once the category's pictures are ready (`OnStart` hands
// their preparation to the game data, so that it outlives the gallery; when it fails the gallery
// stays hidden and the game data reports the error). It starts at the first level; an arrow shows
// only while there is a page on its side; `back` (which the escape key presses) removes it. Pictures
// made once are kept for the gallery's life.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/CurrentTask.h"
#include "game/data/DataToSave.h"
#include "game/data/LocalizationData.h"

namespace eng {
class Sprite;
}

class Gallery : public eng::Component {
    ENG_COMPONENT(Gallery)
public:
    static constexpr int kQuarter = 180;  // side of one of the four pictures in the combined one
    static constexpr const char* kUnreadableWarning =
        "To get all 4 pictures capture => Go to 'Advanced settings' dropdown of all your pictures for FourImages "
        "gametype (select them all with Shift or Ctrl+A) => toggle on 'Read/Write Enabled' => Save";
    static inline const eng::Color kFailedColor{1.0f, 0.4f, 0.0f, 3.0f};

    // Authored.
    eng::CompRef<eng::Button> back, arrowRight, arrowLeft;
    eng::CompRef<eng::Image> image, textArea;
    eng::CompRef<eng::Text> directory, task, reward, number;

    // State.
    int counter = 0;
    std::string dirName;
    std::vector<TaskExample> levelsData;
    std::vector<FailedLevel> failedLevels;
    std::map<int, std::shared_ptr<eng::Sprite>> pool;
    eng::Color defaultBorderColor;
    CurrentTask tasks;

    void reflect(eng::FieldVisitor& f) override;

    void OnStart(const std::string& dirName);
    void SetValues(int taskNumber);
    std::shared_ptr<eng::Sprite> CreateSprite(GameType type, const std::string& currentDir);
    // One 360 x 360 picture of four: 1 bottom-left, 2 bottom-right, 3 top-left, 4 top-right in pixel
    // rows from the bottom. A picture with a side of exactly 180 is used as it is, any other is first
    // resized to 180 x 180 (nearest neighbour). A picture without pixels gives picture 1 alone.
    static std::shared_ptr<eng::Sprite> CombineFourPictures(const std::vector<std::shared_ptr<eng::Sprite>>& pictures);
    void OnArrowRight();
    void OnArrowLeft();

protected:
    void awake() override;

private:
    void Show();
    // The image nearest above `task`: the frame whose colour marks failed levels.
    eng::Image* frame() const;
    GameType modeOf(int position) const;

    const TasksDictionary* category_ = nullptr;
};
