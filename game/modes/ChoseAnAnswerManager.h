// ChoseAnAnswerManager — the choose-an-answer mode: a stake, then four answers of which one pick
// decides the level.
//
// The board adds it to the task picture's object on a choice level and calls OnStart; the letter
// tray (the object tagged "answer") is hidden and the level's clue, when it has one, shows in the
// board's clue area (ImageTextManager). Before the answers are dealt the player stakes kStake coins:
// with at least that many the stake is taken at once; with fewer the bet box waits, its bet button
// playing "wrong" until there are enough. A right pick pays twice the stake; a wrong pick completes
// the level as failed (reward 0, or minus the reward with `deductCoinsWhenWrong`), unless the bought
// chance forgives it. A level played as a choice because its task carries three wrong answers takes
// no stake and pays its own reward; the hint prices follow from that reward.
//
// The mode's hints (sold by the hints popup through BoardModes::setChoiceHint) work on the static
// lists below: `wrongAnswers`, the wrong answers still in play, and `animators`, those of all four
// answers. A forgiven mistake is raised on `mistakeHappend`, which the level state records without
// charging. A resumed level deals its answers again in a new order and hides or marks the ones its
// record names (`disclosedAnswers`, upper case as shown).
//
// Lifetime: one per board visit, destroyed with the board; each start refills the static lists,
// which hold weak handles.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/board/BoardModes.h"
#include "game/data/DataToSave.h"

class ImageTextManager;
class UIManager;

class ChoseAnAnswerManager : public eng::Component {
    ENG_COMPONENT(ChoseAnAnswerManager)
public:
    eng::Ref<eng::SceneObject> textArea;
    eng::CompRef<eng::Text> text;
    std::unique_ptr<eng::SceneObject> answerBoxTemplate;  // "~PREFABS/ChoseAnAnswerBox"
    std::unique_ptr<eng::SceneObject> betBoxTemplate;     // "~PREFABS/BetBox"
    eng::CompRef<eng::Button> rightAnswerButton;
    eng::CompRef<eng::Button> currentSelection;  // the highlighted bet button
    bool freshStart = true;                      // the stake is still to be taken
    eng::Ref<UIManager> uiManager;

    static inline std::vector<eng::CompRef<eng::Button>> wrongAnswers;
    static inline std::vector<eng::CompRef<eng::Animator>> animators;
    static inline eng::Event<int, std::any>& mistakeHappend = BoardModes::mistakeHappend;

    static constexpr int kStake = 20;
    static constexpr const char* kNoAnswerBox = "AnswerBox not founded";

    void reflect(eng::FieldVisitor& f) override;

    // Starts the level: `main` is the board's canvas (parent of the boxes), `data` the level's record.
    void OnStart(eng::SceneObject* main, std::shared_ptr<LevelInfo> data);
    // Waiting task: takes the stake when it is still due and deals the four answers.
    eng::Task HandleBet(eng::SceneObject* main, std::shared_ptr<LevelInfo> data);
    // Waiting task run by an answer's click; `state` is true for the right answer.
    eng::Task AnswerButtonHandler(bool state, eng::Button* button);
    // Waiting task of a wrong pick that ends the level.
    eng::Task HandleWrongAnswer();

    // The bet box while it waits for the stake (nullptr once the stake is taken).
    eng::SceneObject* betBox() const { return betBox_.get(); }
    eng::SceneObject* answerBox() const { return answerBox_.get(); }
    // True while the answers are being dealt (the board takes no input then).
    bool dealing() const { return dealing_; }

protected:
    void awake() override;

private:
    void confirmBet(eng::Ref<eng::SceneObject> main, std::shared_ptr<LevelInfo> data);
    // The bodies of the three waiting tasks; they hold the component by a weak handle.
    static eng::Task dealTask(eng::Ref<ChoseAnAnswerManager> self, eng::Ref<eng::SceneObject> main,
                              std::shared_ptr<LevelInfo> data);
    static eng::Task pickTask(eng::Ref<ChoseAnAnswerManager> self, bool state, eng::CompRef<eng::Button> button);
    static eng::Task wrongAnswerTask(eng::Ref<ChoseAnAnswerManager> self);

    eng::Ref<ImageTextManager> clue_;
    eng::Ref<eng::SceneObject> betBox_;
    eng::Ref<eng::SceneObject> answerBox_;
    bool dealing_ = false;
};

namespace Common {
// Hides one wrong answer of `items`, picked at random (the list is shuffled and its first taken, and
// that one leaves the list); returns its text as shown. Empty when `items` holds none.
std::string RemoveOneWrongAnswer(std::vector<eng::CompRef<eng::Button>>& items);
// Hides two wrong answers of `items`, picked at random (they stay in the list); returns their texts.
std::vector<std::string> RemoveTwoWrongAnswers(std::vector<eng::CompRef<eng::Button>>& items);
// Switches the looping highlight that shows a chance still available ("isLoop") on every answer.
void ChanseToMistake(std::vector<eng::CompRef<eng::Animator>>& animators, bool value);
}  // namespace Common
