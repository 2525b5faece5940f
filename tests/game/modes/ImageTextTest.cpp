// The text clue: beside the picture, in its place with onlyText, and on choice levels (with and
// without their picture).
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/render/Png.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "game/common/Common.h"
#include "game/modes/ImageTextManager.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

// A one-level task with a clue text is played under different DataManager settings, and the layout
// is then read from the screen rectangles, size deltas and the sprite on the task image. The
// settings are changed in the scene's setup step, so they are in place before the level is built.
// The last test plays the same modes without a clue text to show the untouched layout.
const char* kClue = "Canvas/Board/PictureHolder/ClueArea";
const char* kPicture = "Canvas/Board/PictureHolder/TaskImage";

// Wrong answers are added only for the choice type, which needs them for its buttons; a text clue
// level is spelled from letters.
TasksDictionary sports(GameType type = GameType::ImageText) {
    TasksDictionary c = category("Sports", {"football"}, type);
    c.Levels[0].imageText = "goal, eleven players, stadium";
    if (type == GameType::ChoseAnAnswer) c.Levels[0].wrongAnswers = {"tennis", "golf", "rugby"};
    return c;
}

// The holder's animator flag that is set when the clue has replaced the picture.
bool hand(BoardScene& s) { return s.h.find("Canvas/Board/PictureHolder")->getComponent<eng::Animator>()->getBool("hand"); }

}  // namespace

// The clue shows inside the frame and the picture's lower edge moves up above it; with the picture
// replaced (onlyText, or withoutImage on a choice level) the clue takes the frame instead.
TEST(ImageText, TheClueSitsBelowThePictureOrTakesItsPlace) {
    // Differs from white, so one pixel tells whether the setting's sprite or the plain fallback
    // was used.
    const eng::Color cream = eng::Color::rgba(0xFFF4D6FF);
    struct Case {
        const char* name;
        GameType type;
        // Sets onlyText for a text clue level and withoutImage for a choice level; each mode has
        // its own background setting too.
        bool withoutPicture;
        bool background;  // the setting's sprite, else plain white
    } cases[] = {
        {"text clue", GameType::ImageText, false, false},
        {"text only, white", GameType::ImageText, true, false},
        {"text only, background", GameType::ImageText, true, true},
        {"choice with a clue", GameType::ChoseAnAnswer, false, false},
        {"choice without picture", GameType::ChoseAnAnswer, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardScene s([&](DataManager& dm) {
            (c.type == GameType::ImageText ? dm.onlyText : dm.withoutImage) = c.withoutPicture;
            auto& bg = c.type == GameType::ImageText ? dm.backgroundIfOnlyText : dm.backgroundIfWithoutImage;
            // Cleared first, so the plain white case does not depend on what the scene was
            // authored with.
            bg = nullptr;
            if (c.background) {
                auto tex = eng::Texture::create(4, 4, "background");
                tex->fill(cream);
                bg = Common::CreateSprite(tex);
            }
        });
        s.play({sports(c.type)});
        eng::SceneObject* clue = s.h.find(kClue, true);
        ASSERT_TRUE(clue);
        EXPECT_EQ(s.h.find(std::string(kClue) + "/Text")->getComponent<eng::Text>()->text, "goal, eleven players, stadium");
        const eng::Rect area = clue->rect.screenRect;
        eng::SceneObject* picture = s.h.find(kPicture);
        const eng::Image* image = picture->getComponent<eng::Image>();
        const eng::Rect pic = picture->rect.screenRect;
        if (!c.withoutPicture) {
            // Screen y grows downwards, so the picture's lower edge is y + h; one pixel is allowed
            // for rounding.
            EXPECT_LE(pic.y + pic.h, area.y + 1) << "the picture ends above the clue";
            EXPECT_EQ(clue->rect.sizeDelta.y, 118);
            EXPECT_FALSE(hand(s));
        } else {
            // The clue area grows from its usual height of 118 and moves up from 94.5, both by the
            // manager's constants, to cover the frame. Its text may then grow to size 120.
            EXPECT_EQ(clue->rect.sizeDelta.y, 118 + ImageTextManager::kEnlargeHeight);
            EXPECT_EQ(clue->rect.anchoredPosition.y, 94.5f + ImageTextManager::kEnlargeRaise);
            EXPECT_EQ(s.h.find(std::string(kClue) + "/Text")->getComponent<eng::Text>()->maxSize, 120);
            EXPECT_TRUE(hand(s)) << "the picture is not brought in by the hand";
            EXPECT_GE(area.h, pic.h * 0.95f) << "the clue covers the frame";
            ASSERT_TRUE(image->sprite);
            // A single pixel is enough because either background is one flat colour.
            const eng::Color px = image->sprite->texture()->getPixel(0, 0);
            EXPECT_EQ(px, c.background ? cream : eng::Color::white());
        }
        if (const char* out = std::getenv("LEXIPIC_SHOTS")) {
            s.h.wait(0.5);
            std::string file = std::string(out) + "/clue_" + c.name + ".png";
            std::replace(file.begin(), file.end(), ' ', '_');
            eng::savePngFile(file, *s.h.screenshot());
        }
    }
}

// The mode alone must not open the clue area: with no imageText the picture keeps its height
// offset of -70, whether the level is a choice or a text clue one.
TEST(ImageText, ALevelWithoutAClueKeepsTheAreaHiddenAndThePictureWhole) {
    for (GameType type : {GameType::ChoseAnAnswer, GameType::ImageText}) {
        SCOPED_TRACE(gameTypeName(type));
        BoardScene s;
        TasksDictionary c = category("Home", {"door"}, type);
        if (type == GameType::ChoseAnAnswer) c.Levels[0].wrongAnswers = {"bed", "chair", "soap"};
        s.play({c});
        EXPECT_FALSE(s.h.find(kClue, true));
        EXPECT_EQ(s.h.find(kPicture)->rect.sizeDelta.y, -70);
    }
}
