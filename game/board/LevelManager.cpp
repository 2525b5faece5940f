/*
 * Prepares the state of a level, keeps its record up to date during play and moves it on when the
 * level is solved. Awake subscribes to the events first, then Initialize reads the current
 * category's task and fills mode, answer, prices and letters before it raises OnLevelStart. From
 * then on the hint events change infoTosave, and the popup draws its prices from hintsCost. The
 * record is handed out through OnDataSave on pause, quit, destruction and completion. This shared
 * state is static and outlives the component, so each start has to refill it.
 */
#include "game/board/LevelManager.h"

#include <exception>

#include "engine/core/StaticState.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "game/board/AnswerLayout.h"
#include "game/board/BoardModes.h"
#include "game/board/Education.h"
#include "game/board/Shuffle.h"
#include "game/board/UIManager.h"
#include "game/data/GameData.h"
#include "game/save/Progress.h"
#include "game/board/Coins.h"
#include "game/board/HintPopupButtons.h"
#include "game/save/SaveManager.h"

ENG_REGISTER_COMPONENT(LevelManager);

namespace {
// Registers a reset for the static state, which no component's destruction would clear. isPaused
// goes back to true, so letter taps are ignored until something unpauses the board.
const bool kStaticsReset = eng::StaticState::add("LevelManager", [] {
    LevelManager::rightAnswer.clear();
    LevelManager::rightAnswerNoSpaces.clear();
    LevelManager::twoLineRightAnswer.clear();
    LevelManager::imageText.clear();
    LevelManager::imageDescription.clear();
    LevelManager::wrongAnswers.clear();
    LevelManager::completeLvlCoins = 0;
    LevelManager::isPaused = true;
    LevelManager::rightAnswerList.clear();
    LevelManager::fullList.clear();
    LevelManager::type = GameType::Default;
    LevelManager::initialType = GameType::Default;
    LevelManager::withoutBets = false;
    LevelManager::educ.reset();
    LevelManager::ResetPrices();
    HintPopupButtons::needRestart = false;
});
}  // namespace

void LevelManager::ResetPrices() {
    hintsCost = HintPrices::Table{};
    infoTosave.reset();
}

namespace u = eng::unicode;

void LevelManager::awake() {
    // Each subscription lasts for this board visit (dropped when the component goes).
    connect(HintPopupButtons::OnHintPopupClicked, [](HintPopupButtons* p) { ProvideHintsCost(p); });
    // The data's type depends on the hint index; SetLevelState lists what each one expects.
    connect(UIManager::OnHintUsed, [](int hint, std::any data) { SetLevelState(hint, data); });
    connect(UIManager::OnLevelComplete, [] { SetNewGameState(); });
    // A mistake the chance hint forgave is recorded like a removed answer, but nothing is charged.
    connect(BoardModes::mistakeHappend, [](int hint, std::any data) { SetLevelState(hint, data); });
    // The board controller listens for the level start; the board scene creates it first (the same
    // object, listed before this component).
    if (auto* board = eng::World::get().findObjectOfType<UIManager>(true); board && !board->subscribed())
        eng::log::error("The board controller is created after the level state: the level will not be shown");
    // Must stay last: Initialize raises OnLevelStart before it returns, and the handlers above
    // have to be in place by then.
    Initialize();
}

void LevelManager::onDestroy() {
    SaveCurrentGameState();
}

void LevelManager::onApplicationPause(bool) { SaveCurrentGameState(); }
void LevelManager::onApplicationQuit() { SaveCurrentGameState(); }

