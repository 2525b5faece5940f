// The board's look: the screen a player sees for one-line, two-line and right-to-left answers.
// With LEXIPIC_SHOTS=<folder> the screenshots are written there for a look.
#include <gtest/gtest.h>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "game/board/LetterOps.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {
void shot(BoardScene& s, const char* name) {
    auto tex = s.h.screenshot();
    ASSERT_TRUE(tex);
    if (const char* out = std::getenv("LEXIPIC_SHOTS")) eng::savePngFile(std::string(out) + "/" + name + ".png", *tex);
}
// The pixel at a screen point (top-left origin) of a screenshot (whose rows run from the bottom).
eng::Color pixel(const eng::Texture& t, int x, int y) { return t.getPixel(x, t.height() - 1 - y); }
}  // namespace

TEST(BoardLook, OneLineAnswerMidGame) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 16; });
    s.play({category("Animals", {"horse"})});
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    ASSERT_TRUE(s.tapLetter("O"));
    s.h.wait(0.5);
    EXPECT_EQ(s.letters().size(), 16u);
    auto tex = s.h.screenshot();
    // The letter tiles are drawn in the level colour, the background is not black.
    const eng::Rect r = s.letters()[0]->object()->rect.screenRect;
    const eng::Color tileColour = pixel(*tex, int(r.x + r.w * 0.2f), int(r.y + r.h * 0.5f));
    EXPECT_NEAR(tileColour.r, UIManager::levelColor.r, 0.1);
    EXPECT_NEAR(tileColour.b, UIManager::levelColor.b, 0.1);
    EXPECT_GT(pixel(*tex, 5, 960).r, 0.8);
    shot(s, "board_one_line");
}

TEST(BoardLook, TwoLineAnswer) {
    BoardScene s([](DataManager& dm) { dm.fullLettersCount = 16; });
    s.play({category("Garden", {"big red apple tree"})});
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    s.h.wait(0.3);
    // Two rows of ten cells: the first row above the second, both inside the screen.
    const auto fields = s.fields();
    const eng::Rect first = fields.front()->object()->rect.screenRect, last = fields.back()->object()->rect.screenRect;
    EXPECT_LT(first.y, last.y);
    EXPECT_GE(first.x, 0);
    EXPECT_LE(last.x + last.w, 1080);
    shot(s, "board_two_lines");
}

TEST(BoardLook, RightToLeftAnswer) {
    BoardScene s([](DataManager& dm) {
        dm.fullLettersCount = 12;
        dm.rightToLeftWords = true;
    });
    s.play({category("Animals", {"שלום עולם"})}, {U'א', U'ב', U'ג', U'ד', U'ה'});
    Common::RevealOneLetter(s.board()->fields(), s.board()->letters(), LevelManager::rightAnswerList);
    s.h.wait(0.3);
    // The first field to fill is the rightmost one.
    const auto fields = s.fields();
    EXPECT_GT(fields.front()->object()->rect.screenRect.x, fields.back()->object()->rect.screenRect.x);
    EXPECT_TRUE(fields.front()->isLocked);
    shot(s, "board_right_to_left");
}
