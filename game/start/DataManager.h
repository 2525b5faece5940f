// DataManager — the central game-data component of the start menu (scene 0), and the start-up.
//
// It exists once and survives every scene change (a second copy in a reloaded start menu destroys
// its own object while it is created). It is the game data (`GameData`: the settings authored on the
// component in scene0.json over the defaults there, the content of the current language, the play
// state and the coin count) and builds the pieces the layers below reach on their own: the save file
// with the progress over it (`Progress`), the storage that delivers content with the pictures
// (`ContentPictures`) and the loading screen that reports start-up. It publishes itself and them as
// `GameData::Instance`, `Progress::Instance` and `ContentPictures::Instance`; the menus above reach
// it through `DataManager::Instance`.
//
// Start-up (`Initialize`, at creation and after every completed `Reload`), each step reported to the
// loading screen: settle the language preferences; choose the storage (the content server's when
// `isContentStoredOnWebServer` is on, or for one run with --content-server URL); build the loading screen with
// the steps saves, pictures, localized_data, game_data (and the storage's own); read the save file
// and the coins (a save file that held no record is told to the player in a notice once the data
// is ready); initialise the ads service and hand it the player's consent choice (the preference
// "gdpr"); ask the storage for the content file. When the text
// arrives it is read into the UI texts, categories, groups and filler letters, and then the pictures
// the menus show are prepared. `isDataReady()` turns true when every step completed; a failed step
// shows the error popup with Retry (`Reload`) and Close.
//
// The progression and picture operations forward to their pieces; the picture preparation tasks are
// in DataManagerProgress.cpp, the coin operations forward to game/board/Coins.h.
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
#include "game/board/Coins.h"
#include "game/data/CurrentTask.h"
#include "game/data/DataToSave.h"
#include "game/data/GameData.h"
#include "game/save/Progress.h"
#include "game/storage/ContentPictures.h"
#include "game/storage/GameResourceMeta.h"
#include "game/storage/LoadingManager.h"
#include "game/storage/LoadingSettings.h"

namespace eng {
class Sprite;
class Texture;
}  // namespace eng

class SaveManager;
class Storage;

class DataManager : public eng::Component, public GameData {
    ENG_COMPONENT(DataManager)
public:
    DataManager();
    ~DataManager() override;

    // ---- static state
    static inline DataManager* Instance = nullptr;  // the live component; null before creation
    // `coins` (the balance) and the settings, content and play state are GameData's.

    // ---- owned by each start-up (replaced by the next one)
    SaveManager* saveInstance() const { return saveInstance_.get(); }
    ::Progress& progress() { return progress_; }
    ::LoadingManager* LoadingManager() const { return loadingManager_.get(); }
    ::Storage* Storage() const { return storage_.get(); }

    void reflect(eng::FieldVisitor& f) override;

    // ---- start-up and readiness
    // The loading screen exists, has finished and has no error.
    bool isDataReady() const override;
    // The start-up sequence (see the top of this file). Public for the reload and for tests.
    void Initialize();
    // Restarts the game data: nothing while a start-up is still running (or a reload is already on
    // its way); otherwise loads scene 0 and runs Initialize once it has loaded.
    void Reload() override;
    // Restarts the current category from its first level and writes the save file.
    void ReloadDirectory();
    // Loading-step reports, forwarded to the loading screen (ignored when there is none).
    void startLoadingStep(LoadingStepType type);
    void finishLoadingStep(LoadingStepType type, bool success);
    // The save record's ads flag (true when there is no save yet).
    bool IsAdsAllowed() const { return progress_.IsAdsAllowed(); }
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

