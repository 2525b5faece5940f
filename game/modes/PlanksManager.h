// PlanksManager — planks mode: the task picture lies behind a square grid of planks, and each plank
// knocked away uncovers one cell of the picture for coins. AimHandler moves the crosshair of the
// moving-aim variant.
//
// The planks (template "Plank": an image with a button) are the picture's children, laid out by its
// grid layout from the upper-left corner, row by row: plank n is row n / gridSize, column
// n % gridSize. `planksOppened` lists the opened planks in the order they were opened and is the
// level's saved progress (LevelInfo::openedPlanks; numbers outside the grid or repeated are dropped
// with a warning when the level resumes).
//
// Knocking a plank (HitPlank): the coins are checked (hint 4; too few plays "wrong" and changes
// nothing); an open plank is a miss ("miss"), a closed one is hidden with a puff (template "Puff", in
// the level colour, gone after 2 s) and "shot"; either way the hint event (4, the whole list) takes
// the price and records the list.
//
// Direct mode (isMovingAimType off): a tap on a plank knocks it. Moving-aim mode: the planks take no
// taps; the aim button starts a crosshair (template "Aim", sound "startAim") that runs round the edge
// region of the picture, and a second press shoots the plank under it. The back key stops aiming
// without a charge. While aiming the board's aim button is tinted red and its animator flag
// "isLooping" is on (neither with removeCleaningButtons).
//
// The aim button: the board's own (`aimButton`, shown with `buttonSprite`, 50 units larger, with the
// price), or the frame button "InteractiveBtn" with removeCleaningButtons and on choose-an-answer
// levels (the picture itself when that cannot be placed).
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/data/DataToSave.h"

class PlanksManager : public eng::Component {
    ENG_COMPONENT(PlanksManager)
public:
    // --- authored
    eng::CompRef<eng::Button> aimButton;
    std::shared_ptr<eng::Sprite> buttonSprite;

    // --- the level
    int gridSize = 5;
    bool isMovingAimType = false;
    eng::CompRef<eng::Image> taskImage;
    std::vector<eng::Ref<eng::SceneObject>> planks;  // by number
    std::vector<int> planksOppened;
    eng::Vec2 leftBounds, rightBounds;  // world units: the crosshair's range
    eng::Ref<eng::SceneObject> aimGo;
    bool isAiming = false;
    bool aimBtnRight = false;

    static constexpr int kPlankHint = 4;
    static constexpr float kPuffSeconds = 2.f;
    static constexpr float kAimButtonGrowth = 50.f;

    void reflect(eng::FieldVisitor& f) override;

    // Called once by the board with the category's record.
    void OnStart(std::shared_ptr<LevelInfo> data);
    void HitPlank(int number);
    // The aim button's click: Shoot() while aiming, StartAiming() otherwise.
    void HandleAimButton();
    void StartAiming();
    void Shoot();
    void StopAiming();

    // True when plank `number` is knocked away (its image hidden).
    bool isOpen(int number) const;

protected:
    void awake() override;

private:
    // The crosshair's range from where the picture is now.
    void measureBounds();
    void setAimLook(bool aiming);

    std::unique_ptr<eng::SceneObject> puffTemplate, plankTemplate, aimTemplate;
    bool started_ = false;
};

// The crosshair: runs to a random point near one end of the next edge of its range, edge after edge
// (bottom, right, top, left), at `speed` world units per second.
class AimHandler : public eng::Component {
    ENG_COMPONENT(AimHandler)
public:
    float speed = 6;
    eng::Vec2 leftBounds, rightBounds;
    eng::Vec2 moveToPoint;
    int currentSide = 2;  // 1 bottom, 2 right, 3 top, 4 left
    float sideHalfSizeX = 0, sideHalfSizeY = 0;

    void OnStart(eng::Vec2 left, eng::Vec2 right);
    void SetMovePoint(int side);
    // The crosshair's world position (kept here so that a target is reached exactly).
    eng::Vec2 position() const { return position_; }
    void setPosition(eng::Vec2 p);

protected:
    void update() override;

private:
    eng::Vec2 position_;
};