// Fills the state in an order the steps depend on: the mode decides withoutBets, the record
// supplies the bet, and the answer's letter count is needed for the prices. An exception leaves
// the rest unfilled but is logged rather than passed on.
void LevelManager::Initialize() {
    hintsCost = HintPrices::Table{};
    try {
        GameData* dm = GameData::Instance;
        if (!dm || !Progress::Instance) throw std::runtime_error("no game data");
        CurrentTask task = Progress::Instance->GetData(dm->currentDir);

        twoLineRightAnswer.clear();
        wrongAnswers = task.wrongAnswers;
        initialType = task.gameType;
        // Exactly three wrong answers turn another kind of level into a choice level; initialType
        // keeps the original kind, so the two can differ.
        type = (initialType != GameType::ChoseAnAnswer && wrongAnswers.size() == 3) ? GameType::ChoseAnAnswer
                                                                                      : initialType;
        if (type == GameType::ChoseAnAnswer && !BoardModes::isPlayable(GameType::ChoseAnAnswer)) {
            // Without the choose-an-answer mode the level is played with the letter board.
            BoardModes::warnNotBuilt(GameType::ChoseAnAnswer);
            type = initialType == GameType::ChoseAnAnswer ? GameType::Default : initialType;
            // Both types are made equal here, so the comparison that follows sees no converted
            // level and uses the configured withoutBets.
            initialType = type;
        }
        // A level that became a choice level only through its three wrong answers is played
        // without bets, whatever the settings say.
        withoutBets = (type == GameType::ChoseAnAnswer && initialType != GameType::ChoseAnAnswer) ? true
                                                                                                  : dm->withoutBets;
        infoTosave = task.savedData;
        // Composed first, so a decomposed "a" + U+0302 plays as the one letter "â".
        rightAnswer = u::toLower(u::nfc(task.rightAnswer));

        CalculateIsSecondLineRequired(rightAnswer);
        if (!twoLineRightAnswer.empty()) {
            UIManager* board = eng::World::get().findObjectOfType<UIManager>(true);
            if (!board) throw std::runtime_error("no board controller");
            // Half of the two-line text is the width of one line: 24 characters give 12.
            const int symbolsInLine = static_cast<int>(u::length(twoLineRightAnswer) / 2);
            startTask(board->EditLettersFields(symbolsInLine), "EditLettersFields");
        }

        // Derived from the lower-cased answer above; the letter pool and the price of a revealed
        // letter both count these letters.
        rightAnswerNoSpaces = u::encode(AnswerLayout::LettersOnly(u::decode(rightAnswer), dm->rightToLeftWords));
        if (rightAnswerNoSpaces.empty() && type != GameType::ChoseAnAnswer)
            eng::log::error("Level " + std::to_string(infoTosave ? infoTosave->currentLevel : 0) + " of \"" +
                            task.currentDir + "\" has no answer in the content: it cannot be solved");
        imageText = task.imageText;
        imageDescription = task.imageDescription;
        // Has to come before FillHintPrices, which may replace this reward with the one from a bet
        // already made.
        completeLvlCoins = task.levelCost;

        FillHintPrices();

        // The call also fills rightAnswerList, which keeps the answer's order; only the returned
        // pool is shuffled.
        fullList = CreateListOfLetters(dm->randomLetters);
        Common::Shuffle(fullList);
    } catch (const std::exception& e) {
        eng::log::error(kStartFailed);
        eng::log::info(std::string("Board start-up stopped: ") + e.what());
    }

    educ.reset();
    if (GameData::Instance && GameData::Instance->enableEducation) educ.reset(object()->addComponent<Education>());

    // Raised outside the try block, so subscribers are called after a failed start as well and
    // must cope with a null record.
    OnLevelStart.raise(infoTosave, type);
}

void LevelManager::CalculateIsSecondLineRequired(const std::string& answer) {
    GameData* dm = GameData::Instance;
    const int L = dm ? dm->addSecondLineAfterXLetters : 12;
    twoLineRightAnswer = u::encode(AnswerLayout::TwoLines(u::decode(answer), L));
}

// Returns the letters for the buttons and, as a side effect, rebuilds rightAnswerList from the
// answer and its two-line form. Both strings must therefore be set before the call.
std::vector<char32_t> LevelManager::CreateListOfLetters(const std::vector<char32_t>& rndList) {
    GameData* dm = GameData::Instance;
    const bool rtl = dm && dm->rightToLeftWords;
    const int full = dm ? dm->fullLettersCount : 0;
    const std::u32string answer = u::decode(rightAnswer);
    const std::u32string cells = AnswerLayout::Cells(answer, u::decode(twoLineRightAnswer), rtl);
    rightAnswerList.assign(cells.begin(), cells.end());
    if (rndList.empty() && full > static_cast<int>(u::length(rightAnswerNoSpaces)))
        eng::log::warning("The content has no filler letters: the board shows the answer's letters only");
    return AnswerLayout::LetterPool(u::decode(rightAnswerNoSpaces), rndList, full);
}

void LevelManager::FillHintPrices() {
    GameData* dm = GameData::Instance;
    HintPrices::WordSettings s;
    if (dm) s = {dm->solveTaskCost, dm->pixelateCost, dm->plankCost, dm->erasureCost, dm->revealLetterCost};
    // Order as at every level start: the fixed prices, the bet already made, then the word hints.
    hintsCost[2] = s.solveTaskCost;
    hintsCost[3] = s.pixelateCost;
    hintsCost[4] = s.plankCost;
    hintsCost[5] = s.erasureCost;
    // A saved bet is applied again, so a reopened level gets the same choice prices and reward as
    // when the bet was made.
    if (infoTosave && infoTosave->levelBet != 0) CalculateValuesForHints(infoTosave->levelBet);
    HintPrices::FillWordPrices(hintsCost, s, static_cast<int>(u::length(rightAnswerNoSpaces)));
}

