// Start-up of the game data in a headless application: the sequence reported on the loading screen,
// the language preferences, failures and their popup, reloads and the duplicate of a reloaded menu.
#include "game/start/DataManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/audio/Audio.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Template.h"
#include "engine/services/Ads.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/save/SaveManager.h"
#include "tests/game/data/StartupAssets.h"
#include "tests/game/ui/menus/MenuFixture.h"
#include "tests/support/Harness.h"

namespace {

using startup_test::StartupAssets;

// Runs the start-up of DataManager from a scene load to either ready or failed, and checks what
// the player sees and what is stored on the way. Most tests follow one path: change the assets,
// preferences or save file, load scene 0, step frames until a condition holds, then read the
// loading screen, the popups, the log or the loaded data. Whatever a start-up is to read must be
// in place before the scene loads. DataManager::Instance, the coins and the language hook are
// static, so they are shared by all harnesses of a process.
constexpr const char* kPopup = "Canvas/ErrorPopup/Canvas";

// The condition is tested before each frame, so one that already holds costs no frame, and once
// more after the last. The default of 3 seconds gives at most 180 frames at 60 a second.
bool stepUntil(test::Harness& h, const std::function<bool()>& done, double seconds = 3) {
    for (int frames = 0; frames < seconds * 60; ++frames) {
        if (done()) return true;
        h.step(1);
    }
    return done();
}

bool ready() { return DataManager::Instance && DataManager::Instance->isDataReady(); }
// The loading manager is checked as well as the instance, because the poll may run while there is
// none, and that does not count as a failure.
bool failed() { return DataManager::Instance && DataManager::Instance->LoadingManager() && DataManager::Instance->LoadingManager()->isError; }

// Returns a readable placeholder when the popup or its text is absent, so a comparison fails with
// a clear message instead of reading through a null pointer.
std::string popupMessage(test::Harness& h) {
    eng::SceneObject* m = h.find(std::string(kPopup) + "/Message");
    auto* t = m ? m->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<no popup>";
}

class Startup : public ::testing::Test {
protected:
    // Counts the language chooser's openings (a harness resets the hook when it ends).
    void listen() {
        // The hook is static but captures this fixture, so it must not be called after the fixture
        // is gone. It has to be set again for each new harness, since the end of the last one
        // cleared it.
        DataManager::OpenLanguagePopup = [this] { ++languagePopups; };
    }

    // A harness over the test's assets, with the start menu loaded.
    std::unique_ptr<test::Harness> start() {
        // The harness comes first, then the hook, then the scene: the load already starts the game
        // data, so a hook set after it could miss an opening. Tests that need preferences or a
        // save file in place do these steps themselves instead of calling this.
        auto h = std::make_unique<test::Harness>(test::HarnessOptions{.assets = assets.path()});
        listen();
        h->loadScene(0);
        return h;
    }

