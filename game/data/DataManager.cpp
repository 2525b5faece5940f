/*
 * Runs the game's start-up as a chain of callbacks and answers whether its data is ready.
 * Initialize empties the previous content, settles the language, creates the storage, loading
 * screen and save manager, then starts a task for the content text. That text's callback parses it
 * and starts a second task for the menu pictures, whose callback ends the pictures step. The
 * loading screen's flags decide readiness, so a callback must finish the steps it opened on
 * failure as well as on success. Callbacks hold an eng::Ref and look the component up again when
 * they run, since it may be gone by then.
 */
#include "game/data/DataManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Resources.h"
#include "engine/services/Ads.h"
#include "game/board/LevelManager.h"
#include "game/save/SaveManager.h"
#include "game/storage/SelfStorage.h"

ENG_REGISTER_COMPONENT(DataManager);

namespace {

constexpr const char* kSaveFileName = "saves.json";

// Milliseconds since the program was loaded (static initialisation), for the start-up timings.
const auto kProgramStart = std::chrono::steady_clock::now();
// Steady clock, so a change of the system time cannot disturb the differences taken between two
// calls.
double nowMs() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count(); }
// Formats with one decimal for the log: 12.34 gives "12.3".
std::string ms(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The more-games list is authored as JSON records whose picture is a sprite path.
nlohmann::json gamesToJson(const std::vector<AnotherPublisherGame>& games) {
    // Starts as an array because a default json value is null: an empty list must come out as []
    // to pass the is_array check in gamesFromJson. A game without a picture gets an empty string,
    // which reads back as no picture.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& g : games)
        out.push_back({{"gameName", g.gameName},
                       {"gameLink", g.gameLink},
                       {"gameDescription", g.gameDescription},
                       {"gamePicture", g.gamePicture ? g.gamePicture->name() : std::string()}});
    return out;
}

// Turns the authored list back into records. A value that is not a list leaves the current games
// in place, an entry that is not an object is logged and dropped, and a missing or non-string text
// becomes empty.
std::vector<AnotherPublisherGame> gamesFromJson(const nlohmann::json& j, const std::vector<AnotherPublisherGame>& current) {
    if (!j.is_array()) {
        eng::log::error("DataManager.moreGamesItems: expected a list");
        return current;
    }
    std::vector<AnotherPublisherGame> out;
    // The index follows the input, not the output: if entry 0 is dropped, entry 1 is still
    // compared with current[1] although it lands in out[0].
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        if (!e.is_object()) {
            eng::log::error("DataManager.moreGamesItems[" + std::to_string(i) + "]: expected an object");
            continue;
        }
        AnotherPublisherGame g;
        // The type is checked before get, which throws when the value is not a string; one bad
        // text thus costs that text and not the whole list.
        auto str = [&](const char* key) {
            auto it = e.find(key);
            return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        g.gameName = str("gameName");
        g.gameLink = str("gameLink");
        g.gameDescription = str("gameDescription");
        std::string picture = str("gamePicture");
        // Keep the sprite already loaded for an unchanged name (instancing and dumps pass it back).
        if (i < current.size() && current[i].gamePicture && current[i].gamePicture->name() == picture)
            g.gamePicture = current[i].gamePicture;
        else if (!picture.empty())
            g.gamePicture = eng::resources::sprite(picture);
        out.push_back(std::move(g));
    }
    return out;
}

}  // namespace

DataManager::DataManager() = default;
DataManager::~DataManager() = default;

