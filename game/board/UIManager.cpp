/*
 * Builds the board for a level and runs it until the answer is right. awake pauses input and
 * subscribes; the level-start event then leads to SpawnTask, which sets the picture, the mode and
 * the header, creates the letters and fields, and starts SpawnLetters, whose last step lifts the
 * pause. From then on update feeds key presses to the letter buttons and compares the fields with
 * the answer, and a match starts LevelCompleted. Hints go from the popup through UseHint to
 * OnHintUsed, where the coins are spent. LevelManager::isPaused is the shared gate: key input, the
 * answer check and the two popup buttons do nothing while it is set.
 */
#include "game/board/UIManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/StaticState.h"
#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/LayoutGroup.h"
#include "game/board/AnswerLayout.h"
#include "game/board/BoardHeader.h"
#include "game/board/BoardModes.h"
#include "game/board/BoardSound.h"
#include "game/board/LevelFlow.h"
#include "game/board/LevelManager.h"
#include "game/board/Letter.h"
#include "game/board/LetterField.h"
#include "game/board/WrongAnswerFeedback.h"
#include "game/data/GameData.h"
#include "game/save/Progress.h"
#include "game/storage/ContentPictures.h"
#include "game/board/Coins.h"
#include "game/board/HintPopupButtons.h"
#include "game/common/Common.h"

ENG_REGISTER_COMPONENT(UIManager);

namespace {
const bool kStaticsReset = eng::StaticState::add("UIManager", [] {
    UIManager::levelColor = eng::Color::white();
    UIManager::levelCompleted = false;
});
}  // namespace

namespace u = eng::unicode;

namespace {

// The board's sizes were laid out on a 720×1280 canvas; ours is 1080×1920.
constexpr float kCanvasScale = 1.5f;
constexpr float kWidenWithoutCleaning = 200 * kCanvasScale;
constexpr float kTwoRowsTaller = 70 * kCanvasScale;
constexpr float kGridWidthWithButtons = 850 * kCanvasScale;
constexpr float kGridWidthWithoutButtons = 1200 * kCanvasScale;
constexpr float kGridCellHeight = 65 * kCanvasScale;
constexpr eng::Vec2 kGridSpacing{2 * kCanvasScale, 3 * kCanvasScale};

// Gives 0 for a label that is empty or longer than one code point, so such a button does not match
// a typed letter.
char32_t letterOf(const std::string& shown) {
    std::u32string cps = u::decode(shown);
    return cps.size() == 1 ? u::toLower(cps[0]) : 0;
}

std::shared_ptr<eng::Sprite> plainWhiteSprite() {
    auto tex = eng::Texture::create(1, 1, "white");
    tex->fill(eng::Color::white());
    return Common::CreateSprite(std::move(tex));
}

}  // namespace

void UIManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("taskImage", taskImage);
    f.field("taskLevel", taskLevel);
    f.field("border", border);
    f.field("main", main);
    f.field("lettersBoard", lettersBoard);
    f.field("lettersFields", lettersFields);
    f.field("letterDeleteButton", letterDeleteButton);
    f.field("letterClearButton", letterClearButton);
    f.field("menuButton", menuButton);
    f.field("hintsButton", hintsButton);
    f.field("hintsPopup", hintsPopup);
    f.field("menuPopup", menuPopup);
    f.field("winPopup", winPopup);
}

// The templates are loaded before subscribing, because a level start raised after that builds
// letters and fields from them.
void UIManager::awake() {
    letterTemplate = Common::LoadTemplate("Letter");
    letterFieldTemplate = Common::LoadTemplate("LetterField");
    levelCompleted = false;
    // Input waits for the letters to appear however the board was reached (the start menu and a
    // completed level pause it as well).
    LevelManager::isPaused = true;
    SubscribeForEvents();

    GameData* dm = GameData::Instance;
    if (dm && dm->disablePictureMoveInWithHand)
        if (auto* img = taskImage.get(); img && img->object()->parent())
            if (auto* anim = img->object()->parent()->getComponent<eng::Animator>()) anim->setBool("hand", true);
    if (dm && dm->debugButton) {
        auto wire = BoardModes::debugButton();
        auto tpl = Common::LoadTemplate("DebugButton");
        // A button that could not reset anything is not shown.
        if (wire && tpl && border)
            wire(eng::instantiate(*tpl, border.get()));
        else
            eng::log::warning("debugButton is on, but the board has no debug reset button to show");
    }
}