    StartupAssets assets;
    int languagePopups = 0;
};

TEST_F(Startup, FreshStartStepsThroughTheLoadingScreenToReady) {
    auto h = start();
    ASSERT_NE(DataManager::Instance, nullptr);
    std::vector<std::string> labels;
    std::vector<float> bars;
    // The condition doubles as a recorder: it is called once before each frame and notes a label
    // or a bar width only when it differs from the last one noted. A step that begins and ends
    // between two calls therefore leaves no entry.
    ASSERT_TRUE(stepUntil(*h, [&] {
        ::LoadingManager* lm = DataManager::Instance->LoadingManager();
        if (lm && lm->loadingText && (labels.empty() || labels.back() != lm->loadingText->text))
            labels.push_back(lm->loadingText->text);
        if (lm && lm->currentBar && (bars.empty() || bars.back() != lm->currentBar->rect.localScale.x))
            bars.push_back(lm->currentBar->rect.localScale.x);
        return ready();
    }));
    // Saves are read at once; the content file then loads; content and game data complete together.
    EXPECT_EQ(labels, (std::vector<std::string>{"Loading Localized Data...", "Loading Resources...", "Starting!"}));
    // The bar jumps from 0.25 to 0.75 because two steps finish between two samples; 0.5 is never
    // seen.
    EXPECT_EQ(bars, (std::vector<float>{0.25f, 0.75f, 1.f}));

    DataManager& dm = *DataManager::Instance;
    ASSERT_EQ(dm.levelsData.size(), 2u);
    EXPECT_EQ(dm.levelsData[0].Levels[0].rightAnswer, "dog");
    EXPECT_EQ(dm.randomLetters, (std::vector<char32_t>{U'a', U'b', U'ß'}));
    EXPECT_EQ(dm.subCategories.size(), 1u);
    EXPECT_EQ(dm.GetLocalizedValue(ElementType::play_button), "Play");
    EXPECT_EQ(dm.GetLocalizedValue(ElementType::about_text), "Undefined");
    EXPECT_EQ(DataManager::coins, dm.startCoins);
    h->step(1);
    EXPECT_TRUE(h->logged("Game data ready"));

    // The screen goes 0.9 s after the last step.
    ASSERT_NE(h->find("Canvas/LoadingScreen"), nullptr);
    // One frame has already been stepped since the data got ready, so it is taken off here: 1/60 +
    // (0.8 - 1/60) = 0.8 s, just before the limit. The next wait brings the total to 1.0 s, just
    // after it.
    h->wait(0.8 - 1 / 60.0);
    EXPECT_NE(h->find("Canvas/LoadingScreen"), nullptr);
    h->wait(0.2);
    EXPECT_EQ(h->find("Canvas/LoadingScreen"), nullptr);
    EXPECT_TRUE(dm.isDataReady());
    EXPECT_FALSE(eng::files::exists(assets.savePathIn(h->dataDir())));  // nothing saved yet
}

TEST_F(Startup, OneLanguageIsSettledAndNeverAsksForALanguage) {
    auto h = start();
    ASSERT_TRUE(stepUntil(*h, ready));
    h->step(5);
    // With a single language there is nothing to ask, so the start-up stores both the language and
    // the mark that it was chosen.
    EXPECT_EQ(eng::Prefs::getString("language"), "english");
    EXPECT_EQ(eng::Prefs::getInt("lang_chosen"), 1);
    EXPECT_EQ(languagePopups, 0);
}

TEST_F(Startup, SeveralLanguagesStartInTheFirstAndOpenTheChooserOnceReady) {
    assets.writeScene({{"Languages", {"german", "english", "french"}}});
    assets.writeContent("german", writeLocalizationData(startup_test::sampleContent("Spielen")));
    auto h = start();
    // The first language is stored as soon as the scene loads, because the content is read in it.
    // The chooser waits until the data is ready, and lang_chosen stays 0, as the player has not
    // picked yet.
    EXPECT_EQ(eng::Prefs::getString("language"), "german");
    EXPECT_EQ(languagePopups, 0);
    ASSERT_TRUE(stepUntil(*h, ready));
    EXPECT_EQ(DataManager::Instance->GetLocalizedValue(ElementType::play_button), "Spielen");
    EXPECT_EQ(languagePopups, 1);
    EXPECT_EQ(eng::Prefs::getInt("lang_chosen"), 0);
}

TEST_F(Startup, AChosenLanguageIsKeptAndItsLoadingTextsShown) {
    assets.writeScene({{"Languages", {"english", "german"}}});
    assets.writeContent("german", writeLocalizationData(startup_test::sampleContent("Spielen")));
    test::Harness h({.assets = assets.path()});
    listen();
    // Preferences are set between creating the harness and loading the scene, since the start-up
    // looks at them during the load. The very first loading text is then already German.
    eng::Prefs::setString("language", "german");
    eng::Prefs::setInt("lang_chosen", 1);
    h.loadScene(0);
    EXPECT_EQ(DataManager::Instance->LoadingManager()->loadingText->text, "Sprachdaten werden geladen...");
    ASSERT_TRUE(stepUntil(h, ready));
    EXPECT_EQ(DataManager::Instance->GetLocalizedValue(ElementType::play_button), "Spielen");
    EXPECT_EQ(languagePopups, 0);
}

// A stored language counts only if it is in the scene's Languages, even when lang_chosen says it
// was picked. Otherwise the first language replaces it and the choice is open again: two languages
// open the chooser once, while a single one is settled without asking.
TEST_F(Startup, AStoredLanguageTheGameDoesNotOfferIsChosenAgain) {
    struct Case {
        std::vector<std::string> languages;
        int choosers;  // the language chooser opens for several languages
    };
    for (const Case& c : {Case{{"english", "german"}, 1}, Case{{"english"}, 0}}) {
        for (const char* stored : {"klingon", "../../etc/passwd", ""}) {
            // The fixture lives through all six runs, so the count starts again at zero for each
            // of them.
            languagePopups = 0;
            assets.writeScene({{"Languages", c.languages}});
            test::Harness h({.assets = assets.path()});
            listen();
            eng::Prefs::setString("language", stored);
            eng::Prefs::setInt("lang_chosen", 1);
            h.loadScene(0);
            EXPECT_TRUE(stepUntil(h, ready)) << stored;
            EXPECT_TRUE(h.logged(std::string("The stored language \"") + stored + "\" is not one this game offers")) << stored;
            EXPECT_EQ(eng::Prefs::getString("language"), "english") << stored;
            EXPECT_EQ(languagePopups, c.choosers) << stored;
        }
    }
}

TEST_F(Startup, MissingContentFileShowsTheFirstFailedStepWithRetryAndClose) {
    assets.removeContent("english");
    auto h = start();
    ASSERT_TRUE(stepUntil(*h, failed));
    h->step(2);
    // A missing file already fails the localized data step, and the popup names that step although
    // the game data step fails after it.
    EXPECT_EQ(popupMessage(*h), "Loading Localized Data Failed!");
    EXPECT_EQ(eng::World::get().findAllNamed("ErrorPopup").size(), 1u);  // game_data failed too, shown once
    EXPECT_FALSE(DataManager::Instance->isDataReady());
    EXPECT_TRUE(h->logged("english.json"));

    // Retry restarts the game data from the start menu; with the file back it gets ready.
    assets.writeContent("english", writeLocalizationData(startup_test::sampleContent()));
    DataManager* first = DataManager::Instance;
    ASSERT_TRUE(h->tap(std::string(kPopup) + "/Retry"));
    ASSERT_TRUE(stepUntil(*h, ready));
    // The retry keeps the same DataManager although the start menu is loaded again, so pointers to
    // it stay valid. The copy that came with the reloaded scene must be gone, which the count
    // below checks.
    EXPECT_EQ(DataManager::Instance, first);
    EXPECT_EQ(h->find(kPopup), nullptr);
    EXPECT_EQ(eng::World::get().findObjectsOfType<DataManager>().size(), 1u);
}

TEST_F(Startup, CloseQuitsWithExitCodeZero) {
    assets.removeContent("english");
    auto h = start();
    ASSERT_TRUE(stepUntil(*h, failed));
    h->step(2);
    ASSERT_TRUE(h->tap(std::string(kPopup) + "/Close"));
    EXPECT_TRUE(eng::Platform::quitRequested());
    EXPECT_EQ(eng::Platform::exitCode(), 0);
}

// Here the file exists, so the localized data step passes and the failure comes one step later,
// when the content is parsed. That is why the popup text differs from the one for a missing file,
// and the log gives the place of the error.
TEST_F(Startup, UnreadableContentFailsTheGameDataStepNamingTheFile) {
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    const Case cases[] = {
        {"not JSON", "{\"tasksData\": [", "english.json: not valid JSON"},
        {"repeated key", R"({"gameItems": [{"key": 0, "value": "a"}, {"key": 0, "value": "b"}]})", "repeats gameItems[0]"},
        {"wrong kind", R"({"tasksData": [{"name": 5}]})", "tasksData[0].name"},
    };
    for (const Case& c : cases) {
        assets.writeContent("english", c.text);
        auto h = start();
        ASSERT_TRUE(stepUntil(*h, failed)) << c.name;
        h->step(2);
        EXPECT_EQ(popupMessage(*h), "Loading Game Data Failed!") << c.name;
        EXPECT_TRUE(h->logged(c.logged)) << c.name;
        // A failed parse leaves no categories behind, not even those read before the error.
        EXPECT_TRUE(DataManager::Instance->levelsData.empty()) << c.name;
    }
}

TEST_F(Startup, ReloadDuringAStartUpDoesNothingAndASecondCopyRemovesItself) {
    auto h = start();
    DataManager* first = DataManager::Instance;
    // A reload is ignored until the running start-up has ended: no scene load may be pending after
    // this call.
    first->Reload();  // still starting
    EXPECT_FALSE(eng::scenes::loadPending());
    ASSERT_TRUE(stepUntil(*h, ready));

    // The odd amount marks the old state. It must be replaced by startCoins after the reload,
    // which shows that the coins were read again rather than carried over in the static field.
    DataManager::coins = 321;
    first->Reload();
    first->Reload();  // a reload already on its way is not repeated
    h->step(1);
    EXPECT_EQ(DataManager::Instance, first);
    ASSERT_TRUE(stepUntil(*h, ready));
    EXPECT_EQ(DataManager::Instance, first);
    EXPECT_EQ(eng::World::get().findObjectsOfType<DataManager>(true).size(), 1u);
    EXPECT_EQ(first->levelsData.size(), 2u);
    EXPECT_EQ(DataManager::coins, first->startCoins);  // re-read from the (absent) save
    EXPECT_NE(h->find("Canvas"), nullptr);
}

TEST_F(Startup, CoinsComeFromTheSaveFileAndReloadDirectorySavesLevelOne) {
    test::Harness h({.assets = assets.path()});
    listen();
    // The save file is written by a separate SaveManager before the scene loads, because the
    // start-up takes its coins and records from the disk.
    SaveManager seed(assets.savePathIn(h.dataDir()), {0, false});
    seed.SetCoinsData(777);
    LevelInfo played("Animals", 3);
    played.lettersOppened = 2;
    seed.SetDirectoryState(played);
    ASSERT_TRUE(seed.Save(assets.savePathIn(h.dataDir())));

    h.loadScene(0);
    ASSERT_TRUE(stepUntil(h, ready));
    DataManager& dm = *DataManager::Instance;
    EXPECT_EQ(DataManager::coins, 777);
    EXPECT_EQ(dm.saveInstance()->GetDirectoryState("Animals")->currentLevel, 3);

    dm.currentDir = "Animals";
    // Works on the category named in currentDir: its level goes from 3 back to 1 and its opened
    // letters from 2 to 0. A new SaveManager reads the file afterwards, so the test sees what
    // reached the disk and not just what is in memory.
    dm.ReloadDirectory();
    SaveManager back(assets.savePathIn(h.dataDir()), {0, false});
    auto record = back.GetDirectoryState("Animals");
    EXPECT_EQ(record->currentLevel, 1);
    EXPECT_EQ(record->lettersOppened, 0);
}

// The player learns once that the progress is gone and where its bytes are; the next start-up, on
// the record written at the first, says nothing.
TEST_F(Startup, ADamagedSaveIsToldOnceWithWhereItsCopyIs) {
    test::Harness h({.assets = assets.path()});
    const std::string save = assets.savePathIn(h.dataDir());
    // The text breaks off inside the list, so it is not valid JSON, and the 40 coins before the
    // break do not count as a save.
    ASSERT_TRUE(eng::files::writeText(save, "{\"coinsCount\": 40, \"levelsInfo\": [{"));
    listen();
    h.loadScene(0);
    ASSERT_TRUE(stepUntil(h, ready));
    h.step(2);
    eng::SceneObject* message = h.find("Canvas/Notice/Panel/Message");
    ASSERT_NE(message, nullptr);
    const std::string text = message->getComponent<eng::Text>()->text;
    EXPECT_NE(text.find("could not be read"), std::string::npos) << text;
    EXPECT_NE(text.find(save + ".damaged"), std::string::npos) << text;
    EXPECT_EQ(eng::World::get().findAllNamed("Notice").size(), 1u);
    EXPECT_TRUE(h.tap("Canvas/Notice/Panel/OK"));
    h.step(2);
    EXPECT_EQ(h.find("Canvas/Notice"), nullptr) << "OK closes the notice";

    DataManager::Instance->Reload();
    // Frames pass before the wait, because stepUntil tests first: if the data still counted as
    // ready from the first start-up, the wait would end at once.
    h.step(2);
    ASSERT_TRUE(stepUntil(h, ready));
    h.step(2);
    EXPECT_EQ(h.find("Canvas/Notice"), nullptr) << "the new record was written at the first start-up";
}

// The notice speaks the player's language; Enter closes it like its button.
TEST(DamagedSaveNotice, IsInThePlayersLanguage) {
    struct Case {
        const char *language, *first, *second, *button;
    };
    const Case cases[] = {
        {"english", "could not be read", "was kept as", "OK"},
        {"german", "konnte nicht gelesen werden", "aufbewahrt", "OK"},
        {"spanish", "No se ha podido leer", "se ha guardado como", "Aceptar"},
        {"french", "n’a pas pu être lue", "conservé sous le nom", "Valider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        menutest::StartMenu m({}, [&c] {
            menutest::StartMenu::consentConfirmed();
            eng::Prefs::setString("language", c.language);
        });
        const std::string save = m.dm->saveFilePath();
        ASSERT_TRUE(eng::files::writeText(save, "{\"coinsCount\": 40, \"levelsInfo\": [{"));
        // The menu has already started without this file, so only a reload makes the game read the
        // damaged save.
        m.dm->Reload();
        m.reloaded();
        eng::SceneObject* message = m.h.find("Canvas/Notice/Panel/Message");
        ASSERT_NE(message, nullptr);
        const std::string text = message->getComponent<eng::Text>()->text;
        EXPECT_NE(text.find(c.first), std::string::npos) << text;
        EXPECT_NE(text.find(c.second), std::string::npos) << text;
        // The space in front makes sure the path stands apart from the words before it, so the
        // player can copy it from the sentence.
        EXPECT_NE(text.find(" " + save + ".damaged"), std::string::npos) << text;
        EXPECT_EQ(m.h.find("Canvas/Notice/Panel/OK/Text")->getComponent<eng::Text>()->text, c.button);
        m.h.key("Return");
        m.h.step(2);
        EXPECT_EQ(m.h.find("Canvas/Notice"), nullptr) << "Enter presses OK";
    }
}

