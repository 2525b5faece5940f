// The category list of the start menu: order, locking, card contents and taps, groups, tall screens.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/io/Prefs.h"
#include "engine/ui/Image.h"
#include "tests/game/ui/menus/MenuFixture.h"

using menutest::StartMenu;

namespace {

// The bar's authored start: one width to the left of its frame.
constexpr float kBarStart = -400.f;

float barX(eng::SceneObject* card) { return card->find("Bar/ProgressBar")->rect.anchoredPosition.x; }
float barWidth(eng::SceneObject* card) { return card->find("Bar/ProgressBar")->rect.sizeDelta.x; }
// A card without a sprite gives a readable placeholder, so a failed comparison prints a name and
// no null sprite is followed.
std::string spriteName(eng::SceneObject* card) {
    auto& s = card->find("Image")->getComponent<eng::Image>()->sprite;
    return s ? s->name() : std::string("<none>");
}

// The game's first unlocking rule (the sample pack opens one more per finished category instead).
void plain(StartMenu& m) {
    // Tests call this before openList(), since the list is built from these switches and the
    // content.
    m.dm->enableLevelLocking = false;
    m.dm->unlockForEachFinished = false;
    m.dm->enableSubcategories = false;
    m.dm->withoutImage = false;
    m.dm->onlyText = false;
}

TEST(CategoryList, ListsEveryCategoryInOrderNumbersWithLockingOff) {
    StartMenu m;
    plain(m);
    // Equal order numbers keep their content order.
    m.content({m.category("Animals", 3), m.category("Fruit", 1), m.category("Food", 2), m.category("Vehicles", 2)});
    m.openList();
    // Order numbers 1, 2, 2, 3 give Fruit, Food, Vehicles, Animals; the two with number 2 stay as
    // the content has them. Cards show titles, which can differ from the content names: Fruit is
    // "Fruit & Veg" and Food is "Snacks & Sweets".
    EXPECT_EQ(m.shownTitles(), (std::vector<std::string>{"FRUIT & VEG", "SNACKS & SWEETS", "VEHICLES", "ANIMALS"}));
    // With locking off there is no list of open categories at all, which is not the same as an
    // empty one.
    EXPECT_FALSE(m.list()->openedDirs.has_value());
    for (eng::SceneObject* c : m.shown()) {
        EXPECT_EQ(StartMenu::text(c, "Text2"), "0/20");
        EXPECT_FALSE(c->find("Lock")->activeSelf());
    }
    // Without groups the container is its authored height plus one card per category.
    const float authored = 30;
    EXPECT_FLOAT_EQ(m.listObject()->rect.sizeDelta.y, authored + 4 * m.list()->templateHeight());

    ASSERT_TRUE(m.tapCard(m.card("Vehicles")));
    EXPECT_EQ(m.dm->currentDir, "Vehicles");
    // The chosen category is set as soon as the card is tapped, but the scene changes later: one
    // frame for the tap and then the frames of the change.
    m.h.step(1 + kSceneChangeFrames);
    EXPECT_EQ(eng::scenes::activeIndex(), 1) << "an unfinished category opens the board";
}

TEST(CategoryList, LockingUnlocksTheNextCategoryWhenTheOpenOnesAreFinished) {
    struct Case {
        int fruitLevel;      // progress of the second open category
        bool thirdUnlocked;  // the category numbered 3 is open when the list is built
    };
    // Saved progress is the level to play next, so with 20 levels 21 means finished and 20 means
    // the last one is still unsolved. Two categories are open at the start; when both are finished
    // the step of one opens Food, and Vehicles stays locked in either case.
    for (const Case& c : {Case{21, true}, Case{20, false}}) {
        StartMenu m;
        plain(m);
        m.dm->enableLevelLocking = true;
        m.dm->unlockedAtStart = 2;
        m.dm->unlockStep = 1;
        m.content({m.category("Animals", 1), m.category("Fruit", 2), m.category("Food", 3), m.category("Vehicles", 4)});
        m.progress("Animals", 21);
        m.progress("Fruit", c.fruitLevel);
        m.openList();
        EXPECT_EQ(StartMenu::text(m.card("Snacks & Sweets"), "Text2"), c.thirdUnlocked ? "0/20" : "LOCKED")
            << "Fruit at level " << c.fruitLevel;
        EXPECT_EQ(StartMenu::text(m.card("Vehicles"), "Text2"), "LOCKED");
        const auto& open = *m.list()->openedDirs;
        // The list holds content names, not titles. Counting instead of searching also catches a
        // name entered twice.
        EXPECT_EQ(std::count(open.begin(), open.end(), "Food"), c.thirdUnlocked ? 1 : 0);
    }
}

// With locking on, every open category must be finished before the next one opens; one that cannot
// be played (dropped from the content, or without levels) must not keep it locked for ever.
TEST(CategoryList, ACategoryThatCannotBePlayedDoesNotHoldTheNextBack) {
    struct Case {
        const char* name;
        int fruitLevels;          // levels of the second open category
        const char* savedOnly;    // a category in the save but not in the content
    };
    // In the first case "Gone" sits unfinished at level 3 in the save with no content behind it;
    // in the second, Fruit has no levels and so cannot be finished. Neither may count against
    // Food, while Vehicles stays locked because Food itself is now open and unfinished.
    for (const Case& c : {Case{"dropped from the content", 20, "Gone"}, Case{"without levels", 0, nullptr}}) {
        StartMenu m;
        plain(m);
        m.dm->enableLevelLocking = true;
        m.dm->unlockedAtStart = 2;
        m.dm->unlockStep = 1;
        m.content({m.category("Animals", 1), m.category("Fruit", 2, c.fruitLevels), m.category("Food", 3),
                   m.category("Vehicles", 4)});
        m.progress("Animals", 21);
        if (c.fruitLevels > 0) m.progress("Fruit", 21);
        if (c.savedOnly) m.progress(c.savedOnly, 3);
        m.openList();
        EXPECT_EQ(StartMenu::text(m.card("Snacks & Sweets"), "Text2"), "0/20") << c.name;
        EXPECT_EQ(StartMenu::text(m.card("Vehicles"), "Text2"), "LOCKED") << c.name;
        // What follows concerns the card of the category without levels, which exists in the
        // second case alone.
        if (c.fruitLevels > 0) continue;

        eng::SceneObject* empty = m.card("Fruit & Veg");
        EXPECT_EQ(StartMenu::text(empty, "Text2"), "0/0");
        EXPECT_TRUE(m.h.logged("\"Fruit\" has no levels"));
        // Earlier sounds are dropped here so that the comparison below sees just what the tap
        // caused.
        m.h.takeSounds();
        ASSERT_TRUE(m.tapCard(empty));
        m.h.step(1);
        EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"wrong"});
        EXPECT_EQ(eng::scenes::activeIndex(), 0) << "no board for a category without levels";
    }
}

