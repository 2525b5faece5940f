// The game data started from a content server: nginx on loopback serving export-server's layout of
// a small pack (a scripted server where answers must be shaped), the connection check on a scripted
// server of its own. The loading steps, the popups of a missing internet or server, the cache kept
// across start-ups, a category's pictures with the loading circle, the next level's retries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/io/Prefs.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/resources/Template.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "game/board/LevelManager.h"
#include "game/common/Common.h"
#include "game/save/SaveErrors.h"
#include "game/start/DataManager.h"
#include "tests/game/data/StartupAssets.h"
#include "tests/game/storage/RemoteFixture.h"
#include "tests/support/ContentServer.h"
#include "tests/support/ScriptedServer.h"

namespace {

namespace fs = std::filesystem;
using remote_test::filesBelow;
using remote_test::runUntil;
using remote_test::settle;

constexpr const char* kPopup = "Canvas/ErrorPopup/Canvas";

bool ready() { return DataManager::Instance && DataManager::Instance->isDataReady(); }
bool failed() {
    return DataManager::Instance && DataManager::Instance->LoadingManager() && DataManager::Instance->LoadingManager()->isError;
}

std::string popupMessage(test::Harness& h) {
    eng::SceneObject* m = h.find(std::string(kPopup) + "/Message");
    auto* t = m ? m->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<no popup>";
}

std::map<std::string, std::vector<uint8_t>> cacheOf(const std::string& dataDir) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& f : filesBelow(dataDir + "/Resources")) out[f] = *eng::files::readBytes(dataDir + "/Resources/" + f);
    return out;
}

class RemoteStartup : public ::testing::Test {
protected:
    RemoteStartup() : pack(remote_test::smallPack()), server(pack.exported()) {
        check.route("/generate_204", {.status = 200});
        fs::copy_file(test::bundledAssets() + "/Resources/~PREFABS/LoadingCircle.json", assets.resources() + "/~PREFABS/LoadingCircle.json");
        DataManager::OpenLanguagePopup = nullptr;
    }

    // The start menu of a game whose content is on `base`.
    std::unique_ptr<test::Harness> start(const std::string& base, const std::string& checkUrl = "") {
        assets.writeScene({{"isContentStoredOnWebServer", true},
                           {"httpStorageUrl", base},
                           {"connectionCheckUrl", checkUrl.empty() ? check.url("/generate_204") : checkUrl},
                           {"enableSubcategories", true}});
        auto h = std::make_unique<test::Harness>(test::HarnessOptions{.assets = assets.path()});
        h->loadScene(0);
        return h;
    }

    startup_test::StartupAssets assets;
    test::ContentPack pack;
    test::NginxServer server;
    test::ScriptedServer check;
};