// The order matters: a missing reference is logged and ends the wiring at that point, so what
// follows it stays unconnected. The level start comes first, which lets the task appear even when
// a button further down is missing. The handlers hold a Ref and test it, since they may run after
// the board is gone.
void UIManager::SubscribeForEvents() {
    eng::Ref<UIManager> self(this);
    auto missing = [](const char* what) { eng::log::error(std::string(kNoReference) + what); };
    try {
        connect(LevelManager::OnLevelStart, [self](std::shared_ptr<LevelInfo> data, GameType type) {
            if (auto* ui = self.get()) ui->SpawnTask(std::move(data), type);
        });
        subscribed_ = true;
        connect(HintPopupButtons::OnHintPopupClicked, [self](HintPopupButtons* p) {
            if (auto* ui = self.get()) ui->AddButtonsListeneres(p);
        });
        if (!letterDeleteButton) return missing("letterDeleteButton");
        connect(letterDeleteButton->onClick, [self] {
            if (auto* ui = self.get()) Common::ClearField(ui->letterFieldsList);
        });
        if (!letterClearButton) return missing("letterClearButton");
        connect(letterClearButton->onClick, [self] {
            if (auto* ui = self.get()) Common::ClearAll(ui->letterFieldsList);
        });
        if (!hintsButton) return missing("hintsButton");
        connect(hintsButton->onClick, [self] {
            auto* ui = self.get();
            if (ui && !LevelManager::isPaused && ui->hintsPopup) ui->hintsPopup->setActive(true);
        });
        if (!menuButton) return missing("menuButton");
        connect(menuButton->onClick, [self] {
            auto* ui = self.get();
            if (ui && !LevelManager::isPaused && ui->menuPopup) ui->menuPopup->setActive(true);
        });
        if (!GameData::Instance) throw std::runtime_error("no game data");
        // Payment hangs on the event, not on the code that applies a hint, so whoever raises
        // OnHintUsed also triggers the charge for that index.
        connect(OnHintUsed, [](int hint, std::any) {
            if (GameData::Instance) Common::SpendCoins(hint);
        });
    } catch (const std::exception&) {
        eng::log::error(kWiringFailed);
    }
}