TEST(CategoryList, CardsShowNothingSolvedAllSolvedAndLocked) {
    StartMenu m;
    plain(m);
    m.dm->enableLevelLocking = true;
    m.dm->unlockedAtStart = 2;
    m.content({m.category("Animals", 1), m.category("Fruit", 2), m.category("Food", 3)});
    // Fruit is the finished one here and Animals has no progress, so with two open at the start
    // Food stays locked. The three cards then show the three states side by side.
    m.progress("Fruit", 21);
    m.openList();
    m.h.takeSounds();

    eng::SceneObject* fresh = m.card("Animals");
    EXPECT_EQ(StartMenu::text(fresh, "Text2"), "0/20");
    EXPECT_EQ(fresh->find("Image")->getComponent<eng::Image>()->sprite, m.list()->defaultPicture);
    EXPECT_FLOAT_EQ(barX(fresh), kBarStart);

    eng::SceneObject* done = m.card("Fruit & Veg");
    EXPECT_EQ(StartMenu::text(done, "Text2"), "20/20");
    // With the saved level at 21, the last solved level is 20, and its picture is the one on the
    // card.
    EXPECT_EQ(spriteName(done), "Fruit/20") << "the last solved picture";
    // The bar starts one width to the left of its frame and moves right by the solved share of its
    // width: not at all for 0/20, a full width for 20/20.
    EXPECT_FLOAT_EQ(barX(done), kBarStart + barWidth(done));
    EXPECT_TRUE(done->find("Done")->activeSelf());
    ASSERT_TRUE(m.tapCard(done));
    m.h.step(1);
    EXPECT_TRUE(m.h.find("Canvas/Gallery", true)) << "a finished category opens its gallery";
    EXPECT_EQ(eng::scenes::activeIndex(), 0);
    // The gallery has to be closed before the next card can be tapped in the list underneath.
    m.h.key("Escape");
    m.h.step(1);
    m.h.takeSounds();  // the back button's own sound

    eng::SceneObject* locked = m.card("Snacks & Sweets");
    EXPECT_EQ(StartMenu::text(locked, "Text2"), "LOCKED");
    EXPECT_FLOAT_EQ(barX(locked), kBarStart);
    EXPECT_NEAR(locked->getComponent<eng::Image>()->color.a, 0.6f, 1e-5f);
    EXPECT_TRUE(locked->find("Lock")->activeSelf());
    ASSERT_TRUE(m.tapCard(locked));
    m.h.step(1);
    EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"wrong"});
    EXPECT_EQ(eng::scenes::activeIndex(), 0);
}

