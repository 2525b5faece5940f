/*
 * Turns the text of a content file into checked LocalizationData and back, and holds the name
 * tables and constructors that go with those records. Reading parses the JSON, then looks for
 * repeated text keys, then for answers too long for the board, and stops at the first problem with
 * a ContentFileError that says where it is. Letters pass from decodeLetters through
 * singleCodePoint to decodeAt, which does the strict UTF-8 decoding.
 */
#include "game/data/LocalizationData.h"

#include "engine/core/Unicode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace {

// Indexed by the numeric value of GameType, so the order here must follow the enumeration.
constexpr std::array<const char*, kGameTypeCount> kGameTypeNames = {
    "Default", "Pixel", "Erasure", "Planks", "ImageText", "ChoseAnAnswer", "FourImages"};

// Indexed by the numeric value of ElementType. The null entries sit at 11, 48 and 49, the values
// isReservedElementType reports; removing one would shift every later name.
constexpr std::array<const char*, kElementTypeMax + 1> kElementTypeNames = {
    "play_button", "about_button", "quit_button", "back_button", "about_text", "locked_text",
    "reveal_a_letter", "remove_letters", "get_an_answer", "get_coins", "watch_ad_button", nullptr,
    "continue_button", "back_to_menu_button", "level_complete_header", "rate_text", "rate", "never",
    "later", "gdpr_consent_button", "personalized_ads_button", "ads_dialog", "yes", "no",
    "progress_header", "want_to_load", "gdpr_dialog1", "gdpr_dialog2", "confirm", "learn_more",
    "disclose_answer_1", "disclose_answer_2", "chanse_to_mistake", "sharing_text", "sharing_title",
    "sharing_button", "bet", "education_hints", "education_clear", "education_erasure",
    "education_pixelate_button", "education_pixelate_image", "education_aim_button",
    "education_aim_image", "education_description", "education_bet", "more_games_button", "retry",
    nullptr, nullptr, "get_more_coins", "collect_reward", "collect_reward_info",
    "not_enough_coins", "quit_question", "categories_button", "unlock_hint", "and_word",
    "save_started_over", "damaged_copy_kept"};

// The casts matter: std::tolower is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Decodes one UTF-8 sequence at `pos`; nothing for a malformed, overlong or surrogate sequence.
std::optional<char32_t> decodeAt(std::string_view s, size_t& pos) {
    // `pos` moves only on success. The lead byte gives the length and the top bits, and each
    // following byte adds six more: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    size_t len;
    char32_t cp;
    if (b0 < 0x80) {
        len = 1, cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07;
    } else {
        return std::nullopt;
    }
    // Must come before the loop, which reads len - 1 bytes past `pos` without checking the end.
    if (pos + len > s.size()) return std::nullopt;
    for (size_t i = 1; i < len; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Smallest code point that needs each length, indexed by length. C0 80 decodes to 0 in two
    // bytes, below 0x80, so it is rejected as overlong.
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos += len;
    return cp;
}

std::string quoted(const std::string& s) { return eng::Json(s).dump(); }

}  // namespace

const char* gameTypeName(GameType type) {
    int v = static_cast<int>(type);
    return v >= 0 && v < kGameTypeCount ? kGameTypeNames[static_cast<size_t>(v)] : nullptr;
}

// Accepts a name in any letter case or the plain decimal value: "planks" and "3" both give Planks,
// while "03" gives nothing.
std::optional<GameType> parseGameType(std::string_view text) {
    for (int v = 0; v < kGameTypeCount; ++v) {
        if (equalsIgnoreCase(text, kGameTypeNames[static_cast<size_t>(v)]) || text == std::to_string(v))
            return static_cast<GameType>(v);
    }
    return std::nullopt;
}

const char* elementTypeName(ElementType key) {
    int v = static_cast<int>(key);
    return v >= 0 && v <= kElementTypeMax ? kElementTypeNames[static_cast<size_t>(v)] : nullptr;
}

bool isReservedElementType(int value) { return value == 11 || value == 48 || value == 49; }

TaskExample::TaskExample(int index) : number(index + 1), rightAnswer("?"), wrongAnswers{"?", "?", "?"} {}

