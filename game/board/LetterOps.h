// The letter operations of the board, as Common:: functions over the board controller's lists:
//   fields       the answer fields in answer order (spacers excluded)
//   letters      the letter buttons in board order
//   rightLetters the answer cells still to be revealed, spacers included; reveals consume its front
//
// Letters and fields match by text: a letter's shown text lower-cased must equal the answer
// character. Handles to destroyed components are skipped. Taps are ignored while
// LevelManager::isPaused; the hints (reveal, remove, solve) are not gated here, their seller is.
#pragma once
#include <vector>

#include "engine/core/Ref.h"

class Letter;
class LetterField;

using LetterList = std::vector<eng::Ref<Letter>>;
using LetterFieldList = std::vector<eng::Ref<LetterField>>;

namespace Common {

// A letter button was tapped: its letter goes into the first empty field (nothing when all are
// full), the button fades out and stops being interactable, the field becomes the last filled one.
void LetterClick(Letter* letter, const LetterFieldList& list);
// Empties one filled field and gives its letter back to the board. Empty and locked fields stay.
void Clear(LetterField* item);
// Empties every unlocked filled field, then plays "delete" once (also when nothing was cleared).
void ClearAll(const LetterFieldList& list);
// A tap on an answer field (while the board takes input): Clear, and when the field was the last
// filled one, the field before it becomes the next one to delete, as after a delete.
void TapField(LetterField* item, const LetterFieldList& list);
// The delete button: takes back the most recently placed letter and makes the field before it
// the next one to delete.
void ClearField(const LetterFieldList& list);

// Places and locks the next answer letter in the first empty field, consuming one matching
// letter button. Returns true when a letter was revealed (false when none matches or the answer
// is complete). Also used, free of charge, to restore bought reveals.
bool RevealLetter(const LetterFieldList& fields, const LetterList& letters, std::vector<char32_t>& rightLetters);
// Hint 0: ClearAll, then RevealLetter.
void RevealOneLetter(const LetterFieldList& fields, const LetterList& letters, std::vector<char32_t>& rightLetters);
// Hint 1: ClearAll, then fades out for good most letters that the rest of the answer does not need:
// each wrong letter survives with chance 1/3 until 3 (answers of up to 3 cells), 2 (4–7) or
// 1 (8 and more) survivors are left.
void RemoveWrongLetters(const LetterFieldList& fields, const LetterList& letters,
                        const std::vector<char32_t>& rightLetters);
// Hint 2: ClearAll, then reveals until the answer is complete or a pass reveals nothing.
void SolveTask(const LetterFieldList& fields, const LetterList& letters, std::vector<char32_t>& rightLetters);

// Survivor cap of the wrong-letter removal for an answer list of `cells` entries.
int WrongLetterCap(size_t cells);

}  // namespace Common