// Takes the board from an empty scene to a playable level. The steps depend on each other: the
// colour is drawn before the letters and the border use it, and both lists exist before
// SpawnLetters replays earlier hints on them. Null data or missing game data ends it before
// anything is changed.
void UIManager::SpawnTask(std::shared_ptr<LevelInfo> data, GameType type) {
    GameData* dm = GameData::Instance;
    if (!data || !dm) {
        eng::log::error(LevelManager::kStartFailed);
        return;
    }

    // Without the cleaning buttons their holder is hidden and the answer area takes over the room,
    // 200 × 1.5 = 300 units wider.
    if (type == GameType::ChoseAnAnswer || dm->removeCleaningButtons) {
        if (letterDeleteButton && letterDeleteButton->object()->parent())
            letterDeleteButton->object()->parent()->setActive(false);
        if (lettersFields) lettersFields->rect.sizeDelta.x += kWidenWithoutCleaning;
    }

    std::shared_ptr<eng::Sprite> picture;
    // A picture that fails to load is logged and left null, and the rest of the level is still
    // built.
    try {
        if (!ContentPictures::Instance) throw std::runtime_error("no storage");
        picture = ContentPictures::Instance->getTaskPictureSprite(data->directoryName + "/" +
                                                                   std::to_string(data->currentLevel));
    } catch (const std::exception& e) {
        eng::log::error(std::string("The task picture could not be shown: ") + e.what());
    }

    eng::Image* image = taskImage.get();
    // Used where a background replaces the task picture; it sets the same "hand" flag that awake
    // sets for disablePictureMoveInWithHand.
    auto handUp = [&] {
        if (image && image->object()->parent())
            if (auto* anim = image->object()->parent()->getComponent<eng::Animator>()) anim->setBool("hand", true);
    };
    if (image) {
        if (type == GameType::ImageText && dm->onlyText) {
            image->sprite = dm->backgroundIfOnlyText ? dm->backgroundIfOnlyText : plainWhiteSprite();
            handUp();
        } else if (type == GameType::ChoseAnAnswer && dm->withoutImage) {
            image->sprite = dm->backgroundIfWithoutImage ? dm->backgroundIfWithoutImage : plainWhiteSprite();
            handUp();
        } else {
            image->sprite = picture;
        }
    }

    // The last colour of the list is never drawn (a list of one gives that one).
    if (!dm->colors.empty())
        levelColor = dm->colors[static_cast<size_t>(eng::Random::range(0, static_cast<int>(dm->colors.size()) - 1))];

    Common::SetCoinsText();

    InitializeGameType(data, type);
    // When the played mode differs from the task's own, both starters run, the played one first. A
    // Default type passes through InitializeGameType without effect.
    if (LevelManager::initialType != LevelManager::type) InitializeGameType(data, LevelManager::initialType);

    if (Progress* progress = Progress::Instance) {
        const CurrentTask task = progress->GetData(data->directoryName);
        BoardHeader::Show(taskLevel.get(), BoardHeader::Text(task.localizedDir, data->currentLevel, task.dirLength));
    } else {
        BoardHeader::Show(taskLevel.get(), BoardHeader::Text("", data->currentLevel, 0));
    }
    if (border)
        if (auto* img = border->getComponent<eng::Image>()) img->color = levelColor;

    // The choice mode has no letters or fields, so SpawnLetters is not started for it and the
    // pause is not lifted from here.
    if (type != GameType::ChoseAnAnswer) {
        letterList = CreateLetterList(LevelManager::fullList);
        letterFieldsList = CreateLetterFields(LevelManager::rightAnswerList);
        startTask(SpawnLetters(letterList, data), "SpawnLetters");
    }

    BoardSound::Play("start");

    const int level = data->currentLevel;
    // Raised to at least 1 because it is a divisor below. With 5, the rating popup comes at levels
    // 6, 11 and 16, as long as the "rate" preference is 0; level 1 is excluded.
    const int every = std::max(dm->afterEeachLevel, 1);
    if (dm->isRatePopupNeeded && eng::Prefs::getInt("rate", 0) == 0 && level != 1 && (level - 1) % every == 0) {
        if (auto tpl = Common::LoadTemplate("RatePopup"); tpl && main) eng::instantiate(*tpl, main.get());
    }
}

void UIManager::InitializeGameType(std::shared_ptr<LevelInfo> data, GameType type) {
    if (type == GameType::Default) return;
    if (auto start = BoardModes::starter(type))
        start(*this, std::move(data));
    else
        BoardModes::warnNotBuilt(type);
}

LetterList UIManager::CreateLetterList(const std::vector<char32_t>& arr) {
    LetterList out;
    if (!letterTemplate || !lettersBoard) {
        eng::log::error("The board has no letter template or letter area");
        return out;
    }
    eng::Ref<UIManager> self(this);
    for (char32_t c : arr) {
        eng::SceneObject* obj = eng::instantiate(*letterTemplate, lettersBoard.get());
        Letter* letter = obj->getComponent<Letter>();
        if (!letter) continue;
        if (auto* img = obj->getComponent<eng::Image>()) img->color = levelColor;
        letter->setText(u::encode(u::displayUpper(c)));
        // The field list is looked up at tap time, not captured, so letters can be created before
        // the fields exist.
        connect(letter->Clicked, [self](Letter* l) {
            if (auto* ui = self.get()) Common::LetterClick(l, ui->letterFieldsList);
        });
        out.emplace_back(letter);
    }
    return out;
}

