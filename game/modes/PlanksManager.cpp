/*
 * Covers the task picture with a square grid of planks and opens them one by one, by direct taps
 * or by a moving crosshair. A plank's number is its index in `planks`, and the same number is used
 * in the saved list. In crosshair mode the aim button alternates between StartAiming and Shoot,
 * while AimHandler moves the crosshair from side to side of the picture. Shoot raises the click of
 * the plank it hits, so both ways of playing end in HitPlank. An opened plank only has its image
 * disabled: its object stays, which keeps the grid and the numbering intact.
 */
#include "game/modes/PlanksManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "game/common/KeyNavigation.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "game/board/BoardModes.h"
#include "game/board/BoardSound.h"
#include "game/board/Coins.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/common/Common.h"
#include "game/data/GameData.h"
#include "game/modes/InteractiveBtn.h"
#include "game/modes/PictureModes.h"

ENG_REGISTER_COMPONENT(PlanksManager);
ENG_REGISTER_COMPONENT(AimHandler);

namespace {

constexpr float kBoundsInset = 0.2f;  // world units
constexpr float kPlankColliderGrowth = 5.f;
const eng::Color kAimingTint = eng::Color::rgba(0xFF5E5BFF);

const bool kRegistered = [] {
    BoardModes::setStarter(GameType::Planks, [](UIManager& board, std::shared_ptr<LevelInfo> data) {
        eng::Image* picture = board.taskImage.get();
        if (!picture) {
            eng::log::error("The planks mode has no task picture to work on");
            return;
        }
        auto* mode = picture->getComponent<PlanksManager>();
        if (!mode) mode = picture->object()->addComponent<PlanksManager>();
        mode->setEnabled(true);
        mode->OnStart(std::move(data));
    });
    return true;
}();

bool removeCleaningButtons() { return GameData::Instance && GameData::Instance->removeCleaningButtons; }

}  // namespace

void PlanksManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("aimButton", aimButton);
    f.field("buttonSprite", buttonSprite);
}

// The templates are loaded ahead of OnStart. Without "Plank" the mode does not start, without
// "Aim" no crosshair appears, and without "Puff" planks open with no puff.
void PlanksManager::awake() {
    puffTemplate = Common::LoadTemplate("Puff");
    plankTemplate = Common::LoadTemplate("Plank");
    aimTemplate = Common::LoadTemplate("Aim");
}

