// The localized content file: one JSON document per language (english.json, german.json, ...)
// holding the categories and their levels, the UI texts, the category groups and the filler
// letters. The field names below are the file format, letter for letter; enumerations are written
// as their numbers.
//
// Reading: `readLocalizationData(text, fileName)` is the one entry point the game and the content
// tools use. Absent fields read as empty values (not as the authoring defaults); unknown fields are
// ignored. Writing: `writeLocalizationData` gives the indented form the shipped pack uses.
#pragma once
#include "engine/io/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Puzzle mode of a category or level.
enum class GameType : int {
    Default = 0,        // plain picture, letter board
    Pixel = 1,          // pixelated picture that sharpens on request
    Erasure = 2,        // picture under a scratch-off layer
    Planks = 3,         // picture behind planks that are shot away
    ImageText = 4,      // text clue
    ChoseAnAnswer = 5,  // choose one of several answers, with bets
    FourImages = 6,     // four pictures sharing one answer
};
inline constexpr int kGameTypeCount = 7;

// The mode's name as written above ("Pixel"), or nullptr for a value outside 0-6.
const char* gameTypeName(GameType type);
// Accepts a name ("FourImages", case-insensitive) or a number ("6"); nothing for anything else.
std::optional<GameType> parseGameType(std::string_view text);

// UI text key. Values 11, 48 and 49 are reserved: no text is looked up under them, but a file may
// carry entries for them. The names double as preference keys of the tutorial pointers.
enum class ElementType : int {
    play_button = 0,
    about_button = 1,
    quit_button = 2,
    back_button = 3,
    about_text = 4,
    locked_text = 5,
    reveal_a_letter = 6,
    remove_letters = 7,
    get_an_answer = 8,
    get_coins = 9,
    watch_ad_button = 10,
    continue_button = 12,
    back_to_menu_button = 13,
    level_complete_header = 14,
    rate_text = 15,
    rate = 16,
    never = 17,
    later = 18,
    gdpr_consent_button = 19,
    personalized_ads_button = 20,
    ads_dialog = 21,
    yes = 22,
    no = 23,
    progress_header = 24,
    want_to_load = 25,
    gdpr_dialog1 = 26,
    gdpr_dialog2 = 27,
    confirm = 28,
    learn_more = 29,
    disclose_answer_1 = 30,
    disclose_answer_2 = 31,
    chanse_to_mistake = 32,
    sharing_text = 33,
    sharing_title = 34,
    sharing_button = 35,
    bet = 36,
    education_hints = 37,
    education_clear = 38,
    education_erasure = 39,
    education_pixelate_button = 40,
    education_pixelate_image = 41,
    education_aim_button = 42,
    education_aim_image = 43,
    education_description = 44,
    education_bet = 45,
    more_games_button = 46,
    retry = 47,
    get_more_coins = 50,
    collect_reward = 51,
    collect_reward_info = 52,
    not_enough_coins = 53,
    quit_question = 54,
    categories_button = 55,
    unlock_hint = 56,  // what opens a locked category: "{0}" is the list of categories to finish
    and_word = 57,     // the word before the last of a list of names
    save_started_over = 58,  // the notice of a save file that could not be read
    damaged_copy_kept = 59,  // its second line: "{0}" is where the damaged file was kept
};
inline constexpr int kElementTypeMax = 59;

// The key's name ("continue_button"), or nullptr for a reserved value or one outside 0-59.
const char* elementTypeName(ElementType key);
// True for 11, 48 and 49.
bool isReservedElementType(int value);

// One level (task). Pictures are named by `number` (category/7.png, and 7_2..7_4 for four pictures).
struct TaskExample {
    int number = 0;                         // position in Levels + 1
    std::string rightAnswer;                // may hold spaces between words
    std::string imageText;                  // text clue (ImageText mode)
    std::string imageDescription;           // shown by the description button
    std::vector<std::string> wrongAnswers;  // exactly three turn the level into a choice among answers
    GameType gameType = GameType::Default;  // used only when the category has useMixedTypes
    int cost = 0;                           // coins paid for solving; 0 = the game's default reward

    TaskExample() = default;
    // Authoring: a new level at `index` (number index + 1, answer "?", three "?" wrong answers).
    explicit TaskExample(int index);

    template <class IO>
    void fields(IO& io) {
        io("number", number);
        io("rightAnswer", rightAnswer);
        io("imageText", imageText);
        io("imageDescription", imageDescription);
        io("wrongAnswers", wrongAnswers);
        io("gameType", gameType);
        io("cost", cost);
    }
};

// One category. `name` is the key: save records, picture folder and group membership use it, so it
// is the same in every language's file.
struct TasksDictionary {
    std::string name;
    std::string localizedName;
    GameType gameType = GameType::Default;
    bool useMixedTypes = false;
    int orderNumber = 0;  // list position and unlocking rank; the first category is 1
    std::vector<TaskExample> Levels;