// Returns the fields in answer order without the spacers, so joining their texts can be compared
// directly with the letter-only answer. The cells list keeps the spacers too, because the
// right-to-left reordering needs each position.
LetterFieldList UIManager::CreateLetterFields(const std::vector<char32_t>& arr) {
    LetterFieldList out;
    if (!letterFieldTemplate || !lettersFields) {
        eng::log::error("The board has no answer field template or field area");
        return out;
    }
    GameData* dm = GameData::Instance;
    const bool tapToClear = dm && (dm->removeCleaningButtons || dm->tapFieldTakesLetterBack);
    std::vector<eng::SceneObject*> cells;
    for (char32_t c : arr) {
        eng::SceneObject* obj = eng::instantiate(*letterFieldTemplate, lettersFields.get());
        cells.push_back(obj);
        if (AnswerLayout::IsSpacer(c)) {
            // The spacer's image is hidden but its object stays, so it still takes up a cell as
            // the gap between words.
            if (auto* img = obj->getComponent<eng::Image>()) img->setEnabled(false);
            continue;
        }
        LetterField* field = obj->getComponent<LetterField>();
        if (!field) continue;
        out.emplace_back(field);
        if (tapToClear) {
            auto* b = obj->addComponent<eng::Button>();
            b->transition = eng::Button::Transition::None;
            eng::Ref<LetterField> ref(field);
            eng::Ref<UIManager> self(this);
            connect(b->onClick, [self, ref] {
                if (auto* ui = self.get()) Common::TapField(ref.get(), ui->letterFieldsList);
            });
        }
    }
    const int oneLine = dm ? dm->addSecondLineAfterXLetters : 12;
    // A one-line right-to-left answer is mirrored by sibling order: of three cells, the first goes
    // to index 2, the second to 1 and the third to 0. The returned list keeps its order. Longer
    // answers are left alone here, as the two-row grid starts from its upper right corner instead.
    if (dm && dm->rightToLeftWords && static_cast<int>(arr.size()) <= oneLine) {
        const int count = static_cast<int>(cells.size());
        for (int i = 0; i < count; ++i) cells[static_cast<size_t>(i)]->setSiblingIndex(count - 1 - i);
    }
    return out;
}

// Turns the answer area into a two-row grid. The cell width divides the row's width by the screen
// ratio and the symbols in a line: with the buttons shown, a ratio of 2 and 10 symbols, 1275 ÷ 2 ÷
// 10 = 63.75.
eng::Task UIManager::EditLettersFields(int symbolsInLine) {
    eng::Ref<eng::SceneObject> area = lettersFields;
    if (!area) co_return;
    area->rect.sizeDelta.y += kTwoRowsTaller;
    if (auto* h = area->getComponent<eng::HorizontalLayoutGroup>()) {
        eng::Ref<eng::HorizontalLayoutGroup> gone(h);
        eng::World::get().destroy(h);
        // Destruction is not immediate, so the grid is added once the old layout group is really
        // gone; otherwise both would be on the object at once. The area is tested again afterwards
        // because it may have vanished during the wait.
        co_await eng::WaitUntil([gone] { return !gone; });
    }
    if (!area) co_return;
    GameData* dm = GameData::Instance;
    const bool rtl = dm && dm->rightToLeftWords;
    const float W = (dm && dm->removeCleaningButtons) ? kGridWidthWithoutButtons : kGridWidthWithButtons;
    auto* grid = area->addComponent<eng::GridLayoutGroup>();
    grid->spacing = kGridSpacing;
    grid->childAlignment = eng::TextAnchor::MiddleCenter;
    grid->constraint = eng::GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 2;
    grid->startAxis = eng::GridLayoutGroup::Axis::Horizontal;
    grid->startCorner = rtl ? eng::GridLayoutGroup::Corner::UpperRight : eng::GridLayoutGroup::Corner::UpperLeft;
    grid->cellSize = {W / Common::CheckScreenRatio() / static_cast<float>(std::max(symbolsInLine, 1)), kGridCellHeight};
}