// The sample pack at the first start: one open category in every group.
TEST(CategoryList, TheSampleOpensACategoryOfEveryGroupAtTheFirstStart) {
    struct Case {
        const char* group;
        std::vector<std::string> open;  // titles of the group's open cards
    };
    const Case cases[] = {{"Nature", {"ANIMALS"}}, {"Food", {"FRUIT & VEG"}}, {"Everyday", {"VEHICLES"}}, {"Fun", {"SPORTS"}}};
    // No call to plain() here: the sample's own locking, unlocking and grouping are what is being
    // tested.
    StartMenu m;
    m.openList();
    for (const Case& c : cases) {
        ASSERT_TRUE(m.tapCard(m.card(c.group))) << c.group;
        m.h.step(1);
        std::vector<std::string> open;
        // A card counts as open when its second line is anything but the locked text, so a
        // progress count of any value will do.
        for (eng::SceneObject* card : m.shown())
            if (StartMenu::text(card, "Text2") != "LOCKED") open.push_back(StartMenu::text(card, "Text1"));
        EXPECT_EQ(open, c.open) << c.group;
        // Inside a group, Back leads to the list of groups, where the next pass looks for its
        // card.
        ASSERT_TRUE(m.h.tap("Canvas/Directories/Header/Back"));
        m.h.step(1);
    }
}

// Finishing Animals opens Sea Life: its group card on the top level and its own card when the
// group is first shown are celebrated, with one "trill" each; the next visit celebrates nothing.
TEST(CategoryList, ACategoryOpenedSinceTheLastVisitIsCelebratedOnce) {
    auto celebrating = [](eng::SceneObject* card) { return card && card->find("Celebration")->activeSelf(); };
    StartMenu m;
    m.progress("Animals", 26);
    m.openList();
    // The new category is listed by its content name "Sea", while its card carries the title "Sea
    // Life".
    EXPECT_EQ(m.list()->newlyOpened, std::vector<std::string>{"Sea"});
    EXPECT_TRUE(celebrating(m.card("Nature")));
    EXPECT_FALSE(celebrating(m.card("Food")));
    const std::vector<std::string> sounds = m.h.takeSounds();
    // Opening the list may record other sounds as well, so just the trills are counted here; after
    // the tap on the group below, the whole list of sounds is compared.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "trill"), 1);

    ASSERT_TRUE(m.tapCard(m.card("Nature")));
    m.h.step(1);
    EXPECT_EQ(StartMenu::text(m.card("Sea Life"), "Text2"), "0/13");
    EXPECT_TRUE(celebrating(m.card("Sea Life")));
    EXPECT_FALSE(celebrating(m.card("Animals")));
    EXPECT_EQ(m.h.takeSounds(), (std::vector<std::string>{"blup", "trill"}));
    // After these frames the celebration must be gone and the card back at the template's scale,
    // so that no leftover of the animation stays on it.
    m.h.step(120);
    EXPECT_FALSE(celebrating(m.card("Sea Life"))) << "a short celebration";
    EXPECT_FLOAT_EQ(m.card("Sea Life")->rect.localScale.x, m.list()->directoryButtonTemplate->rect.localScale.x);

    // Loading the menu again stands for the next visit: what was celebrated before must now be
    // known, so nothing is listed as new.
    m.load();
    m.h.takeSounds();
    m.openList();
    EXPECT_TRUE(m.list()->newlyOpened.empty());
    EXPECT_FALSE(celebrating(m.card("Nature")));
    // Two more frames are run before listening, so that a trill coming slightly late would still
    // be noticed.
    m.h.step(2);
    const std::vector<std::string> later = m.h.takeSounds();
    EXPECT_EQ(std::count(later.begin(), later.end(), "trill"), 0);
}

