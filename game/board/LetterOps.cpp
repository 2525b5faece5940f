/*
 * Moves letters between the letter buttons and the answer fields, for taps as well as for hints. A
 * tapped letter leaves a letterReference in its field, which is what lets Clear give it back; a
 * revealed one leaves none and is locked for good. The hints start with ClearAll, so that letters
 * the player placed are available again and the fields they occupied are free. The isLast marker
 * tells the delete button where to work, and LetterClick, TapField and ClearField have to keep it
 * moving together.
 */
#include "game/board/LetterOps.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "game/board/AnswerLayout.h"
#include "game/board/BoardSound.h"
#include "game/board/LevelManager.h"
#include "game/board/Letter.h"
#include "game/board/LetterField.h"
#include "game/data/GameData.h"
#include "game/common/Common.h"

namespace {

// The letter a shown text stands for: its single code point lower-cased; 0 for "" or several.
char32_t letterOf(const std::string& shown) {
    // Decoding first makes the test count code points rather than UTF-8 bytes, so an accented
    // letter still counts as one.
    std::u32string cps = eng::unicode::decode(shown);
    return cps.size() == 1 ? eng::unicode::toLower(cps[0]) : 0;
}

// Letters go back by a tap on their field (and, without the delete and clear buttons, by a swipe).
bool fieldsTakeLettersBack() {
    const GameData* dm = GameData::Instance;
    return dm && (dm->removeCleaningButtons || dm->tapFieldTakesLetterBack);
}

}  // namespace

namespace Common {

void LetterClick(Letter* letter, const LetterFieldList& list) {
    if (LevelManager::isPaused || !letter) return;
    LetterField* target = nullptr;
    for (auto& f : list)
        if (f && f->isEmpty) {
            target = f.get();
            break;
        }
    if (!target) return;

    letter->Play("FadeOut");
    letter->setInteractable(false);
    target->setText(letter->text());
    target->letterReference.reset(letter);
    target->isEmpty = false;
    // The old marker is dropped before the new one is set, so a single field carries it even when
    // the tap filled a gap in the middle.
    for (auto& f : list)
        if (f) f->isLast = false;
    target->isLast = true;

    if (fieldsTakeLettersBack()) LevelManager::TryToEducate(ElementType::education_clear, target->object()->parent());
    BoardSound::Play("blup");
}

void Clear(LetterField* item) {
    if (!item || item->isEmpty) return;
    Letter* letter = item->letterReference.get();
    // Fields locked by a hint have no letterReference, so this return is what protects them from
    // every clear operation.
    if (!letter) return;
    letter->Play("FadeIn");
    item->setText("");
    item->isEmpty = true;
    letter->setInteractable(true);
    item->letterReference.reset();
    item->isLast = false;
}

void TapField(LetterField* item, const LetterFieldList& list) {
    if (LevelManager::isPaused || !item || !item->letterReference) return;
    // Without this the delete button, which follows the marker, would stop at the emptied field
    // while letters stand before it.
    if (item->isLast)
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i].get() == item) {
                if (auto* before = list[i - 1].get()) before->isLast = true;
                break;
            }
    Clear(item);
}

void ClearAll(const LetterFieldList& list) {
    for (auto& f : list)
        if (f && f->letterReference && !f->isLocked) Clear(f.get());
    BoardSound::Play("delete");
}

void ClearField(const LetterFieldList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        LetterField* f = list[i].get();
        if (!f || !f->isLast || !f->letterReference) continue;
        BoardSound::Play("delete");
        Clear(f);
        // The marker goes to a field the loop has already passed, so one press takes back one
        // letter instead of running down the whole row.
        if (i > 0)
            if (auto* before = list[i - 1].get()) before->isLast = true;
    }
}

// Looks for the first button, in board order, that shows the front letter of rightLetters. Spacers
// at the front are dropped on the way, even if no button matches afterwards, so the list always
// points at a real letter when a comparison is made. For "a b" the first call takes a, the second
// drops the spacer and takes b.
bool RevealLetter(const LetterFieldList& fields, const LetterList& letters, std::vector<char32_t>& rightLetters) {
    for (auto& ref : letters) {
        Letter* letter = ref.get();
        if (!letter || rightLetters.empty()) continue;
        while (!rightLetters.empty() && AnswerLayout::IsSpacer(rightLetters.front())) rightLetters.erase(rightLetters.begin());
        if (rightLetters.empty()) continue;
        // The text is copied because the button's own text is emptied below, after the field has
        // received it.
        const std::string shown = letter->text();
        if (shown.empty() || letterOf(shown) != rightLetters.front()) continue;

        rightLetters.erase(rightLetters.begin());
        letter->Play("FadeOut");
        letter->setInteractable(false);
        for (auto& f : fields)
            if (f && f->isEmpty) {
                f->setText(shown);
                f->isEmpty = false;
                // No letterReference is set here, which makes Clear leave this field alone.
                f->isLocked = true;
                letter->setText("");
                break;
            }
        return true;
    }
    return false;
}

void RevealOneLetter(const LetterFieldList& fields, const LetterList& letters, std::vector<char32_t>& rightLetters) {
    ClearAll(fields);
    RevealLetter(fields, letters, rightLetters);
}

// The count is of cells still to be revealed, spacers included, so it shrinks with each reveal: a
// five-letter answer with two letters revealed has 3 cells left and a cap of 3.
int WrongLetterCap(size_t cells) { return cells <= 3 ? 3 : cells <= 7 ? 2 : 1; }

void RemoveWrongLetters(const LetterFieldList& fields, const LetterList& letters,
                        const std::vector<char32_t>& rightLetters) {
    ClearAll(fields);
    // Works on a copy in which each needed letter is crossed off once, so duplicates are counted
    // properly: with two n still needed, the first two n buttons stay and a third is treated as
    // wrong.
    std::vector<char32_t> needed = rightLetters;
    const int cap = WrongLetterCap(rightLetters.size());
    int kept = 0;
    for (auto& ref : letters) {
        Letter* letter = ref.get();
        if (!letter || !letter->interactable()) continue;
        const char32_t c = letterOf(letter->text());
        if (c != 0) {
            auto it = std::find(needed.begin(), needed.end(), c);
            if (it != needed.end()) {
                needed.erase(it);
                continue;
            }
        }
        // Once the cap is reached no draw is made and each further wrong letter goes. The cap is
        // an upper limit only: if the draws fail, fewer wrong letters or none survive.
        if (kept >= cap) {
            Common::DisableButton(letter->button());
        } else if (eng::Random::range(0, 3) == 0) {
            ++kept;
        } else {
            Common::DisableButton(letter->button());
        }
    }
}

// Each successful pass removes at least one entry from rightLetters, so the loop is bound to end.
void SolveTask(const LetterFieldList& fields, const LetterList& letters, std::vector<char32_t>& rightLetters) {
    ClearAll(fields);
    // A pass that reveals nothing ends the loop: an answer letter without a matching button (or a
    // shown form that does not read back as that letter) must not hang the board.
    while (!rightLetters.empty())
        if (!RevealLetter(fields, letters, rightLetters)) break;
}

}  // namespace Common
