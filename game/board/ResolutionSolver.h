// ResolutionSolver — fits the board to the screen's shape (a component on the letter-button grid).
//
// When created it measures the screen ratio (longer side over shorter, Common::CheckScreenRatio),
// publishes it with the tall-screen flag (`ratio2`: ratio ≥ 1.9, compared in double precision so an
// exact 19:10 screen is not tall) and `shift` (always zero) for the board and the modes, and sizes
// the grid for `fullLettersCount` letters on two rows (three with `isThirdRowRequired`).
//
// The letter sizing (`Solve`) is worked in the units of a 720 × 1280 layout whose canvas keeps its
// height (1280, or 1400 on a tall screen) and narrows with the ratio: t = ⌈2300 ÷ ratio⌉ (+ 650
// for a third row), `sizeX` = t ÷ letters (whole units), + 5 on a tall screen; cells of sizeX × 150
// on two rows, sizeX × 100 on three. That is, a row of letters always spans the same share of the
// screen's width. This board's canvas is 1080 wide (Expand: it keeps the width on phones and grows
// wider on tablets), so the solver carries the sizes over as that same share:
//   cell width = sizeX × ratio × (canvas width) ÷ (1280, or 1400 when tall)
// which is sizeX × 1.5 on a 16:9 phone (80 → 120 for 16 letters), about the same on taller phones
// and larger on tablets. The letter tiles are square where those cells are 150 high (capped at the
// grid's authored cell height) and two thirds of that on three rows.
//
// On a tall screen the 1400-unit canvas is already part of the conversion; what remains is the
// height this board's canvas has beyond its 1920 reference, which would otherwise stand empty
// between the picture, the answer and the letters. Up to 40 of it goes to each letter row and up to
// 100 to the picture frame (the parent of the object tagged "winImage"), which grows square from
// its top edge. The anchors share out the rest.
//
// `frameFollowers` (the hints button over the frame's corner, and its ring) keep the place beside the
// frame they have on the 1080-wide reference: on a wider canvas they come back from the screen's
// side, and they move with the frame's lower corner as it grows, always staying on the screen.
#pragma once
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutGroup.h"

class ResolutionSolver : public eng::Component {
    ENG_COMPONENT(ResolutionSolver)
public:
    static constexpr double kTallRatio = 1.9;
    static constexpr float kReferenceWidth = 1080;   // the board canvas's reference size
    static constexpr float kReferenceHeight = 1920;
    static constexpr float kRowGrowth = 40;           // most a letter row gains on a tall screen
    static constexpr float kFrameGrowth = 100;        // most the picture frame gains

    // The letter sizing in the layout units described above.
    struct Fit {
        int t = 0;           // the letters' total width
        int sizeX = 0;       // one letter cell's width, tall-screen addition included
        int rows = 2;
        int cellHeight = 150;
        bool tall = false;
    };
    static Fit Solve(float ratio, int fullLettersCount, bool thirdRow);
    // The grid cell on this board for `fit` on a canvas of `canvasSize` units, with the grid's
    // authored cell size (its height caps the tiles' height).
    static eng::Vec2 CellSize(const Fit& fit, float ratio, eng::Vec2 canvasSize, eng::Vec2 authoredCell);
    // What a tall screen adds to a letter row and to the picture frame (0 when not tall).
    static float RowGrowth(const Fit& fit, eng::Vec2 canvasSize);
    static float FrameGrowth(const Fit& fit, eng::Vec2 canvasSize);

    int sizeX = 0;
    eng::CompRef<eng::GridLayoutGroup> layout;
    std::vector<eng::Ref<eng::SceneObject>> frameFollowers;

    static inline float ratio = 0;
    static inline bool ratio2 = false;
    static inline std::array<float, 3> shift{};

    void reflect(eng::FieldVisitor& f) override;

protected:
    void awake() override;

private:
    void placeFrame(float growth, eng::Vec2 canvas);
};
