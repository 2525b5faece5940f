/*
 * Moves the authored settings between memory and a field visitor, and answers lookups in the
 * current language's content. reflectSettings hands each field to the visitor by reference, so one
 * list serves both reading and writing. Settings whose stored type differs from the authored one
 * go through a temporary, which is built from the member, offered to the visitor and written back
 * only if it came out changed. useContent replaces the content as a whole, the two getters read
 * from it, and clearContent empties it.
 */
#include "game/data/GameData.h"

#include "engine/core/Fields.h"
#include "engine/core/StaticState.h"
#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"

namespace {

// The more-games list is authored as JSON records whose picture is a sprite path.
nlohmann::json gamesToJson(const std::vector<AnotherPublisherGame>& games) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& g : games) {
        nlohmann::json e = {{"gameName", g.gameName},
                            {"gameLink", g.gameLink},
                            {"gameDescription", g.gameDescription},
                            {"gamePicture", g.gamePicture ? g.gamePicture->name() : std::string()}};
        // The key is left out when there are no translations, which gamesFromJson reads back as an
        // empty map.
        if (!g.localizedDescriptions.empty()) e["localizedDescriptions"] = g.localizedDescriptions;
        out.push_back(std::move(e));
    }
    return out;
}

// Rebuilds the list from JSON, with `current` as the list held so far. A value that is not a list
// leaves `current` in force, while a bad entry inside a list costs only that entry.
std::vector<AnotherPublisherGame> gamesFromJson(const nlohmann::json& j, const std::vector<AnotherPublisherGame>& current) {
    if (!j.is_array()) {
        eng::log::error("DataManager.moreGamesItems: expected a list");
        return current;
    }
    std::vector<AnotherPublisherGame> out;
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        if (!e.is_object()) {
            eng::log::error("DataManager.moreGamesItems[" + std::to_string(i) + "]: expected an object");
            continue;
        }
        AnotherPublisherGame g;
        // A missing key and a value of another type both give an empty string, so a partly filled
        // record still loads.
        auto str = [&](const char* key) {
            auto it = e.find(key);
            return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        g.gameName = str("gameName");
        g.gameLink = str("gameLink");
        g.gameDescription = str("gameDescription");
        if (auto it = e.find("localizedDescriptions"); it != e.end()) {
            if (it->is_object()) {
                // A translation that is not a string is dropped, and Description then falls back
                // to gameDescription for that language.
                for (auto& [language, text] : it->items())
                    if (text.is_string()) g.localizedDescriptions[language] = text.get<std::string>();
            } else {
                eng::log::error("DataManager.moreGamesItems[" + std::to_string(i) + "].localizedDescriptions: expected an object");
            }
        }
        // Sprites are matched by position as well as name: entry 2 reuses the sprite of current[2]
        // only if the names agree, so a reordered list asks the resources again. An empty path
        // leaves the picture null.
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

// The constant exists for its initializer, which registers the reset of both statics during static
// initialization.
const bool kStaticsReset = eng::StaticState::add("GameData", [] {
    GameData::Instance = nullptr;
    GameData::coins = 0;
});

}  // namespace

void GameSettings::reflectSettings(eng::FieldVisitor& f) {
    f.field("Languages", Languages);
    {
        // The map travels as a JSON object, the form in which it is authored.
        nlohmann::json names = nlohmann::json::object();
        for (const auto& [language, name] : languageNames) names[language] = name;
        const nlohmann::json before = names;
        f.field("languageNames", names);
        // An unchanged object leaves the map alone. After a change the map is cleared first, so
        // languages dropped from the object disappear, and a value that is not an object leaves it
        // empty.
        if (names != before) {
            languageNames.clear();
            if (names.is_object()) {
                for (auto& [language, name] : names.items())
                    if (name.is_string()) languageNames[language] = name.get<std::string>();
            } else {
                eng::log::error("DataManager.languageNames: expected an object");
            }
        }
    }
    f.field("isContentStoredOnWebServer", isContentStoredOnWebServer);
    f.field("httpStorageUrl", httpStorageUrl);
    f.field("connectionCheckUrl", connectionCheckUrl);
    f.field("startCoins", startCoins);
    f.field("debugButton", debugButton);
    f.field("cloudSaveFolder", cloudSaveFolder);
    f.field("defaultWinReward", defaultWinReward);
    f.field("enableLevelLocking", enableLevelLocking);
    f.field("unlockedAtStart", unlockedAtStart);
    f.field("unlockStep", unlockStep);
    f.field("unlockForEachFinished", unlockForEachFinished);
    f.field("enableSubcategories", enableSubcategories);
    f.field("fullLettersCount", fullLettersCount);
    f.field("addSecondLineAfterXLetters", addSecondLineAfterXLetters);
    f.field("isThirdRowRequired", isThirdRowRequired);
    f.field("removeCleaningButtons", removeCleaningButtons);
    f.field("tapFieldTakesLetterBack", tapFieldTakesLetterBack);
    f.field("wrongAnswerFeedback", wrongAnswerFeedback);
    f.field("rightToLeftWords", rightToLeftWords);
    f.field("disablePictureMoveInWithHand", disablePictureMoveInWithHand);
    f.field("colors", colors);
    f.field("levelTextColors", levelTextColors);
    f.field("simplifiedWinPopup", simplifiedWinPopup);
    f.field("withoutWinPopup", withoutWinPopup);
    f.field("imageDescriptionButton", imageDescriptionButton);
    f.field("disableCharacters", disableCharacters);
    f.field("disableFireworks", disableFireworks);
    f.field("multipleCoinsAdReward", multipleCoinsAdReward);
    f.field("solveTaskCost", solveTaskCost);
    f.field("revealLetterCost", revealLetterCost);
    f.field("markUnaffordableHints", markUnaffordableHints);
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
        // Sprite::whole is called anew on each visit, so the pointer is remembered to tell whether
        // the visitor put another sprite in its place. If not, `pen` keeps its texture; a null
        // sprite clears it.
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
        // Comparing the JSON before and after means that a visitor which only reads the value out
        // never triggers a rebuild of the list.
        nlohmann::json before = games;
        f.field("moreGamesItems", games);
        if (games != before) moreGamesItems = gamesFromJson(games, moreGamesItems);
    }
    // Only the path is visited here; the adsSettings record itself is not touched by this
    // function.
    f.field("adsSettings", adsSettingsPath);
}

// Uses find rather than operator[], which would insert missing keys and cannot be called on a
// const map.
std::string GameContent::GetLocalizedValue(ElementType key) const {
    auto it = localizedText.find(key);
    return it != localizedText.end() ? it->second : std::string("Undefined");
}

// Returns a copy, so changes to the result do not reach levelsData. The first category with the
// name wins.
std::vector<TaskExample> GameContent::GetTasksInfo(const std::string& name) const {
    for (const auto& c : levelsData)
        if (c.name == name) return c.Levels;
    return {};
}

// Takes `data` by value so its lists can be moved instead of copied. localizedText is cleared
// first because it is filled key by key, and texts of the previous language would otherwise
// survive. If a key occurs twice, the later text wins.
void GameContent::useContent(LocalizationData data) {
    localizedText.clear();
    for (auto& item : data.gameItems) localizedText[item.key] = std::move(item.value);
    levelsData = std::move(data.tasksData);
    randomLetters = std::move(data.randomLetters);
    subCategories = std::move(data.subCategories);
}

// Afterwards GetLocalizedValue answers "Undefined" and GetTasksInfo returns an empty list until
// useContent is called again.
void GameContent::clearContent() {
    levelsData.clear();
    randomLetters.clear();
    subCategories.clear();
    localizedText.clear();
}
