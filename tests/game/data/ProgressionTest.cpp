// The current task, the menus' pictures and category unlocking of the game data.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/save/SaveManager.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {
// Flattens each entry to "parent/name", or the bare name when there is no parent, so that lists
// can be compared in order.
std::vector<std::string> names(const std::vector<GameResourceMeta>& list) {
    std::vector<std::string> out;
    for (auto& m : list) out.push_back((m.parent ? *m.parent + "/" : std::string()) + m.name);
    return out;
}
// Level n gets the answer "answer<n>" and costs 5 * n, so a result tells which level it was read
// from.
TasksDictionary numbered(const std::string& name, int levels, int order, GameType type = GameType::Default) {
    std::vector<std::string> answers;
    for (int i = 1; i <= levels; ++i) answers.push_back("answer" + std::to_string(i));
    auto c = category(name, answers, type);
    c.orderNumber = order;
    for (auto& l : c.Levels) l.cost = 5 * l.number;
    return c;
}
}  // namespace

TEST(Progression, TaskAndMenuPicturesFollowTheRecord) {
    BoardScene s([](DataManager& dm) { dm.defaultWinReward = 12; });
    s.dm->levelsData = {numbered("Started", 10, 1), numbered("New", 10, 2), numbered("Done", 10, 3, GameType::Pixel)};
    // Index 3 is level 4, the one saved as current below, so its reward has to come from the
    // default of 12 set above.
    s.dm->levelsData[0].Levels[3].cost = 0;
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Started", 4));
    // Level 11 of 10 is how a finished category is recorded: currentLevel stands one past the last
    // level.
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Done", 11));

    CurrentTask t = s.dm->GetData("Started");
    EXPECT_EQ(t.rightAnswer, "answer4");
    EXPECT_EQ(t.dirLength, 10);
    EXPECT_EQ(t.levelCost, 12) << "cost 0 pays the default reward";
    EXPECT_EQ(t.savedData, s.dm->saveInstance()->GetDirectoryState("Started")) << "the save record itself";

    t = s.dm->GetData("New");
    EXPECT_EQ(t.savedData->currentLevel, 1);
    EXPECT_EQ(t.rightAnswer, "answer1");
    EXPECT_EQ(t.levelCost, 5);
    EXPECT_TRUE(s.dm->saveInstance()->GetUnlockedDirectories().size() == 2) << "a new category is not saved yet";

    // The order of the calls matters: there is no level 11 to read, so the answer checked below is
    // the one left by the call for "New".
    t = s.dm->GetData("Done");
    EXPECT_EQ(t.dirLength, 10);
    EXPECT_EQ(t.gameType, GameType::Pixel);
    EXPECT_EQ(t.rightAnswer, "answer1") << "a complete category keeps the previous level fields";
    EXPECT_EQ(s.dm->GetData().currentDir, "Done");

    // Each category asks for its current level's picture and the one before. "New" is at level 1
    // and has none before it; "Done" is past its end, so only picture 10 remains.
    EXPECT_EQ(names(s.dm->getRequiredResources()),
              (std::vector<std::string>{"Started/4", "Started/3", "New/1", "Done/10"}));
    EXPECT_EQ(s.dm->currentDir, "Done");
}

TEST(Progression, MixedModesAndFourPictures) {
    BoardScene s;
    auto mixed = numbered("Mixed", 10, 1);
    mixed.useMixedTypes = true;
    // Level 4 is the saved current level, so its own mode must win over the category's Default.
    mixed.Levels[3].gameType = GameType::Pixel;
    auto four = numbered("Four", 10, 2, GameType::FourImages);
    s.dm->levelsData = {mixed, four};
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Mixed", 4));
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("Four", 7));
    EXPECT_EQ(s.dm->GetData("Mixed").gameType, GameType::Pixel);
    // A four-picture level adds the suffixes _2 to _4 to the plain name, and both levels' pictures
    // are listed for one suffix before the next.
    EXPECT_EQ(names(s.dm->getRequiredResources()),
              (std::vector<std::string>{"Mixed/4", "Mixed/3", "Four/7", "Four/6", "Four/7_2", "Four/6_2", "Four/7_3",
                                        "Four/6_3", "Four/7_4", "Four/6_4"}));
}

TEST(Progression, UnlockingOpensOneMoreCategoryWhenTheOpenOnesAreDone) {
    BoardScene s;
    // Listed out of order on purpose: orderNumber decides which categories open first, and with
    // nothing saved the first two do.
    s.dm->levelsData = {numbered("C", 3, 3), numbered("A", 3, 1), numbered("D", 3, 4), numbered("B", 3, 2)};
    EXPECT_EQ(s.dm->GetUnlockedDirs(), (std::vector<std::string>{"A", "B"}));

    // The categories have three levels, so 4 marks both open ones as finished, which lets another
    // one open.
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("A", 4));
    s.dm->saveInstance()->SetDirectoryState(std::make_shared<LevelInfo>("B", 4));
    auto opened = s.dm->GetUnlockedDirs();
    EXPECT_EQ(opened, (std::vector<std::string>{"A", "B", "A", "B"})) << "records follow, repeats included";

    std::vector<TasksDictionary> sorted = s.dm->levelsData;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.orderNumber < b.orderNumber; });
    // The categories are passed sorted by orderNumber. C is the next one and gets a record at
    // level 1, while D stays closed; the repeats in opened add no second records.
    s.dm->UnlockNextLevels(opened, sorted);
    EXPECT_EQ(s.dm->saveInstance()->GetUnlockedDirectories(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(s.dm->saveInstance()->GetDirectoryState("C")->currentLevel, 1);
}

TEST(Progression, PackagedCategoryPicturesAreReadyAtOnce) {
    BoardScene s;
    bool done = false;
    s.dm->startTask(s.dm->prepareCategoryResources("Animals", s.dm->GetTasksInfo("Animals"), [&] { done = true; }));
    // No frame is stepped in between, so the callback must have run before startTask returned.
    EXPECT_TRUE(done);
    EXPECT_TRUE(eng::World::get().findAllNamed("LoadingCircle", true).empty());
}

TEST(Progression, AMissingTaskPictureShowsTheErrorPopupAndIsPassedOn) {
    BoardScene s;
    EXPECT_THROW(s.dm->getTaskPictureSprite("NoSuchCategory/1"), std::exception);
    // The popup's message is looked for only after one frame has run.
    s.h.step(1);
    EXPECT_TRUE(s.h.logged("Oops! Unknown error..."));
    EXPECT_NE(s.dm->getFlagSprite("klingon"), nullptr) << "a missing flag is a blank sprite";
}