// A locked card names what opens it in the player's language, on its own line and, when tapped, in
// a toast beside the "wrong" sound.
TEST(CategoryList, ALockedCardSaysWhatOpensIt) {
    struct Case {
        const char* language;
        bool firstRule;     // the game's first rule instead of the sample's
        const char* card;   // title in that language
        const char* hint;
    };
    const Case cases[] = {
        {"english", false, "Garden", "Finish Animals and Sea Life"},
        {"german", false, "Garten", "Schließe Tiere und Meerestiere ab"},
        {"english", true, "Snacks & Sweets", "Finish Animals and Fruit & Veg"},
    };
    for (const Case& c : cases) {
        // The language is stored in the hook given to the constructor, together with the confirmed
        // consent; the titles and hints below are then expected in that language.
        StartMenu m({}, [&] {
            StartMenu::consentConfirmed();
            eng::Prefs::setString("language", c.language);
        });
        // Under the first rule, with two categories open at the start, the hint names both of
        // them, Animals and Fruit, by their titles. The other cases keep the sample's own rule and
        // content.
        if (c.firstRule) {
            plain(m);
            m.dm->enableLevelLocking = true;
            m.dm->unlockedAtStart = 2;
            m.content({m.category("Animals", 1), m.category("Fruit", 2), m.category("Food", 3)});
        }
        m.openList();
        eng::SceneObject* locked = m.card(c.card);
        ASSERT_NE(locked, nullptr) << c.card;
        EXPECT_EQ(StartMenu::text(locked, "Hint"), c.hint) << c.language;
        EXPECT_TRUE(locked->find("Hint")->activeSelf());
        EXPECT_FALSE(locked->find("Bar")->activeSelf()) << "the line takes the bar's place";
        // The toast is checked for the first rule alone; the other cases end with the line on the
        // card.
        if (!c.firstRule) continue;

        m.h.takeSounds();
        ASSERT_TRUE(m.tapCard(locked));
        m.h.step(1);
        EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"wrong"});
        eng::SceneObject* toast = m.h.find("Canvas/LockedToast");
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(StartMenu::text(toast, "Text"), c.hint);
        EXPECT_EQ(StartMenu::text(toast, "Title"), "SNACKS & SWEETS");
        // The first toast is still on screen at this second tap, so the count below shows that it
        // was replaced and that the two do not pile up.
        ASSERT_TRUE(m.tapCard(locked));
        m.h.step(1);
        EXPECT_EQ(eng::World::get().findAllNamed("LockedToast", true).size(), 1u) << "a second tap replaces the toast";
        m.h.step(200);
        EXPECT_EQ(m.h.find("Canvas/LockedToast"), nullptr) << "the toast goes by itself";
    }
}

TEST(CategoryList, FinishedCategoriesWithoutPicturesShowTheirIconAndRefuseTaps) {
    // Without pictures there is no gallery to open, so a finished category answers a tap with the
    // "wrong" sound and must not log anything about a gallery either. Fruit, still unfinished at
    // level 4, shows its icon in the same way.
    StartMenu m;
    plain(m);
    m.dm->withoutImage = true;
    m.content({m.category("Animals", 1, 20, GameType::ChoseAnAnswer), m.category("Fruit", 2, 20, GameType::ChoseAnAnswer)});
    m.progress("Animals", 21);
    m.progress("Fruit", 4);
    m.openList();
    m.h.takeSounds();
    EXPECT_EQ(spriteName(m.card("Animals")), "Animals/icon");
    EXPECT_EQ(spriteName(m.card("Fruit & Veg")), "Fruit/icon");
    ASSERT_TRUE(m.tapCard(m.card("Animals")));
    m.h.step(1);
    EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"wrong"});
    EXPECT_FALSE(m.h.logged("gallery"));
}