// Two sources disagree on purpose: the record says false for nonpersonalizedAds and the gdpr
// preference says 1, so a true result can only come from the preference. The scene names the
// record without folder or extension. All checks follow the load directly, with no frame stepped,
// so settings and ads must be set up during the load itself.
TEST_F(Startup, ConsentPreferenceOverridesTheSettingsRecordAndTheAdsServiceGetsTheGameId) {
    assets.write("Resources/TestAds.json", R"({"videoAdsAndroidId": "test-game-7", "nonpersonalizedAds": false, "coinsAdReward": 25})");
    assets.writeScene({{"adsSettings", "TestAds"}});
    test::Harness h({.assets = assets.path()});
    listen();
    eng::Prefs::setInt("gdpr", 1);
    eng::Advertisement::reset();
    auto provider = std::make_unique<eng::ScriptedAdsProvider>();
    // The provider is handed over to Advertisement below, so a plain pointer is kept for reading
    // it. It does not own the provider and is valid only as long as Advertisement holds it.
    eng::ScriptedAdsProvider* scripted = provider.get();
    eng::Advertisement::setProvider(std::move(provider));
    h.loadScene(0);
    DataManager& dm = *DataManager::Instance;
    EXPECT_TRUE(dm.adsSettings.nonpersonalizedAds);
    EXPECT_EQ(dm.adsSettings.coinsAdReward, 25);
    EXPECT_EQ(dm.adsSettings.delayBetweenAds, "00:00:10");  // left out of the file: the default
    EXPECT_EQ(scripted->initializedWith(), "test-game-7");
}