void PlanksManager::OnStart(std::shared_ptr<LevelInfo> data) {
    GameData* dm = GameData::Instance;
    if (dm) {
        isMovingAimType = dm->isMovingAimType;
        gridSize = dm->gridSize;
    }
    // The size divides the picture below, so zero would give no valid cell.
    if (gridSize < 1) {
        eng::log::warning("gridSize " + std::to_string(gridSize) + " leaves no planks; one plank covers the picture");
        gridSize = 1;
    }
    taskImage.set(getComponent<eng::Image>());
    eng::Image* picture = taskImage.get();
    if (!picture || !plankTemplate) {
        eng::log::error("The planks mode has no picture or no \"Plank\" template: the picture is shown uncovered");
        return;
    }
    // The level colour is chosen as the board starts, after this component was created.
    if (auto* puff = puffTemplate ? puffTemplate->getComponent<eng::ParticleSystem>() : nullptr)
        puff->setStartColor(UIManager::levelColor);

    eng::BoxCollider2D* box = PictureModes::PictureCollider(*picture);
    const eng::Vec2 size = box->effectiveSize();
    measureBounds();

    auto* grid = picture->getComponent<eng::GridLayoutGroup>();
    if (!grid) grid = picture->object()->addComponent<eng::GridLayoutGroup>();
    grid->setEnabled(true);
    // Planks fill rows from the upper left, so number n sits in row n / gridSize and column n %
    // gridSize, counted from 0: on a 4×4 grid plank 6 is in row 1, column 2. Changing corner or
    // axis would move the holes of saved levels.
    grid->startCorner = eng::GridLayoutGroup::Corner::UpperLeft;
    grid->startAxis = eng::GridLayoutGroup::Axis::Horizontal;
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = gridSize;
    grid->childAlignment = eng::TextAnchor::MiddleCenter;
    grid->spacing = {0, 0};
    // A 600×600 picture with gridSize 4 gets cells of 150×150.
    const eng::Vec2 cell{size.x / static_cast<float>(gridSize), size.y / static_cast<float>(gridSize)};
    grid->cellSize = cell;

    const bool removeCleaning = removeCleaningButtons();
    eng::Ref<PlanksManager> self(this);
    planks.clear();
    for (int number = 0; number < gridSize * gridSize; ++number) {
        eng::SceneObject* plank = eng::instantiate(*plankTemplate, picture->object());
        auto* collider = plank->addComponent<eng::BoxCollider2D>();
        // The collider is 5 units larger than its cell, so neighbours overlap and a shot on a seam
        // still finds a plank.
        collider->size = {cell.x + kPlankColliderGrowth, cell.y + kPlankColliderGrowth};
        planks.emplace_back(plank);
        if (auto* b = plank->getComponent<eng::Button>()) {
            connect(b->onClick, [self, number] {
                if (auto* m = self.get()) m->HitPlank(number);
            });
            // With the crosshair, planks must not open by touch: their buttons are off and Shoot
            // raises the click instead. With removeCleaningButtons their images also let pointer
            // hits through.
            if (isMovingAimType) {
                if (removeCleaning)
                    if (auto* img = plank->getComponent<eng::Image>()) img->raycastTarget = false;
                b->interactable = false;
            }
        }
    }

    planksOppened.clear();
    if (data) {
        const int count = gridSize * gridSize;
        for (int n : data->openedPlanks) {
            // isOpen also catches duplicates: in a saved {3, 3} the first 3 disables the image and
            // the second is dropped. The range is tested first.
            if (n < 0 || n >= count || isOpen(n)) {
                eng::log::warning("Saved plank " + std::to_string(n) + " is not a closed plank of the " +
                                  std::to_string(gridSize) + "x" + std::to_string(gridSize) + " grid; it is dropped");
                continue;
            }
            if (auto* img = planks[static_cast<size_t>(n)]->getComponent<eng::Image>()) img->setEnabled(false);
            planksOppened.push_back(n);
        }
    }
    // StartAiming refuses to run until this is set, which happens only once the planks exist.
    started_ = true;
    // Tap mode is complete here; the rest sets up the aim button.
    if (!isMovingAimType) return;

    eng::Button* own = aimButton.get();
    eng::Button* button = own;
    const bool onFrame = removeCleaning || LevelManager::type == GameType::ChoseAnAnswer;
    if (onFrame || !own) {
        button = InteractiveBtn::PlaceOnFrame(*picture, aimBtnRight);
        aimButton.set(button);
    } else {
        aimBtnRight = false;
        if (auto* img = own->getComponent<eng::Image>(); img && buttonSprite) img->sprite = buttonSprite;
        // The growth is added to the current size, so this relies on OnStart running once for a
        // given button.
        own->object()->rect.sizeDelta += {kAimButtonGrowth, kAimButtonGrowth};
        own->object()->setActive(true);
    }
    if (button->object() == picture->object()) {
        button->transition = eng::Button::Transition::None;
        // The planks lie over the picture: taking no taps in this mode anyway, they must not keep
        // the taps from the button under them.
        for (auto& plank : planks)
            if (auto* img = plank->getComponent<eng::Image>()) img->raycastTarget = false;
        LevelManager::TryToEducate(ElementType::education_aim_image, picture->object());
    } else {
        PictureModes::ShowPrice(button, kPlankHint);
        LevelManager::TryToEducate(ElementType::education_aim_button, button->object());
    }
    // Other listeners of the button are not ours to remove; the board's button has none.
    connect(button->onClick, [self] {
        if (auto* m = self.get()) m->HandleAimButton();
    });
}

