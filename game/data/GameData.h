// The game data the layers share, in named pieces: the authored settings, the content of the current
// language, the play state and the coin balance. `GameData` holds all four; the start-up's
// `DataManager` is one (it derives from it) and publishes itself as `GameData::Instance`, so the
// board, the storage and the save reach the data without knowing the start-up that fills it.
//
// Lifetime: `Instance` is set when the game data component is created and cleared when it is
// destroyed; it is null before start-up and in tests that run a screen on its own.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/data/AdsIapSettings.h"
#include "game/data/LocalizationData.h"

namespace eng {
class FieldVisitor;
class Sprite;
class Texture;
}  // namespace eng

// One of the maker's other games in the more-games list.
struct AnotherPublisherGame {
    std::string gameName;                      // shown as the title
    std::string gameLink;                      // store link, opened on tap (http and https only)
    std::string gameDescription;               // shown under the title
    std::shared_ptr<eng::Sprite> gamePicture;  // the game's icon (authored as a sprite path)
    // The description in other languages, by language name ("german"); optional, authored as the
    // object "localizedDescriptions". gameDescription serves every language not listed.
    std::map<std::string, std::string> localizedDescriptions;

    // The description to show in `language`.
    const std::string& Description(const std::string& language) const {
        auto it = localizedDescriptions.find(language);
        return it != localizedDescriptions.end() && !it->second.empty() ? it->second : gameDescription;
    }
};

// The settings a game maker authors on the game data component in scene 0; the defaults are the
// values here.
struct GameSettings {
    // Content and languages. The first language is the default one; there must be at least one.
    std::vector<std::string> Languages;
    // What the language chooser calls each language, by language ("german": "Deutsch"): its name in
    // itself, so that a player finds their own. Authored as an object; a language not listed is
    // called by its content name.
    std::map<std::string, std::string> languageNames;
    bool isContentStoredOnWebServer = false;
    std::string httpStorageUrl = "https://content.example.com/lexipic/";  // placeholder: set per game
    // Asked (HEAD) before the content server to tell "no internet" from "no server": a public address
    // that answers whenever the device is online. Set per game; a loopback one on a machine offline.
    std::string connectionCheckUrl = "https://example.com/";
    // Saved progress.
    int startCoins = 0;
    bool debugButton = false;
    // The desktop cloud copy: a folder the player's own sync tool carries between machines (empty:
    // none; the option --cloud-dir overrides it). Setting one turns the cloud copy on.
    std::string cloudSaveFolder;
    // Progression.
    int defaultWinReward = 0;
    bool enableLevelLocking = false;
    int unlockedAtStart = 2;
    int unlockStep = 1;
    // Off: the next `unlockStep` categories open once every open category is finished. On: every
    // finished category opens `unlockStep` more, the next locked ones of its groups first (with
    // groups on), else the next locked ones in order number.
    bool unlockForEachFinished = false;
    bool enableSubcategories = false;
    // Board.
    int fullLettersCount = 0;
    int addSecondLineAfterXLetters = 12;
    bool isThirdRowRequired = false;
    bool removeCleaningButtons = false;
    // A tap on a filled answer field gives its letter back also while the delete and clear buttons
    // are shown (without them a tap always does).
    bool tapFieldTakesLetterBack = false;
    // A wrong answer in full fields shakes the answer row, flashes it in the error colour and plays
    // "wrong", once per filling (see game/board/WrongAnswerFeedback.h). Off: nothing shows it.
    bool wrongAnswerFeedback = false;
    bool rightToLeftWords = false;
    bool disablePictureMoveInWithHand = false;
    std::vector<eng::Color> colors;
    // Text drawn on the level colour takes the first of these that is readable on it (see
    // game/data/LevelColors.h); empty: every text keeps its authored colour.
    std::vector<eng::Color> levelTextColors;
    // Level completion and popups.
    bool simplifiedWinPopup = false;
    bool withoutWinPopup = false;
    bool imageDescriptionButton = false;
    bool disableCharacters = false;
    bool disableFireworks = false;
    bool multipleCoinsAdReward = false;
    // Hints.
    int solveTaskCost = 0;
    // Above 0: revealing a letter costs this on every level, whatever the answer's length, so the
    // same picture costs the same in every language. 0: the price follows from `solveTaskCost` and
    // the length (see game/board/HintPrices.h).
    int revealLetterCost = 0;
    // The hints popup marks the hints the balance does not cover (the price dimmed, a "not enough
    // coins" line) and offers the coin video while one can be watched. Off: every hint looks alike.
    bool markUnaffordableHints = false;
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

    // Reads and writes every authored field under its authored name.
    void reflectSettings(eng::FieldVisitor& f);

    // A choose-an-answer level without a picture, or a text-clue level with the clue alone: such
    // levels show the category icon where others show a picture.
    // The chooser's name of `language` (see languageNames).
    const std::string& LanguageName(const std::string& language) const {
        auto it = languageNames.find(language);
        return it != languageNames.end() && !it->second.empty() ? it->second : language;
    }

    bool WithoutPictures(GameType type) const {
        return (type == GameType::ChoseAnAnswer && withoutImage) || (type == GameType::ImageText && onlyText);
    }
};

// The content of the current language, held as read from the content file.
struct GameContent {
    std::vector<TasksDictionary> levelsData;
    std::vector<char32_t> randomLetters;
    std::vector<SubCategories> subCategories;
    std::map<ElementType, std::string> localizedText;

    // The UI text of the current language, or "Undefined" when the content file has none.
    std::string GetLocalizedValue(ElementType key) const;
    // The levels of category `name` as authored; empty for an unknown name.
    std::vector<TaskExample> GetTasksInfo(const std::string& name) const;
    // Takes the records of a read content file.
    void useContent(LocalizationData data);
    void clearContent();
};

// What the player is doing, shared between the board and the menus.
struct PlayState {
    std::string currentDir;             // the `name` of the category being played
    bool isCategoryCompleted = false;   // the last level of a category was just solved
    bool isSharing = false;             // a share was asked for from the hints popup
};

class GameData : public GameSettings, public GameContent, public PlayState {
public:
    GameData() = default;
    virtual ~GameData() = default;
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    static inline GameData* Instance = nullptr;  // the live game data; null before start-up
    static inline int coins = 0;                 // the player's balance (read from the save at start-up)

    // Every start-up step completed without error. The start-up overrides it; a bare record is
    // never ready.
    virtual bool isDataReady() const { return false; }
    // Restarts the game data from the start menu (the error popup's Retry). Nothing for a bare record.
    virtual void Reload() {}
};
