#include <gtest/gtest.h>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

TEST(BoardScene, DealsTheLettersAndFieldsOfTheLevel) {
    BoardScene s;
    s.play({category("Animals", {"cat", "dog"})});
    EXPECT_EQ(s.letters().size(), 12u);
    EXPECT_EQ(s.fields().size(), 3u);
    EXPECT_NE(s.letter("C"), nullptr);
    EXPECT_NE(s.letter("A"), nullptr);
    EXPECT_NE(s.letter("T"), nullptr);
    if (const char* out = std::getenv("LEXIPIC_SHOTS")) {
        auto tex = s.h.screenshot();
        eng::savePngFile(std::string(out) + "/board_cat.png", *tex);
    }
}
