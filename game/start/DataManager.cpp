/*
 * Runs the game's start-up and keeps its results alive across scene loads. The first component to
 * wake publishes itself and its parts, then `Initialize` sets up language, storage, loading
 * screen, save file and ads in that order. The rest arrives through callbacks: the content text
 * goes to `OnLocalizedDataArrived`, which parses it and asks for the menu pictures, and
 * `OnPicturesReady` ends the chain. Each start-up has its own number in `startup_`, and callbacks
 * that carry another number are dropped. `Reload` loads the start menu and runs `Initialize` again
 * on the same object.
 */
#include "game/start/DataManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/app/Options.h"
#include "engine/core/StaticState.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Resources.h"
#include "engine/services/Ads.h"
#include "game/board/LevelManager.h"
#include "game/common/Notice.h"
#include "game/save/SaveManager.h"
#include "game/storage/BuildUrl.h"
#include "game/storage/RemoteStorage.h"
#include "game/storage/SelfStorage.h"

ENG_REGISTER_COMPONENT(DataManager);

namespace {
// The game data's pieces are published by the live component; the reset forgets them with it.
const bool kStaticsReset = eng::StaticState::add("DataManager", [] {
    DataManager::Instance = nullptr;
    DataManager::OpenLanguagePopup = nullptr;
});
}  // namespace

