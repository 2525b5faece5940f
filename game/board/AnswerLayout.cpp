/*
 * Turns an answer into the cells and letters of the board. TwoLines splits a long answer into two
 * halves of equal length, and Cells takes that result, where an empty one means a single line, and
 * puts it in field order. LettersOnly drops the spaces, and LetterPool tops up the letters it is
 * given with random ones.
 */
#include "game/board/AnswerLayout.h"

#include <algorithm>

#include "engine/core/Random.h"

namespace AnswerLayout {

namespace {
std::u32string join(const std::vector<std::u32string>& words, size_t from, size_t to) {
    std::u32string out;
    for (size_t i = from; i < to; ++i) {
        if (i > from) out += kJoin;
        out += words[i];
    }
    return out;
}
}  // namespace

std::u32string TwoLines(std::u32string_view answer, int maxLineLength) {
    // Starts with one empty word so that back() is valid from the first character on.
    std::vector<std::u32string> words(1);
    for (char32_t c : answer) {
        if (c == U' ')
            words.emplace_back();
        else
            words.back() += c;
    }
    const size_t n = words.size();
    // A negative limit becomes 0 before the cast, which would otherwise turn it into a huge
    // length.
    const size_t L = static_cast<size_t>(std::max(maxLineLength, 0));
    if (n < 2 || answer.size() <= L) return {};

    // Second line from the last word backwards, while it fits.
    std::u32string second, candidate;
    size_t taken = 0;
    for (size_t i = n; i-- > 0;) {
        candidate = second.empty() ? words[i] : words[i] + kJoin + second;
        if (candidate.size() > L) break;
        second = candidate;
        ++taken;
    }
    // The whole answer is longer than L, so the walk ended at a failed candidate: m >= 1.
    const size_t m = n - taken;
    std::u32string first = join(words, 0, m);
    // With L = 5, "abcde fgh ij" stops at "fgh_ij" (6), leaving "abcde_fgh" (9) first; handing
    // over "fgh" gives "_abcde" and "fgh_ij". If even the last word is too long, second is still
    // empty here and this step fills it.
    if (first.size() >= candidate.size() && first.size() > L && m >= 2) {
        first = join(words, 0, m - 1);
        second = candidate;
    }

    std::u32string& shorter = first.size() < second.size() ? first : second;
    const size_t target = std::max(first.size(), second.size());
    bool front = true;
    while (shorter.size() < target) {
        if (front)
            shorter.insert(shorter.begin(), kJoin);
        else
            shorter.push_back(kJoin);
        front = !front;
    }
    return first + second;
}

std::u32string Cells(std::u32string_view answer, std::u32string_view twoLines, bool rightToLeft) {
    std::u32string cells(twoLines.empty() ? answer : twoLines);
    // Reversing the joined halves also swaps them: "_abcde" + "fgh_ij" becomes "ji_hgf" +
    // "edcba_".
    if (rightToLeft) std::reverse(cells.begin(), cells.end());
    return cells;
}

std::u32string LettersOnly(std::u32string_view answer, bool rightToLeft) {
    std::u32string out;
    for (char32_t c : answer)
        if (c != U' ') out += c;
    if (rightToLeft) std::reverse(out.begin(), out.end());
    return out;
}

std::vector<char32_t> LetterPool(std::u32string_view answerLetters, const std::vector<char32_t>& randomLetters,
                                 int fullLettersCount) {
    std::vector<char32_t> result(answerLetters.begin(), answerLetters.end());
    if (randomLetters.empty()) return result;
    std::vector<char32_t> pool = randomLetters;
    // An answer longer than fullLettersCount gets no fillers and is not cut. With 7 fillers from 3
    // letters, the pool is used up twice and then gives one more.
    const int extra = std::max(0, fullLettersCount - static_cast<int>(answerLetters.size()));
    for (int i = 0; i < extra; ++i) {
        if (pool.empty()) pool = randomLetters;
        const int j = eng::Random::range(0, static_cast<int>(pool.size()));
        result.push_back(pool[static_cast<size_t>(j)]);
        pool.erase(pool.begin() + j);
    }
    return result;
}

}  // namespace AnswerLayout
