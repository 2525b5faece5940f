// Hint prices of a level, by hint index:
//   0 reveal a letter, 1 remove wrong letters, 2 solve the task, 3 pixelate step, 4 plank,
//   5 scratching, 6 remove one wrong answer, 7 remove two wrong answers, 8 chance to mistake, 9 bet.
// The arithmetic is single-precision on purpose: the prices players see are defined by it
// (90 ÷ 1.8 must give exactly 50, not 51).
#pragma once
#include <array>

namespace HintPrices {

inline constexpr int kHintCount = 10;
using Table = std::array<int, kHintCount>;

// ⌈x⌉ and round-half-to-even of a float, clamped to the int range (a non-finite value gives 0).
int CeilToInt(float x);
int RoundHalfEven(float x);

struct WordSettings {
    int solveTaskCost = 0;
    int pixelateCost = 0;
    int plankCost = 0;
    int erasureCost = 0;
    int revealLetterCost = 0;  // above 0: the reveal price, whatever the answer's length
};

// Indices 0–5 for an answer of `letterCount` letters. Below a solve price of 100 the reveal and
// removal prices are rounded up to whole coins, from 100 on up to whole tens. An answer without
// letters is priced as one letter (it cannot be played, but must not divide by zero). The derived
// reveal price, 2.5 × solve ÷ letters, makes a letter of a short answer dearer: the same picture
// costs more per letter in a language with a shorter word (DOG 75, HUND 57, PERRO 45 at solve 90).
// A `revealLetterCost` above 0 replaces it, so every language pays the same.
void FillWordPrices(Table& cost, const WordSettings& settings, int letterCount);

// Indices 6–9 from the bet value v: [9] = v, [6] = R(v ÷ 2.8), [7] = R([6] × 1.8), [8] = R([6] × 1.2).
void FillChoicePrices(Table& cost, int betValue);

}  // namespace HintPrices