// The menus wait for the start-up to finish: a damaged loading settings record or screen template
// must neither stop it for ever nor hide a failure.
TEST_F(Startup, ABrokenLoadingRecordOrScreenStillEndsTheStartUpAndShowsFailures) {
    struct Case {
        const char* name;
        std::function<void(StartupAssets&)> damage;
        const char* logged;
        bool screen;  // the loading screen is shown
    };
    const std::string bundled = test::bundledAssets() + "/Resources/";
    // Builds a copy of the bundled settings in which one step is missing from the list of every
    // language. The step type is compared as a number, since that is how the JSON holds it.
    auto settingsWithout = [bundled](LoadingStepType type) {
        auto j = nlohmann::json::parse(eng::files::readText(bundled + "LoadingSettings.json").value());
        for (auto& entry : j["localizedLoadingMessages"]) {
            auto& steps = entry["localizedLoadingSteps"];
            steps.erase(std::remove_if(steps.begin(), steps.end(), [&](auto& s) { return s["type"] == static_cast<int>(type); }),
                        steps.end());
        }
        return j.dump();
    };
    const Case cases[] = {
        {"no settings record", [](StartupAssets& a) { a.removeResource("LoadingSettings.json"); },
         "There is no LoadingSettings.asset in Resources folder (no LoadingSettings.json)", true},
        {"malformed settings record", [](StartupAssets& a) { a.write("Resources/LoadingSettings.json", R"({"localizedLoadingMessages": 5})"); },
         "LoadingSettings.json.localizedLoadingMessages: expected a list", true},
        {"a step without texts",
         [&](StartupAssets& a) { a.write("Resources/LoadingSettings.json", settingsWithout(LoadingStepType::game_data)); },
         "no texts for the loading step 3", true},
        {"no screen template", [](StartupAssets& a) { a.removeResource("~PREFABS/LoadingScreen.json"); },
         "Loading screen template ~PREFABS/LoadingScreen is missing", false},
        {"malformed screen template", [](StartupAssets& a) { a.write("Resources/~PREFABS/LoadingScreen.json", R"({"children": 3})"); },
         "~PREFABS/LoadingScreen.json: children: expected a list", false},
    };
    for (const Case& c : cases) {
        // Each kind of damage runs twice, with readable and with broken content, so both ends of
        // the start-up are reached: five cases give ten starts.
        for (bool contentReadable : {true, false}) {
            // Every run damages assets of its own instead of the fixture's, because a removed or
            // overwritten file would stay so for the runs after it.
            StartupAssets a;
            c.damage(a);
            if (!contentReadable) a.writeContent("english", "{ not json");
            test::Harness h({.assets = a.path()});
            listen();
            h.loadScene(0);
            // Looked up right after the load, while the screen must still be there; later it would
            // be gone in any case once the data is ready.
            EXPECT_EQ(h.find("Canvas/LoadingScreen") != nullptr, c.screen) << c.name;
            EXPECT_TRUE(stepUntil(h, contentReadable ? ready : failed)) << c.name;
            EXPECT_TRUE(h.logged(c.logged)) << c.name;
            if (contentReadable) continue;
            h.step(2);
            // The popup does not need the loading screen. Its text is the same even where the
            // settings record is gone or has lost the entry for this very step, so there is a
            // fallback for it.
            EXPECT_EQ(popupMessage(h), "Loading Game Data Failed!") << c.name;
        }
    }
}

