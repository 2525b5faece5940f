// LevelManager — the level-state holder of the game board.
//
// When the board opens it turns the category's next level (Progress::GetData) into the state
// the rest of the board reads: the lower-cased answer and its letter-only form, the two-line
// layout of a long answer, the answer cells, the shuffled letter pool, the mode played and the ten
// hint prices; then it raises OnLevelStart. During play it records the hints used into the
// category's progress record and hands that record to the savers (OnDataSave) at every save point:
// application pause and resume, quit, leaving the board (destruction) and level completion.
//
// The state is static (one level is played at a time) and outlives the component until the next
// board start overwrites it; the level-complete popups read it after completion.
//
// Creation order: the board controller (UIManager) must subscribe to OnLevelStart before this
// component's start-up raises it. The board scene places UIManager's object before this one's, and
// the start-up also looks the controller up and lets it subscribe first if it was not created yet.
#pragma once
#include <any>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/data/LocalizationData.h"
#include "game/board/HintPrices.h"
#include "game/data/DataToSave.h"

struct HintPopupButtons;
class Education;

class LevelManager : public eng::Component {
    ENG_COMPONENT(LevelManager)
public:
    // --- the level state
    static inline std::string rightAnswer;          // lower-cased, words separated by single spaces
    static inline std::string rightAnswerNoSpaces;  // what the fields must spell (reversed right-to-left)
    static inline std::string twoLineRightAnswer;   // first row + second row, or empty for one line
    static inline std::string imageText;
    static inline std::string imageDescription;
    static inline std::vector<std::string> wrongAnswers;
    static inline int completeLvlCoins = 0;  // paid at completion; 0 or less marks a failed level
    // Blocks letter taps and the answer check while letters appear, a popup is open, during
    // sharing and after completion.
    static inline bool isPaused = true;
    static inline std::vector<char32_t> rightAnswerList;  // answer cells still to reveal, spacers included
    static inline std::vector<char32_t> fullList;         // letter buttons in board order
    static inline GameType type = GameType::Default;         // the mode played
    static inline GameType initialType = GameType::Default;  // the task's own mode
    static inline bool withoutBets = false;
    // The tutorial pointers of this board (game/board/Education.h); empty with `enableEducation` off.
    static inline eng::Ref<Education> educ;

    // Raised once per board start with (the progress record, the mode played).
    static inline eng::Event<std::shared_ptr<LevelInfo>, GameType> OnLevelStart;
    // Raised by SaveCurrentGameState with the progress record.
    static inline eng::Event<std::shared_ptr<LevelInfo>> OnDataSave;

    static constexpr const char* kStartFailed =
        "Start the game from 'StartMenu' scene. Or some references are broken";

    // --- operations
    void Initialize();
    // Fills twoLineRightAnswer from a lower-cased answer.
    static void CalculateIsSecondLineRequired(const std::string& answer);
    // Fills rightAnswerList and returns the letter pool, not shuffled yet.
    static std::vector<char32_t> CreateListOfLetters(const std::vector<char32_t>& rndList);
    // Records a hint in the progress record (hint index 0–9; others and 2 change nothing).
    static void SetLevelState(int hint, const std::any& data);
    // Ends the level: pays completeLvlCoins, advances the record to the next level and saves.
    static void SetNewGameState();
    // Raises OnDataSave with the progress record.
    static void SaveCurrentGameState();
    static std::shared_ptr<LevelInfo> GetCurrentState() { return infoTosave; }
    static const HintPrices::Table& GetCostValues() { return hintsCost; }
    static void ResetDirectory(std::shared_ptr<LevelInfo> data) { infoTosave = std::move(data); }
    // Fills the bet-derived prices (6–9) from v; with bets, the level then pays 2 × v.
    static void CalculateValuesForHints(int value);
    // Writes the three prices of the hints popup.
    static void ProvideHintsCost(HintPopupButtons* popup);
    // Asks the tutorial pointers (when present) to explain the text key at an object: the one way
    // every part of the game requests a pointer, for any key and any object on the board or its
    // popups. Nothing happens without pointers, for a null object, or for a pointer already shown.
    static void TryToEducate(ElementType type, eng::SceneObject* objectTransform);

    // Forgets the level's prices and progress record (part of the start-up reset of static state).
    static void ResetPrices();
    // Test and tool access to the price table.
    static HintPrices::Table& mutableCostValues() { return hintsCost; }

protected:
    void awake() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

private:
    static void FillHintPrices();

    static inline HintPrices::Table hintsCost{};
    static inline std::shared_ptr<LevelInfo> infoTosave;
};
