/*
 * Pins down the content file format from both sides: JSON text is read into LocalizationData,
 * written out again and compared, and malformed text must raise ContentFileError naming the file
 * and the place. One small JSON text feeds the reading and round-trip tests, while a table of bad
 * texts drives a parameterized test. The rest covers the constructors used for authoring, the
 * choice of a level's mode, and the name and code point helpers. The last test runs the same round
 * trip over the shipped JSON files, so a change to the writer's layout shows up there too.
 */
#include "game/data/LocalizationData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Level 2 leaves out its texts, game type and cost, key 11 is a reserved one, and unknownField is
// in no record, so the tests below can see how each is treated.
const char* const kSmallFile = R"({
    "tasksData": [
        {"name": "Animals", "localizedName": "Tiere", "gameType": 1, "useMixedTypes": false, "orderNumber": 1,
         "Levels": [
            {"number": 1, "rightAnswer": "hund", "imageText": "bellt", "imageDescription": "ein Hund",
             "wrongAnswers": [], "gameType": 0, "cost": 35},
            {"number": 2, "rightAnswer": "weißer hai", "wrongAnswers": ["katze", "maus", "kuh"]}
         ]}
    ],
    "gameItems": [{"key": 0, "value": "Spielen"}, {"key": 11, "value": "reserviert"}, {"key": 52, "value": "Hol sie dir"}],
    "subCategories": [{"iconName": "nature", "localizedTitle": "Natur", "subcategories": ["Animals"]}],
    "randomLetters": ["a", "ä", "ß", "ñ", "𝔸"],
    "unknownField": {"ignored": true}
})";

TEST(LocalizationData, ReadsEveryFieldByItsFileName) {
    LocalizationData d = readLocalizationData(kSmallFile, "german.json");
    ASSERT_EQ(d.tasksData.size(), 1u);
    const TasksDictionary& c = d.tasksData[0];
    EXPECT_EQ(c.name, "Animals");
    EXPECT_EQ(c.localizedName, "Tiere");
    EXPECT_EQ(c.gameType, GameType::Pixel);
    EXPECT_EQ(c.orderNumber, 1);
    ASSERT_EQ(c.Levels.size(), 2u);
    EXPECT_EQ(c.Levels[0].imageText, "bellt");
    EXPECT_EQ(c.Levels[0].imageDescription, "ein Hund");
    EXPECT_EQ(c.Levels[0].cost, 35);
    // Absent fields read as empty values, not as authoring defaults.
    EXPECT_EQ(c.Levels[1].rightAnswer, "weißer hai");
    EXPECT_EQ(c.Levels[1].imageText, "");
    EXPECT_EQ(c.Levels[1].cost, 0);
    EXPECT_EQ(c.Levels[1].wrongAnswers, (std::vector<std::string>{"katze", "maus", "kuh"}));
    ASSERT_EQ(d.gameItems.size(), 3u);
    EXPECT_EQ(d.gameItems[1].key, static_cast<ElementType>(11));  // reserved keys may still be carried
    EXPECT_EQ(d.gameItems[2].key, ElementType::collect_reward_info);
    ASSERT_EQ(d.subCategories.size(), 1u);
    EXPECT_EQ(d.subCategories[0].subcategories, std::vector<std::string>{"Animals"});
    // Letters are decoded to whole code points: the last one takes four bytes in UTF-8 but is a
    // single char32_t.
    EXPECT_EQ(d.randomLetters, (std::vector<char32_t>{U'a', U'ä', U'ß', U'ñ', U'𝔸'}));
}