    TasksDictionary() = default;
    // Authoring: a new category at list position `index` with `levelCount` new levels.
    TasksDictionary(std::string name, int levelCount, GameType mode, int index);

    // The mode declared for level `level` (0-based): the level's own when useMixedTypes, else the
    // category's. (At play time three wrong answers also make any level a choice among answers.)
    GameType levelMode(size_t level) const;

    template <class IO>
    void fields(IO& io) {
        io("name", name);
        io("localizedName", localizedName);
        io("gameType", gameType);
        io("useMixedTypes", useMixedTypes);
        io("orderNumber", orderNumber);
        io("Levels", Levels);
    }
};

// One group of categories in the category list.
struct SubCategories {
    std::string iconName;                    // picture name of the group's icon
    std::string localizedTitle;              // displayed title; unique within a file
    std::vector<std::string> subcategories;  // member category `name`s

    // Tag for the authoring constructor (the default constructor gives empty values for reading).
    struct NewGroup {};
    static constexpr NewGroup newGroup{};

    SubCategories() = default;
    // Authoring: iconName "Name", localizedTitle "Localized Name", two placeholder members.
    explicit SubCategories(NewGroup);

    template <class IO>
    void fields(IO& io) {
        io("iconName", iconName);
        io("localizedTitle", localizedTitle);
        io("subcategories", subcategories);
    }
};

// One UI text.
struct LocalizationItem {
    ElementType key = ElementType::play_button;
    std::string value;

    LocalizationItem() = default;
    LocalizationItem(ElementType key, std::string value) : key(key), value(std::move(value)) {}

    template <class IO>
    void fields(IO& io) {
        io("key", key);
        io("value", value);
    }
};

// UTF-8 helpers for `randomLetters`: each letter is one Unicode code point, spelled in JSON as a
// one-character string ("ß").
std::optional<char32_t> singleCodePoint(std::string_view utf8);  // nothing unless exactly one
std::string toUtf8(char32_t codePoint);

// The document root.
struct LocalizationData {
    std::vector<TasksDictionary> tasksData;
    std::vector<LocalizationItem> gameItems;
    std::vector<SubCategories> subCategories;
    std::vector<char32_t> randomLetters;

    template <class IO>
    void fields(IO& io) {
        io("tasksData", tasksData);
        io("gameItems", gameItems);
        io("subCategories", subCategories);
        std::vector<std::string> letters;
        if constexpr (std::is_same_v<IO, eng::JsonReader>) {
            io("randomLetters", letters);
            randomLetters = decodeLetters(letters, io.path.empty() ? "randomLetters" : io.path + ".randomLetters");
        } else {
            letters.reserve(randomLetters.size());
            for (char32_t c : randomLetters) letters.push_back(toUtf8(c));
            io("randomLetters", letters);
        }
    }

    // Throws eng::JsonError naming `where[i]` for an entry that is not exactly one code point.
    static std::vector<char32_t> decodeLetters(const std::vector<std::string>& letters, const std::string& where);
};

// A content file that cannot be loaded. The message starts with the file name and names the JSON
// path of the fault ("german.json: gameItems[9].key: 12 (continue_button) repeats gameItems[4]").
struct ContentFileError : eng::JsonError {
    using eng::JsonError::JsonError;
};

// What the board can show: content beyond it is refused by the reader and the validator alike.
struct ContentLimits {
    // The longest answer in code points, spaces included; 0: no limit. The board lays an answer out
    // on at most two lines of its line length (`addSecondLineAfterXLetters`), and its layout work
    // grows faster than the answer, so a longer one would stall every frame of the level.
    int maxAnswerLength = 0;
    int lineLength = 0;  // the line length the limit comes from, for the message

    static ContentLimits forBoard(int lineLength);
};

// Why a level's answer cannot be laid out under `limits` ("the answer of level 2 of \"Animals\" is
// 30 characters long; the board lays out at most 24 (two lines of 12)"); empty when it can.
std::string answerLengthProblem(const TasksDictionary& category, const TaskExample& level, const ContentLimits& limits);

// Parses a content file's text. `fileName` (e.g. "english.json") only labels error messages.
// Throws ContentFileError for text that is not JSON (or holds a number no double can hold), a field
// of the wrong kind, a `randomLetters` entry that is not one character, a `gameItems` key that occurs
// twice, or an answer longer than `limits` allow (the message names the level). Other broken
// invariants (repeated category names, level numbering, group members) are left to the content
// validator: the game still loads such a file.
LocalizationData readLocalizationData(std::string_view text, std::string_view fileName, const ContentLimits& limits = {});

// The file's text: JSON indented by 4 spaces, fields in declaration order, UTF-8 unescaped, ending
// with a newline. Reading it back gives the same records.
std::string writeLocalizationData(const LocalizationData& data);
