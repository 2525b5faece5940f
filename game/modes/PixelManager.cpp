/*
 * Runs the staged sharpening of the task picture by changing two cell counts on its material.
 * `openedPics` is the current stage and indexes `arrayOfValues`, so OnStart must fill both before
 * a click can be handled. A click starts the Pixelate task, which animates through SetPixelGrid,
 * advances the stage and raises the hint event last. At the final stage the material is taken off,
 * and later grid changes have no effect.
 */
#include "game/modes/PixelManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "game/board/BoardModes.h"
#include "game/board/BoardSound.h"
#include "game/board/Coins.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/data/GameData.h"
#include "game/modes/InteractiveBtn.h"
#include "game/modes/PictureModes.h"

ENG_REGISTER_COMPONENT(PixelManager);

namespace {

constexpr int kPixelateHint = 3;
constexpr int kCoarseningSteps = 9;

// The starter is registered during static initialisation. It reuses the component on the picture
// or adds one, and enables it because the authored one is disabled.
const bool kRegistered = [] {
    BoardModes::setStarter(GameType::Pixel, [](UIManager& board, std::shared_ptr<LevelInfo> data) {
        eng::Image* picture = board.taskImage.get();
        if (!picture) {
            eng::log::error("The pixelate mode has no task picture to work on");
            return;
        }
        auto* mode = picture->getComponent<PixelManager>();
        if (!mode) mode = picture->object()->addComponent<PixelManager>();
        mode->setEnabled(true);
        mode->OnStart(std::move(data));
    });
    return true;
}();

}  // namespace

void PixelManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("pixelateButton", pixelateButton);
    f.field("buttonSprite", buttonSprite);
    PictureModes::MaterialField(f, "pixelMaterial", pixelMaterial);
}

void PixelManager::OnStart(std::shared_ptr<LevelInfo> data) {
    if (GameData* dm = GameData::Instance) {
        pixelateFirst = dm->pixelateFirst;
        pixelateSecond = dm->pixelateSecond;
        pixelateThird = dm->pixelateThird;
        finalImage = dm->finalImage;
        // The setting is in hundredths of a second: 4 becomes 0.04 s.
        animationSpeed = static_cast<float>(dm->animationSpeed / 100.0);
    }
    openedPics = data ? data->openedPictures : 0;
    if (openedPics < 0 || openedPics > kLastStage) {
        eng::log::warning("The saved pixelate stage " + std::to_string(openedPics) + " is outside 0.." +
                          std::to_string(kLastStage) + "; stage " +
                          std::to_string(std::clamp(openedPics, 0, kLastStage)) + " is shown");
        // The stage indexes `arrayOfValues` below, so it must be in range: 7 becomes 3 and -1
        // becomes 0.
        openedPics = std::clamp(openedPics, 0, kLastStage);
    }
    arrayOfValues = {pixelateFirst, pixelateSecond, pixelateThird, finalImage};

    taskImage.set(getComponent<eng::Image>());
    eng::Image* picture = taskImage.get();
    if (!picture) return;
    if (!pixelMaterial) pixelMaterial = eng::Material::create(eng::MaterialKind::PixelCells, "pixelate");
    picture->material = pixelMaterial;

    eng::Button* own = pixelateButton.get();
    if (own && buttonSprite)
        if (auto* img = own->getComponent<eng::Image>()) img->sprite = buttonSprite;

    GameData* dm = GameData::Instance;
    const bool onFrame = (dm && dm->removeCleaningButtons) || LevelManager::type == GameType::ChoseAnAnswer;
    eng::Button* button = own;
    // `pixelateButton` is pointed at whichever button is used, so that Pixelate and
    // showClearPicture later act on that one.
    if (onFrame || !own) {
        button = InteractiveBtn::PlaceOnFrame(*picture, aimBtnRight);
        pixelateButton.set(button);
    } else {
        aimBtnRight = false;
        own->object()->setActive(true);
    }
    // `aimBtnRight` is false for the board's own button as well as for the picture, so the objects
    // are compared to tell them apart.
    const bool pictureIsButton = button->object() == picture->object();
    if (pictureIsButton) {
        button->transition = eng::Button::Transition::None;
        LevelManager::TryToEducate(ElementType::education_pixelate_image, picture->object());
    } else {
        PictureModes::ShowPrice(button, kPixelateHint);
        LevelManager::TryToEducate(ElementType::education_pixelate_button, button->object());
    }

    // Other listeners of the button are not ours to remove; the board's button has none.
    eng::Ref<PixelManager> self(this);
    // The listener holds a checked reference, not `this`, so a click after the component is gone
    // does nothing.
    connect(button->onClick, [self] {
        if (auto* m = self.get()) m->OnButtonClick();
    });

    SetPixelGrid(arrayOfValues[static_cast<size_t>(openedPics)]);
    // A level saved at the last stage opens with the clear picture and a dead button, since no
    // next stage exists to index.
    if (openedPics == kLastStage) {
        button->interactable = false;
        showClearPicture();
    }
}

