/*
 * Runs a level that is answered by picking one of several words. OnStart hides the letter board
 * and either goes through the bet box and confirmBet or deals directly; dealTask then fills the
 * answer slots one after another, and pickTask judges the tap. The static lists wrongAnswers and
 * animators, filled while dealing, are what the hints registered at the end work on.
 * LevelManager::isPaused is the lock between these steps: it is up while answers are dealt and
 * from the moment a pick is accepted. The awake step has to come before OnStart, which needs its
 * templates and lookups.
 */
#include "game/modes/ChoseAnAnswerManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "game/board/BoardSound.h"
#include "game/board/Coins.h"
#include "game/board/HintPopupButtons.h"
#include "game/board/LevelManager.h"
#include "game/board/Shuffle.h"
#include "game/board/UIManager.h"
#include "game/common/Common.h"
#include "game/data/GameData.h"
#include "game/modes/ChoseAnAnswerBox.h"
#include "game/modes/ImageTextManager.h"

ENG_REGISTER_COMPONENT(ChoseAnAnswerManager);

namespace {

// Both lists are static and so outlive the component that filled them; this hands their clearing
// to the engine's static state reset.
const bool kStaticsReset = eng::StaticState::add("ChoseAnAnswerManager", [] {
    ChoseAnAnswerManager::wrongAnswers.clear();
    ChoseAnAnswerManager::animators.clear();
});

eng::Animator* animatorOf(eng::Button* b) { return b ? b->getComponent<eng::Animator>() : nullptr; }

void setFlag(eng::Button* b, const char* flag) {
    if (eng::Animator* a = animatorOf(b)) a->setBool(flag, true);
}

// Gives the word as the player sees it, after displayUpper. Hints and mistakes report this
// spelling, and dealTask compares the disclosed answers with it, so a lower-case entry would match
// only where displayUpper leaves the word unchanged.
std::string labelOf(eng::Button* b) {
    eng::Text* t = b ? b->object()->getComponentInChildren<eng::Text>(true) : nullptr;
    return t ? t->text : std::string();
}

// A hidden or already-wrong answer takes no more taps: a pick there would end the level on an answer
// the player was shown to be wrong.
void retire(eng::Button* b) {
    if (b) b->interactable = false;
}

// Empty references are dropped before a hint chooses, so that the choice falls on a button that
// still exists.
void dropDead(std::vector<eng::CompRef<eng::Button>>& items) {
    std::erase_if(items, [](const eng::CompRef<eng::Button>& b) { return !b; });
}

template <class T>
eng::CompRef<T> refTo(T* c) {
    eng::CompRef<T> r;
    r.set(c);
    return r;
}

// The boxes belong to the board, under the popups the canvas holds after it (hints, menu, win):
// they go right after the canvas child that holds the task picture.
eng::SceneObject* placeOnBoard(const std::unique_ptr<eng::SceneObject>& tpl, eng::SceneObject* main, const UIManager* board) {
    eng::SceneObject* obj = eng::instantiate(*tpl, main);
    // Sibling order counts only among children of one parent, so the loop climbs from the picture
    // to its ancestor directly under main. Without such an ancestor the box stays where
    // instantiate put it.
    eng::SceneObject* boardPart = board && board->taskImage ? board->taskImage->object() : nullptr;
    while (boardPart && boardPart->parent() != main) boardPart = boardPart->parent();
    if (boardPart) obj->setSiblingIndex(boardPart->siblingIndex() + 1);
    return obj;
}

// True while the chance to be wrong is active and no answer has been disclosed. A single disclosed
// entry ends it, and the next wrong pick then ends the level.
bool chanceUnused(const LevelInfo& info) { return info.chanseUsed && info.disclosedAnswers.empty(); }

}  // namespace

void ChoseAnAnswerManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("textArea", textArea);
    f.field("text", text);
    f.field("rightAnswerButton", rightAnswerButton);
    f.field("currentSelection", currentSelection);
    f.field("freshStart", freshStart);
}