namespace {

constexpr const char* kSaveFileName = "saves.json";

// Returns an empty string for an accepted address and the complaint otherwise, as declareOption's
// check expects. The scheme is compared in lower case, and BuildUrl must accept the value too.
std::string httpAddressProblem(const std::string& value) {
    const bool http = value.starts_with("http://") || value.starts_with("https://");
    return http && Common::BuildUrl({value}) ? std::string() : std::string("takes an http:// or https:// address");
}
// For one run, content from a server instead of the authored setting (a game maker trying a server).
[[maybe_unused]] const bool kContentServerOptionDeclared = eng::app::declareOption(
    {"content-server", "URL", "take the content from the content server at URL (made by lexipic-content export-server)",
     httpAddressProblem});
[[maybe_unused]] const bool kConnectionCheckOptionDeclared = eng::app::declareOption(
    {"connection-check", "URL", "ask URL instead of the authored address whether the internet is reachable",
     httpAddressProblem});

// Milliseconds since the program was loaded (static initialisation), for the start-up timings.
const auto kProgramStart = std::chrono::steady_clock::now();
double nowMs() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count(); }
std::string ms(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

// Defaulted here, where SaveManager and the storage classes are complete types, as destroying the
// unique_ptr members requires.
DataManager::DataManager() = default;
DataManager::~DataManager() = default;

void DataManager::reflect(eng::FieldVisitor& f) {
    eng::Component::reflect(f);
    reflectSettings(f);
}

void DataManager::awake() {
    if (Instance && Instance != this) {
        // The start menu was loaded again: the first game data stays, with its content and coins.
        // The copy's object goes at the end of the frame; deactivated now, its children (the
        // copy's music source among them) never wake and never play that frame.
        object()->setActive(false);
        eng::World::get().destroy(object());
        return;
    }
    // Published before Initialize runs, so code called during the start-up can already reach the
    // game data through these pointers. SaveManager's one-argument constructor, used there, takes
    // its settings from GameData::Instance.
    Instance = this;
    GameData::Instance = this;
    Progress::Instance = &progress_;
    ContentPictures::Instance = &pictures_;
    if (eng::SceneObject* root = object()->sceneRoot()) root->surviveSceneLoad = true;
    Initialize();
    eng::Ref<DataManager> self(this);
    connect(LevelManager::OnLevelStart, [self](std::shared_ptr<LevelInfo> record, GameType) {
        // The handler holds a Ref and looks the component up at each level start, so an event that
        // comes after its destruction does nothing.
        if (DataManager* dm = self.get()) dm->startTask(dm->prepareNextLevelData(std::move(record)), "prepareNextLevelData");
    });
}

void DataManager::onDestroy() {
    // A second copy discarded in `awake` also comes through here. Without this check its end would
    // clear the pointers that belong to the surviving component.
    if (Instance != this) return;
    Instance = nullptr;
    GameData::Instance = nullptr;
    Progress::Instance = nullptr;
    ContentPictures::Instance = nullptr;
}

void DataManager::loadAdsSettings() {
    // The settings are read once per path, so a reload keeps what is in memory. The path is noted
    // before the read, which means a missing or unreadable record is reported once and not tried
    // again until the path changes.
    if (loadedAdsSettingsPath_ == adsSettingsPath) return;
    loadedAdsSettingsPath_ = adsSettingsPath;
    AdsIapSettings settings;
    if (auto j = eng::resources::json(adsSettingsPath)) {
        try {
            eng::JsonReader::read(*j, settings, adsSettingsPath + ".json");
        } catch (const eng::JsonError& e) {
            eng::log::error(std::string("Ads settings not read, the defaults are used: ") + e.what());
            // The reader may have filled some fields before it threw; starting from a new object
            // keeps half-read values out of adsSettings.
            settings = AdsIapSettings{};
        }
    } else {
        eng::log::warning("No ads settings record \"" + adsSettingsPath + "\" in the packed resources; the defaults are used");
    }
    adsSettings = settings;
}

void DataManager::Initialize() {
    initializeStartedMs_ = nowMs();
    times_ = {};
    // 1. Forget the previous start-up.
    if (::LoadingManager* old = loadingManager_.get()) eng::World::get().destroy(old);
    // Cleared at once, so isDataReady answers false until the new loading screen has finished, and
    // no step can be reported to the old one.
    loadingManager_.reset();
    clearContent();
    loadAdsSettings();

    // 2. Languages. The storage reads "language" when it is created, so this comes first.
    if (Languages.empty()) eng::log::error("DataManager.Languages is empty: at least one language is needed; english is used");
    if (eng::Prefs::getInt("lang_chosen", 0) != 0 && !Languages.empty()) {
        // A language this game does not offer (dropped by an update, or a damaged preferences file)
        // names no content file: every start-up would fail. It is chosen again as at first start.
        const std::string stored = eng::Prefs::getString("language", "english");
        if (std::find(Languages.begin(), Languages.end(), stored) == Languages.end()) {
            eng::log::error("The stored language \"" + stored + "\" is not one this game offers; it is chosen again");
            // Clearing the flag leads into the next block, which replaces the stored language with
            // the first one offered. With the languages english and german, a stored french
            // becomes english.
            eng::Prefs::setInt("lang_chosen", 0);
        }
    }
    if (eng::Prefs::getInt("lang_chosen", 0) == 0) {
        eng::Prefs::setString("language", Languages.empty() ? std::string("english") : Languages.front());
        // With a single language there is nothing to choose, so it counts as chosen and
        // OnPicturesReady does not open the chooser.
        if (Languages.size() == 1) eng::Prefs::setInt("lang_chosen", 1);
    }

    // 3. Storage. Whatever the previous start-up still has running reports to it, not to this one.
    const unsigned startup = ++startup_;
    eng::Ref<DataManager> self(this);
    // The options are applied at every start-up, so a reload in the same run stays on the server
    // named on the command line. They overwrite the component's own fields.
    if (auto url = eng::app::option("content-server")) {
        isContentStoredOnWebServer = true;
        httpStorageUrl = *url;
    }
    if (auto url = eng::app::option("connection-check")) connectionCheckUrl = *url;
    if (isContentStoredOnWebServer) {
        auto remote = std::make_unique<RemoteStorage>(httpStorageUrl, connectionCheckUrl);
        remote->setStepReport([self, startup](LoadingStepType type, LoadingState state) {
            DataManager* dm = self.get();
            // A report from an earlier start-up carries an older number. After a reload raises
            // startup_ from 1 to 2, a late step from download 1 stops here and cannot mark a step
            // of the new loading screen.
            if (!dm || dm->startup_ != startup) return;
            if (state == LoadingState::loading)
                dm->startLoadingStep(type);
            else
                dm->finishLoadingStep(type, state == LoadingState::complete);
        });
        eng::log::info("Content from the content server " + httpStorageUrl);
        storage_ = std::move(remote);
    } else {
        storage_ = std::make_unique<SelfStorage>();
    }
    storage_->setOwner(this);

    // 4-5. The loading screen with its steps.
    std::vector<LoadingStepType> steps = {LoadingStepType::saves, LoadingStepType::pictures,
                                          LoadingStepType::localized_data, LoadingStepType::game_data};
    // The storage adds its own steps to the common ones, so it has to exist before the loading
    // screen is set up.
    for (LoadingStepType t : storage_->GetLoadingSteps()) steps.push_back(t);
    ::LoadingManager* lm = object()->addComponent<::LoadingManager>();
    loadingManager_.reset(lm);
    lm->Initialize(steps, eng::Prefs::getString("language", "english"));
    pictures_.use(storage_.get(), loadingManager_);

    // 6-7. The save file and the coins.
    path = eng::files::join(eng::files::persistentDataPath(), kSaveFileName);
    double saveStarted = nowMs();
    startLoadingStep(LoadingStepType::saves);
    // Reading happens inside the constructor. The step is then marked complete even for a damaged
    // file, because SaveManager starts a new record in that case; the player hears of it in
    // logReady.
    saveInstance_ = std::make_unique<SaveManager>(path);
    finishLoadingStep(LoadingStepType::saves, true);
    // The assignment above destroyed the previous SaveManager, so progress_ must be pointed at the
    // new one before anything saves through it.
    progress_.useSave(saveInstance_.get(), path);
    times_.saveMs = nowMs() - saveStarted;
    coins = saveInstance_->GetCoins();

    // 8. The ads service (it keeps its first initialisation across reloads).
    if (!eng::Advertisement::isInitialized()) eng::Advertisement::initialize(adsSettings.videoAdsAndroidId);

    // 9. Level-state saves reach the save file.
    saving_ = LevelManager::OnDataSave.subscribe([self](std::shared_ptr<LevelInfo> record) {
        // The level state is written to the save file first and the cloud sync follows, so the
        // sync does not run ahead of the local record.
        if (DataManager* dm = self.get()) {
            dm->SaveGameState(std::move(record));
            dm->SyncWithCloud();
        }
    });
    useCloudBackend();

    // 10. The player's consent choice.
    adsSettings.nonpersonalizedAds = eng::Prefs::getInt("gdpr", 0) == 1;
    // A stored "gdpr" of 1 means nonpersonalized ads; a missing value reads as 0 and leaves them
    // personalized. The service takes the opposite sense, hence the negation.
    eng::Advertisement::setPersonalizedAds(!adsSettings.nonpersonalizedAds);

    // Started before the content is requested. It waits on its own for the loading screen to
    // finish, whichever step comes last.
    startTask(announceReady(self, startup), "DataManager.announceReady");

    // 11. The content file.
    startLoadingStep(LoadingStepType::localized_data);
    stepStartedMs_ = nowMs();
    startTask(storage_->prepareLocalizedData([self, startup](std::string text) {
                  DataManager* dm = self.get();
                  if (dm && dm->startup_ == startup) dm->OnLocalizedDataArrived(std::move(text));
              }),
              "prepareLocalizedData");
}

void DataManager::OnLocalizedDataArrived(std::string text) {
    times_.contentMs = nowMs() - stepStartedMs_;
    startLoadingStep(LoadingStepType::game_data);
    // An empty text is how a failed fetch shows here. Both steps are marked failed, since parsing
    // cannot follow, and the pictures are not requested.
    if (text.empty()) {
        finishLoadingStep(LoadingStepType::localized_data, false);
        finishLoadingStep(LoadingStepType::game_data, false);
        return;
    }
    finishLoadingStep(LoadingStepType::localized_data, true);

    std::string fileName = storage_ ? storage_->contentFileName() : std::string("content file");
    double parseStarted = nowMs();
    try {
        // A text that cannot be read throws before useContent is called, so the content stays as
        // empty as clearContent left it in Initialize.
        useContent(readLocalizationData(text, fileName, ContentLimits::forBoard(addSecondLineAfterXLetters)));
    } catch (const std::exception& e) {
        eng::log::error(std::string("Game data not loaded: ") + e.what());
        finishLoadingStep(LoadingStepType::game_data, false);
        return;
    }
    times_.parseMs = nowMs() - parseStarted;
    finishLoadingStep(LoadingStepType::game_data, true);

    startLoadingStep(LoadingStepType::pictures);
    stepStartedMs_ = nowMs();
    std::vector<GameResourceMeta> required;
    try {
        required = getRequiredResources();
    } catch (const std::exception& e) {
        eng::log::error(std::string("The pictures of the menus could not be listed: ") + e.what());
        finishLoadingStep(LoadingStepType::pictures, false);
        return;
    }
    eng::Ref<DataManager> self(this);
    // The callers have already checked the number, so startup_ is still that of the start-up this
    // content belongs to, and the picture callback can be tied to it.
    const unsigned startup = startup_;
    startTask(storage_->prepareGameResources(std::move(required),
                                             [self, startup](bool ok) {
                                                 DataManager* dm = self.get();
                                                 if (dm && dm->startup_ == startup) dm->OnPicturesReady(ok);
                                             }),
              "prepareGameResources");
}

void DataManager::OnPicturesReady(bool success) {
    times_.picturesMs = nowMs() - stepStartedMs_;
    finishLoadingStep(LoadingStepType::pictures, success);
    if (success) SyncWithCloud();
    // The language question waits for a successful start-up, as the chooser appears over a loaded
    // menu. After a failure nothing opens, and the flag stays 0 for the next attempt.
    if (!success || eng::Prefs::getInt("lang_chosen", 0) != 0) return;
    if (OpenLanguagePopup)
        OpenLanguagePopup();
    else
        eng::log::info("No language chosen yet: the language chooser would open now");
}

eng::Task DataManager::announceReady(eng::Ref<DataManager> self, unsigned startup) {
    // The wait also ends when the component is gone or a newer start-up has begun; otherwise a
    // failed start-up would leave this task waiting after a reload. The check is repeated below
    // because the wait's end does not tell which of the cases occurred.
    co_await eng::WaitUntil([self, startup] {
        const DataManager* dm = self.get();
        return !dm || dm->startup_ != startup || dm->isDataReady();
    });
    if (DataManager* dm = self.get(); dm && dm->startup_ == startup) dm->logReady();
}

void DataManager::logReady() {
    double now = nowMs();
    // The two times differ after a reload: a start-up that begins 60000 ms into the run and takes
    // 800 ms logs 60800 ms after program start and 800 ms for itself.
    times_.totalMs = now - initializeStartedMs_;
    eng::log::info("Game data ready " + ms(now) + " ms after program start (start-up " + ms(times_.totalMs) +
                   " ms: save " + ms(times_.saveMs) + " ms, content file " + ms(times_.contentMs) + " ms, parsing " +
                   ms(times_.parseMs) + " ms, pictures " + ms(times_.picturesMs) + " ms)");
    // Told once the menu is up, over it: the save file's own start-over was logged when it was read.
    if (saveInstance_ && saveInstance_->startedOver()) {
        // A content pack without these texts still tells the player, in English.
        auto text = [this](ElementType key, const char* english) {
            auto it = localizedText.find(key);
            return it != localizedText.end() && !it->second.empty() ? it->second : std::string(english);
        };
        const std::string& copy = saveInstance_->damagedCopy();
        std::string message = text(ElementType::save_started_over, "Your saved progress could not be read, so the game starts afresh.");
        if (!copy.empty()) {
            std::string kept = text(ElementType::damaged_copy_kept, "The damaged file was kept as {0}.");
            // The three characters of the placeholder are replaced by the path of the copy. A
            // translation without the placeholder is shown as it is.
            if (size_t at = kept.find("{0}"); at != std::string::npos) kept.replace(at, 3, copy);
            message += "\n" + kept;
        }
        Common::Notice(message, text(ElementType::confirm, "OK"));
    }
}

bool DataManager::isDataReady() const {
    const ::LoadingManager* lm = loadingManager_.get();
    // A start-up that has ended in an error is not ready even when isLoaded is set, and neither is
    // one whose loading screen does not exist yet.
    return lm && lm->isLoaded && !lm->isError;
}

void DataManager::Reload() {
    if (reloadPending_) return;
    // A running start-up is left to finish, while one that ended in an error may be started again.
    // Together with reloadPending_ this makes repeated presses start one reload.
    if (const ::LoadingManager* lm = loadingManager_.get(); lm && !lm->isLoaded && !lm->isError) return;
    reloadPending_ = true;
    eng::Ref<DataManager> self(this);
    // Initialize waits for the menu scene to be loaded. The flag is cleared just before it, so a
    // later reload is possible even if this start-up fails.
    eng::scenes::loadAsync(0, [self] {
        if (DataManager* dm = self.get()) {
            dm->reloadPending_ = false;
            dm->Initialize();
        }
    });
}

void DataManager::ReloadDirectory() {
    // The category starts over from a new record at level 1. The same object goes to LevelManager
    // and then to the save, so both work from one state.
    auto record = std::make_shared<LevelInfo>(currentDir, 1);
    LevelManager::ResetDirectory(record);
    progress_.SaveGameState(record);
}

void DataManager::startLoadingStep(LoadingStepType type) {
    // Reports made while there is no loading screen are dropped, so callers need no check of their
    // own.
    if (::LoadingManager* lm = loadingManager_.get()) lm->changeLoadingStepState(type, LoadingState::loading);
}

void DataManager::finishLoadingStep(LoadingStepType type, bool success) {
    if (::LoadingManager* lm = loadingManager_.get())
        lm->changeLoadingStepState(type, success ? LoadingState::complete : LoadingState::failed);
}
