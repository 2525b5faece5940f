/*
 * Shows a level's set of pictures in place of the single task picture. The starter registered at
 * the end blanks the board's picture into a tinted background, instantiates the "FourPictures"
 * template under it and calls OnStart, which fills the image slots one by one through
 * CreateSprite. A picture that cannot be found is replaced by a white square, while other failures
 * end the filling and are logged by the starter.
 */
#include "game/modes/FourImagesManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/LayoutGroup.h"
#include "game/board/BoardModes.h"
#include "game/board/UIManager.h"
#include "game/common/Common.h"
#include "game/storage/ContentPictures.h"

ENG_REGISTER_COMPONENT(FourImagesManager);

namespace {

std::shared_ptr<eng::Sprite> blankSquare() {
    constexpr int kSide = 100;
    auto tex = eng::Texture::create(kSide, kSide, "blank");
    tex->fill(eng::Color::white());
    return eng::Sprite::create(tex, eng::Rect{0, 0, float(kSide), float(kSide)}, {0.5f, 0.5f});
}

}  // namespace

void FourImagesManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("images", images);
}

// The first picture has no suffix: category "animals", level 7 gives "animals/7" for picture 1 and
// "animals/7_3" for picture 3.
std::string FourImagesManager::PicturePath(const std::string& directoryName, int currentLevel, int picNum) {
    std::string path = directoryName + "/" + std::to_string(currentLevel);
    if (picNum != 1) path += "_" + std::to_string(picNum);
    return path;
}

// The two exceptions differ in reach: OnStart catches NamingError for each picture and goes on,
// whereas missing storage would fail for every picture and so passes through to the starter.
std::shared_ptr<eng::Sprite> FourImagesManager::CreateSprite(const std::string& directoryName, int currentLevel,
                                                            int picNum) {
    if (!ContentPictures::Instance) throw std::runtime_error("no storage");
    std::shared_ptr<eng::Sprite> sprite =
        ContentPictures::Instance->getTaskPictureSprite(PicturePath(directoryName, currentLevel, picNum));
    if (!sprite) throw NamingError();
    return sprite;
}

// A slot's position sets its picture number, so slot 0 shows picture 1. An empty slot is skipped
// without shifting the numbers of those after it.
void FourImagesManager::OnStart(const std::string& directoryName, int currentLevel) {
    for (size_t k = 0; k < images.size(); ++k) {
        eng::Image* image = images[k].get();
        if (!image) continue;
        std::shared_ptr<eng::Sprite> sprite;
        try {
            sprite = CreateSprite(directoryName, currentLevel, static_cast<int>(k) + 1);
        } catch (const NamingError& e) {
            eng::log::error(e.what());
            sprite = blankSquare();
        }
        image->sprite = std::move(sprite);
        eng::SceneObject* obj = image->object();
        // Attached by its registered name, and only when the image does not have one yet, so
        // starting again adds no second copy.
        if (eng::registry::has(kZoomComponent) && !obj->componentByType(kZoomComponent))
            obj->attach(eng::registry::create(kZoomComponent));
        image->raycastTarget = true;
    }
}

namespace {
const bool kRegistered = [] {
    BoardModes::setStarter(GameType::FourImages, [](UIManager& board, std::shared_ptr<LevelInfo> data) {
        eng::Image* picture = board.taskImage.get();
        if (!picture || !data) return;
        // Without a sprite the image is a plain area of its colour, which the next lines derive
        // from the level colour.
        picture->sprite.reset();
        const eng::Color c = UIManager::levelColor;
        // Each channel is darkened by 0.3 and stops at 0: 0.9 becomes 0.6 and 0.2 becomes 0. Alpha
        // is kept.
        picture->color = eng::Color(std::max(c.r - 0.3f, 0.f), std::max(c.g - 0.3f, 0.f), std::max(c.b - 0.3f, 0.f), c.a);
        // The picture's own grid would otherwise arrange the template, added as its child below,
        // like one of its cells.
        if (auto* grid = picture->getComponent<eng::GridLayoutGroup>()) grid->setEnabled(false);
        std::unique_ptr<eng::SceneObject> tpl = Common::LoadTemplate("FourPictures");
        FourImagesManager* four = tpl ? eng::instantiate(*tpl, picture->object())->getComponent<FourImagesManager>() : nullptr;
        if (!four) {
            eng::log::error("The template \"FourPictures\" is missing or has no FourImagesManager: the level shows no pictures");
            return;
        }
        // Keeps a failure such as missing storage from reaching the board; slots filled before it
        // keep their pictures.
        try {
            four->OnStart(data->directoryName, data->currentLevel);
        } catch (const std::exception& e) {
            eng::log::error(std::string("The four pictures could not be shown: ") + e.what());
        }
    });
    return true;
}();
}  // namespace