void ChoseAnAnswerManager::awake() {
    eng::World& world = eng::World::get();
    clue_.reset(world.findObjectOfType<ImageTextManager>(true));
    uiManager.reset(world.findObjectOfType<UIManager>(true));
    // Dealing only appends to these lists, so entries of an earlier level must go first or the
    // hints would draw from them.
    wrongAnswers.clear();
    animators.clear();
    if (ImageTextManager* clue = clue_.get()) {
        textArea = clue->textArea;
        text = clue->text;
    }
    answerBoxTemplate = Common::LoadTemplate("ChoseAnAnswerBox");
    betBoxTemplate = Common::LoadTemplate("BetBox");
    const GameData* dm = GameData::Instance;
    if (dm && dm->withoutImage)
        if (ImageTextManager* clue = clue_.get()) clue->Enlarge();
}

void ChoseAnAnswerManager::OnStart(eng::SceneObject* main, std::shared_ptr<LevelInfo> data) {
    if (!data) return;
    if (eng::SceneObject* letters = eng::World::get().findWithTag("answer"))
        letters->setActive(false);
    else
        eng::log::warning(kNoAnswerBox);

    if (!LevelManager::imageText.empty())
        if (ImageTextManager* clue = clue_.get()) clue->ShowClue(LevelManager::imageText);

    // The confirm click may come many frames later, so the callback holds Refs and asks whether
    // the manager still exists before using it.
    eng::Ref<eng::SceneObject> mainRef(main);
    // A stake is asked for only when none is recorded in levelBet and bets are on; otherwise the
    // answers are dealt straight away.
    if (data->levelBet == 0 && !LevelManager::withoutBets) {
        BetBox* box = nullptr;
        if (betBoxTemplate && main) {
            eng::SceneObject* obj = placeOnBoard(betBoxTemplate, main, uiManager.get());
            betBox_.reset(obj);
            box = obj->getComponent<BetBox>();
        }
        if (!box) eng::log::error("The template \"BetBox\" is missing or has no BetBox: the stake is taken without asking, and with too few coins the answers never come");
        // The stake is fixed; what the bet box shows is that stake and what a right pick pays.
        LevelManager::CalculateValuesForHints(kStake);
        // Each pass moves the selection on, so the last bet button found ends up selected.
        // Starting from no selection, two buttons give ChangeColor on the first, then on the first
        // again and on the second. The selection matters because confirmBet does nothing while a
        // box is up without one.
        for (size_t i = 0; box && i < box->buttons.size(); ++i) {
            eng::Button* b = box->button(i);
            if (!b) continue;
            if (eng::Button* previous = currentSelection.get()) Common::ChangeColor(previous);
            currentSelection.set(b);
            Common::ChangeColor(b);
            BoardSound::Play("delete", 0.2f);
        }
        if (box) box->ShowStake(LevelManager::GetCostValues()[9], LevelManager::completeLvlCoins);
        // With fewer coins than the stake the box stays up and every click tries confirmBet again,
        // so coins gained meanwhile count. With enough coins, or with no box or confirm button to
        // wait for, the bet is confirmed at once.
        if (box && box->betBut && GameData::coins < kStake) {
            eng::Ref<ChoseAnAnswerManager> self(this);
            connect(box->betBut->onClick, [self, mainRef, data] {
                if (ChoseAnAnswerManager* m = self.get()) m->confirmBet(mainRef, data);
            });
        } else {
            confirmBet(mainRef, data);
        }
        // The board takes input while the bet box waits; dealing holds it until the answers are in.
        if (!dealing_) LevelManager::isPaused = false;
        return;
    }

    // No stake is taken on this path, so the flag is cleared to keep dealTask from sending hint
    // event 9.
    freshStart = false;
    if (LevelManager::withoutBets) {
        LevelManager::CalculateValuesForHints(LevelManager::completeLvlCoins);
        HintPopupButtons::needRestart = true;
    }
    startTask(HandleBet(main, data), "HandleBet");
}

// The coin test comes first, so a refusal leaves the box and the selection as they were for
// another click. The selection is required only when there is a box, which lets a level with a
// missing template go on.
void ChoseAnAnswerManager::confirmBet(eng::Ref<eng::SceneObject> main, std::shared_ptr<LevelInfo> data) {
    if (!Common::EnoughCoinsForHint(9)) return;
    if (betBox_) {
        if (!currentSelection) return;
        // Hidden at once: with enough coins the box goes in the frame it came in, before it is drawn.
        betBox_->setActive(false);
        eng::World::get().destroy(betBox_.get());
        betBox_.reset();
    }
    UIManager* board = uiManager.get();
    LevelManager::TryToEducate(ElementType::education_hints,
                               board && board->hintsButton ? board->hintsButton->object() : nullptr);
    startTask(HandleBet(main.get(), std::move(data)), "HandleBet");
    HintPopupButtons::needRestart = true;
    BoardSound::Play("coins");
}