TEST(LocalizationData, WrittenTextReadsBackTheSameAndKeepsFileNames) {
    LocalizationData d = readLocalizationData(kSmallFile, "german.json");
    std::string text = writeLocalizationData(d);
    EXPECT_NE(text.find("\"Levels\": ["), std::string::npos);
    EXPECT_NE(text.find("\"ß\""), std::string::npos) << "letters are one-character strings, unescaped";
    // Unknown fields are skipped without an error on reading, so they are lost once the file is
    // written back.
    EXPECT_EQ(text.find("unknownField"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    LocalizationData again = readLocalizationData(text, "german.json");
    // Comparing the second text with the first covers every written field at once, along with
    // order and layout.
    EXPECT_EQ(writeLocalizationData(again), text);
    EXPECT_EQ(again.randomLetters, d.randomLetters);
    EXPECT_EQ(again.tasksData[0].Levels[1].rightAnswer, "weißer hai");
}

// A case that leaves limits out is read with the default ContentLimits; only the answer length
// cases set a board width.
struct BadFile {
    const char* what;
    std::string text;
    std::string expectedInMessage;
    ContentLimits limits = {};
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in BadFile's namespace;
// failures then show the label instead of a dump of the object's bytes.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.what; }

class LocalizationDataRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(LocalizationDataRefuses, WithTheFileAndThePlaceNamed) {
    const BadFile& c = GetParam();
    try {
        // The limits matter only to the long answers: forBoard(12) allows 2 x 12 = 24 characters,
        // so 27 are refused, and forBoard(5) allows 10, so 11 umlauts are refused and reported as
        // 11 although they take 22 bytes.
        readLocalizationData(c.text, "spanish.json", c.limits);
        FAIL() << c.what << ": no error";
    } catch (const ContentFileError& e) {
        std::string msg = e.what();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(msg.rfind("spanish.json: ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.expectedInMessage), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizationDataRefuses,
    ::testing::Values(
        BadFile{"empty text", "", "not valid JSON"},
        BadFile{"truncated", R"({"tasksData": [)", "not valid JSON"},
        BadFile{"repeated key", R"({"gameItems": [{"key": 12, "value": "a"}, {"key": 3, "value": "b"}, {"key": 12, "value": "c"}]})",
                "gameItems[2].key: 12 (continue_button) repeats gameItems[0]"},
        BadFile{"two letters", R"({"randomLetters": ["a", "ch"]})", "randomLetters[1]: expected one character, got \"ch\""},
        BadFile{"empty letter", R"({"randomLetters": [""]})", "randomLetters[0]: expected one character"},
        BadFile{"letter as a number", R"({"randomLetters": [97]})", "randomLetters[0]: expected a string"},
        BadFile{"level number as text", R"({"tasksData": [{"name": "A", "Levels": [{"number": "1"}]}]})",
                "tasksData[0].Levels[0].number: expected a whole number"},
        BadFile{"root not an object", R"([1, 2])", "expected an object"},
        BadFile{"number beyond a double", R"({"tasksData": [{"name": "A", "Levels": [{"number": 1, "cost": 1e400}]}]})",
                "tasksData[0].Levels[0].cost: number out of range (1e400)"},
        BadFile{"answer longer than two board lines",
                R"({"tasksData": [{"name": "A", "Levels": [{"number": 1, "rightAnswer": "ok"},
                    {"number": 2, "rightAnswer": "abcdefghijklm nopqrstuvwxyz"}]}]})",
                "tasksData[0].Levels[1].rightAnswer: the answer of level 2 of \"A\" is 27 characters long; the board "
                "lays out at most 24 (two lines of 12)",
                ContentLimits::forBoard(12)},
        BadFile{"answer longer counted in letters, not bytes",
                R"({"tasksData": [{"name": "A", "Levels": [{"number": 1, "rightAnswer": "äöüäöüäöüäö"}]}]})",
                "is 11 characters long", ContentLimits::forBoard(5)}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // Test names may hold only letters, digits and underscores, so "two letters" becomes
        // two_letters. Names must also be unique, so labels may not differ in punctuation alone.
        // The cast is needed because isalnum is undefined for negative char values.
        std::string name;
        for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(LocalizationData, AuthoringConstructorsMakeTheStarterRecords) {
    // The last argument is 4 and orderNumber comes out as 5: the constructor adds one. The three
    // levels are numbered from 1 and filled with "?" placeholders.
    TasksDictionary c("Birds", 3, GameType::Planks, 4);
    EXPECT_EQ(c.localizedName, "Birds");
    EXPECT_FALSE(c.useMixedTypes);
    EXPECT_EQ(c.orderNumber, 5);
    EXPECT_EQ(c.gameType, GameType::Planks);
    ASSERT_EQ(c.Levels.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const TaskExample& l = c.Levels[static_cast<size_t>(i)];
        EXPECT_EQ(l.number, i + 1);
        EXPECT_EQ(l.rightAnswer, "?");
        EXPECT_EQ(l.wrongAnswers, (std::vector<std::string>{"?", "?", "?"}));
        EXPECT_EQ(l.gameType, GameType::Default);
        EXPECT_TRUE(l.imageText.empty());
        EXPECT_TRUE(l.imageDescription.empty());
        EXPECT_EQ(l.cost, 0);
    }
    SubCategories g(SubCategories::newGroup);
    EXPECT_EQ(g.iconName, "Name");
    EXPECT_EQ(g.localizedTitle, "Localized Name");
    EXPECT_EQ(g.subcategories, (std::vector<std::string>{"subcategory 1", "subcategory 2"}));
    LocalizationItem item(ElementType::retry, "Retry");
    EXPECT_EQ(item.key, ElementType::retry);
    EXPECT_EQ(item.value, "Retry");
    LocalizationData empty;
    EXPECT_TRUE(empty.tasksData.empty() && empty.gameItems.empty() && empty.subCategories.empty() && empty.randomLetters.empty());
}

TEST(LocalizationData, LevelModeFollowsUseMixedTypes) {
    TasksDictionary c("Mixed", 2, GameType::Pixel, 0);
    c.Levels[1].gameType = GameType::FourImages;
    // The argument is an index from 0, so this is the level just set to FourImages; its own type
    // is ignored while useMixedTypes is off.
    EXPECT_EQ(c.levelMode(1), GameType::Pixel);
    c.useMixedTypes = true;
    // With mixed types on, a level left at Default reports Default and does not fall back to the
    // category's Pixel.
    EXPECT_EQ(c.levelMode(0), GameType::Default);
    EXPECT_EQ(c.levelMode(1), GameType::FourImages);
}

TEST(LocalizationData, NamesAndCodePoints) {
    EXPECT_STREQ(elementTypeName(ElementType::chanse_to_mistake), "chanse_to_mistake");
    // 48 lies inside the range of keys but is reserved, so it has no name; callers must expect
    // null here as well as past kElementTypeMax.
    EXPECT_EQ(elementTypeName(static_cast<ElementType>(48)), nullptr);
    EXPECT_EQ(elementTypeName(static_cast<ElementType>(kElementTypeMax + 1)), nullptr);
    EXPECT_STREQ(elementTypeName(ElementType::quit_question), "quit_question");
    EXPECT_STREQ(elementTypeName(ElementType::categories_button), "categories_button");
    EXPECT_STREQ(elementTypeName(ElementType::and_word), "and_word");
    EXPECT_STREQ(elementTypeName(ElementType::damaged_copy_kept), "damaged_copy_kept");
    EXPECT_TRUE(isReservedElementType(11) && isReservedElementType(48) && isReservedElementType(49));
    EXPECT_FALSE(isReservedElementType(47));
    // Modes are accepted by name in any case shown here or by number; an unknown number or a name
    // with extra letters gives nullopt.
    EXPECT_EQ(parseGameType("fourimages"), GameType::FourImages);
    EXPECT_EQ(parseGameType("5"), GameType::ChoseAnAnswer);
    EXPECT_EQ(parseGameType("7"), std::nullopt);
    EXPECT_EQ(parseGameType("Pixels"), std::nullopt);
    EXPECT_EQ(singleCodePoint("é"), U'é');
    EXPECT_EQ(singleCodePoint("e\xCC\x81"), std::nullopt) << "e + combining accent is two code points";
    // A lead byte without its continuation byte is refused, not read as a character.
    EXPECT_EQ(singleCodePoint("\xC3"), std::nullopt);
    EXPECT_EQ(singleCodePoint("\xC0\x80"), std::nullopt) << "overlong";
    // These four take one, two, three and four bytes in UTF-8, so every encoded length makes the
    // round trip.
    for (char32_t c : {U'a', U'ß', U'€', U'𝔸'}) EXPECT_EQ(singleCodePoint(toUtf8(c)), c);
}

}  // namespace

namespace {

// The shipped pack's files are written by the content pipeline; the game's writer (used by the
// content tools) must give the same text back, so tool edits leave minimal diffs.
TEST(LocalizationData, ShippedContentFilesReadBackUnchanged) {
    namespace fs = std::filesystem;
    // Counted so that an empty or wrong folder cannot pass just because the loop never ran.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(LEXIPIC_SOURCE_DIR) / "assets/StreamingAssets")) {
        if (entry.path().extension() != ".json") continue;
        // Binary mode keeps line endings as they are on disk, which the exact comparison below
        // depends on.
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LocalizationData d = readLocalizationData(text, entry.path().filename().string());
        EXPECT_FALSE(d.tasksData.empty()) << entry.path();
        EXPECT_EQ(writeLocalizationData(d), text) << entry.path();
        ++files;
    }
    EXPECT_GE(files, 4u);
}

}  // namespace