TEST_F(RemoteStartup, StartsFromTheServerThroughItsLoadingSteps) {
    auto h = start(server.url("/"));
    std::vector<LoadingStepType> completed;
    std::vector<std::string> labels;
    ASSERT_TRUE(runUntil(*h, [&] {
        ::LoadingManager* lm = DataManager::Instance->LoadingManager();
        for (const LoadingStep& s : lm->loadingSteps)
            if (s.state == LoadingState::complete && std::find(completed.begin(), completed.end(), s.type) == completed.end())
                completed.push_back(s.type);
        if (lm->loadingText && (labels.empty() || labels.back() != lm->loadingText->text)) labels.push_back(lm->loadingText->text);
        return ready() || failed();
    }));
    ASSERT_TRUE(ready()) << popupMessage(*h);
    using T = LoadingStepType;
    EXPECT_EQ(completed, (std::vector<T>{T::saves, T::internet_connection, T::host_connection, T::localized_data, T::game_data, T::pictures}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Loading Localized Data...", "Loading Resources...", "Starting!"}));

    DataManager& dm = *DataManager::Instance;
    ASSERT_EQ(dm.levelsData.size(), 2u);
    EXPECT_EQ(dm.levelsData[1].name, "Wild animals");
    EXPECT_EQ(cacheOf(h->dataDir()), (std::map<std::string, std::vector<uint8_t>>{
                                          {"Pictures/Animals/1.png", pack.served("pictures/Animals/1.png")},
                                          {"Pictures/Wild animals/1.png", pack.served("pictures/Wild animals/1.png")},
                                          {"Details/nature.png", pack.served("details/nature.png")},
                                      }));
    auto sprite = ContentPictures::Instance->getTaskPictureSprite("Wild animals/1");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture()->width(), 24);
}

// The server goes away: the next start-up says so with Retry, and the cache stays; once the server
// is back, Retry starts the game again without fetching anything that was cached.
TEST_F(RemoteStartup, ServerGoneShowsHostConnectionFailedAndKeepsTheCache) {
    auto h = start(server.url("/"));
    ASSERT_TRUE(runUntil(*h, ready));
    const auto cache = cacheOf(h->dataDir());
    ASSERT_EQ(cache.size(), 3u);

    server.stop();
    DataManager::Instance->Reload();
    ASSERT_TRUE(runUntil(*h, failed));
    h->step(2);
    EXPECT_EQ(popupMessage(*h), "Host Connection Failed!");
    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(cacheOf(h->dataDir()), cache);

    ASSERT_TRUE(server.start());
    h->takeLog();
    ASSERT_TRUE(h->tap(std::string(kPopup) + "/Retry"));
    ASSERT_TRUE(runUntil(*h, ready));
    EXPECT_TRUE(h->logged("Pictures prepared: 3 listed, 3 cached, 0 requested"));
    EXPECT_EQ(cacheOf(h->dataDir()), cache);
}

// A picture missing from the cache shows the file-missing popup; a damaged one the general one, and
// it is removed so that Retry fetches it again.
TEST_F(RemoteStartup, CachedPicturesThatCannotBeShownGiveTheirPopup) {
    auto h = start(server.url("/"));
    ASSERT_TRUE(runUntil(*h, ready));
    EXPECT_THROW(ContentPictures::Instance->getTaskPictureSprite("Animals/9"), FileNotExistEsception);
    h->step(2);
    EXPECT_EQ(popupMessage(*h), "Resource file missing!");
    // Retry: the start menu again, a new start-up.
    const ::LoadingManager* first = DataManager::Instance->LoadingManager();
    ASSERT_TRUE(h->tap(std::string(kPopup) + "/Retry"));
    ASSERT_TRUE(runUntil(*h, [&] { return DataManager::Instance->LoadingManager() != first && ready(); }));

    const std::string picture = h->dataDir() + "/Resources/Pictures/Animals/1.png";
    ASSERT_TRUE(eng::files::writeText(picture, "<html>not a picture</html>"));
    EXPECT_THROW(ContentPictures::Instance->getTaskPictureSprite("Animals/1"), ReadingFileException);
    h->step(2);
    EXPECT_EQ(popupMessage(*h), "Oops! Unknown error...");
    EXPECT_FALSE(eng::files::exists(picture));
    const ::LoadingManager* second = DataManager::Instance->LoadingManager();
    ASSERT_TRUE(h->tap(std::string(kPopup) + "/Retry"));
    ASSERT_TRUE(runUntil(*h, [&] { return DataManager::Instance->LoadingManager() != second && ready(); }));
    EXPECT_EQ(eng::files::readBytes(picture), pack.served("pictures/Animals/1.png"));
    EXPECT_NE(ContentPictures::Instance->getTaskPictureSprite("Animals/1"), nullptr);
}

TEST_F(RemoteStartup, NoInternetShowsInternetConnectionFailed) {
    auto h = start(server.url("/"), "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/");
    ASSERT_TRUE(runUntil(*h, failed));
    h->step(2);
    EXPECT_EQ(popupMessage(*h), "Internet Connection Failed!");
    EXPECT_FALSE(DataManager::Instance->isDataReady());
}

// What the server sends as the content file decides the failed step; names in it that would climb
// out of the cache fail the pictures and write nothing.
TEST_F(RemoteStartup, BadContentFromTheServerFailsItsStep) {
    LocalizationData escaping = remote_test::smallPack();
    escaping.tasksData[1].name = "../../../escaped";
    escaping.subCategories[0].iconName = "../../../escaped-icon";
    struct Case {
        const char* name;
        test::Reply content;
        const char* popup;
    } cases[] = {
        {"missing, with an error body", {.status = 404, .body = R"({"tasksData": []})"}, "Loading Localized Data Failed!"},
        {"a web page", {.contentType = "text/html", .body = "<html>Maintenance</html>"}, "Loading Game Data Failed!"},
        {"names outside the cache", {.body = writeLocalizationData(escaping)}, "Loading Resources Failed!"},
    };
    for (const Case& c : cases) {
        test::ScriptedServer scripted;
        test::routeFolder(scripted, pack.exported());
        scripted.route("/details/english.json", c.content);
        auto h = start(scripted.url("/"));
        ASSERT_TRUE(runUntil(*h, failed)) << c.name;
        h->step(2);
        EXPECT_EQ(popupMessage(*h), c.popup) << c.name;
        ASSERT_TRUE(settle(*h));
        for (const auto& f : filesBelow(h->dataDir())) EXPECT_TRUE(f == "prefs.json" || f.starts_with("Resources/Pictures/Animals/")) << f;
        EXPECT_FALSE(fs::exists(fs::path(h->dataDir()) / "escaped"));
    }
}

// A Retry while the failed start-up still waits for the server: the late answer reaches nobody.
TEST_F(RemoteStartup, ALateAnswerOfAnEarlierStartUpIsIgnored) {
    LocalizationData old = remote_test::smallPack();
    old.tasksData.resize(1);
    old.tasksData[0].name = "Old";
    test::ScriptedServer scripted;
    test::routeFolder(scripted, pack.exported());
    scripted.route("/details/english.json", {.body = writeLocalizationData(old), .shape = test::Reply::Shape::Slow, .slowMs = 1});
    check.route("/generate_204", {.status = 503});
    auto h = start(scripted.url("/"));
    ASSERT_TRUE(runUntil(*h, failed));
    // The steps go on after a failed one: the first start-up's content file is on its way.
    ASSERT_TRUE(runUntil(*h, [&] { return scripted.requests("/details/english.json") == 1; }));
    check.route("/generate_204", {.status = 200});
    test::routeFolder(scripted, pack.exported());
    h->step(2);
    EXPECT_EQ(popupMessage(*h), "Internet Connection Failed!");
    ASSERT_TRUE(h->tap(std::string(kPopup) + "/Retry"));
    ASSERT_TRUE(runUntil(*h, ready));
    ASSERT_TRUE(settle(*h, 30));  // the first start-up's slow content file has arrived by now
    h->step(5);

    ASSERT_EQ(DataManager::Instance->levelsData.size(), 2u);
    EXPECT_EQ(DataManager::Instance->levelsData[0].name, "Animals");
    EXPECT_TRUE(ready());
}

TEST_F(RemoteStartup, ACategorysPicturesArePreparedUnderTheLoadingCircle) {
    auto h = start(server.url("/"));
    ASSERT_TRUE(runUntil(*h, ready));
    DataManager& dm = *DataManager::Instance;
    int successes = 0;
    eng::TaskHandle t = dm.startTask(dm.prepareCategoryResources("Animals", dm.GetTasksInfo("Animals"), [&] { ++successes; }));
    EXPECT_NE(h->find("Canvas/LoadingCircle"), nullptr);
    ASSERT_TRUE(runUntil(*h, [&] { return t.done(); }));
    h->step(1);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(h->find("Canvas/LoadingCircle"), nullptr);
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(eng::files::isFile(h->dataDir() + "/Resources/Pictures/Animals/" + std::to_string(n) + ".png")) << n;

    server.stop();
    t = dm.startTask(dm.prepareCategoryResources("Wild animals", dm.GetTasksInfo("Wild animals"), [&] { ++successes; }));
    ASSERT_TRUE(runUntil(*h, [&] { return t.done(); }));
    h->step(2);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(popupMessage(*h), "Loading Resources Failed!");
    EXPECT_NE(h->find("Canvas/LoadingCircle"), nullptr) << "the circle stays until the scene is left";
}

// The next level's pictures are asked again every 5 seconds until they come; a level started since
// takes over, so loops do not pile up while the server is away.
TEST_F(RemoteStartup, TheNextLevelIsRetriedEveryFiveSecondsUntilItsPicturesCome) {
    test::ScriptedServer scripted;
    test::routeFolder(scripted, pack.exported());
    const std::string second = "/pictures/Animals/2.png", third = "/pictures/Animals/3.png";
    scripted.route(second, {.status = 503});
    scripted.route(third, {.status = 503});
    auto h = start(scripted.url("/"));
    ASSERT_TRUE(runUntil(*h, ready));
    DataManager& dm = *DataManager::Instance;
    dm.GetData("Animals");

    LevelManager::OnLevelStart.raise(std::make_shared<LevelInfo>("Animals", 1), GameType::Default);
    ASSERT_TRUE(runUntil(*h, [&] { return h->logged("url=" + scripted.url(second)); }));
    h->wait(4.8);
    EXPECT_EQ(scripted.requests(second), 1);
    ASSERT_TRUE(runUntil(*h, [&] { return scripted.requests(second) == 2; }));

    // The player moves on to level 2 while the server still fails: only level 3 is asked for now.
    LevelManager::OnLevelStart.raise(std::make_shared<LevelInfo>("Animals", 2), GameType::Default);
    ASSERT_TRUE(runUntil(*h, [&] { return scripted.requests(third) == 1; }));
    const auto picture = pack.served("pictures/Animals/3.png");
    scripted.route(third, {.contentType = "image/png", .body = std::string(picture.begin(), picture.end())});
    h->wait(5.5);
    ASSERT_TRUE(settle(*h));
    EXPECT_EQ(scripted.requests(third), 2);
    EXPECT_TRUE(eng::files::isFile(h->dataDir() + "/Resources/Pictures/Animals/3.png"));
    h->wait(11);
    EXPECT_EQ(scripted.requests(second), 2) << "the superseded loop stopped";
    EXPECT_EQ(scripted.requests(third), 2) << "a success ends the retries";
}

}  // namespace

