// The gallery of a finished category: its pages for plain, lost choice, text-clue and four-picture
// levels, paging at the ends, closing; and the combination of four pictures.
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/modes/FourImagesManager.h"
#include "game/ui/Gallery.h"
#include "tests/game/ui/menus/MenuFixture.h"

using menutest::StartMenu;

namespace {

// Opens the gallery of a finished category from the category list and compares what its pages show
// with expected snapshots. A test first sets the content and the saved progress, then calls open,
// which spawns the gallery and returns its component. Progress stands one past the last level, for
// example 3 for a category of two levels, to mark it finished. The last test needs no scene: it
// passes coloured pictures to CombineFourPictures and samples the pixels of the result.
constexpr const char* kGallery = "Canvas/Gallery";

// A snapshot of the visible texts and frame colour of one page, which lets a test list its
// expected pages as plain values.
struct Page {
    std::string task, reward, number;
    bool orange;
    std::string clue;  // empty: the clue box is hidden
};

class GalleryTest : public ::testing::Test {
protected:
    // Content and progress must be in place before this call. It returns null when no active
    // gallery appears, so callers assert on the result before using it.
    Gallery* open(const std::string& name) {
        m.openList();
        m.list()->SpawnGallery(name);
        m.h.step(2);
        eng::SceneObject* o = m.h.find(kGallery, true);
        return o ? o->getComponent<Gallery>() : nullptr;
    }
    // Reads the page from the live objects, so it must be called again after each turn.
    Page page(Gallery& g) {
        eng::Image* clue = g.textArea.get();
        const bool shown = clue->object()->activeInHierarchy();
        // The coloured frame is the parent of the task label. Orange means exactly 1, 0.4, 0;
        // other colours count as not orange.
        const eng::Color c = g.task->object()->parent()->getComponent<eng::Image>()->color;
        return {g.task->text, g.reward->text, g.number->text, c.r == 1.0f && c.g == 0.4f && c.b == 0.0f,
                shown ? StartMenu::text(clue->object(), "Text") : std::string()};
    }
    // Uses EXPECT rather than ASSERT, so one run reports all the fields that differ on a page.
    static void expectPage(const Page& got, const Page& want, const std::string& where) {
        EXPECT_EQ(got.task, want.task) << where;
        EXPECT_EQ(got.reward, want.reward) << where;
        EXPECT_EQ(got.number, want.number) << where;
        EXPECT_EQ(got.orange, want.orange) << where;
        EXPECT_EQ(got.clue, want.clue) << where;
    }

    StartMenu m;
};

TEST_F(GalleryTest, PagesThroughPlainAndLostChoiceLevelsAndStopsAtTheEnds) {
    m.dm->defaultWinReward = 10;
    TasksDictionary quiz = m.category("Animals", 1, 4, GameType::ChoseAnAnswer);
    quiz.Levels[0].cost = 25;
    quiz.Levels[1].imageText = "it barks";
    m.content({quiz});
    // Level 5 of 4 means finished. The pairs hold a level number and its recorded result: level 2
    // lost 40, and level 3 has two entries of which the first, 0, is shown. Levels 1 and 4 have no
    // entry and show their reward instead: the level's own cost of 25, or the default of 10.
    m.dm->saveInstance()->SetDirectoryState(LevelInfo("Animals", 5, {{2, -40}, {3, 0}, {3, -99}}));
    Gallery* g = open("Animals");
    ASSERT_TRUE(g);
    const std::string a[] = {quiz.Levels[0].rightAnswer, quiz.Levels[1].rightAnswer, quiz.Levels[2].rightAnswer,
                             quiz.Levels[3].rightAnswer};
    auto upper = [](const std::string& s) { return eng::unicode::toUpper(s); };
    EXPECT_EQ(StartMenu::text(m.h.find(kGallery), "Ribbon/Header"), "ANIMALS");
    const Page pages[] = {
        {upper(a[0]), "+25", "1", false, ""},
        {upper(a[1]), "-40", "2", true, "it barks"},
        {upper(a[2]), "0", "3", true, ""},  // the first of two entries counts
        {upper(a[3]), "+10", "4", false, ""},
    };
    m.h.takeSounds();
    m.h.tap(std::string(kGallery) + "/Left");
    EXPECT_TRUE(m.h.takeSounds().empty()) << "nothing before the first level";
    expectPage(page(*g), pages[0], "first");
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(m.h.tap(std::string(kGallery) + "/Right"));
        EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"blup"});
        expectPage(page(*g), pages[i], "page " + std::to_string(i + 1));
    }
    m.h.tap(std::string(kGallery) + "/Right");
    EXPECT_TRUE(m.h.takeSounds().empty()) << "nothing after the last level";
    EXPECT_EQ(g->counter, 3);
    // Calls the handler directly, three times from index 3 down to 0. Page 1 must lose the orange
    // of pages 2 and 3 again.
    for (int i = 0; i < 3; ++i) g->OnArrowLeft();
    expectPage(page(*g), pages[0], "back at the first: the authored frame colour again");
    // Seven page views, four on the way up and three on the way back, must leave just four
    // pictures in the pool.
    EXPECT_EQ(g->pool.size(), 4u) << "each picture made once";
}