void PlanksManager::measureBounds() {
    eng::Image* picture = taskImage.get();
    if (!picture) return;
    eng::BoxCollider2D* box = PictureModes::PictureCollider(*picture);
    // Corners at -2 and 2 give a range of -2 to 1.8 on both axes, and on a tall screen -1.8 to
    // 1.6, because there the upper right corner is drawn in twice.
    const eng::Vec2 half = box->effectiveSize() * 0.5f;
    leftBounds = box->worldPoint({-half.x, -half.y});
    rightBounds = box->worldPoint({half.x, half.y}) - eng::Vec2{kBoundsInset, kBoundsInset};
    if (PictureModes::TallScreen()) {
        leftBounds += {kBoundsInset, kBoundsInset};
        rightBounds -= {kBoundsInset, kBoundsInset};
    }
}

// A number outside the grid is not open, while a plank that has lost its object or image is.
bool PlanksManager::isOpen(int number) const {
    if (number < 0 || number >= static_cast<int>(planks.size())) return false;
    eng::SceneObject* plank = planks[static_cast<size_t>(number)].get();
    auto* img = plank ? plank->getComponent<eng::Image>() : nullptr;
    return !img || !img->enabled();
}

void PlanksManager::HitPlank(int number) {
    if (number < 0 || number >= static_cast<int>(planks.size())) return;
    if (!Common::EnoughCoinsForHint(kPlankHint)) return;
    eng::SceneObject* plank = planks[static_cast<size_t>(number)].get();
    // An open plank is a miss, yet the hint event below is still raised, with the list unchanged.
    if (isOpen(number)) {
        BoardSound::Play("miss");
    } else {
        // No null test is needed: isOpen returned false for a number in range, so the plank and
        // its image exist.
        plank->getComponent<eng::Image>()->setEnabled(false);
        planksOppened.push_back(number);
        eng::Image* picture = taskImage.get();
        if (puffTemplate && picture) {
            const eng::Vec2 at = eng::ui::worldPosition(*plank);
            eng::SceneObject* puff = eng::instantiate(*puffTemplate, picture->object());
            eng::ui::setWorldPosition(*puff, at);
            eng::World::get().destroy(puff, kPuffSeconds);
        }
        BoardSound::Play("shot");
    }
    // The event carries the whole list of opened planks, not just the newest number.
    UIManager::HintEvent(kPlankHint, planksOppened);
}

void PlanksManager::HandleAimButton() {
    if (isAiming) Shoot();
    else StartAiming();
}

void PlanksManager::StartAiming() {
    eng::Image* picture = taskImage.get();
    if (!picture || !aimTemplate || !started_) return;
    BoardSound::Play("startAim");
    isAiming = true;
    // Measured now, not at the level start: the picture may still have been sliding in then.
    measureBounds();
    // The crosshair goes beside the picture, outside the plank grid's layout; a picture without a
    // parent holds it itself.
    eng::SceneObject* holder = picture->object()->parent() ? picture->object()->parent() : picture->object();
    aimGo.reset(eng::instantiate(*aimTemplate, holder));
    auto* handler = aimGo->getComponent<AimHandler>();
    if (!handler) handler = aimGo->addComponent<AimHandler>();
    // The position must be set before the handler's OnStart, which picks the first target from it.
    // The crosshair starts at a random place on the bottom edge.
    handler->setPosition({eng::Random::range(leftBounds.x, rightBounds.x), leftBounds.y});
    handler->OnStart(leftBounds, rightBounds);
    // While the crosshair runs, Escape puts it away instead of leaving the board.
    eng::Ref<PlanksManager> self(this);
    KeyScreen::of(aimGo.get()).onBack = [self] {
        if (PlanksManager* p = self.get()) p->StopAiming();
    };
    setAimLook(true);
}

void PlanksManager::Shoot() {
    // Cleared before the click is raised, so whatever the click sets off finds the aiming already
    // over.
    isAiming = false;
    if (auto* handler = aimGo ? aimGo->getComponent<AimHandler>() : nullptr) {
        // Only a plank counts: the picture's own collider lies under every plank.
        for (eng::Collider2D* c : eng::Physics2D::overlapPointAll(handler->position(), eng::Physics2D::kDefaultLayerMask)) {
            eng::SceneObject* hit = c->object();
            if (std::find(planks.begin(), planks.end(), hit) == planks.end()) continue;
            // The click itself, as a listener sees it: the planks' buttons are off in this mode.
            if (auto* b = hit->getComponent<eng::Button>()) b->onClick.raise();
            // One shot opens one plank at most; on a seam the overlapping colliders would
            // otherwise raise two clicks.
            break;
        }
    }
    if (aimGo) eng::World::get().destroy(aimGo.get());
    aimGo.reset();
    setAimLook(false);
}