namespace {

// The shipped loading circle: the screen dimmed, a cream panel in the middle with the ring of tiles.
TEST(LoadingCircle, DimsTheScreenAroundItsRingOfTiles) {
    test::Harness h;
    eng::Prefs::setInt("lang_chosen", 1);  // no language chooser over the menu
    h.loadScene(0);
    h.step(60);
    const eng::Color cornerBefore = h.screenshot()->getPixel(20, 20);
    auto circle = Common::LoadTemplate("LoadingCircle");
    ASSERT_TRUE(circle);
    eng::instantiate(*circle, Common::getRootTransform());
    h.wait(0.5);
    auto shot = h.screenshot();
    const eng::Color corner = shot->getPixel(20, 20), centre = shot->getPixel(540, 960);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.8f * (cornerBefore.r + cornerBefore.g + cornerBefore.b));
    EXPECT_NEAR(centre.r, 1.0f, 0.02f);
    EXPECT_NEAR(centre.b, 0xF7 / 255.f, 0.02f);
    int coloured = 0;  // tile pixels on the ring's circle
    for (int a = 0; a < 360; a += 3) {
        const double r = 112, t = a * 3.14159265 / 180;  // canvas units are pixels at 1080x1920
        const eng::Color c = shot->getPixel(540 + int(r * std::cos(t)), 960 + int(r * std::sin(t)));
        coloured += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.3f;
    }
    EXPECT_GT(coloured, 20);
}

}  // namespace