void PixelManager::OnButtonClick() {
    if (openedPics >= kLastStage) return;
    startTask(Pixelate(openedPics), "Pixelate");
}

void PixelManager::SetPixelGrid(int grid) {
    eng::Image* picture = taskImage.get();
    if (!picture || !picture->material) return;
    picture->material->setFloat(eng::Material::kPixelCountU, static_cast<float>(grid));
    picture->material->setFloat(eng::Material::kPixelCountV, static_cast<float>(grid));
}

float PixelManager::SharpeningDelay(int hintCase) const {
    const int from = arrayOfValues[static_cast<size_t>(hintCase)];
    const int to = arrayOfValues[static_cast<size_t>(hintCase + 1)];
    // Equal neighbouring stages would divide by zero and leave the purchase waiting forever with the
    // button off: they sharpen at one cell per step like neighbours one cell apart.
    const int difference = std::max(1, std::abs(from - to));
    // With 0.04 s, going from 15 to 20 cells gives 0.2 / 5 = 0.04 s per step, and from 25 to 50
    // gives 0.2 / 25 = 0.008 s. Larger gaps thus take quicker steps.
    return (animationSpeed / 0.2f) / static_cast<float>(difference);
}

eng::Task PixelManager::Pixelate(int hintCase) {
    if (hintCase < 0 || hintCase >= kLastStage) co_return;
    // This only checks the balance; a refusal leaves the stage, the grid and the button untouched.
    if (!Common::EnoughCoinsForHint(kPixelateHint)) co_return;
    BoardSound::Play("pixelate");
    const float delay = SharpeningDelay(hintCase);
    // Switched off before the first wait, so a second click cannot start an overlapping purchase
    // of the same stage.
    if (eng::Button* b = pixelateButton.get()) b->interactable = false;

    const int value = arrayOfValues[static_cast<size_t>(hintCase)];
    // From 15 cells the grid goes 14, 13 and so on down to 6.
    for (int i = 1; i <= kCoarseningSteps; ++i) {
        co_await eng::WaitSeconds(animationSpeed);
        SetPixelGrid(value - i);
    }
    const int difference = std::abs(value - arrayOfValues[static_cast<size_t>(hintCase + 1)]);
    // The climb first regains the nine lost cells. From 15 to 20 the difference is 5, so i runs
    // 1..14 and the grid goes from 15 + 1 - 9 = 7 to 15 + 14 - 9 = 20.
    for (int i = 1; i < difference + 10; ++i) {
        co_await eng::WaitSeconds(delay);
        SetPixelGrid(value + i - kCoarseningSteps);
    }

    // After the last purchase the button stays off.
    if (hintCase != kLastStage - 1)
        if (eng::Button* b = pixelateButton.get()) b->interactable = true;
    // The stage is raised before the event, so a handler that reads `openedPics` sees the stage
    // just bought.
    ++openedPics;
    if (openedPics == kLastStage) showClearPicture();
    UIManager::HintEvent(kPixelateHint, std::any{});
}

void PixelManager::showClearPicture() {
    if (eng::Image* picture = taskImage.get()) picture->material = nullptr;
    PictureModes::HidePrice(pixelateButton.get());
}
