// DataManager — the central game-data component of the start menu (scene 0).
//
// It exists once and survives every scene change (a second copy in a reloaded start menu destroys
// its own object while it is created). It holds the game's settings (authored on the component in
// scene0.json over the defaults below), the content of the current language, the coin count, the
// save file, the storage that delivers content and the loading screen that reports start-up.
// Everybody reaches it through `DataManager::Instance`.
//
// Start-up (`Initialize`, at creation and after every completed `Reload`), each step reported to the
// loading screen: settle the language preferences; choose the storage; build the loading screen with
// the steps saves, pictures, localized_data, game_data (and the storage's own); read the save file
// and the coins; initialise the ads service; ask the storage for the content file. When the text
// arrives it is read into the UI texts, categories, groups and filler letters, and then the pictures
// the menus show are prepared. `isDataReady()` turns true when every step completed; a failed step
// shows the error popup with Retry (`Reload`) and Close.
//
// The task, progression and picture operations are defined in DataManagerProgress.cpp, the coin
// operations in game/rewards/.
#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/data/AdsIapSettings.h"
#include "game/data/CurrentTask.h"
#include "game/data/LocalizationData.h"
#include "game/save/DataToSave.h"
#include "game/storage/GameResourceMeta.h"
#include "game/storage/LoadingManager.h"
#include "game/storage/LoadingSettings.h"

namespace eng {
class Sprite;
class Texture;
}  // namespace eng

class SaveManager;
class Storage;

// One of the maker's other games in the more-games list.
struct AnotherPublisherGame {
    std::string gameName;                      // shown as the title
    std::string gameLink;                      // store link, opened on tap (http and https only)
    std::string gameDescription;               // shown under the title
    std::shared_ptr<eng::Sprite> gamePicture;  // the game's icon (authored as a sprite path)
};

class DataManager : public eng::Component {
    ENG_COMPONENT(DataManager)
public:
    DataManager();
    ~DataManager() override;

    // ---- static state
    static inline DataManager* Instance = nullptr;  // the live component; null before creation
    static inline int coins = 0;                    // the player's balance (read from the save at start-up)

    // ---- owned by each start-up (replaced by the next one)
    SaveManager* saveInstance() const { return saveInstance_.get(); }
    ::LoadingManager* LoadingManager() const { return loadingManager_.get(); }
    ::Storage* Storage() const { return storage_.get(); }

    // ---- content of the current language (held as read)
    std::vector<TasksDictionary> levelsData;
    std::vector<char32_t> randomLetters;
    std::vector<SubCategories> subCategories;

    // ---- play state
    std::string currentDir;             // the `name` of the category being played
    bool isCategoryCompleted = false;   // the last level of a category was just solved
    bool isSharing = false;             // a share was asked for from the hints popup

    // ---- settings (authored per game; the defaults are the values here)
    // Content and languages. The first language is the default one; there must be at least one.
    std::vector<std::string> Languages;
    bool isContentStoredOnWebServer = false;
    std::string httpStorageUrl = "https://content.example.com/lexipic/";  // placeholder: set per game
    // Saved progress.
    int startCoins = 0;
    bool debugButton = false;
    // Progression.
    int defaultWinReward = 0;
    bool enableLevelLocking = false;
    int unlockedAtStart = 2;
    int unlockStep = 1;
    bool enableSubcategories = false;
    // Board.
    int fullLettersCount = 0;
    int addSecondLineAfterXLetters = 12;
    bool isThirdRowRequired = false;
    bool removeCleaningButtons = false;
    bool rightToLeftWords = false;
    bool disablePictureMoveInWithHand = false;
    std::vector<eng::Color> colors;
    // Level completion and popups.
    bool simplifiedWinPopup = false;
    bool withoutWinPopup = false;
    bool imageDescriptionButton = false;
    bool disableCharacters = false;
    bool disableFireworks = false;
    bool multipleCoinsAdReward = false;
    // Hints.
    int solveTaskCost = 0;
    // Rewarded videos.
    int coinsMultiplayer = 2;
    // Tutorial.
    bool enableEducation = false;
    // Pixelate mode.
    int pixelateFirst = 15;
    int pixelateSecond = 20;
    int pixelateThird = 25;
    int finalImage = 50;
    float animationSpeed = 4.0f;
    int pixelateCost = 0;
    // Scratch mode.
    float penSpeed = 0.2f;
    std::shared_ptr<eng::Texture> pen;  // authored as a picture path
    int erasureCost = 0;
    // Planks mode.
    int gridSize = 5;
    float aimSpeed = 6.0f;
    bool isMovingAimType = false;
    int plankCost = 0;
    // Choose-an-answer mode.
    int firstBet = 50;
    int secondBet = 60;
    int thirdBet = 70;
    int fourthBet = 80;
    bool withoutImage = false;
    bool withoutBets = false;
    bool deductCoinsWhenWrong = false;
    std::shared_ptr<eng::Sprite> backgroundIfWithoutImage;
    // Text-clue mode.
    bool onlyText = false;
    std::shared_ptr<eng::Sprite> backgroundIfOnlyText;
    // Rating and other games.
    bool isRatePopupNeeded = false;
    int afterEeachLevel = 10;
    std::string appUrl = "https://store.example.com/apps/lexipic";  // placeholder: set per game
    // The maker's page opened by the start menu's about button (http or https only; empty: the button
    // stays hidden).
    std::string developerPageUrl;
    bool isMoreGamesEnabled = false;
    std::vector<AnotherPublisherGame> moreGamesItems;
    // Ads, consent and sharing: the record named by the authored field "adsSettings" (a packed
    // resource path, "AdsIapSettings" by default).
    AdsIapSettings adsSettings;
    std::string adsSettingsPath = AdsIapSettings::kDefaultResourcePath;