// Every setting is authored under its own name; what a scene leaves out keeps its default.
TEST(DataManagerSettings, AreReflectedUnderTheirNamesWithTheirDefaults) {
    // This DataManager belongs to no scene object and no scene fills it in, so the dump holds the
    // values it is constructed with.
    DataManager dm;
    nlohmann::json j = eng::dumpComponent(dm);
    // The speed 0.2f is written as a float because JSON numbers are kept as doubles: the float
    // widened to a double is not equal to the double 0.2. Values such as 4.0 are exact in both.
    const std::pair<const char*, nlohmann::json> defaults[] = {
        {"Languages", nlohmann::json::array()}, {"languageNames", nlohmann::json::object()}, {"isContentStoredOnWebServer", false}, {"startCoins", 0},
        {"debugButton", false}, {"cloudSaveFolder", ""}, {"defaultWinReward", 0}, {"enableLevelLocking", false}, {"unlockedAtStart", 2},
        {"unlockStep", 1}, {"unlockForEachFinished", false}, {"enableSubcategories", false}, {"fullLettersCount", 0}, {"addSecondLineAfterXLetters", 12},
        {"isThirdRowRequired", false}, {"removeCleaningButtons", false},
        {"tapFieldTakesLetterBack", false}, {"wrongAnswerFeedback", false}, {"rightToLeftWords", false},
        {"disablePictureMoveInWithHand", false}, {"colors", nlohmann::json::array()},
        {"levelTextColors", nlohmann::json::array()}, {"simplifiedWinPopup", false},
        {"withoutWinPopup", false}, {"imageDescriptionButton", false}, {"disableCharacters", false},
        {"disableFireworks", false}, {"multipleCoinsAdReward", false}, {"solveTaskCost", 0}, {"revealLetterCost", 0}, {"markUnaffordableHints", false},
        {"coinsMultiplayer", 2}, {"enableEducation", false}, {"pixelateFirst", 15}, {"pixelateSecond", 20}, {"pixelateThird", 25},
        {"finalImage", 50}, {"animationSpeed", 4.0}, {"pixelateCost", 0}, {"penSpeed", 0.2f}, {"pen", nullptr},
        {"erasureCost", 0}, {"gridSize", 5}, {"aimSpeed", 6.0}, {"isMovingAimType", false}, {"plankCost", 0},
        {"firstBet", 50}, {"secondBet", 60}, {"thirdBet", 70}, {"fourthBet", 80}, {"withoutImage", false},
        {"withoutBets", false}, {"deductCoinsWhenWrong", false}, {"backgroundIfWithoutImage", nullptr},
        {"onlyText", false}, {"backgroundIfOnlyText", nullptr}, {"isRatePopupNeeded", false}, {"afterEeachLevel", 10},
        {"isMoreGamesEnabled", false}, {"moreGamesItems", nlohmann::json::array()}, {"adsSettings", "AdsIapSettings"},
    };
    for (const auto& [name, value] : defaults) {
        // The name is checked first because the index operator on a non-const JSON object inserts
        // null for an unknown key. A missing setting with a null default, such as pen, would
        // otherwise pass the comparison.
        ASSERT_TRUE(j.contains(name)) << name;
        EXPECT_EQ(j[name], value) << name;
    }
    EXPECT_TRUE(j["httpStorageUrl"].get<std::string>().starts_with("https://"));
    EXPECT_TRUE(j["connectionCheckUrl"].get<std::string>().starts_with("https://"));
    EXPECT_TRUE(j["appUrl"].get<std::string>().starts_with("https://"));
}