// Unlike Shoot, this raises no click, so no coins are checked and no hint event follows.
void PlanksManager::StopAiming() {
    isAiming = false;
    if (aimGo) eng::World::get().destroy(aimGo.get());
    aimGo.reset();
    setAimLook(false);
}

void PlanksManager::setAimLook(bool aiming) {
    if (removeCleaningButtons()) return;
    eng::Button* button = aimButton.get();
    if (!button) return;
    // The frame button keeps its level colour.
    if (!aimBtnRight)
        if (auto* img = button->getComponent<eng::Image>()) img->color = aiming ? kAimingTint : eng::Color::white();
    if (auto* anim = button->getComponent<eng::Animator>()) anim->setBool("isLooping", aiming);
}



void AimHandler::OnStart(eng::Vec2 left, eng::Vec2 right) {
    leftBounds = left;
    rightBounds = right;
    // Two thirds of the width, despite the name: bounds 0 to 3 give 2. SetMovePoint uses it as the
    // length of the stretch a target is drawn from.
    sideHalfSizeX = std::fabs(rightBounds.x - leftBounds.x) / 1.5f;
    sideHalfSizeY = std::fabs(rightBounds.y - leftBounds.y) / 1.5f;
    if (GameData::Instance) speed = GameData::Instance->aimSpeed;
    // Sides are numbered 1 bottom, 2 right, 3 top, 4 left. The crosshair starts at the bottom, so
    // its first target is on the right.
    currentSide = 2;
    SetMovePoint(currentSide);
}

// `position_` is the value that movement and Shoot read; the object merely follows it.
void AimHandler::setPosition(eng::Vec2 p) {
    position_ = p;
    if (eng::SceneObject* o = object()) eng::ui::setWorldPosition(*o, p);
}

// Picks a random point on the given side, within the two thirds chosen by where the crosshair is
// now. With bounds (0,0) to (3,3) and the crosshair at (1,0), side 2 is farther than the left, so
// the target is x = 3 with y between 1 and 3. A tie counts as nearer the left or bottom.
void AimHandler::SetMovePoint(int side) {
    const eng::Vec2 L = leftBounds, R = rightBounds, p = position_;
    const float hx = sideHalfSizeX, hy = sideHalfSizeY;
    const bool nearerTop = std::fabs(R.y - p.y) < std::fabs(L.y - p.y);
    const bool nearerRight = std::fabs(R.x - p.x) < std::fabs(L.x - p.x);
    auto between = [](float a, float b) { return eng::Random::range(a, b); };
    switch (side) {
        case 1: moveToPoint = {nearerTop ? between(R.x - hx, R.x) : between(L.x, L.x + hx), L.y}; break;
        case 2: moveToPoint = {R.x, nearerRight ? between(L.y, L.y + hy) : between(R.y - hy, R.y)}; break;
        case 3: moveToPoint = {nearerTop ? between(R.x - hx, R.x) : between(L.x, L.x + hx), R.y}; break;
        case 4: moveToPoint = {L.x, nearerRight ? between(L.y, L.y + hy) : between(R.y - hy, R.y)}; break;
        default: break;
    }
}

void AimHandler::update() {
    const eng::Vec2 d = moveToPoint - position_;
    // Closer than 0.00001 units counts as arrived. This frame only chooses the next target, with
    // sides running 2, 3, 4, 1.
    if (d.x * d.x + d.y * d.y < 1e-10f) {
        currentSide = currentSide % 4 + 1;
        SetMovePoint(currentSide);
        return;
    }
    const float step = speed * eng::Time::deltaTime;
    const float distance = d.length();
    // A step that would reach or pass the target lands exactly on it, so the next update sees the
    // arrival instead of swinging around the point. Speed 4 and a 0.02 s frame give a step of
    // 0.08.
    setPosition(distance <= step ? moveToPoint : position_ + d * (step / distance));
}
