// The cloud copy of the progress against the local record on the start menu: who wins, the offer of
// a copy that is ahead, and a copy that cannot be read.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/io/Files.h"
#include "engine/ui/Image.h"
#include "engine/services/CloudSave.h"
#include "game/save/SaveJson.h"
#include "game/save/SaveManager.h"
#include "game/save/SavePopup.h"
#include "game/start/DataManager.h"
#include "game/ui/GpSavesButton.h"
#include "tests/game/ui/menus/MenuFixture.h"

using menutest::StartMenu;

namespace {

// Scene path of the offer. Taps append the button's path to it, while text lookups take the child
// path as a separate argument.
constexpr const char* kPopup = "Canvas/SavePopup";

struct Level {
    const char* name;
    int level;
};
// Gives a copy as plain JSON text, the form CheckIsPopupNeeded takes. The ads field is fixed, so
// two copies differ only in coins and levels.
std::string record(int coins, std::initializer_list<Level> levels) {
    DataToSave d;
    d.coinsCount = coins;
    d.ads = true;
    for (const Level& l : levels) d.levelsInfo.push_back(std::make_shared<LevelInfo>(l.name, l.level));
    return save_json::write(d);
}
// Returns 0 for a category the record lacks. That cannot be mistaken for a stored level, because
// reading a record raises levels below 1 to 1.
int levelOf(const DataToSave& d, const std::string& name) {
    for (const auto& r : d.levelsInfo)
        if (r->directoryName == name) return r->currentLevel;
    return 0;
}

// The start menu over a local record, with the scripted cloud stand-in signed in and the cloud
// copy turned on.
class CloudReconcile : public ::testing::Test {
protected:
    void SetUp() override {
        // setInstance takes ownership through the unique_ptr. The raw pointer stays in the fixture
        // only to ask for blobPath.
        cloud = new eng::FileCloudSave(m.h.dataDir() + "/cloud", true);
        eng::CloudSave::setInstance(std::unique_ptr<eng::CloudSave>(cloud));
        m.dm->adsSettings.googlePlaySaves = true;
    }
    void TearDown() override { eng::CloudSave::setInstance(nullptr); }
    // Sets the record in memory and writes no file, so a save file found later was written by the
    // step under test. Coins also live in a static of DataManager, which is set to the same number
    // to keep the two in agreement.
    void local(int coins, std::initializer_list<Level> levels) {
        m.dm->saveInstance()->saveData = SaveManager::StringToStruct(record(coins, levels));
        DataManager::coins = coins;
    }
    std::string cloudText() { return eng::files::readText(cloud->blobPath()).value_or(""); }
    // Opens a second SaveManager on the path, so the result comes from the file and not from the
    // record the menu holds in memory.
    DataToSave onDisk() { return SaveManager(m.dm->saveFilePath()).saveData; }
    std::string infoText() { return StartMenu::text(m.h.find(kPopup), "Panel/List/Info"); }