// One visit serves both directions, because the visitor gets each field by reference and may read
// or replace it. The pen and the games list have no directly authored form, so they go through a
// temporary that is written back only if the visitor changed it.
void DataManager::reflect(eng::FieldVisitor& f) {
    eng::Component::reflect(f);
    f.field("Languages", Languages);
    f.field("isContentStoredOnWebServer", isContentStoredOnWebServer);
    f.field("httpStorageUrl", httpStorageUrl);
    f.field("startCoins", startCoins);
    f.field("debugButton", debugButton);
    f.field("defaultWinReward", defaultWinReward);
    f.field("enableLevelLocking", enableLevelLocking);
    f.field("unlockedAtStart", unlockedAtStart);
    f.field("unlockStep", unlockStep);
    f.field("enableSubcategories", enableSubcategories);
    f.field("fullLettersCount", fullLettersCount);
    f.field("addSecondLineAfterXLetters", addSecondLineAfterXLetters);
    f.field("isThirdRowRequired", isThirdRowRequired);
    f.field("removeCleaningButtons", removeCleaningButtons);
    f.field("rightToLeftWords", rightToLeftWords);
    f.field("disablePictureMoveInWithHand", disablePictureMoveInWithHand);
    f.field("colors", colors);
    f.field("simplifiedWinPopup", simplifiedWinPopup);
    f.field("withoutWinPopup", withoutWinPopup);
    f.field("imageDescriptionButton", imageDescriptionButton);
    f.field("disableCharacters", disableCharacters);
    f.field("disableFireworks", disableFireworks);
    f.field("multipleCoinsAdReward", multipleCoinsAdReward);
    f.field("solveTaskCost", solveTaskCost);
    f.field("coinsMultiplayer", coinsMultiplayer);
    f.field("enableEducation", enableEducation);
    f.field("pixelateFirst", pixelateFirst);
    f.field("pixelateSecond", pixelateSecond);
    f.field("pixelateThird", pixelateThird);
    f.field("finalImage", finalImage);
    f.field("animationSpeed", animationSpeed);
    f.field("pixelateCost", pixelateCost);
    f.field("penSpeed", penSpeed);
    {
        // The pen is authored as a picture path; the sprite over it carries the name both ways.
        std::shared_ptr<eng::Sprite> penSprite = pen ? eng::Sprite::whole(pen) : nullptr;
        // Kept to compare pointers after the visit: the pen changes only when the visitor put
        // another sprite in place, and a null sprite clears it.
        std::shared_ptr<eng::Sprite> before = penSprite;
        f.field("pen", penSprite);
        if (penSprite != before) pen = penSprite ? penSprite->texture() : nullptr;
    }
    f.field("erasureCost", erasureCost);
    f.field("gridSize", gridSize);
    f.field("aimSpeed", aimSpeed);
    f.field("isMovingAimType", isMovingAimType);
    f.field("plankCost", plankCost);
    f.field("firstBet", firstBet);
    f.field("secondBet", secondBet);
    f.field("thirdBet", thirdBet);
    f.field("fourthBet", fourthBet);
    f.field("withoutImage", withoutImage);
    f.field("withoutBets", withoutBets);
    f.field("deductCoinsWhenWrong", deductCoinsWhenWrong);
    f.field("backgroundIfWithoutImage", backgroundIfWithoutImage);
    f.field("onlyText", onlyText);
    f.field("backgroundIfOnlyText", backgroundIfOnlyText);
    f.field("isRatePopupNeeded", isRatePopupNeeded);
    f.field("afterEeachLevel", afterEeachLevel);
    f.field("appUrl", appUrl);
    f.field("developerPageUrl", developerPageUrl);
    f.field("isMoreGamesEnabled", isMoreGamesEnabled);
    {
        nlohmann::json games = gamesToJson(moreGamesItems);
        // Compared by content, so a visitor that only reads the list does not cause the records to
        // be rebuilt.
        nlohmann::json before = games;
        f.field("moreGamesItems", games);
        if (games != before) moreGamesItems = gamesFromJson(games, moreGamesItems);
    }
    f.field("adsSettings", adsSettingsPath);
}