// The tasks get the component as a Ref instead of relying on this, because a coroutine can resume
// after its component is gone and must be able to notice.
eng::Task ChoseAnAnswerManager::HandleBet(eng::SceneObject* main, std::shared_ptr<LevelInfo> data) {
    return dealTask(eng::Ref<ChoseAnAnswerManager>(this), eng::Ref<eng::SceneObject>(main), std::move(data));
}
eng::Task ChoseAnAnswerManager::AnswerButtonHandler(bool state, eng::Button* button) {
    return pickTask(eng::Ref<ChoseAnAnswerManager>(this), state, refTo(button));
}
eng::Task ChoseAnAnswerManager::HandleWrongAnswer() { return wrongAnswerTask(eng::Ref<ChoseAnAnswerManager>(this)); }

eng::Task ChoseAnAnswerManager::dealTask(eng::Ref<ChoseAnAnswerManager> self, eng::Ref<eng::SceneObject> main,
                                         std::shared_ptr<LevelInfo> data) {
    ChoseAnAnswerManager* m = self.get();
    if (!m || !data) co_return;
    // From here until the last slot is filled isPaused stays up, and pickTask returns at once
    // while it is, so an answer already visible cannot be picked during the deal.
    m->dealing_ = true;
    LevelManager::isPaused = true;
    // Index 9 is the one confirmBet checked the coins for. The flag is cleared before the event
    // goes out, so one component sends it once at most.
    if (m->freshStart) {
        m->freshStart = false;
        UIManager::HintEvent(9, {});
    }

    ChoseAnAnswerBox* box = nullptr;
    if (m->answerBoxTemplate && main) {
        eng::SceneObject* obj = placeOnBoard(m->answerBoxTemplate, main.get(), m->uiManager.get());
        m->answerBox_.reset(obj);
        box = obj->getComponent<ChoseAnAnswerBox>();
    }
    if (!box) {
        eng::log::error("The template \"ChoseAnAnswerBox\" is missing or has no ChoseAnAnswerBox: no answers to pick");
        // The release at the end of the deal is not reached from here, so both flags are lowered
        // now or the board would stay paused.
        m->dealing_ = false;
        LevelManager::isPaused = false;
        co_return;
    }
    if (LevelManager::wrongAnswers.size() != 3)
        eng::log::warning("A choice level has " + std::to_string(LevelManager::wrongAnswers.size()) +
                          " wrong answers instead of 3");

    // Which word is right is kept beside it, so a wrong answer spelled like the right one (a content
    // slip the validator reports) cannot take the right one's place.
    std::vector<std::pair<std::string, bool>> words;
    for (const std::string& w : LevelManager::wrongAnswers) words.emplace_back(w, false);
    words.emplace_back(LevelManager::rightAnswer, true);
    Common::Shuffle(words);
    if (words.size() > box->buttons.size())
        eng::log::error("The answer box has " + std::to_string(box->buttons.size()) + " slots for " +
                        std::to_string(words.size()) + " answers");

    // Copied before the first wait, because data is shared: an answer disclosed during the deal
    // must not change how the later slots are treated.
    const std::vector<std::string> disclosed = data->disclosedAnswers;
    // Stops at whichever runs out first. Three wrong answers and the right one fill four slots;
    // with only two words the last two slots stay inactive as authored.
    for (size_t i = 0; i < box->buttons.size() && !words.empty(); ++i) {
        eng::CompRef<eng::Button> button = refTo(box->button(i));
        ChoseAnAnswerManager::animators.push_back(refTo(box->animator(i)));
        const std::string word = words.front().first;
        const bool right = words.front().second;
        words.erase(words.begin());
        if (eng::Text* label = box->buttons[i].get()) label->text = eng::unicode::displayUpper(word);
        if (eng::Button* b = button.get()) {
            if (right) {
                m->rightAnswerButton = button;
            } else {
                ChoseAnAnswerManager::wrongAnswers.push_back(button);
            }
            // The callback carries the flag dealt with the word, so a pick is judged by its slot
            // and never by comparing texts.
            m->connect(b->onClick, [self, right, button] {
                if (ChoseAnAnswerManager* mm = self.get()) mm->startTask(mm->AnswerButtonHandler(right, button.get()), "Pick");
            });
        }

        // The engine's generator, seeded or not, times the deal; reseeding it from the clock here
        // would end a seeded run's reproducibility.
        co_await eng::WaitSeconds(eng::Random::range(0.1f, 0.45f));
        // The component may have been destroyed during the wait, so the pointer is fetched again
        // before it is used.
        m = self.get();
        if (!m) co_return;

        eng::Button* b = button.get();
        if (!b) continue;
        b->object()->setActive(true);
        if (disclosed.empty()) continue;
        const std::string shown = labelOf(b);
        // With the chance used only the first disclosed answer counts; otherwise all of them do.
        // For CAT and DOG disclosed, the first case retires CAT alone with WrongOnStart, the
        // second retires both with WrongHide.
        const bool forgiven = data->chanseUsed;
        const bool match = forgiven ? shown == disclosed.front()
                                    : std::find(disclosed.begin(), disclosed.end(), shown) != disclosed.end();
        // The right slot is exempt even if its text matches, since a wrong answer may be spelled
        // the same and retiring both would leave nothing right to pick.
        if (!match || right) continue;
        setFlag(b, forgiven ? "WrongOnStart" : "WrongHide");
        retire(b);
        // The hints pick among the answers still in play.
        std::erase_if(ChoseAnAnswerManager::wrongAnswers, [b](const eng::CompRef<eng::Button>& w) { return w.get() == b; });
    }

    // Done after the loop, when the animators of all dealt slots are listed; earlier, the later
    // slots would miss the flag.
    if (chanceUnused(*data)) Common::ChanseToMistake(ChoseAnAnswerManager::animators, true);
    m->dealing_ = false;
    LevelManager::isPaused = false;
}