// Takes its arguments by value so that they stay valid across the waits. Sixteen letters take
// about 16 × 0.03 + 0.4 = 0.88 seconds, after which the hints saved in the record are applied
// again. This does not raise OnHintUsed, so they are not charged a second time.
eng::Task UIManager::SpawnLetters(LetterList letters, std::shared_ptr<LevelInfo> data) {
    for (auto& ref : letters) {
        if (Letter* l = ref.get()) {
            if (auto* img = l->getComponent<eng::Image>()) img->setEnabled(true);
            for (auto* t : l->object()->getComponentsInChildren<eng::Text>(true)) t->setEnabled(true);
            l->Play("FadeIn");
        }
        co_await eng::WaitSeconds(0.03);
    }
    co_await eng::WaitSeconds(0.4);
    if (data) {
        // A reveal that finds nothing leaves nothing to find for the next one either: a count beyond
        // the answer (a damaged save) ends here instead of spinning through it.
        for (int i = 0; i < data->lettersOppened; ++i)
            if (!Common::RevealLetter(letterFieldsList, letterList, LevelManager::rightAnswerList)) break;
        if (data->isLettersRemoved)
            Common::RemoveWrongLetters(letterFieldsList, letterList, LevelManager::rightAnswerList);
    }
    // Comes last, so taps and the answer check cannot interfere with the letters being restored.
    LevelManager::isPaused = false;
}

void UIManager::ClearAll() { Common::ClearAll(letterFieldsList); }

// Keys come first, so a letter typed this frame can be judged in the same frame.
void UIManager::update() {
    handleKeyboard();
    CheckForRightAnswer();
}

void UIManager::handleKeyboard() {
    if (LevelManager::isPaused || LevelManager::type == GameType::ChoseAnAnswer) return;
    for (const eng::KeyEvent& e : eng::Input::get().keyEvents()) {
        if (e.key == eng::Key::Letter && e.letter) {
            const char32_t wanted = u::toLower(e.letter);
            for (auto& ref : letterList) {
                Letter* l = ref.get();
                // With duplicate letters, buttons that can no longer be used are passed over and
                // the first usable one is pressed. Going through the button gives a key the same
                // effect as a tap.
                if (!l || !l->interactable() || !l->object()->activeInHierarchy()) continue;
                if (letterOf(l->text()) != wanted) continue;
                if (auto* b = l->button()) b->press();
                break;
            }
        } else if (e.key == eng::Key::Backspace) {
            Common::ClearField(letterFieldsList);
        }
        if (LevelManager::isPaused) break;  // the tap completed the level or opened something
    }
}

// Runs each frame. An empty last field is a quick sign of an unfinished answer, but a filled one
// does not prove the rest are filled, since hints can place letters too. The joined text is
// lower-cased to match the stored answer: fields C, A, T are compared as "cat".
void UIManager::CheckForRightAnswer() {
    if (LevelManager::isPaused || LevelManager::type == GameType::ChoseAnAnswer) return;
    if (letterFieldsList.empty()) return;
    LetterField* last = letterFieldsList.back().get();
    if (!last || last->getText().empty()) {
        wrongShown_ = false;
        return;
    }
    for (auto& f : letterFieldsList)
        if (f) currentAnswer += u::toLower(f->getText());
    if (currentAnswer == LevelManager::rightAnswerNoSpaces) {
        startTask(LevelCompleted(0), "LevelCompleted");
        return;
    }
    LevelManager::TryToEducate(ElementType::education_hints, hintsButton ? hintsButton->object() : nullptr);
    // The text is appended to a member, so it must be emptied after a mismatch, or the next frame
    // would add the same letters again.
    currentAnswer.clear();
    showWrongAnswer();
}

// Plays the feedback once per full wrong answer, although it is called each frame while the answer
// stands. wrongShown_ remembers that it has played, and emptying a field clears it, so the next
// full attempt is answered again.
void UIManager::showWrongAnswer() {
    const bool full = std::all_of(letterFieldsList.begin(), letterFieldsList.end(),
                                  [](const eng::Ref<LetterField>& f) { return f && !f->getText().empty(); });
    if (!full) {
        wrongShown_ = false;
        return;
    }
    GameData* dm = GameData::Instance;
    if (wrongShown_ || !dm || !dm->wrongAnswerFeedback || !lettersFields) return;
    wrongShown_ = true;
    auto* feedback = lettersFields->getComponent<WrongAnswerFeedback>();
    if (!feedback) feedback = lettersFields->addComponent<WrongAnswerFeedback>();
    feedback->Play(letterFieldsList);
}

