// The board's header text: the category's name and the level's place in it.
#include "game/board/BoardHeader.h"

#include <gtest/gtest.h>

#include "tests/game/board/BoardFixture.h"

namespace {

// An empty title leaves out its space too, and a level count of 0 drops the slash and the total.
TEST(BoardHeader, NamesTheCategoryAndTheLevelsPlace) {
    struct Case {
        const char* title;
        int level, levels;
        const char* text;
    } cases[] = {
        {"Animals", 3, 25, "Animals 3/25"},
        {"Fruits et légumes", 12, 20, "Fruits et légumes 12/20"},
        {"", 7, 20, "7/20"},
        {"Animals", 4, 0, "Animals 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(BoardHeader::Text(c.title, c.level, c.levels), c.text);
}

// The fixture sets both names alike, so the localized one is changed here to show which of them
// the header uses.
TEST(BoardHeader, TheBoardShowsItInThePlayersLanguageOnFaceAndShadow) {
    boardtest::BoardScene s;
    TasksDictionary animals = boardtest::category("Animals", {"cat", "dog", "cow"});
    animals.localizedName = "Tiere";
    s.play({animals});
    // Two text objects carry the header, and both must be updated or the shadow would show
    // something else.
    for (const char* path : {"Canvas/TopBar/Level/Text", "Canvas/TopBar/Level/Text/Face"})
        EXPECT_EQ(s.h.find(path)->getComponent<eng::Text>()->text, "Tiere 1/3") << path;
}

}  // namespace