void DataManager::awake() {
    if (Instance && Instance != this) {
        // The start menu was loaded again: the first game data stays, with its content and coins.
        eng::World::get().destroy(object());
        return;
    }
    // Set before Initialize, so that code running during the start-up can already reach the
    // component through Instance.
    Instance = this;
    // The flag goes on the root of the object's tree. The component has to outlive scene loads
    // because Reload loads scene 0 and then calls Initialize on this same component.
    if (eng::SceneObject* root = object()->sceneRoot()) root->surviveSceneLoad = true;
    Initialize();
    // Connected here and not in Initialize, which runs again on this component after each reload,
    // while one connection is enough for its whole life.
    eng::Ref<DataManager> self(this);
    connect(LevelManager::OnLevelStart, [self](std::shared_ptr<LevelInfo> record, GameType) {
        if (DataManager* dm = self.get()) dm->startTask(dm->prepareNextLevelData(std::move(record)), "prepareNextLevelData");
    });
}

void DataManager::onDestroy() {
    // A duplicate that awake destroyed also comes through here and must not clear the pointer to
    // the surviving component.
    if (Instance == this) Instance = nullptr;
}

// Reads the ads record once per path. The path is remembered before the read, so a missing or
// damaged record is not tried again at the next start-up unless the path has changed; until then
// the defaults stay.
void DataManager::loadAdsSettings() {
    if (loadedAdsSettingsPath_ == adsSettingsPath) return;
    loadedAdsSettingsPath_ = adsSettingsPath;
    AdsIapSettings settings;
    if (auto j = eng::resources::json(adsSettingsPath)) {
        try {
            eng::JsonReader::read(*j, settings, adsSettingsPath + ".json");
        } catch (const eng::JsonError& e) {
            eng::log::error(std::string("Ads settings not read, the defaults are used: ") + e.what());
            // The reader may have filled some fields before it threw; starting from a new record
            // avoids a mix of authored and default values.
            settings = AdsIapSettings{};
        }
    } else {
        eng::log::warning("No ads settings record \"" + adsSettingsPath + "\" in the packed resources; the defaults are used");
    }
    adsSettings = settings;
}

// May run repeatedly on the same component, so it first resets what the last run left. The order
// matters: the ads record is loaded before the ads service needs its id, the storage exists before
// it is asked for steps, and the loading screen exists before a step is reported. The rest of the
// start-up happens in OnLocalizedDataArrived and OnPicturesReady.
void DataManager::Initialize() {
    initializeStartedMs_ = nowMs();
    times_ = {};
    readyLogged_ = false;
    // 1. Forget the previous start-up.
    if (::LoadingManager* old = loadingManager_.get()) eng::World::get().destroy(old);
    // With the reference empty, isDataReady is false and step reports are dropped until the new
    // screen is stored below.
    loadingManager_.reset();
    levelsData.clear();
    randomLetters.clear();
    subCategories.clear();
    // New texts are merged in by key, so without this a key absent from the new language would
    // still show the old language's text and not "Undefined".
    localizedText = {};
    loadAdsSettings();

    // 2. Languages. The storage reads "language" when it is created, so this comes first.
    if (Languages.empty()) eng::log::error("DataManager.Languages is empty: at least one language is needed; english is used");
    if (eng::Prefs::getInt("lang_chosen", 0) != 0 && !Languages.empty()) {
        // A language this game does not offer (dropped by an update, or a damaged preferences file)
        // names no content file: every start-up would fail. It is chosen again as at first start.
        const std::string stored = eng::Prefs::getString("language", "english");
        if (std::find(Languages.begin(), Languages.end(), stored) == Languages.end()) {
            eng::log::error("The stored language \"" + stored + "\" is not one this game offers; it is chosen again");
            // Leads into the next condition. For example, a stored "french" with Languages
            // {english, german} is replaced by "english", and the flag stays 0 so that the player
            // is asked again.
            eng::Prefs::setInt("lang_chosen", 0);
        }
    }
    if (eng::Prefs::getInt("lang_chosen", 0) == 0) {
        eng::Prefs::setString("language", Languages.empty() ? std::string("english") : Languages.front());
        // With a single language there is nothing to choose. With several the flag stays 0, which
        // is what makes OnPicturesReady open the chooser.
        if (Languages.size() == 1) eng::Prefs::setInt("lang_chosen", 1);
    }

    // 3. Storage.
    if (isContentStoredOnWebServer)
        eng::log::error("Content on a web server (" + httpStorageUrl +
                        ") is not available in this build; the content packed with the game is used");
    storage_ = std::make_unique<SelfStorage>();

    // 4-5. The loading screen with its steps.
    std::vector<LoadingStepType> steps = {LoadingStepType::saves, LoadingStepType::pictures,
                                          LoadingStepType::localized_data, LoadingStepType::game_data};
    // The storage's own steps come after the four common ones, and the data is not ready until
    // they are complete too.
    for (LoadingStepType t : storage_->GetLoadingSteps()) steps.push_back(t);
    ::LoadingManager* lm = object()->addComponent<::LoadingManager>();
    loadingManager_.reset(lm);
    lm->Initialize(steps, eng::Prefs::getString("language", "english"));

    // 6-7. The save file and the coins.
    path = eng::files::join(eng::files::persistentDataPath(), kSaveFileName);
    // Creating the SaveManager is what gets timed as reading the save.
    double saveStarted = nowMs();
    saveInstance_ = std::make_unique<SaveManager>(path);
    times_.saveMs = nowMs() - saveStarted;
    coins = saveInstance_->GetCoins();

    // 8. The ads service (it keeps its first initialisation across reloads).
    if (!eng::Advertisement::isInitialized()) eng::Advertisement::Initialize(adsSettings.videoAdsAndroidId);

    // 9. Level-state saves reach the save file.
    eng::Ref<DataManager> self(this);
    saving_ = LevelManager::OnDataSave.subscribe([self](std::shared_ptr<LevelInfo> record) {
        if (DataManager* dm = self.get()) dm->SaveGameState(std::move(record));
    });

    // 10. The player's consent choice.
    adsSettings.nonpersonalizedAds = eng::Prefs::getInt("gdpr", 0) == 1;

    // 11. The content file.
    startLoadingStep(LoadingStepType::localized_data);
    // Set before the task starts, because the callback subtracts it and could run as soon as the
    // task does.
    stepStartedMs_ = nowMs();
    startTask(storage_->prepareLocalizedData([self](std::string text) {
                  if (DataManager* dm = self.get()) dm->OnLocalizedDataArrived(std::move(text));
              }),
              "prepareLocalizedData");
}