eng::Task ChoseAnAnswerManager::pickTask(eng::Ref<ChoseAnAnswerManager> self, bool state,
                                         eng::CompRef<eng::Button> button) {
    // The first accepted tap raises the lock and further taps return here. Only a forgiven wrong
    // pick lowers it again in this task; a pick that ends the level leaves it up.
    if (LevelManager::isPaused) co_return;
    LevelManager::isPaused = true;
    BoardSound::Play("blup");
    std::shared_ptr<LevelInfo> info = LevelManager::GetCurrentState();
    ChoseAnAnswerManager* m = self.get();
    if (!m || !info) co_return;

    if (!state) {
        setFlag(button.get(), "ClickedFalse");
        if (chanceUnused(*info)) {
            Common::ChanseToMistake(ChoseAnAnswerManager::animators, false);
            retire(button.get());
            // Taken off the hints' list, so a later removal hint is not spent on an answer already
            // shown to be wrong.
            std::erase_if(ChoseAnAnswerManager::wrongAnswers,
                          [&button](const eng::CompRef<eng::Button>& w) { return w.get() == button.get(); });
            // Reported under index 6, the same index as the hint that removes one wrong answer,
            // with the shown word as its value.
            ChoseAnAnswerManager::mistakeHappend.raise(6, std::any(labelOf(button.get())));
            // Released before the wait, so the player can pick again at once; the second of delay
            // concerns only the sound.
            LevelManager::isPaused = false;
            co_await eng::WaitSeconds(1);
            BoardSound::Play("error", 0.8f);
        } else {
            m->startTask(m->HandleWrongAnswer(), "HandleWrongAnswer");
        }
        co_return;
    }

    if (chanceUnused(*info)) {
        // The unused chance's price comes back with the reward.
        LevelManager::completeLvlCoins = Common::AddCoins(LevelManager::completeLvlCoins, LevelManager::GetCostValues()[8]);
        Common::ChanseToMistake(ChoseAnAnswerManager::animators, false);
    }
    // Started after any refund has been added, so the completion task finds the final reward
    // whenever it reads it.
    if (UIManager* board = m->uiManager.get()) board->startTask(board->LevelCompleted(2.0f), "LevelCompleted");
    setFlag(button.get(), "ClickedRight");
    co_await eng::WaitSeconds(1);
    BoardSound::Play("trill", 0.8f);
}