    StartMenu m;
    eng::FileCloudSave* cloud = nullptr;
};

TEST_F(CloudReconcile, ACopyNotAheadLetsTheLocalRecordWinAndReplaceIt) {
    local(100, {{"Animals", 5}});
    // Animals 3 against the local 5 is not ahead, although 900 coins are more than 100.
    m.dm->CheckIsPopupNeeded(record(900, {{"Animals", 3}}));
    m.h.step(2);
    EXPECT_FALSE(m.h.find(kPopup)) << "coins are not compared";
    EXPECT_EQ(levelOf(onDisk(), "Animals"), 5) << "the local file is written";
    EXPECT_EQ(levelOf(SaveManager::StringToStruct(cloudText()), "Animals"), 5) << "and uploaded";
}

TEST_F(CloudReconcile, ACopyAheadIsOfferedAndYesTakesItKeepingCategoriesItLacks) {
    // The copy is ahead twice: Animals 6 against 5, and Fruit, which is unknown here. Clothes
    // exists only locally, so the merged record must hold Animals 6, Fruit 2 and Clothes 2.
    local(100, {{"Animals", 5}, {"Clothes", 2}});
    m.dm->CheckIsPopupNeeded(record(740, {{"Animals", 6}, {"Fruit", 2}}));
    m.h.step(2);
    ASSERT_TRUE(m.h.find(kPopup, true));
    EXPECT_EQ(StartMenu::text(m.h.find(kPopup), "Panel/Coins/Amount"), "740");
    EXPECT_EQ(infoText(), "Animals 6\nFruit & Veg 2\n") << "each category by the name the player knows";
    ASSERT_TRUE(m.h.tap(std::string(kPopup) + "/Panel/Yes"));
    // Taking the copy reloads the menu, so the coins, the file and the popup are checked only
    // after this.
    m.reloaded();
    EXPECT_EQ(DataManager::coins, 740);
    const DataToSave saved = onDisk();
    EXPECT_EQ(saved.coinsCount, 740);
    EXPECT_EQ(levelOf(saved, "Animals"), 6);
    EXPECT_EQ(levelOf(saved, "Fruit"), 2);
    EXPECT_EQ(levelOf(saved, "Clothes"), 2) << "a local category the copy lacks stays";
    EXPECT_FALSE(m.h.find(kPopup)) << "the reload removes the popup";
}

TEST_F(CloudReconcile, NoClosesTheOfferAndKeepsEverything) {
    local(100, {{"Animals", 5}});
    m.dm->CheckIsPopupNeeded(record(740, {{"Animals", 6}, {"Fruit", 2}}));
    // The second call comes before any step, so the first offer has had no frame to run in when
    // the same copy arrives again.
    m.dm->CheckIsPopupNeeded(record(740, {{"Animals", 6}, {"Fruit", 2}}));
    m.h.step(2);
    EXPECT_EQ(eng::World::get().findObjectsOfType<SavePopup>().size(), 1u) << "one offer at a time";
    ASSERT_TRUE(m.h.tap(std::string(kPopup) + "/Panel/No"));
    m.h.step(2);
    EXPECT_FALSE(m.h.find(kPopup));
    EXPECT_EQ(DataManager::coins, 100);
    EXPECT_EQ(levelOf(m.dm->saveInstance()->saveData, "Animals"), 5);
    // levelOf gives 0 here, which shows that the refused copy added no category.
    EXPECT_FALSE(levelOf(m.dm->saveInstance()->saveData, "Fruit"));
}

TEST_F(CloudReconcile, AnUnreadableCopyIsLoggedAndIgnored) {
    const char* unreadable[] = {"not json", "[1, 2]", R"({"coinsCount": "many"})",
                                R"({"coinsCount": 1, "levelsInfo": [{"directoryName": "Animals", "currentLevel": 1e40}]})"};
    for (const char* text : unreadable) {
        // Sets the record again for each text, so one case cannot lean on what the case before
        // left in memory.
        local(100, {{"Animals", 5}});
        // Empties the log, so the message looked for below must come from this text.
        m.h.takeLog();
        m.dm->CheckIsPopupNeeded(text);
        m.h.step(2);
        EXPECT_TRUE(m.h.logged("The cloud copy of the progress cannot be read")) << text;
        EXPECT_FALSE(m.h.find(kPopup)) << text;
        EXPECT_FALSE(eng::files::exists(m.dm->saveFilePath())) << "nothing written: " << text;
        EXPECT_FALSE(eng::files::exists(cloud->blobPath())) << "the copy is not replaced: " << text;
        EXPECT_EQ(DataManager::coins, 100) << text;
    }
}

TEST_F(CloudReconcile, ACopyIsReadByTheSaveFileRules) {
    local(100, {{"Animals", 5}});
    // Animals 6 against 5 is enough for an offer even with 10 coins against 100. The level -3 is
    // raised to 1, as it would be when read from a save file.
    m.dm->CheckIsPopupNeeded(record(10, {{"Animals", 6}, {"Retired", -3}}));
    m.h.step(2);
    ASSERT_TRUE(m.h.find(kPopup, true));
    EXPECT_EQ(infoText(), "Animals 6\nRetired 1\n") << "level at least 1; a category the content lacks kept";
}

// The folder backend signs in once its folder exists: the button waits faded until then.
TEST_F(CloudReconcile, TheCloudButtonWaitsForTheFolderAndTurnsOpaqueOnceSignedIn) {
    const std::string folder = m.h.dataDir() + "/Sync";
    m.dm->adsSettings.googlePlaySaves = false;
    m.dm->cloudSaveFolder = folder;
    m.dm->Reload();
    m.reloaded();
    eng::SceneObject* button = m.h.find("Canvas/GP_button", true);
    ASSERT_TRUE(button);
    EXPECT_TRUE(m.h.logged("the cloud-save folder " + folder + " does not exist"));
    EXPECT_FALSE(GpSavesButton::authenticated);
    EXPECT_LT(button->getComponent<eng::Image>()->color.a, 1.0f);
    EXPECT_TRUE(button->getComponent<eng::Animation>()->isPlaying());

    // Creating the folder is not enough for this test: the tap makes the button try again, and the
    // steps after it let the sign-in finish.
    ASSERT_TRUE(eng::files::createDirectory(folder));
    ASSERT_TRUE(m.h.tap("Canvas/GP_button"));
    m.h.step(3);
    EXPECT_TRUE(GpSavesButton::authenticated);
    EXPECT_EQ(button->getComponent<eng::Image>()->color.a, 1.0f);
    EXPECT_FALSE(button->getComponent<eng::Animation>()->isPlaying());
    EXPECT_TRUE(eng::files::isFile(folder + "/cloud-save.json")) << "the local record is the first copy";
}

}  // namespace