// An arrow with no page on its side is not shown: at the first page no left arrow, at the last no
// right one, and a one-level gallery has neither. Enter turns to the next page.
TEST_F(GalleryTest, AnArrowShowsOnlyWhileThereIsAPageOnItsSide) {
    m.openList();
    // Both rounds reuse the fixture's menu and the same category name, so the content is replaced
    // and the old gallery removed between them.
    for (const int levels : {3, 1}) {
        m.content({m.category("Animals", 1, levels)});
        m.dm->saveInstance()->SetDirectoryState(LevelInfo("Animals", levels + 1));
        m.list()->SpawnGallery("Animals");
        m.h.step(2);
        eng::SceneObject* o = m.h.find(kGallery, true);
        Gallery* g = o ? o->getComponent<Gallery>() : nullptr;
        ASSERT_TRUE(g) << levels;
        // Gives the left arrow first, then the right one.
        auto shown = [&] {
            return std::pair{g->arrowLeft->object()->activeSelf(), g->arrowRight->object()->activeSelf()};
        };
        EXPECT_EQ(shown(), std::pair(false, levels > 1)) << levels << " levels, first page";
        for (int i = 1; i < levels; ++i) {
            m.h.key("Return");  // Enter turns the page, as the right arrow does
            m.h.step(1);
            EXPECT_EQ(g->counter, i);
            // With three levels, index 1 expects both arrows, since 2 < 3, and index 2 the left
            // one alone, since 3 < 3 is false.
            EXPECT_EQ(shown(), std::pair(true, i + 1 < levels)) << "page " << i + 1;
        }
        // Without this and the following step, the next round could find the old gallery under the
        // same path.
        eng::World::get().destroy(g->object());
        m.h.step(1);
    }
}

// The first level has a clue and the second has none, so turning the page must also hide a box
// that was just visible.
TEST_F(GalleryTest, ATextClueLevelShowsItsClue) {
    TasksDictionary clue = m.category("Fruit", 1, 2, GameType::ImageText);
    clue.Levels[0].imageText = "red and round";
    m.content({clue});
    m.progress("Fruit", 3);
    Gallery* g = open("Fruit");
    ASSERT_TRUE(g);
    EXPECT_EQ(page(*g).clue, "red and round");
    g->OnArrowRight();
    EXPECT_EQ(page(*g).clue, "") << "a level without a clue hides the box";
}

TEST_F(GalleryTest, AFourPictureLevelShowsItsFourPicturesInOne) {
    m.content({m.category("FourPics", 1, 3, GameType::FourImages)});
    m.progress("FourPics", 4);
    Gallery* g = open("FourPics");
    ASSERT_TRUE(g);
    auto sprite = g->image->sprite;
    ASSERT_TRUE(sprite);
    // Two pictures of 180 side by side make 360, and the same applies to the height.
    EXPECT_EQ(sprite->texture()->width(), 360);
    EXPECT_EQ(sprite->texture()->height(), 360);
    EXPECT_FALSE(m.h.logged(FourImagesManager::kNamingError)) << "all four pictures were found";
}

