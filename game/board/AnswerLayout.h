// The answer's forms on the board, as pure functions of the answer text and the board settings.
// All lengths count code points (one letter tile per code point).
//
// A spacer is a cell of the answer layout without a field or a letter: "_" joins the words of a
// two-line layout and pads its lines, " " separates the words of a one-line layout.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace AnswerLayout {

inline constexpr char32_t kJoin = U'_';
inline bool IsSpacer(char32_t c) { return c == U' ' || c == U'_'; }

// The two-line layout of `answer` (already lower-cased, words separated by single spaces), or an
// empty string when it stays on one line: an answer of one word or of at most `maxLineLength`
// code points. The second line takes whole words from the end while it fits `maxLineLength`;
// the first line keeps the rest and, when it is too long and not shorter than the candidate that
// failed, gives that word to the second line. The shorter line is padded with "_", alternately at
// the front and at the back, so the result is two halves of equal length (first line, second line).
std::u32string TwoLines(std::u32string_view answer, int maxLineLength);

// The cells the answer fields stand for, in field order, spacers included: the two-line layout if
// there is one, else the answer itself; reversed for right-to-left answers.
std::u32string Cells(std::u32string_view answer, std::u32string_view twoLines, bool rightToLeft);

// The letters the fields must spell: the answer without spaces, reversed for right-to-left answers.
std::u32string LettersOnly(std::u32string_view answer, bool rightToLeft);

// The letter buttons before shuffling: the answer's letters followed by filler letters up to
// `fullLettersCount` in all. Fillers are drawn uniformly from a pool holding a copy of
// `randomLetters`; a drawn letter leaves the pool and the pool is refilled only once it is empty,
// so a filler repeats only after every filler letter was used. Draws use the global generator.
// With no filler letters at all the result is just the answer's letters.
std::vector<char32_t> LetterPool(std::u32string_view answerLetters, const std::vector<char32_t>& randomLetters,
                                 int fullLettersCount);

}  // namespace AnswerLayout