eng::Task ChoseAnAnswerManager::wrongAnswerTask(eng::Ref<ChoseAnAnswerManager> self) {
    ChoseAnAnswerManager* m = self.get();
    if (!m) co_return;
    const GameData* dm = GameData::Instance;
    // The level is completed after a wrong pick too, only with another reward: 100 coins become
    // minus 100 when wrong answers cost coins, and 0 otherwise. The negation is done in long long,
    // where no int value can overflow.
    LevelManager::completeLvlCoins =
        (dm && dm->deductCoinsWhenWrong) ? Common::AddCoins(0, -static_cast<long long>(LevelManager::completeLvlCoins)) : 0;
    if (UIManager* board = m->uiManager.get()) board->startTask(board->LevelCompleted(2.0f), "LevelCompleted");
    co_await eng::WaitSeconds(1);
    BoardSound::Play("error", 0.8f);
    // The right answer is revealed about 1.2 seconds after the wrong pick, just behind the error
    // sound.
    co_await eng::WaitSeconds(0.2);
    m = self.get();
    if (m) setFlag(m->rightAnswerButton.get(), "Right");
}

namespace Common {

// Shuffles the caller's own list and takes its front, so the choice is random and the button
// cannot be drawn again. An empty list gives an empty string and no sound.
std::string RemoveOneWrongAnswer(std::vector<eng::CompRef<eng::Button>>& items) {
    dropDead(items);
    if (items.empty()) return {};
    Shuffle(items);
    eng::Button* b = items.front().get();
    const std::string shown = labelOf(b);
    setFlag(b, "WrongHide");
    retire(b);
    items.erase(items.begin());
    BoardSound::Play("delete");
    return shown;
}

std::vector<std::string> RemoveTwoWrongAnswers(std::vector<eng::CompRef<eng::Button>>& items) {
    dropDead(items);
    Shuffle(items);
    std::vector<std::string> shown;
    // Hides two at most: a single entry gives one word, and an empty list gives an empty result
    // without a sound.
    for (size_t i = 0; i < 2 && i < items.size(); ++i) {
        eng::Button* b = items[i].get();
        shown.push_back(labelOf(b));
        setFlag(b, "WrongHide");
        retire(b);
    }
    if (!shown.empty()) BoardSound::Play("delete");
    return shown;
}

// Slots without an animator are listed as empty references, so each entry is tested.
void ChanseToMistake(std::vector<eng::CompRef<eng::Animator>>& list, bool value) {
    for (auto& a : list)
        if (eng::Animator* anim = a.get()) anim->setBool("isLoop", value);
}

}  // namespace Common

namespace {
// The constant exists for the side effect of its initialiser, which hooks this mode into
// BoardModes.
const bool kRegistered = [] {
    BoardModes::setStarter(GameType::ChoseAnAnswer, [](UIManager& board, std::shared_ptr<LevelInfo> data) {
        // The mode sits on the picture's object, or on the board's own when there is no picture.
        // OnStart follows addComponent directly, so awake must have run by then.
        eng::SceneObject* host = board.taskImage ? board.taskImage->object() : board.object();
        auto* mode = host->addComponent<ChoseAnAnswerManager>();
        mode->OnStart(board.main.get(), std::move(data));
    });
    // The type of the result depends on the index: a string for 6, a vector of strings for 7. An
    // empty value there means no word was reported as hidden, while 8 hides nothing and always
    // returns empty.
    BoardModes::setChoiceHint([](int index) -> std::any {
        switch (index) {
            case 6: {
                std::string hidden = Common::RemoveOneWrongAnswer(ChoseAnAnswerManager::wrongAnswers);
                if (hidden.empty()) return {};
                return hidden;
            }
            case 7: {
                std::vector<std::string> hidden = Common::RemoveTwoWrongAnswers(ChoseAnAnswerManager::wrongAnswers);
                if (hidden.empty()) return {};
                return hidden;
            }
            case 8: Common::ChanseToMistake(ChoseAnAnswerManager::animators, true); return {};
            default: return {};
        }
    });
    return true;
}();
}  // namespace