// Second stage of the start-up, called with the content text. An empty text means that the content
// could not be delivered; game_data is then failed as well, since there is nothing to parse.
void DataManager::OnLocalizedDataArrived(std::string text) {
    times_.contentMs = nowMs() - stepStartedMs_;
    startLoadingStep(LoadingStepType::game_data);
    if (text.empty()) {
        finishLoadingStep(LoadingStepType::localized_data, false);
        finishLoadingStep(LoadingStepType::game_data, false);
        return;
    }
    finishLoadingStep(LoadingStepType::localized_data, true);

    std::string fileName = storage_ ? storage_->contentFileName() : std::string("content file");
    double parseStarted = nowMs();
    try {
        // Read into a local record first: if the reader throws, the members keep the empty state
        // Initialize gave them and no half-read content is left behind.
        LocalizationData data = readLocalizationData(text, fileName);
        // If a key occurs twice in the content file, the later text wins.
        for (auto& item : data.gameItems) localizedText[item.key] = std::move(item.value);
        levelsData = std::move(data.tasksData);
        randomLetters = std::move(data.randomLetters);
        subCategories = std::move(data.subCategories);
    } catch (const std::exception& e) {
        eng::log::error(std::string("Game data not loaded: ") + e.what());
        finishLoadingStep(LoadingStepType::game_data, false);
        return;
    }
    times_.parseMs = nowMs() - parseStarted;
    finishLoadingStep(LoadingStepType::game_data, true);

    // The pictures can be listed only now, because getRequiredResources walks the categories and
    // groups that were just parsed.
    startLoadingStep(LoadingStepType::pictures);
    stepStartedMs_ = nowMs();
    std::vector<GameResourceMeta> required;
    // An exception must not escape with the pictures step still loading: the screen would then be
    // neither loaded nor failed, and Reload does nothing in that state.
    try {
        required = getRequiredResources();
    } catch (const std::exception& e) {
        eng::log::error(std::string("The pictures of the menus could not be listed: ") + e.what());
        finishLoadingStep(LoadingStepType::pictures, false);
        return;
    }
    eng::Ref<DataManager> self(this);
    startTask(storage_->prepareGameResources(std::move(required),
                                             [self](bool ok) {
                                                 if (DataManager* dm = self.get()) dm->OnPicturesReady(ok);
                                             }),
              "prepareGameResources");
}