// Sets the choice prices from a bet. When bets are on, the level's reward is replaced too, but the
// bet reaches the record only when hint 9 is reported; without bets it is written to the record
// here.
void LevelManager::CalculateValuesForHints(int value) {
    HintPrices::FillChoicePrices(hintsCost, value);
    if (!withoutBets)
        completeLvlCoins = Common::AddCoins(value, value);
    else if (infoTosave)
        infoTosave->levelBet = value;
}

// Records a reported hint so that it can be restored later. Indices without a case, such as 2 for
// solving, change nothing. The casts throw before the record is touched, so data of the wrong type
// leaves it as it was.
void LevelManager::SetLevelState(int hint, const std::any& data) {
    if (!infoTosave) return;
    LevelInfo& info = *infoTosave;
    try {
        switch (hint) {
            case 0: ++info.lettersOppened; break;
            case 1: info.isLettersRemoved = true; break;
            case 3: ++info.openedPictures; break;
            case 4: info.openedPlanks = std::any_cast<std::vector<int>>(data); break;
            case 5: info.maskPath = std::any_cast<std::string>(data); break;
            case 6: info.disclosedAnswers.push_back(std::any_cast<std::string>(data)); break;
            case 7: {
                // The cast to a const reference reads the list in place instead of copying it out;
                // the data must hold exactly a vector of strings.
                const auto& more = std::any_cast<const std::vector<std::string>&>(data);
                info.disclosedAnswers.insert(info.disclosedAnswers.end(), more.begin(), more.end());
                break;
            }
            case 8: info.chanseUsed = true; break;
            // The bet is taken from the price table, not from the data, so CalculateValuesForHints
            // must have run with it before hint 9 is reported.
            case 9: info.levelBet = hintsCost[9]; break;
            default: break;
        }
    } catch (const std::bad_any_cast&) {
        eng::log::error("Hint " + std::to_string(hint) + " was reported with data of the wrong type");
    }
}

// Pauses the board, replaces the record with one for the next level, pays the reward and saves.
// The pause comes first and holds even when the rest is skipped for lack of a record, game data or
// progress.
void LevelManager::SetNewGameState() {
    isPaused = true;
    GameData* dm = GameData::Instance;
    Progress* progress = Progress::Instance;
    if (!infoTosave || !dm || !progress) return;
    // Kept in a local because the record it comes from is replaced below.
    const int level = infoTosave->currentLevel;
    // A level solved for less than one coin is noted as failed together with its reward, and the
    // list travels on into the next record.
    if (completeLvlCoins < 1) infoTosave->failedLevels.push_back(FailedLevel{level, completeLvlCoins});

    const std::string name = progress->GetData(dm->currentDir).currentDir;
    // Only the category name, the next level's number and the failed levels are passed on; opened
    // letters, planks and the bet of the solved level are not.
    infoTosave = std::make_shared<LevelInfo>(name, level + 1, infoTosave->failedLevels);

    GameData::coins = Common::AddCoins(GameData::coins, completeLvlCoins);
    progress->SetCoins(GameData::coins);
    Common::SetCoinsText();
    // Saving after the swap means that the stored record already names the next level, as does the
    // later save on destruction.
    SaveCurrentGameState();
}

void LevelManager::SaveCurrentGameState() {
    // Nothing to save when the start-up never reached the record (board opened without game data).
    if (!infoTosave) return;
    // The scratch mode's mask saver stays subscribed for the whole visit: a later save must not lose
    // the scratching paid for since the first one.
    OnDataSave.raise(infoTosave);
}

// Prices the first three buttons and leaves the get-coins button alone. A choice level uses slots
// 6 to 8, so button 1 shows hintsCost[7]; until a bet is made those prices are passed as 0.
void LevelManager::ProvideHintsCost(HintPopupButtons* popup) {
    if (!popup) return;
    const bool choice = type == GameType::ChoseAnAnswer;
    const bool betMade = infoTosave && infoTosave->levelBet != 0;
    for (size_t i = 0; i < 3 && i < popup->buttons.size(); ++i) {
        const int price = choice ? (betMade ? hintsCost[i + 6] : 0) : hintsCost[i];
        if (auto* b = popup->buttons[i].get()) Common::SetUpCost(b->object(), price);
    }
}

void LevelManager::TryToEducate(ElementType type, eng::SceneObject* objectTransform) {
    // Without the education component, which Initialize adds only when enabled, the request is
    // dropped, so callers need no check of their own.
    if (Education* e = educ.get()) e->Try(type, objectTransform);
}
