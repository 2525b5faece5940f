// UIManager — the board controller of the game board (scene 1).
//
// When the level state announces a level (LevelManager::OnLevelStart) it shows the task picture,
// the category's name with the level's place in it in the header ("Animals 3/25"), the level colour, starts the mode's manager, creates one letter button per
// letter of the pool and one answer field per answer cell, lets the letters appear one after
// another, restores the hints already bought for this level and releases the board for input.
// It wires the board's fixed buttons (delete, clear, hints, menu), adds the debug reset button over
// the picture frame when `debugButton` is on (BoardModes::debugButton wires it), owns the two
// static events of the board and checks the answer every frame.
//
// A full answer that is wrong shows itself once per filling when `wrongAnswerFeedback` is on (see
// WrongAnswerFeedback.h); with `tapFieldTakesLetterBack` a tap on a filled field gives its letter
// back while the delete and clear buttons are shown too.
//
// On a desktop keyboard a typed letter taps the first available letter button showing it and
// Backspace works as the delete button (both only while the board accepts input).
//
// Lifetime: a component of the board scene, destroyed with it, and its subscriptions with it; the
// static colour and flags outlive it until the next board start resets them.
#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/board/LetterOps.h"
#include "game/data/LocalizationData.h"
#include "game/data/DataToSave.h"

struct HintPopupButtons;

class UIManager : public eng::Component {
    ENG_COMPONENT(UIManager)
public:
    // --- authored references
    eng::CompRef<eng::Image> taskImage;
    eng::CompRef<eng::Text> taskLevel;
    eng::Ref<eng::SceneObject> border;
    eng::Ref<eng::SceneObject> main;
    eng::Ref<eng::SceneObject> lettersBoard;
    eng::Ref<eng::SceneObject> lettersFields;
    eng::CompRef<eng::Button> letterDeleteButton;
    eng::CompRef<eng::Button> letterClearButton;
    eng::CompRef<eng::Button> menuButton;
    eng::CompRef<eng::Button> hintsButton;
    eng::Ref<eng::SceneObject> hintsPopup;
    eng::Ref<eng::SceneObject> menuPopup;
    eng::Ref<eng::SceneObject> winPopup;

    // --- static board state
    static inline eng::Color levelColor = eng::Color::white();
    static inline bool levelCompleted = false;
    // A hint was paid for and applied (hint index, its data).
    static inline eng::Event<int, std::any> OnHintUsed;
    // The level is completed.
    static inline eng::Event<> OnLevelComplete;

    static constexpr const char* kNoReference = "There is no reference to ";
    static constexpr const char* kWiringFailed =
        "You should start the game from 'StartMenu' scene. Or some references are broken";

    void reflect(eng::FieldVisitor& f) override;

    void SubscribeForEvents();
    void SpawnTask(std::shared_ptr<LevelInfo> data, GameType type);
    void InitializeGameType(std::shared_ptr<LevelInfo> data, GameType type);
    LetterList CreateLetterList(const std::vector<char32_t>& arr);
    LetterFieldList CreateLetterFields(const std::vector<char32_t>& arr);
    // Lays the answer fields out in two rows of `symbolsInLine` cells (a waiting task).
    eng::Task EditLettersFields(int symbolsInLine);
    eng::Task SpawnLetters(LetterList letters, std::shared_ptr<LevelInfo> data);
    void ClearAll();

    // The answer check (every frame) and the level's end.
    void CheckForRightAnswer();
    eng::Task LevelCompleted(float seconds);
    void CheckForSharing();

    // Hints popup wiring and purchases.
    void AddButtonsListeneres(HintPopupButtons* popup);
    void UseHint(int index);
    static void HintEvent(int hint, std::any obj);

    const LetterList& letters() const { return letterList; }
    const LetterFieldList& fields() const { return letterFieldsList; }
    // True once SubscribeForEvents has put SpawnTask on LevelManager::OnLevelStart.
    bool subscribed() const { return subscribed_; }

protected:
    void awake() override;
    void update() override;

private:
    void handleKeyboard();
    // After a check that found the fields wrong: the feedback, once per filling of every field.
    void showWrongAnswer();

    std::unique_ptr<eng::SceneObject> letterTemplate;
    std::unique_ptr<eng::SceneObject> letterFieldTemplate;
    LetterList letterList;
    LetterFieldList letterFieldsList;
    std::string currentAnswer;

    bool subscribed_ = false;
    bool wrongShown_ = false;  // this filling of the fields was already shown to be wrong
};