// The counterpart of the test above: the naming error must be logged, and the page must still show
// a picture.
TEST_F(GalleryTest, AFourPictureLevelWithoutItsFourFilesShowsItsSinglePicture) {
    m.content({m.category("Animals", 1, 2, GameType::FourImages)});
    m.progress("Animals", 3);
    Gallery* g = open("Animals");
    ASSERT_TRUE(g);
    EXPECT_TRUE(m.h.logged(FourImagesManager::kNamingError));
    ASSERT_TRUE(g->image->sprite);
    // Compares texture pointers, so the sprite must use the level's own texture and not a newly
    // combined one.
    EXPECT_EQ(g->image->sprite->texture(), m.dm->getTaskPictureSprite("Animals/1")->texture()) << "the level's own picture";
}

TEST_F(GalleryTest, EscapeClosesItAndTheListStaysAsItWas) {
    m.content({m.category("Animals", 1, 2)});
    m.progress("Animals", 3);
    ASSERT_TRUE(open("Animals"));
    // Escape must reach the gallery alone; the list below stays open with its state unchanged.
    const std::string state = DirectoryPopup::currentState;
    m.h.key("Escape");
    m.h.step(2);
    EXPECT_FALSE(m.h.find(kGallery));
    EXPECT_TRUE(m.h.find(menutest::kList, true));
    EXPECT_EQ(DirectoryPopup::currentState, state);
}

std::shared_ptr<eng::Sprite> solid(int w, int h, eng::Rgba8 c) {
    auto t = eng::Texture::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel32(x, y, c);
    // A mark in the first pixel: a nearest-neighbour resize of a larger picture samples past it.
    t->setPixel32(0, 0, eng::Rgba8{0, 0, 0, 255});
    return eng::Sprite::whole(t);
}

// Gives each source picture its own colour, so the colour found in a quarter tells which picture
// was put there.
TEST(GalleryFourPictures, QuartersGoBottomLeftBottomRightTopLeftTopRightResizedUnlessASideIs180) {
    struct Case {
        int w, h;
        bool resized;
    };
    const eng::Rgba8 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // The third case is the subtle one: 180 by 250 is not resized, because one matching side is
    // enough.
    for (const Case& c : {Case{180, 180, false}, Case{400, 300, true}, Case{180, 250, false}}) {
        std::vector<std::shared_ptr<eng::Sprite>> four;
        for (const auto& col : colours) four.push_back(solid(c.w, c.h, col));
        auto combined = Gallery::CombineFourPictures(four);
        const auto& t = *combined->texture();
        ASSERT_EQ(t.width(), 360);
        ASSERT_EQ(t.height(), 360);
        // Sample points lie 10 pixels inside each quarter, where 190 is 180 + 10, well away from
        // the black mark at the origin.
        const int at[4][2] = {{10, 10}, {190, 10}, {10, 190}, {190, 190}};
        for (int q = 0; q < 4; ++q) {
            const eng::Rgba8 p = t.getPixel32(at[q][0], at[q][1]);
            EXPECT_EQ(p.r, colours[q].r) << c.w << "x" << c.h << " quarter " << q;
            EXPECT_EQ(p.g, colours[q].g) << c.w << "x" << c.h << " quarter " << q;
            EXPECT_EQ(p.b, colours[q].b) << c.w << "x" << c.h << " quarter " << q;
        }
        const eng::Rgba8 corner = t.getPixel32(0, 0);
        // The black mark arrives at the corner only when the first picture was copied pixel by
        // pixel, so it reveals whether a resize took place.
        EXPECT_EQ(corner == (eng::Rgba8{0, 0, 0, 255}), !c.resized) << c.w << "x" << c.h;
        EXPECT_EQ(combined->pivot().x, 0.5f);
    }
}

}  // namespace
