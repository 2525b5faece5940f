// Screen fitting: the letter sizing from the screen ratio and the letter count, the tall-screen flag,
// how the sizes land on this board's canvas, and the board on phones and tablets of other shapes.
#include "game/board/ResolutionSolver.h"

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/LayoutGroup.h"
#include "game/common/Common.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

TEST(ResolutionSolver, WorkedValues) {
    struct Case {
        float ratio;
        int letters;
        bool thirdRow;
        int t, sizeX, rows, cellHeight;
        bool tall;
    };
    const float r169 = 1920.f / 1080.f;
    const Case cases[] = {
        {r169, 14, false, 1294, 92, 2, 150, false},
        {2.0f, 14, false, 1150, 87, 2, 150, true},  // 1150 / 14 = 82, + 5 on a tall screen
        {r169, 15, false, 1294, 86, 2, 150, false},  // the remainder is dropped
        {r169, 24, true, 1944, 81, 3, 100, false},   // a third row adds 650
        {r169, 0, false, 1294, 1294, 2, 150, false},  // at least one letter
    };
    for (const Case& c : cases) {
        const ResolutionSolver::Fit fit = ResolutionSolver::Solve(c.ratio, c.letters, c.thirdRow);
        SCOPED_TRACE(testing::Message() << c.ratio << " with " << c.letters << " letters");
        EXPECT_EQ(fit.t, c.t);
        EXPECT_EQ(fit.sizeX, c.sizeX);
        EXPECT_EQ(fit.rows, c.rows);
        EXPECT_EQ(fit.cellHeight, c.cellHeight);
        EXPECT_EQ(fit.tall, c.tall);
    }
}

TEST(ResolutionSolver, TallFromRatio19In10AndAboveInEitherOrientation) {
    struct Case {
        int w, h;
        bool tall;
    };
    const Case cases[] = {
        {1080, 1920, false}, {1080, 2052, false},  // exactly 19:10 is just below 1.9 in single precision
        {1080, 2053, true},  {1080, 2160, true},   {2160, 1080, true}, {1920, 1080, false},
    };
    const int w = eng::Screen::width, h = eng::Screen::height;
    for (const Case& c : cases) {
        eng::Screen::width = c.w;
        eng::Screen::height = c.h;
        EXPECT_EQ(ResolutionSolver::Solve(Common::CheckScreenRatio(), 16, false).tall, c.tall) << c.w << "x" << c.h;
    }
    eng::Screen::width = w;
    eng::Screen::height = h;
}

TEST(ResolutionSolver, CellsKeepTheirShareOfTheScreenWidthOnThisCanvas) {
    struct Case {
        const char* screen;
        float ratio;
        eng::Vec2 canvas;
        int letters;
        bool thirdRow;
        eng::Vec2 cell;
    };
    const eng::Vec2 tile{118, 118};
    const Case cases[] = {
        // 16:9: the layout's sizes times 1.5 (80 → 120), the tile as authored.
        {"16:9", 1920.f / 1080.f, {1080, 1920}, 16, false, {120, 118}},
        {"16:9, three rows", 1920.f / 1080.f, {1080, 1920}, 24, true, {121, 78}},
        // A tablet's canvas is wider: wider tiles, the same height.
        {"3:4", 2048.f / 1536.f, {1440, 1920}, 16, false, {160, 118}},
        // 20:9: about the phone's width again, and taller rows out of the extra height.
        {"20:9", 2400.f / 1080.f, {1080, 2400}, 16, false, {118, 158}},
        {"2:1", 2.0f, {1080, 2160}, 16, false, {117, 137}},
    };
    for (const Case& c : cases) {
        const auto fit = ResolutionSolver::Solve(c.ratio, c.letters, c.thirdRow);
        const eng::Vec2 cell = ResolutionSolver::CellSize(fit, c.ratio, c.canvas, tile);
        EXPECT_EQ(cell.x, c.cell.x) << c.screen;
        EXPECT_EQ(cell.y, c.cell.y) << c.screen;
    }
}

namespace {
eng::Rect rectOf(BoardScene& s, const std::string& path) {
    eng::SceneObject* o = s.h.find(path, true);
    EXPECT_TRUE(o) << path;
    return o ? o->rect.screenRect : eng::Rect{};
}
}  // namespace

TEST(ResolutionSolver, TheBoardFillsPhonesAndTabletsWithoutEmptyBands) {
    struct Case {
        int w, h;
        bool tall;
    };
    const Case cases[] = {{1080, 1920, false}, {1440, 2560, false}, {1080, 2160, true}, {1080, 2400, true},
                          {1536, 2048, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        test::HarnessOptions size;
        size.width = c.w;
        size.height = c.h;
        BoardScene s([](DataManager& dm) { dm.fullLettersCount = 16; }, size);
        s.play({category("Animals", {"cat"})});
        s.h.step(40);  // the picture has moved in
        EXPECT_EQ(ResolutionSolver::ratio2, c.tall);
        auto* grid = s.h.find("Canvas/Board/LettersPanel/LettersBoard")->getComponent<eng::GridLayoutGroup>();
        EXPECT_EQ(grid->constraint, eng::GridLayoutGroup::Constraint::FixedRowCount);
        EXPECT_EQ(grid->constraintCount, 2);

        const eng::Rect top = rectOf(s, "Canvas/TopBar/MenuButton"), picture = rectOf(s, "Canvas/Board/PictureHolder"),
                        fields = rectOf(s, "Canvas/Board/LettersFields"), panel = rectOf(s, "Canvas/Board/LettersPanel");
        // No gap between the board's bands takes more than a tenth of the screen's height.
        const float gaps[] = {picture.y - (top.y + top.h), fields.y - (picture.y + picture.h),
                              panel.y - (fields.y + fields.h), float(c.h) - (panel.y + panel.h)};
        for (float g : gaps) {
            EXPECT_GE(g, 0);
            EXPECT_LE(g / float(c.h), 0.1f);
        }
        // Every letter on the screen and on the panel.
        for (Letter* l : s.letters()) {
            const eng::Rect r = l->object()->rect.screenRect;
            EXPECT_GE(r.x, panel.x);
            EXPECT_LE(r.x + r.w, panel.x + panel.w);
        }
        // The hints button over the frame's lower right corner, on the screen.
        const eng::Rect hints = rectOf(s, "Canvas/Board/HintsButton"), ring = rectOf(s, "Canvas/Board/HintsRing");
        const float corner = picture.x + picture.w, centre = hints.x + hints.w * 0.5f;
        EXPECT_NEAR(centre, corner, hints.w * 0.4f);
        EXPECT_NEAR(hints.y + hints.h * 0.5f, picture.y + picture.h, hints.h * 0.6f);
        EXPECT_LE(hints.x + hints.w, float(c.w));
        EXPECT_NEAR(ring.x + ring.w * 0.5f, centre, 1);
    }
}