// The shipped game: the bundled start menu starts its game data and uncovers the menu.
TEST(ShippedStartMenu, StartsTheSampleGamesData) {
    // This test does not use the fixture, so it clears the static hook itself, and no chooser is
    // opened through it.
    DataManager::OpenLanguagePopup = nullptr;
    test::Harness h;
    h.loadScene(0);
    ASSERT_NE(h.find("Canvas/LoadingScreen"), nullptr);
    ASSERT_TRUE(stepUntil(h, ready));
    // One second is longer than the 0.9 s for which the loading screen stays after the last step.
    h.wait(1.0);
    EXPECT_EQ(h.find("Canvas/LoadingScreen"), nullptr);
    DataManager& dm = *DataManager::Instance;
    EXPECT_EQ(dm.Languages.front(), "english");
    EXPECT_GE(dm.levelsData.size(), 10u);
    EXPECT_EQ(dm.colors.size(), 9u);
    EXPECT_TRUE(dm.adsSettings.videoAds);
    EXPECT_EQ(eng::World::get().findAllWithTag("main_canvas").size(), 1u);
    EXPECT_EQ(eng::World::get().findAllNamed("ErrorPopup").size(), 0u);
}

// The reloaded start menu's copy of the game data goes with its music source before that plays: with
// the music switched off, no frame of music is heard on a return to the start menu.
TEST(ShippedStartMenu, AReturnToTheStartMenuPlaysNoUnmutedMusic) {
    DataManager::OpenLanguagePopup = nullptr;
    test::Harness h;
    // Set before the first load, so the music is already off when the start menu comes up.
    eng::Prefs::setInt("Music", 0);
    h.loadScene(0);
    ASSERT_TRUE(stepUntil(h, ready));
    h.step(5);
    for (int back = 0; back < 2; ++back) {
        // Throws away what was recorded so far, so the check below covers only the sounds played
        // since this return.
        eng::audio::takeRecorded();
        h.loadScene(0);
        h.step(10);
        for (const auto& play : eng::audio::takeRecorded())
            EXPECT_TRUE(play.muted) << play.clip << " played unmuted on return " << back;
        // Each return brings another DataManager with the scene. If one stayed, the count would
        // grow with every round, which is why the test goes back twice.
        EXPECT_EQ(eng::World::get().findObjectsOfType<DataManager>(true).size(), 1u);
    }
}

}  // namespace
