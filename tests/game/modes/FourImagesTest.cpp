// The four-picture mode: file naming, the 2 × 2 group on the board and on the win popup, and a
// picture the storage has not got.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Png.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/board/LetterOps.h"
#include "game/modes/FourImagesManager.h"
#include "game/storage/SelfStorage.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

// Levels are played on a live board and the sprite names are read from the FourImagesManager found
// at a scene path, so one helper serves both the board and the win popup. The pictures come from
// the storage that ContentPictures uses, and the last test swaps that storage before the level is
// played and puts it back afterwards.
const char* kGroup = "Canvas/Board/PictureHolder/TaskImage/FourPictures";

std::vector<std::string> pictureNames(const std::string& path) {
    std::vector<std::string> out;
    eng::SceneObject* obj = eng::World::get().findPath(path);
    auto* four = obj ? obj->getComponent<FourImagesManager>() : nullptr;
    if (!four) return out;
    for (auto& img : four->images) out.push_back(img && img->sprite ? img->sprite->name() : "<none>");
    return out;
}

// The packed storage, except that it has no sprite for the third picture of a level.
struct NoThirdPicture : SelfStorage {
    std::shared_ptr<eng::Sprite> getTaskPictureSprite(const std::string& path) override {
        // The length is checked first because size() - 2 would wrap round on a shorter path.
        // "FourPics/1_3" gives null, while "FourPics/1" and "FourPics/1_2" go on to the packed
        // storage.
        if (path.size() > 2 && path.compare(path.size() - 2, 2, "_3") == 0) return nullptr;
        return SelfStorage::getTaskPictureSprite(path);
    }
};

}  // namespace

// The first picture has no suffix.
TEST(FourImages, PicturePathsAddThePictureNumberFromTheSecondOn) {
    EXPECT_EQ(FourImagesManager::PicturePath("Cats", 7, 1), "Cats/7");
    EXPECT_EQ(FourImagesManager::PicturePath("Cats", 7, 2), "Cats/7_2");
    EXPECT_EQ(FourImagesManager::PicturePath("Cats", 7, 3), "Cats/7_3");
    EXPECT_EQ(FourImagesManager::PicturePath("Cats", 7, 4), "Cats/7_4");
}

TEST(FourImages, TheBoardAndTheWinPopupShowTheLevelsFourPictures) {
    BoardScene s;
    // Two levels, so that after the win there is a next one whose pictures the popup could wrongly
    // show.
    s.play({category("FourPics", {"fruit", "vegetable"}, GameType::FourImages)});
    const std::vector<std::string> level1{"FourPics/1", "FourPics/1_2", "FourPics/1_3", "FourPics/1_4"};
    EXPECT_EQ(pictureNames(kGroup), level1);
    eng::Image* task = s.board()->taskImage.get();
    EXPECT_EQ(task->sprite, nullptr) << "the single picture is gone";
    // The frame behind the group is the level colour darkened by 0.3 per channel and held at 0:
    // 1.0 becomes 0.7 and 0.2 becomes 0.
    EXPECT_NEAR(task->color.r, std::max(UIManager::levelColor.r - 0.3f, 0.f), 1e-5);
    EXPECT_NEAR(task->color.b, std::max(UIManager::levelColor.b - 0.3f, 0.f), 1e-5);
    auto* four = s.h.find(kGroup)->getComponent<FourImagesManager>();
    // Each of the four pictures has to receive taps itself, as it lies over the task image.
    for (auto& img : four->images) EXPECT_TRUE(img->raycastTarget);
    if (const char* out = std::getenv("LEXIPIC_SHOTS")) eng::savePngFile(std::string(out) + "/four_pictures.png", *s.h.screenshot());

    Common::SolveTask(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    ASSERT_TRUE(s.h.waitFor("Canvas/WinPopup", 1));
    s.h.step(2);
    EXPECT_EQ(pictureNames("Canvas/WinPopup/Card/Picture/FourPicsWinpopup"), level1) << "the level just solved";
    if (const char* out = std::getenv("LEXIPIC_SHOTS")) {
        s.h.wait(1);
        eng::savePngFile(std::string(out) + "/four_pictures_win.png", *s.h.screenshot());
    }
}

TEST(FourImages, APictureTheStorageHasNotGotIsABlankSquareAndLogged) {
    BoardScene s;
    NoThirdPicture storage;
    Storage* packed = ContentPictures::Instance->storage();
    // Has to precede play(), which is when the level's pictures are fetched.
    ContentPictures::Instance->use(&storage, {});
    s.play({category("FourPics", {"fruit"}, GameType::FourImages)});
    const std::vector<std::string> names = pictureNames(kGroup);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "FourPics/1");
    EXPECT_EQ(names[1], "FourPics/1_2");
    EXPECT_EQ(names[3], "FourPics/1_4");
    auto* four = s.h.find(kGroup)->getComponent<FourImagesManager>();
    // Only the third slot, index 2, gets the 100 × 100 replacement; its neighbours keep their own
    // pictures.
    const auto& blank = four->images[2]->sprite;
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->texture()->width(), 100);
    EXPECT_EQ(blank->texture()->height(), 100);
    EXPECT_TRUE(s.h.logged(FourImagesManager::kNamingError));
    // Must happen before `storage` goes out of scope, because use() was given its address.
    ContentPictures::Instance->use(packed, {});
}
