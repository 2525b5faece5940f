/*
 * Fits the letter grid and the picture frame to the screen in one pass, when the component wakes.
 * awake publishes the ratio and the tall flag as static values, Solve turns the ratio and the
 * letter count into a cell in layout units, and CellSize converts that cell to the real canvas. On
 * tall screens the two growth functions share out spare canvas height, and placeFrame applies the
 * frame's part and shifts the followers. The grid's authored cell size is read and then
 * overwritten, so a second pass over the same grid would start from the fitted size.
 */
#include "game/board/ResolutionSolver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "game/common/Common.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(ResolutionSolver);

namespace {

const bool kStaticsReset = eng::StaticState::add("ResolutionSolver", [] {
    ResolutionSolver::ratio = 0;
    ResolutionSolver::ratio2 = false;
    ResolutionSolver::shift = {};
});

constexpr double kLettersWidth = 2300;
constexpr int kThirdRowWidth = 650;
constexpr int kTallWidening = 5;
constexpr float kLayoutHeight = 1280;
constexpr float kTallLayoutHeight = kLayoutHeight + 120;

float extraHeight(eng::Vec2 canvas) { return std::max(0.f, canvas.y - ResolutionSolver::kReferenceHeight); }

}  // namespace

// A ratio of 2 with 16 letters gives t = 1150, then 71 by integer division, then 76 with the tall
// addition. With a third row and 24 letters, t = 1150 + 650 = 1800, which gives 75, then 80.
// Counts below 1 become 1 to keep the division valid.
ResolutionSolver::Fit ResolutionSolver::Solve(float ratio, int fullLettersCount, bool thirdRow) {
    Fit fit;
    const int letters = std::max(fullLettersCount, 1);
    fit.t = ratio > 0 ? static_cast<int>(std::ceil(kLettersWidth / static_cast<double>(ratio))) : 0;
    if (thirdRow) fit.t += kThirdRowWidth;
    fit.sizeX = fit.t / letters;
    fit.tall = static_cast<double>(ratio) >= kTallRatio;
    if (fit.tall) fit.sizeX += kTallWidening;
    fit.rows = thirdRow ? 3 : 2;
    fit.cellHeight = thirdRow ? 100 : 150;
    return fit;
}

// A canvas 2220 high has 300 units to spare, so each row gains 25; the cap of 40 is reached at 480
// spare units.
float ResolutionSolver::RowGrowth(const Fit& fit, eng::Vec2 canvas) {
    return fit.tall ? std::min(kRowGrowth, std::floor(extraHeight(canvas) / 12)) : 0.f;
}

float ResolutionSolver::FrameGrowth(const Fit& fit, eng::Vec2 canvas) {
    return fit.tall ? std::min(kFrameGrowth, std::floor(extraHeight(canvas) / 4.8f)) : 0.f;
}

eng::Vec2 ResolutionSolver::CellSize(const Fit& fit, float ratio, eng::Vec2 canvas, eng::Vec2 authoredCell) {
    const float layoutHeight = fit.tall ? kTallLayoutHeight : kLayoutHeight;
    const float width = std::floor(static_cast<float>(fit.sizeX) * ratio * canvas.x / layoutHeight);
    // The growth is added after the cap, so a tall screen may exceed the authored height. A width
    // of 117, an authored height of 150 and a growth of 20 give 137; on three rows that becomes
    // 91.
    const float square = std::min(width, authoredCell.y) + RowGrowth(fit, canvas);
    return {width, std::floor(square * static_cast<float>(fit.cellHeight) / 150.f)};
}

void ResolutionSolver::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("sizeX", sizeX);
    f.field("layout", layout);
    f.field("frameFollowers", frameFollowers);
}

void ResolutionSolver::awake() {
    ratio = Common::CheckScreenRatio();
    const GameData* dm = GameData::Instance;
    const Fit fit = Solve(ratio, dm ? dm->fullLettersCount : 1, dm && dm->isThirdRowRequired);
    sizeX = fit.sizeX;
    ratio2 = fit.tall;
    shift = {};

    const eng::Canvas* canvas = eng::ui::rootCanvas(*object());
    const eng::Vec2 area = canvas ? eng::ui::localRect(*canvas->object()).size()
                                  : eng::Vec2{1080, ResolutionSolver::kReferenceHeight};
    eng::GridLayoutGroup* grid = layout.get();
    if (!grid) grid = getComponent<eng::GridLayoutGroup>();
    // Without game data the board shows no letters: the authored grid stays.
    if (grid && dm) {
        grid->cellSize = CellSize(fit, ratio, area, grid->cellSize);
        grid->constraint = eng::GridLayoutGroup::Constraint::FixedRowCount;
        grid->constraintCount = fit.rows;
    }

    placeFrame(FrameGrowth(fit, area), area);
}

// Runs even with zero growth, because the sideways correction depends on the canvas width alone.
// The frame is resized before anything is measured, so the limits below refer to its final size.
void ResolutionSolver::placeFrame(float growth, eng::Vec2 canvas) {
    eng::SceneObject* picture = eng::World::get().findWithTag("winImage");
    eng::SceneObject* frame = picture ? picture->parent() : nullptr;
    if (!frame || frame->isWorldRoot()) return;
    frame->rect.sizeDelta += {growth, growth};
    const eng::Rect framed = eng::ui::rectInSpaceOf(*frame, *frame->parent());
    const float frameCentre = framed.x + framed.w * 0.5f;
    // The followers move as one group (the button and its ring stay together).
    bool any = false;
    float dx = 0, lowest = -1e30f, highest = 1e30f;
    for (auto& follower : frameFollowers) {
        eng::SceneObject* o = follower.get();
        if (!o || o->parent() != frame->parent()) continue;
        const eng::Rect r = eng::ui::rectInSpaceOf(*o, *o->parent());
        const eng::Rect area = eng::ui::localRect(*o->parent());
        // The first usable follower sets the shift for the group. On a canvas 1440 wide, a
        // follower anchored at 1 beside a frame anchored at 0.5 gets -0.5 × 360 = -180.
        if (!any) {
            // Anchored to the screen's side, a follower drifts off the frame on a wider canvas: take
            // back the drift, and follow the frame's lower corner as it grows.
            dx = -(o->rect.anchorMin.x - frame->rect.anchorMin.x) * (canvas.x - kReferenceWidth);
            const bool right = r.x + r.w * 0.5f + dx > frameCentre;
            dx += (right ? 1.f : -1.f) * growth * 0.5f;
            any = true;
        }
        lowest = std::max(lowest, area.x - r.x);
        highest = std::min(highest, area.x + area.w - (r.x + r.w));
    }
    if (!any) return;
    // The limits are the tightest over the followers. If they contradict each other, the lower one
    // wins, which keeps the left edge on screen.
    dx = std::min(std::max(dx, lowest), std::max(highest, lowest));
    for (auto& follower : frameFollowers) {
        eng::SceneObject* o = follower.get();
        if (!o || o->parent() != frame->parent()) continue;
        o->rect.anchoredPosition.x += dx;
        // Growth spreads around the pivot, so the frame's lower edge drops by growth × pivot.y,
        // and the followers drop with it.
        o->rect.anchoredPosition.y -= growth * frame->rect.pivot.y;
    }
}
