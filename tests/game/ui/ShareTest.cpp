// Sharing from the board: the screenshot in the persistent data folder (one kept, named by "scr"),
// its copy for the player, the toast naming it, and the share button only where this works.
#include "game/ui/Share.h"

#include <gtest/gtest.h>

#include "engine/core/DateTime.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/services/Share.h"
#include "engine/ui/Text.h"
#include "game/board/BoardModes.h"
#include "tests/game/board/BoardFixture.h"

using boardtest::BoardScene;
using boardtest::category;

namespace {

std::vector<std::string> screenshots(const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& name : eng::files::list(folder))
        if (name.rfind("screen", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".png") out.push_back(name);
    return out;
}

// Shares the board as the hints popup's share button asks for it, and waits until play resumes.
void share(BoardScene& s) {
    s.dm->isSharing = true;
    s.board()->CheckForSharing();
    EXPECT_TRUE(LevelManager::isPaused);
    s.h.wait(0.75);
    EXPECT_FALSE(LevelManager::isPaused);
}

class Sharing : public ::testing::Test {
protected:
    Sharing() {
        eng::DateTime::setClock([this] { return eng::DateTime(ticks); });
        s.play({category("Animals", {"cat"})});
    }
    ~Sharing() override { eng::DateTime::setClock(nullptr); }

    int64_t ticks = 638'000'000'000'000'000;
    BoardScene s;
};

}  // namespace

TEST_F(Sharing, TwoSharesInARowKeepOnlyTheSecondScreenshot) {
    const std::string data = s.h.dataDir();
    share(s);
    const std::string first = Common::ScreenshotName(ticks);
    EXPECT_EQ(first, "screen638000000000000000.png");
    EXPECT_EQ(screenshots(data), std::vector<std::string>{first});
    EXPECT_EQ(eng::Prefs::getString(Common::kScreenshotKey), first);

    ticks += 123'456'789;
    share(s);
    const std::string second = Common::ScreenshotName(ticks);
    EXPECT_EQ(screenshots(data), std::vector<std::string>{second});
    EXPECT_EQ(eng::Prefs::getString(Common::kScreenshotKey), second);
    // A real picture of the board, and the player's copy of each in the pictures folder.
    EXPECT_GT(eng::files::readBytes(eng::files::join(data, second))->size(), 10'000u);
    EXPECT_EQ(screenshots(eng::share::picturesFolder()), (std::vector<std::string>{first, second}));
}

TEST_F(Sharing, AToastNamesThePlayersCopy) {
    s.dm->isSharing = true;
    s.board()->CheckForSharing();
    s.h.wait(0.2);
    eng::SceneObject* toast = s.h.find(std::string("Canvas/") + Common::kShareToastTemplate, true);
    ASSERT_TRUE(toast);
    const std::string shown = toast->find("Text")->getComponent<eng::Text>()->text;
    EXPECT_EQ(shown, eng::files::join(eng::share::picturesFolder(), Common::ScreenshotName(ticks)));
    s.h.wait(3);
    EXPECT_FALSE(s.h.find(std::string("Canvas/") + Common::kShareToastTemplate)) << "it goes by itself";
}

TEST_F(Sharing, ANameWithAFolderInTheOldKeyIsNotFollowed) {
    const std::string kept = eng::files::join({s.h.dataDir(), "keep", "me.png"});
    ASSERT_TRUE(eng::files::createDirectory(eng::files::parentOf(kept)));
    ASSERT_TRUE(eng::files::writeText(kept, "not a screenshot"));
    eng::Prefs::setString(Common::kScreenshotKey, "keep/me.png");
    share(s);
    EXPECT_TRUE(eng::files::isFile(kept));
    EXPECT_EQ(eng::Prefs::getString(Common::kScreenshotKey), Common::ScreenshotName(ticks));
}

TEST(SharingButton, IsOfferedOnlyWhereThePictureCanReachThePlayer) {
    for (bool works : {true, false}) {
        SCOPED_TRACE(works ? "a pictures folder" : "no pictures folder");
        BoardScene s;
        // A folder that cannot exist: its parent is a file.
        const std::string blocked = eng::files::join(s.h.dataDir(), "file");
        ASSERT_TRUE(eng::files::writeText(blocked, "x"));
        if (!works) eng::share::setPicturesFolder(eng::files::join(blocked, "Pictures"));
        EXPECT_EQ(BoardModes::canShare(), works);
        s.play({category("Animals", {"cat"})});
        ASSERT_TRUE(s.h.tap("Canvas/Board/HintsButton"));
        s.h.step(2);
        EXPECT_EQ(s.h.find("Canvas/HintsPopup/Share") != nullptr, works);
    }
}