    // ---- current task and progression (the progress piece, game/save/Progress.h)
    CurrentTask GetData(const std::string& name) { return progress_.GetData(name); }
    CurrentTask GetData() { return progress_.GetData(); }
    std::vector<std::string> GetUnlockedDirs() { return progress_.GetUnlockedDirs(); }
    void UnlockNextLevels(const std::vector<std::string>& opened, const std::vector<TasksDictionary>& sorted) {
        progress_.UnlockNextLevels(opened, sorted);
    }
    void SaveGameState(std::shared_ptr<LevelInfo> info) { progress_.SaveGameState(std::move(info)); }
    void ResetHintsOnLanguageChange() { progress_.ResetHintsOnLanguageChange(); }
    // ---- pictures (the pictures piece, game/storage/ContentPictures.h) and their preparation
    // (DataManagerProgress.cpp)
    std::shared_ptr<eng::Sprite> getTaskPictureSprite(const std::string& picturePath) {
        return pictures_.getTaskPictureSprite(picturePath);
    }
    std::shared_ptr<eng::Sprite> getFlagSprite(const std::string& language) { return pictures_.getFlagSprite(language); }
    std::shared_ptr<eng::Sprite> getSubCategoryIcon(const std::string& name) { return pictures_.getSubCategoryIcon(name); }
    std::vector<GameResourceMeta> getRequiredResources();
    eng::Task prepareCategoryResources(std::string categoryName, std::vector<TaskExample> categoryTasks,
                                       std::function<void()> onSuccess);
    // Retries every 5 seconds while the pictures cannot be had, until they can or another level starts.
    eng::Task prepareNextLevelData(std::shared_ptr<LevelInfo> record);

    // ---- the cloud copy of the progress (DataManagerCloud.cpp)
    // It is on when `adsSettings.googlePlaySaves` is, or when a cloud-save folder is set (the option
    // --cloud-dir, else the setting `cloudSaveFolder`); a folder installs the folder backend
    // (eng::FolderCloudSave) as the cloud-save service. The copy is fetched when the start-up has
    // finished and after every save of a level state: a copy that is not ahead makes the local record
    // win (the save file is written and the copy replaced by it); one that is ahead is offered in the
    // "SavePopup". A copy that cannot be read is logged and ignored: no popup, nothing replaced.
    bool IsCloudSaveOn() const;
    std::string CloudSaveFolder() const;
    // Signs in when needed and fetches the copy; nothing when the cloud copy is off.
    void SyncWithCloud();
    // The service's fetched copy: the local record wins, or the choice popup opens.
    void CheckIsPopupNeeded(const std::string& text);
    // Opens the choice popup for the copy (one at a time) under the main canvas.
    void GpPopup(const std::string& text);
    // Takes the copy's coins, ads flag and category records (local categories it lacks stay), writes
    // the save file and reloads the game data.
    void SaveFromGP(const DataToSave& record);
    // The service's sign-in state changed (the cloud button listens).
    static inline eng::Event<bool> OnCloudSignInChanged;

    // ---- coins (game/board/Coins.h)
    int GetCoinsCount() const { return coins; }
    void SpendCoins(int hint, std::any) { Common::SpendCoins(hint); }
    void EarnCoins(int value, bool sound) { Common::EarnCoins(value, sound); }
    void RewardCoins(int value, bool sound) { Common::RewardCoins(value, sound); }

protected:
    void awake() override;
    void onDestroy() override;

private:
    void OnLocalizedDataArrived(std::string text);
    void OnPicturesReady(bool success);
    void loadAdsSettings();
    // Waits for start-up `startup` to be ready (in the frame's task phase, so in the frame the
    // loading screen turns loaded, beside the menus' own waits) and logs its timings once.
    static eng::Task announceReady(eng::Ref<DataManager> self, unsigned startup);
    void logReady();
    eng::Task nextLevelData(std::shared_ptr<LevelInfo> record, unsigned preparation);
    void useCloudBackend();
    void uploadLocalRecord();

    std::unique_ptr<SaveManager> saveInstance_;
    // SaveGameState on LevelManager::OnDataSave: each start-up replaces the last one's.
    eng::Connection saving_;
    eng::Ref<::LoadingManager> loadingManager_;
    std::unique_ptr<::Storage> storage_;
    std::string path;
    Progress progress_{*this};
    ContentPictures pictures_;
    bool reloadPending_ = false;
    std::string loadedAdsSettingsPath_;
    StartupTimes times_;
    double initializeStartedMs_ = 0;
    double stepStartedMs_ = 0;
    // Counts start-ups: a callback of an earlier one (a download still running after Retry) is ignored.
    unsigned startup_ = 0;
    // Counts next-level preparations: a retrying one gives up once a newer level started.
    unsigned nextLevelPreparation_ = 0;
};
