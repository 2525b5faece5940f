// A content file as the game reads it, and what the board makes of every level it accepts.
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Unicode.h"
#include "fuzz/Harnesses.h"
#include "fuzz/harness/Support.h"
#include "game/board/AnswerLayout.h"
#include "game/data/GameData.h"
#include "game/data/LocalizationData.h"
#include "game/save/Progress.h"

namespace fuzz {

// Rejected input is a normal outcome and returns 0; only accepted content must survive the round
// trip and then go through the board's steps.
int content(const uint8_t* data, size_t size) {
    quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const GameSettings defaults;
    const ContentLimits limits = ContentLimits::forBoard(defaults.addSecondLineAfterXLetters);
    LocalizationData read;
    try {
        read = readLocalizationData(text, "fuzz.json", limits);
    } catch (const ContentFileError&) {
        return 0;
    }
    const std::string written = writeLocalizationData(read);
    LocalizationData again;
    // The same error that was harmless above is a failure here, because this text came from our
    // own writer.
    try {
        again = readLocalizationData(written, "fuzz.json", limits);
    } catch (const ContentFileError&) {
        check(false, "written content reads back");
    }
    // Compares the two written texts, not the input, whose spacing or key order may differ from
    // the writer's.
    check(writeLocalizationData(again) == written, "written content reads back the same");

    GameData game;
    game.fullLettersCount = 16;
    // Moves `read` away, so it has to come after the round trip.
    game.useContent(std::move(read));
    // A fixed seed makes draws from this generator repeat for the same bytes, so a finding can be
    // replayed.
    eng::Random::initState(1);
    Progress progress(game);
    for (const TasksDictionary& category : game.levelsData) {
        (void)progress.GetData(category.name);
        for (const TaskExample& level : category.Levels) {
            namespace u = eng::unicode;
            // Composes before decoding, so an "e" followed by a combining acute accent counts as
            // one letter, not two.
            const std::u32string answer = u::decode(u::toLower(u::nfc(level.rightAnswer)));
            const std::u32string twoLines = AnswerLayout::TwoLines(answer, game.addSecondLineAfterXLetters);
            (void)AnswerLayout::Cells(answer, twoLines, false);
            (void)AnswerLayout::LetterPool(AnswerLayout::LettersOnly(answer, true), game.randomLetters, game.fullLettersCount);
        }
    }
    return 0;
}

}  // namespace fuzz