// localizedName copies the member `name`, since `name_` has already been moved from; this needs
// `name` to be declared before it.
TasksDictionary::TasksDictionary(std::string name_, int levelCount, GameType mode, int index)
    : name(std::move(name_)), localizedName(name), gameType(mode), orderNumber(index + 1) {
    // A negative count would become a huge size_t, so it is raised to 0; the loop then adds no
    // levels.
    Levels.reserve(static_cast<size_t>(std::max(levelCount, 0)));
    for (int i = 0; i < levelCount; ++i) Levels.emplace_back(i);
}

// A level index past the end falls back to the category's own mode, even with mixed types on.
GameType TasksDictionary::levelMode(size_t level) const {
    if (useMixedTypes && level < Levels.size()) return Levels[level].gameType;
    return gameType;
}

SubCategories::SubCategories(NewGroup)
    : iconName("Name"), localizedTitle("Localized Name"), subcategories{"subcategory 1", "subcategory 2"} {}

// The whole text must be used up by one code point, so a letter followed by a separate combining
// accent is refused.
std::optional<char32_t> singleCodePoint(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    size_t pos = 0;
    auto cp = decodeAt(utf8, pos);
    if (!cp || pos != utf8.size()) return std::nullopt;
    return cp;
}

std::string toUtf8(char32_t cp) { return eng::unicode::encode(cp); }

// One bad entry rejects the whole list; the error names its place as `where` plus the index.
std::vector<char32_t> LocalizationData::decodeLetters(const std::vector<std::string>& letters, const std::string& where) {
    std::vector<char32_t> out;
    out.reserve(letters.size());
    for (size_t i = 0; i < letters.size(); ++i) {
        auto cp = singleCodePoint(letters[i]);
        if (!cp)
            throw eng::JsonError(where + "[" + std::to_string(i) + "]: expected one character, got " + quoted(letters[i]));
        out.push_back(*cp);
    }
    return out;
}

// A line of 12 gives limits of 24 and 12. Zero or a negative length counts as 1, because a maximum
// of 0 would switch the length check off in answerLengthProblem.
ContentLimits ContentLimits::forBoard(int lineLength) {
    const int line = std::max(lineLength, 1);
    return {2 * line, line};
}

// An empty result means the answer fits or no limit is set.
std::string answerLengthProblem(const TasksDictionary& category, const TaskExample& level, const ContentLimits& limits) {
    if (limits.maxAnswerLength <= 0) return {};
    const size_t length = eng::unicode::length(level.rightAnswer);
    if (length <= static_cast<size_t>(limits.maxAnswerLength)) return {};
    return "the answer of level " + std::to_string(level.number) + " of " + quoted(category.name) + " is " +
           std::to_string(length) + " characters long; the board lays out at most " +
           std::to_string(limits.maxAnswerLength) + " (two lines of " + std::to_string(limits.lineLength) + ")";
}

LocalizationData readLocalizationData(std::string_view text, std::string_view fileName, const ContentLimits& limits) {
    LocalizationData data;
    try {
        data = eng::fromJsonText<LocalizationData>(text, fileName);
    } catch (const eng::JsonError& e) {
        // Callers get one exception type for syntax, repeated keys and length alike.
        throw ContentFileError(e.what());
    }
    std::map<int, size_t> firstAt;
    for (size_t i = 0; i < data.gameItems.size(); ++i) {
        int key = static_cast<int>(data.gameItems[i].key);
        // emplace keeps the first index when the key exists, so with copies at 2, 5 and 9 the
        // error arises at 5 and names 2.
        auto [it, fresh] = firstAt.emplace(key, i);
        if (!fresh) {
            const char* name = elementTypeName(data.gameItems[i].key);
            throw ContentFileError(std::string(fileName) + ": gameItems[" + std::to_string(i) + "].key: " +
                                   std::to_string(key) + (name ? std::string(" (") + name + ")" : std::string()) +
                                   " repeats gameItems[" + std::to_string(it->second) + "]");
        }
    }
    for (size_t i = 0; i < data.tasksData.size(); ++i) {
        const TasksDictionary& category = data.tasksData[i];
        for (size_t k = 0; k < category.Levels.size(); ++k) {
            std::string why = answerLengthProblem(category, category.Levels[k], limits);
            if (!why.empty())
                throw ContentFileError(std::string(fileName) + ": tasksData[" + std::to_string(i) + "].Levels[" +
                                       std::to_string(k) + "].rightAnswer: " + why);
        }
    }
    return data;
}

std::string writeLocalizationData(const LocalizationData& data) {
    return eng::toJsonText(data, true) + "\n";
}