    void reflect(eng::FieldVisitor& f) override;

    // ---- start-up and readiness
    // The loading screen exists, has finished and has no error.
    bool isDataReady() const;
    // The start-up sequence (see the top of this file). Public for the reload and for tests.
    void Initialize();
    // Restarts the game data: nothing while a start-up is still running (or a reload is already on
    // its way); otherwise loads scene 0 and runs Initialize once it has loaded.
    void Reload();
    // Restarts the current category from its first level and writes the save file.
    void ReloadDirectory();
    // The UI text of the current language, or "Undefined" when the content file has none.
    std::string GetLocalizedValue(ElementType key) const;
    // Loading-step reports, forwarded to the loading screen (ignored when there is none).
    void startLoadingStep(LoadingStepType type);
    void finishLoadingStep(LoadingStepType type, bool success);
    // The save record's ads flag (true when there is no save yet).
    bool IsAdsAllowed() const;
    // The save file's full path (persistent data folder + "saves.json").
    const std::string& saveFilePath() const { return path; }

    // Milliseconds spent in the phases of the last start-up, logged once the data is ready.
    struct StartupTimes {
        double saveMs = 0;      // reading the save file
        double contentMs = 0;   // from asking the storage for the content file to its text arriving
        double parseMs = 0;     // reading the text into the records
        double picturesMs = 0;  // preparing the pictures the menus show
        double totalMs = 0;     // from the start of Initialize to isDataReady
    };
    const StartupTimes& startupTimes() const { return times_; }

    // Opens the main menu's language chooser at first start of a game with several languages. The
    // start menu installs it; while nothing is installed the start-up only logs that it would.
    static inline std::function<void()> OpenLanguagePopup;

    // ---- current task and progression (DataManagerProgress.cpp)
    CurrentTask GetData(const std::string& name);
    CurrentTask GetData();
    std::vector<TaskExample> GetTasksInfo(const std::string& name) const;
    std::vector<std::string> GetUnlockedDirs();
    void UnlockNextLevels(const std::vector<std::string>& opened, const std::vector<TasksDictionary>& sorted);
    void SaveGameState(std::shared_ptr<LevelInfo> info);
    void ResetHintsOnLanguageChange();
    std::shared_ptr<eng::Sprite> getTaskPictureSprite(const std::string& picturePath);
    std::shared_ptr<eng::Sprite> getFlagSprite(const std::string& language);
    std::shared_ptr<eng::Sprite> getSubCategoryIcon(const std::string& name);
    std::vector<GameResourceMeta> getRequiredResources();
    eng::Task prepareCategoryResources(std::string categoryName, std::vector<TaskExample> categoryTasks,
                                       std::function<void()> onSuccess);
    eng::Task prepareNextLevelData(std::shared_ptr<LevelInfo> record);

    // ---- coins (game/rewards/)
    int GetCoinsCount() const { return coins; }
    void SpendCoins(int hint, std::any obj);
    void EarnCoins(int value, bool sound);
    void RewardCoins(int value, bool sound);

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void OnLocalizedDataArrived(std::string text);
    void OnPicturesReady(bool success);
    void loadAdsSettings();

    std::unique_ptr<SaveManager> saveInstance_;
    // SaveGameState on LevelManager::OnDataSave: each start-up replaces the last one's.
    eng::Connection saving_;
    eng::Ref<::LoadingManager> loadingManager_;
    std::unique_ptr<::Storage> storage_;
    std::string path;
    CurrentTask dictionary;
    std::map<ElementType, std::string> localizedText;
    bool reloadPending_ = false;
    std::string loadedAdsSettingsPath_;
    StartupTimes times_;
    double initializeStartedMs_ = 0;
    double stepStartedMs_ = 0;
    bool readyLogged_ = false;
};