// The flag and the event go out before the first wait, so listeners react at once while the popup
// comes later. Even with 0 seconds it waits for the end of the frame. After the waits the board is
// reached through the Ref, because it may have been destroyed meanwhile. withoutWinPopup takes
// precedence over simplifiedWinPopup, and the normal popup is the fallback.
eng::Task UIManager::LevelCompleted(float seconds) {
    levelCompleted = true;
    OnLevelComplete.raise();
    eng::Ref<UIManager> self(this);
    co_await eng::WaitSeconds(seconds);
    co_await eng::EndOfFrame{};
    UIManager* ui = self.get();
    GameData* dm = GameData::Instance;
    if (!ui || !dm) co_return;
    if (dm->withoutWinPopup) {
        BoardSound::StopAll();
        Common::OnLevelComplete(LevelManager::GetCurrentState());
    } else if (dm->simplifiedWinPopup) {
        if (auto tpl = Common::LoadTemplate("SimpleWinPopup"); tpl && ui->main) eng::instantiate(*tpl, ui->main.get());
    } else if (ui->winPopup) {
        ui->winPopup->setActive(true);
    }
}

// The sharing request is used up when read, so one request starts one share. The board is paused
// before the task starts.
void UIManager::CheckForSharing() {
    GameData* dm = GameData::Instance;
    if (!dm || !dm->isSharing) return;
    LevelManager::isPaused = true;
    dm->isSharing = false;
    startTask(BoardModes::share(), "Share");
}

void UIManager::AddButtonsListeneres(HintPopupButtons* popup) {
    if (!popup || HintPopupButtons::needRestart) return;
    const bool choice = LevelManager::type == GameType::ChoseAnAnswer;
    eng::Ref<UIManager> self(this);
    for (int i = 0; i < 3 && i < static_cast<int>(popup->buttons.size()); ++i) {
        eng::Button* b = popup->buttons[static_cast<size_t>(i)].get();
        if (!b) continue;
        // The popup's three buttons stand for hints 0 to 2 in the letter modes and 6 to 8 in the
        // choice mode, so its second button is hint 1 or hint 7.
        const int index = choice ? 6 + i : i;
        connect(b->onClick, [self, index] {
            if (auto* ui = self.get()) ui->UseHint(index);
        });
    }
}

// Checks the price, applies the hint, then raises OnHintUsed, which spends the coins. Returning
// before that event means the hint is not charged and the popup stays open.
void UIManager::UseHint(int index) {
    if (!Common::EnoughCoinsForHint(index)) return;
    std::any data;
    switch (index) {
        case 0: Common::RevealOneLetter(letterFieldsList, letterList, LevelManager::rightAnswerList); break;
        case 1: Common::RemoveWrongLetters(letterFieldsList, letterList, LevelManager::rightAnswerList); break;
        case 2: Common::SolveTask(letterFieldsList, letterList, LevelManager::rightAnswerList); break;
        case 6:
        case 7:
        case 8:
            if (auto apply = BoardModes::choiceHint()) data = apply(index);
            // Hints 6 and 7 need a result to be sold; hint 8 goes through even when the data is
            // empty.
            if (index != 8 && !data.has_value()) return;  // no wrong answer left to remove: not sold
            if (index == 8) BoardSound::Play("delete");
            break;
        default: break;
    }
    OnHintUsed.raise(index, data);
    if (hintsPopup) hintsPopup->setActive(false);
}

// Raises the event without applying a hint or checking the price; the subscriber that spends coins
// still runs for the given index.
void UIManager::HintEvent(int hint, std::any obj) { OnHintUsed.raise(hint, std::move(obj)); }