TEST(CategoryList, GroupsShowTheirCountsAndBackReturnsToThem) {
    StartMenu m;
    plain(m);
    m.dm->enableSubcategories = true;
    m.content({m.category("Animals", 1), m.category("Fruit", 2), m.category("Food", 3)});
    SubCategories nature, food, empty;
    nature.iconName = "group_nature";
    nature.localizedTitle = "Nature";
    nature.subcategories = {"Animals", "Fruit"};
    food.iconName = "group_food";
    food.localizedTitle = "Food";
    food.subcategories = {"Fruit", "Food"};  // Fruit is in both groups
    empty.iconName = "group_fun";
    empty.localizedTitle = "Nothing";
    empty.subcategories = {"NoSuchCategory"};
    m.dm->subCategories = {nature, food, empty};
    m.progress("Fruit", 21);
    m.openList();

    const float card = m.list()->templateHeight();
    EXPECT_EQ(m.shownTitles(), (std::vector<std::string>{"NATURE", "FOOD", "NOTHING"}));
    // A group counts its finished categories out of those found in the content. Fruit is finished
    // and belongs to both groups, so it adds one to each, giving 1/2 twice; the last group names a
    // category that does not exist and comes to 0/0.
    EXPECT_EQ(StartMenu::text(m.card("Nature"), "Text2"), "1/2");
    EXPECT_EQ(StartMenu::text(m.card("Food"), "Text2"), "1/2");
    EXPECT_EQ(StartMenu::text(m.card("Nothing"), "Text2"), "0/0");
    // One of two finished is a fraction of 0.5, so the bar moves right by half its width from the
    // start at -400.
    EXPECT_FLOAT_EQ(barX(m.card("Food")), kBarStart + 0.5f * barWidth(m.card("Food")));
    EXPECT_FLOAT_EQ(barX(m.card("Nothing")), kBarStart) << "an empty group keeps its bar as authored";
    EXPECT_EQ(spriteName(m.card("Nature")), "group_nature");
    // With groups the height is exactly that of the cards shown, without the authored height that
    // the list without groups adds. It has to be set again on entering and on leaving a group:
    // three cards, two, then three.
    EXPECT_FLOAT_EQ(m.listObject()->rect.sizeDelta.y, 3 * card);

    m.h.takeSounds();
    ASSERT_TRUE(m.tapCard(m.card("Food")));
    m.h.step(1);
    EXPECT_EQ(m.h.takeSounds(), std::vector<std::string>{"blup"});
    // This static value records where the list stands: the group's title inside a group and "main"
    // at the top. The same Back button returns to the groups from the first and closes the list
    // from the second.
    EXPECT_EQ(DirectoryPopup::currentState, "Food");
    EXPECT_EQ(m.shownTitles(), (std::vector<std::string>{"FRUIT & VEG", "SNACKS & SWEETS"}));
    EXPECT_FLOAT_EQ(m.listObject()->rect.sizeDelta.y, 2 * card);

    // Back inside a group returns to the groups, not to the main buttons.
    ASSERT_TRUE(m.h.tap("Canvas/Directories/Header/Back"));
    m.h.step(1);
    EXPECT_EQ(DirectoryPopup::currentState, "main");
    EXPECT_TRUE(m.h.find("Canvas/Directories", true));
    EXPECT_EQ(m.shownTitles(), (std::vector<std::string>{"NATURE", "FOOD", "NOTHING"}));
    EXPECT_FLOAT_EQ(m.listObject()->rect.sizeDelta.y, 3 * card);

    // Back at the top closes the list.
    ASSERT_TRUE(m.h.tap("Canvas/Directories/Header/Back"));
    m.h.step(1);
    EXPECT_FALSE(m.h.find("Canvas/Directories", true));
    EXPECT_TRUE(m.h.find("Canvas/Buttons", true));
}

