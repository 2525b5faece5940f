// PixelManager — pixelate mode: the task picture is shown as a coarse grid of flat colour cells and
// the player buys sharper stages with coins.
//
// The component sits on the task picture (authored disabled). The board starts it on levels whose
// picture mode is Pixel, also when the level is played as choose-an-answer: OnStart puts the
// pixelating material on the picture and shows the saved stage (LevelInfo::openedPictures) at once.
//
// Stages 0..3 show pixelateFirst, pixelateSecond, pixelateThird and finalImage cells across and
// down (settings of the game data, defaults 15, 20, 25, 50); stage 3, the last, is the clear picture:
// once the sharpening reaches finalImage the cells give way to the picture itself. Each purchase
// (Pixelate) checks the coins, plays "pixelate", makes the picture coarser by one cell every
// `animationSpeed` seconds for nine steps, then sharpens it one cell at a time up to the next stage
// (each step (animationSpeed / 0.2) / |stage difference| seconds), and only then raises the hint
// event (3): the coins are taken and the stage recorded. The button is off while a purchase runs
// and from stage 3 on. A purchase cut short by leaving the level is neither charged nor recorded.
//
// The button: the board's own (`pixelateButton`, shown with `buttonSprite` and the price, whose badge
// goes once the clear picture shows), or, with
// removeCleaningButtons and on choose-an-answer levels, the frame button "InteractiveBtn" (see
// InteractiveBtn.h; the picture itself when that cannot be placed).
#pragma once
#include <array>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/data/DataToSave.h"

class PixelManager : public eng::Component {
    ENG_COMPONENT(PixelManager)
public:
    // --- authored
    eng::CompRef<eng::Button> pixelateButton;
    std::shared_ptr<eng::Sprite> buttonSprite;
    std::shared_ptr<eng::Material> pixelMaterial;  // authored by kind ("PixelCells")

    // --- the level
    int pixelateFirst = 15, pixelateSecond = 20, pixelateThird = 25, finalImage = 50;
    float animationSpeed = 0.04f;  // seconds per coarsening step
    int openedPics = 0;            // the stage shown, 0..3
    std::array<int, 4> arrayOfValues{};
    eng::CompRef<eng::Image> taskImage;
    bool aimBtnRight = false;  // the frame button is in use

    static constexpr int kLastStage = 3;

    void reflect(eng::FieldVisitor& f) override;

    // Called once by the board after the picture is in place, with the category's record.
    void OnStart(std::shared_ptr<LevelInfo> data);
    // Sets both cell counts of the picture's material (nothing once the clear picture shows).
    void SetPixelGrid(int grid);
    // Buys the stage after `hintCase` (a waiting task).
    eng::Task Pixelate(int hintCase);
    // The button's click: starts Pixelate(openedPics).
    void OnButtonClick();

    // Seconds per sharpening step of the purchase from stage `hintCase`.
    float SharpeningDelay(int hintCase) const;

private:
    void showClearPicture();
};