// Last stage of the chain. The language chooser waits for it because the flags are among the
// pictures prepared here, and it is skipped when they failed or a language is already chosen.
void DataManager::OnPicturesReady(bool success) {
    times_.picturesMs = nowMs() - stepStartedMs_;
    finishLoadingStep(LoadingStepType::pictures, success);
    if (!success || eng::Prefs::getInt("lang_chosen", 0) != 0) return;
    if (OpenLanguagePopup)
        OpenLanguagePopup();
    else
        eng::log::info("No language chosen yet: the language chooser would open now");
}

// Polls each frame until the data is ready, then logs once per start-up. Polling is used because
// steps can also be completed outside the callbacks here. The two totals differ in origin: if
// Initialize began 400 ms after program start and the data is ready at 3000 ms, the log gives 3000
// and a start-up of 2600.
void DataManager::update() {
    if (readyLogged_ || !isDataReady()) return;
    readyLogged_ = true;
    double now = nowMs();
    times_.totalMs = now - initializeStartedMs_;
    eng::log::info("Game data ready " + ms(now) + " ms after program start (start-up " + ms(times_.totalMs) +
                   " ms: save " + ms(times_.saveMs) + " ms, content file " + ms(times_.contentMs) + " ms, parsing " +
                   ms(times_.parseMs) + " ms, pictures " + ms(times_.picturesMs) + " ms)");
}

bool DataManager::isDataReady() const {
    const ::LoadingManager* lm = loadingManager_.get();
    return lm && lm->isLoaded && !lm->isError;
}

// Goes ahead when the last start-up finished, when it failed, or when there is no loading screen.
// The pending flag covers the time until scene 0 has loaded, during which the old screen still
// reports its finished state and would let a second call through.
void DataManager::Reload() {
    if (reloadPending_) return;
    if (const ::LoadingManager* lm = loadingManager_.get(); lm && !lm->isLoaded && !lm->isError) return;
    reloadPending_ = true;
    eng::Ref<DataManager> self(this);
    eng::scenes::loadAsync(0, [self] {
        if (DataManager* dm = self.get()) {
            // Cleared before Initialize, so that a start-up that fails can be retried.
            dm->reloadPending_ = false;
            dm->Initialize();
        }
    });
}

// Works on the category that GetData was last called for. LevelManager is told even when there is
// no save yet; the same level-1 record then replaces the category's state in the save.
void DataManager::ReloadDirectory() {
    auto record = std::make_shared<LevelInfo>(currentDir, 1);
    LevelManager::ResetDirectory(record);
    if (!saveInstance_) return;
    saveInstance_->SetDirectoryState(record);
    saveInstance_->Save(path);
}

std::string DataManager::GetLocalizedValue(ElementType key) const {
    auto it = localizedText.find(key);
    return it != localizedText.end() ? it->second : std::string("Undefined");
}

void DataManager::startLoadingStep(LoadingStepType type) {
    // The type needs the leading :: because the member function LoadingManager() hides its name
    // inside this class.
    if (::LoadingManager* lm = loadingManager_.get()) lm->changeLoadingStepState(type, LoadingState::loading);
}

void DataManager::finishLoadingStep(LoadingStepType type, bool success) {
    if (::LoadingManager* lm = loadingManager_.get())
        lm->changeLoadingStepState(type, success ? LoadingState::complete : LoadingState::failed);
}

bool DataManager::IsAdsAllowed() const { return saveInstance_ ? saveInstance_->GetAds() : true; }