TEST(CategoryList, AMissingGroupIconIsBlankOrWithDebugTheDefaultPicture) {
    for (bool debug : {false, true}) {
        StartMenu m;
        plain(m);
        m.dm->enableSubcategories = true;
        m.dm->debugButton = debug;
        m.content({m.category("Animals", 1)});
        SubCategories g;
        g.iconName = "no_such_icon";
        g.localizedTitle = "Nature";
        g.subcategories = {"Animals"};
        m.dm->subCategories = {g};
        m.openList();
        auto& sprite = m.card("Nature")->find("Image")->getComponent<eng::Image>()->sprite;
        // With debug on, a missing icon shows up as the default picture and a log message; with it
        // off, the card gets a blank one-unit sprite. The sprite is set in both cases, and the
        // last check tells the blank one from the default picture.
        if (debug) {
            EXPECT_EQ(sprite, m.list()->defaultPicture);
            EXPECT_TRUE(m.h.logged("No sprite (no_such_icon) founded in Resources"));
        } else {
            ASSERT_TRUE(sprite);
            EXPECT_NE(sprite, m.list()->defaultPicture);
            EXPECT_EQ(sprite->size(), (eng::Vec2{1, 1})) << "a blank picture";
        }
        m.dm->debugButton = false;
    }
}

TEST(CategoryList, WithoutContentTheBuildStopsWithItsMessage) {
    StartMenu m;
    plain(m);
    m.content({});
    m.openList();
    // Empty content stops the build with its message before a single card is made, so the list
    // stays empty.
    EXPECT_TRUE(m.h.logged(DirectoryPopup::kNoTasksData));
    EXPECT_TRUE(m.shown().empty());
}

TEST(CategoryList, TallScreensGrowTheCanvasAndTheListFrame) {
    struct Case {
        int w, h;
        bool tall;
    };
    // 2:1 is tall; 16:9 and exactly 19:10 (just below 1.9 in single precision) are not.
    for (const Case& c : {Case{1080, 2160, true}, Case{1080, 1920, false}, Case{1080, 2052, false}}) {
        test::HarnessOptions o;
        o.width = c.w;
        o.height = c.h;
        StartMenu m(o);
        auto* scaler = m.h.find("Canvas")->getComponent<eng::CanvasScaler>();
        // The reference size and the frame width are copied before the list is opened, because
        // opening it is what changes them on a tall screen.
        const eng::Vec2 reference = scaler->referenceResolution;
        const float frame = m.h.find("Canvas/Directories/Frame")->rect.sizeDelta.x;
        m.openList();
        // A tall screen adds 120 to the reference height and 100 to the frame's width; the
        // reference width stays the same on all three screens.
        EXPECT_EQ(scaler->referenceResolution.y, reference.y + (c.tall ? 120 : 0)) << c.w << "x" << c.h;
        EXPECT_EQ(scaler->referenceResolution.x, reference.x);
        EXPECT_EQ(m.h.find("Canvas/Directories/Frame")->rect.sizeDelta.x, frame + (c.tall ? 100 : 0))
            << c.w << "x" << c.h;
    }
}

TEST(CategoryList, TallRatioAndProgressFraction) {
    // 2052 / 1080 is 1.9 and does not count as tall; one pixel more gives about 1.9009 and does.
    // The limit itself is therefore outside the tall range.
    EXPECT_FALSE(DirectoryPopup::IsTallRatio(2052.f / 1080.f));
    EXPECT_TRUE(DirectoryPopup::IsTallRatio(2053.f / 1080.f));
    EXPECT_FLOAT_EQ(DirectoryPopup::Fraction(3, 20), 0.15f);
    // A total of zero needs its own answer, since dividing zero by zero in floating point gives
    // NaN, which would fail this comparison.
    EXPECT_EQ(DirectoryPopup::Fraction(0, 0), 0.f) << "a category without levels counts as not started";
}

}  // namespace
