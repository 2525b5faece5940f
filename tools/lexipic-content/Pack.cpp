/*
 * Checks a content pack on disk and gathers the findings as errors and warnings in one
 * ValidationReport. validate() parses a language file as raw JSON, lets Checker::rawChecks report
 * and repair faults that would stop the game's reader, hands the result to that reader and runs
 * Checker::records on what it accepted. Afterwards it compares category names across languages and
 * checks the scene's level colours and unlocking settings; the name and unlocking steps walk the
 * finished file list, so they must come last. A file that failed stays in that list with readable
 * false, and later loops have to skip it. The file helpers at the end report failure by throwing,
 * which validate() turns into an error of the file concerned.
 */
#include "tools/lexipic-content/Pack.h"

#include "engine/core/Contrast.h"
#include "engine/resources/Template.h"
#include "game/board/BoardModes.h"
#include "engine/core/Unicode.h"
#include "game/data/LevelColors.h"
#include "game/data/GameData.h"
#include "game/save/Unlocking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace content {

namespace {

using Json = eng::Json;

// Dumps the string as a JSON literal, so quotes, backslashes and line breaks in authored text are
// escaped and a problem stays on one line.
std::string quoted(const std::string& s) { return Json(s).dump(); }
// Indices are zero-based, as in the JSON itself: at("tasksData", 2) gives "tasksData[2]".
std::string at(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

// Compares only the 8 signature bytes and decodes nothing. A file shorter than 8 bytes, or one
// that cannot be opened, fails the read and counts as no PNG.
bool isPng(const fs::path& p) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::ifstream in(p, std::ios::binary);
    unsigned char head[8] = {};
    return in.read(reinterpret_cast<char*>(head), 8) && std::equal(head, head + 8, kSignature);
}

// The board's line length as the pack's game data authors it (the DataManager component of
// Scenes/scene0.json), else the game's default.
int boardLineLength(const fs::path& assets) {
    int length = GameSettings{}.addSecondLineAfterXLetters;
    std::ifstream in(assets / "Scenes/scene0.json", std::ios::binary);
    if (!in) return length;
    std::ostringstream text;
    text << in.rdbuf();
    Json scene;
    try {
        scene = eng::parseJson(text.str());
    } catch (const eng::JsonError&) {
        return length;  // the game refuses the scene itself; not a content problem
    }
    // Walks the whole scene with an explicit stack instead of recursion. The pointers lead into
    // `scene`, which must stay unchanged until the loop ends. The last child is popped first, so
    // with several matching objects the one found is not necessarily the first in the file.
    std::vector<const Json*> todo{&scene};
    while (!todo.empty()) {
        const Json* j = todo.back();
        todo.pop_back();
        if (j->is_object()) {
            auto type = j->find("type");
            auto value = j->find("addSecondLineAfterXLetters");
            // A value of the wrong type or outside the range of int does not end the search; the
            // walk goes on and may end with the default.
            if (type != j->end() && *type == "DataManager" && value != j->end() && value->is_number_integer() &&
                std::in_range<int>(value->get<long long>()))
                return static_cast<int>(value->get<long long>());
        }
        if (j->is_structured())
            for (const Json& child : *j) todo.push_back(&child);
    }
    return length;
}

// Holds a reference to the report that validate() is still filling, so it must not outlive that
// report. `limits` is worked out once per pack from the board's line length and applied to every
// language.
struct Checker {
    fs::path resources;
    ValidationReport& report;
    ContentLimits limits;

    void error(const std::string& file, const std::string& path, const std::string& message) {
        report.errors.push_back({file, path, message});
    }

    // A picture the game will ask for: `relative` is the path under Resources without ".png".
    void picture(const std::string& file, const std::string& path, const std::string& relative, const std::string& what) {
        // The suffix is appended as text, not set with replace_extension, so a name with a dot
        // keeps all of it: "St. Ives/1" becomes "St. Ives/1.png".
        fs::path p = resources / (relative + ".png");
        // With an error code the lookup does not throw; a path that cannot be examined is reported
        // as missing like any other.
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) {
            error(file, path, "missing " + what + " Resources/" + relative + ".png");
        } else if (!isPng(p)) {
            error(file, path, "Resources/" + relative + ".png is not a PNG file");
        }
    }

    // Checks on the raw JSON that the reader cannot report one by one (it stops at the first).
    // Repairs what it reports so that the reader can go on and every other rule is checked too.
    void rawChecks(const std::string& file, Json& root) {
        // A root of another type is left as it is, for the reader to refuse.
        if (!root.is_object()) return;
        auto letters = root.find("randomLetters");
        if (letters != root.end() && letters->is_array()) {
            Json kept = Json::array();
            for (size_t i = 0; i < letters->size(); ++i) {
                const Json& l = (*letters)[i];
                // Only strings of the wrong length are dropped. Entries that are not strings are
                // kept, so that the reader still meets them and reports the type. `i` counts the
                // authored array, so reported positions stay right even after earlier entries were
                // dropped.
                if (l.is_string() && !singleCodePoint(l.get<std::string>())) {
                    error(file, at("randomLetters", i), "is " + quoted(l.get<std::string>()) + ", expected one character");
                } else {
                    kept.push_back(l);
                }
            }
            *letters = kept;
        }
        auto items = root.find("gameItems");
        if (items != root.end() && items->is_array()) {
            // Maps each key to the index of the first item that carries it. With keys 5, 7, 5 the
            // third item is reported as "key 5 repeats gameItems[0]" and dropped, while the first
            // two are kept. Items without an integer key pass through untouched.
            std::map<long long, size_t> first;
            Json kept = Json::array();
            for (size_t i = 0; i < items->size(); ++i) {
                const Json& item = (*items)[i];
                auto key = item.is_object() ? item.find("key") : item.end();
                if (item.is_object() && key != item.end() && key->is_number_integer()) {
                    auto [it, fresh] = first.emplace(key->get<long long>(), i);
                    if (!fresh) {
                        error(file, at("gameItems", i) + ".key",
                              "key " + std::to_string(key->get<long long>()) + " repeats " + at("gameItems", it->second));
                        continue;
                    }
                }
                kept.push_back(item);
            }
            *items = kept;
        }
    }

    // The four answers of a choice are shown in upper case, so they must differ in more than case:
    // a wrong answer spelled like the right one, or twice the same, leaves the player two buttons
    // that read the same.
    void choices(const std::string& file, const std::string& lp, const TaskExample& l) {
        // Normalising to NFC before lowering makes an accented letter equal whether it was typed
        // as one code point or as a letter plus a combining mark.
        auto fold = [](const std::string& s) { return eng::unicode::toLower(eng::unicode::nfc(s)); };
        const std::string right = fold(l.rightAnswer);
        for (size_t j = 0; j < l.wrongAnswers.size(); ++j) {
            const std::string path = at(lp + ".wrongAnswers", j);
            const std::string w = fold(l.wrongAnswers[j]);
            // True for an empty string and for one made only of spaces. The `continue` keeps a
            // blank answer from also being reported as a repeat of another blank one.
            if (w.find_first_not_of(' ') == std::string::npos) {
                error(file, path, "the wrong answer is empty");
                continue;
            }
            if (w == right) error(file, path, quoted(l.wrongAnswers[j]) + " is the right answer");
            // Looks back only, so a pair is reported once, at its later member. For "Cat", "cat",
            // "CAT" the second and the third are each reported as repeating wrongAnswers[0],
            // because the search stops at the first match.
            for (size_t i = 0; i < j; ++i)
                if (fold(l.wrongAnswers[i]) == w) {
                    error(file, path, quoted(l.wrongAnswers[j]) + " repeats " + at(lp + ".wrongAnswers", i));
                    break;
                }
        }
    }

    // One warning per category and mode the game cannot play as authored in this build.
    void notBuilt(const std::string& file, const std::string& base, const TasksDictionary& c) {
        // Counts levels per mode. A level of another mode that carries exactly three wrong answers
        // also counts as choose-an-answer, so one level can add to two entries. Being a sorted
        // map, it gives the warnings a fixed order.
        std::map<GameType, int> count;
        for (size_t k = 0; k < c.Levels.size(); ++k) {
            GameType mode = c.levelMode(k);
            if (mode != GameType::ChoseAnAnswer && c.Levels[k].wrongAnswers.size() == 3) ++count[GameType::ChoseAnAnswer];
            // A mode without a name is skipped here, because records() reports it as an error and
            // there would be no name to print.
            if (gameTypeName(mode)) ++count[mode];
        }
        for (auto [mode, n] : count)
            if (!BoardModes::isPlayable(mode))
                report.warnings.push_back({file, base, std::to_string(n) + " level" + (n == 1 ? "" : "s") + " of the " +
                                                           gameTypeName(mode) + " mode, which this build cannot play: " +
                                                           (mode == GameType::ChoseAnAnswer ? "played with the letter board"
                                                                                            : "played as a plain picture")});
    }

    // Checks one file the reader accepted. The categories go first, because the group checks
    // further down look names up in the map filled here.
    void records(const ContentFile& f) {
        const std::string& file = f.path.filename().string();
        const LocalizationData& d = f.data;
        // Category name to the index of its first use. emplace leaves an existing entry alone, so
        // each later duplicate points back to the first one.
        std::map<std::string, size_t> names;
        for (size_t i = 0; i < d.tasksData.size(); ++i) {
            const TasksDictionary& c = d.tasksData[i];
            const std::string base = at("tasksData", i);
            // Decides whether the name may be joined to a path at all: for an unsafe name every
            // picture lookup below is skipped, while the other level checks still run.
            bool safe = isSafeFileName(c.name);
            if (!safe) error(file, base + ".name", quoted(c.name) + " is not safe as a file name (it names the picture folder)");
            auto [it, fresh] = names.emplace(c.name, i);
            if (!fresh) error(file, base + ".name", quoted(c.name) + " repeats " + at("tasksData", it->second) + ".name");
            if (!gameTypeName(c.gameType))
                error(file, base + ".gameType", std::to_string(static_cast<int>(c.gameType)) + " is not a puzzle mode (0-6)");
            if (c.Levels.empty()) error(file, base + ".Levels", "the category has no levels");
            bool needsIcon = false;
            for (size_t k = 0; k < c.Levels.size(); ++k) {
                const TaskExample& l = c.Levels[k];
                const std::string lp = at(base + ".Levels", k);
                // Level numbers start at 1 and follow the list without gaps, so Levels[0] must
                // have number 1 and Levels[4] number 5.
                if (l.number != static_cast<int>(k) + 1)
                    error(file, lp + ".number", "is " + std::to_string(l.number) + ", expected " + std::to_string(k + 1));
                if (l.rightAnswer.empty()) error(file, lp + ".rightAnswer", "the answer is empty");
                // An empty string from answerLengthProblem means the length is fine; otherwise the
                // string is the message itself.
                if (std::string why = answerLengthProblem(c, l, limits); !why.empty()) error(file, lp + ".rightAnswer", why);
                if (l.rightAnswer.find('_') != std::string::npos)
                    error(file, lp + ".rightAnswer", quoted(l.rightAnswer) + " contains \"_\", which the board reads as a spacer");
                GameType mode = c.levelMode(k);
                // Asked only of mixed categories. The category's own gameType was checked once
                // above, and repeating that error on every level would bury the rest.
                if (c.useMixedTypes && !gameTypeName(mode))
                    error(file, lp + ".gameType", std::to_string(static_cast<int>(mode)) + " is not a puzzle mode (0-6)");
                if (mode == GameType::ChoseAnAnswer && l.wrongAnswers.size() != 3)
                    error(file, lp + ".wrongAnswers", "a choose-an-answer level has " + std::to_string(l.wrongAnswers.size()) +
                                                          " wrong answers, expected 3");
                // Three wrong answers are checked in any mode, matching notBuilt(), which counts
                // such a level as choose-an-answer too.
                if (mode == GameType::ChoseAnAnswer || l.wrongAnswers.size() == 3) choices(file, lp, l);
                if (mode == GameType::ImageText && l.imageText.empty())
                    report.warnings.push_back({file, lp + ".imageText", "a text-clue level without a clue (the picture is shown alone)"});
                if (mode == GameType::ChoseAnAnswer || mode == GameType::ImageText) needsIcon = true;
                if (!safe) continue;
                // Uses the position in the list, not l.number, so a misnumbered level is still
                // matched with its own pictures. The third level of "Animals" needs Animals/3.png
                // and, in the four-picture mode, also 3_2.png, 3_3.png and 3_4.png.
                const std::string stem = c.name + "/" + std::to_string(k + 1);
                picture(file, lp, stem, "picture");
                if (mode == GameType::FourImages)
                    for (int extra = 2; extra <= 4; ++extra) picture(file, lp, stem + "_" + std::to_string(extra), "picture");
            }
            notBuilt(file, base, c);
            // Text-only and no-picture categories show their icon in the category list.
            if (safe && needsIcon) picture(file, base, c.name + "/icon", "category icon");
        }

        // Collects the keys that are present, to find the gaps in the loop below. Keys out of
        // range are inserted as well, but that loop does not ask for them.
        std::set<int> keys;
        for (size_t i = 0; i < d.gameItems.size(); ++i) {
            int key = static_cast<int>(d.gameItems[i].key);
            if (key < 0 || key > kElementTypeMax)
                error(file, at("gameItems", i) + ".key", std::to_string(key) + " is not a UI text key (0-" + std::to_string(kElementTypeMax) + ")");
            keys.insert(key);
        }
        std::string missingKeys;
        int missing = 0;
        for (int key = 0; key <= kElementTypeMax; ++key) {
            // Reserved keys are not expected to have a text, so they are left out of the count and
            // of the list.
            if (isReservedElementType(key) || keys.count(key)) continue;
            // `missing++` yields the old count, so the first name gets no comma before it and
            // every later one does.
            missingKeys += (missing++ ? ", " : "") + std::string(elementTypeName(static_cast<ElementType>(key)));
        }
        if (missing)
            report.warnings.push_back({file, "gameItems", "no text for " + std::to_string(missing) + " UI text keys (shown as \"Undefined\"): " + missingKeys});

        std::map<std::string, size_t> titles;
        for (size_t i = 0; i < d.subCategories.size(); ++i) {
            const SubCategories& g = d.subCategories[i];
            const std::string base = at("subCategories", i);
            auto [it, fresh] = titles.emplace(g.localizedTitle, i);
            if (!fresh) error(file, base + ".localizedTitle", quoted(g.localizedTitle) + " repeats " + at("subCategories", it->second) + ".localizedTitle");
            if (!isSafeFileName(g.iconName)) {
                error(file, base + ".iconName", quoted(g.iconName) + " is not safe as a file name");
            } else {
                picture(file, base + ".iconName", g.iconName, "group icon");
            }
            // `names` holds every category of this file by now, so a group may name a category
            // from anywhere in the list.
            for (size_t j = 0; j < g.subcategories.size(); ++j) {
                if (!names.count(g.subcategories[j]))
                    error(file, at(base + ".subcategories", j), quoted(g.subcategories[j]) + " is not a category of this file");
            }
        }
        if (d.randomLetters.empty()) error(file, "randomLetters", "is empty; the board draws its filler letters from it");
    }
};

// "#RRGGBB", or "#RRGGBBAA" when not opaque.
std::string hex(const eng::Color& c) {
    std::string h = eng::colorToHex(c);
    return eng::Color::toByte(c.a) == 255 ? h.substr(0, 7) : h;
}

// Rounds down instead of to nearest, so a ratio just short of a limit is not printed as having
// reached it: 4.499 gives floor(449.9) / 100 and reads "4.49:1", not "4.50:1".
std::string ratioText(float ratio) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f:1", std::floor(ratio * 100) / 100);
    return buf;
}

// Every object of a scene or template tree (its "objects", or the root itself, and their children).
void forEachObject(const Json& node, const std::string& path, const std::function<void(const Json&, const std::string&)>& fn) {
    if (!node.is_object()) return;
    if (path.empty() && !node.contains("objects") && node.contains("name") && node["name"].is_string()) {
        forEachObject(node, node["name"].get<std::string>(), fn);  // a template: its root's name leads
        return;
    }
    auto visitList = [&](const Json& list, const std::string& base) {
        if (!list.is_array()) return;
        for (const Json& child : list) {
            const std::string name = child.is_object() && child.contains("name") && child["name"].is_string()
                                         ? child["name"].get<std::string>() : std::string("?");
            forEachObject(child, base.empty() ? name : base + "/" + name, fn);
        }
    };
    // A node with "objects" is only a container: fn is not called for it, and the paths below it
    // start afresh.
    if (node.contains("objects")) {
        visitList(node["objects"], "");
        return;
    }
    fn(node, path);
    if (node.contains("children")) visitList(node["children"], path);
}

// Returns the first component of that type, or null when there is none. The pointer leads into
// `object`, so the JSON tree has to outlive it.
const Json* componentOf(const Json& object, const char* type) {
    auto list = object.find("components");
    if (list == object.end() || !list->is_array()) return nullptr;
    for (const Json& c : *list)
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

Json readJsonFile(const fs::path& p) {
    try {
        return Json::parse(readFile(p));
    } catch (const std::exception&) {
        // The null value returned here is no object, so forEachObject visits nothing and the
        // checks that use it simply find no settings or texts.
        return Json();  // not this check's business: the game reports broken scenes and templates
    }
}

// The board's level colours (the DataManager's `colors` in scene 0) against the text drawn on them:
// the maker's `levelTextColors` as the board chooses among them, or, without any, the authored
// colours of the texts marked LevelColorContrast in the scenes and templates.
void checkLevelColors(const fs::path& assets, ValidationReport& report) {
    const std::string sceneFile = "Scenes/scene0.json";
    // Has to live as long as `settings`, which points into it.
    const Json scene = readJsonFile(assets / sceneFile);
    const Json* settings = nullptr;
    forEachObject(scene, "", [&](const Json& o, const std::string&) {
        // Keeps the first DataManager in file order; later ones are ignored.
        if (!settings) settings = componentOf(o, "DataManager");
    });
    if (!settings) return;
    auto colours = [&](const char* field, std::vector<eng::Color>& out) {
        auto it = settings->find(field);
        if (it == settings->end() || !it->is_array()) return;
        for (size_t i = 0; i < it->size(); ++i) {
            eng::Color c;
            if (eng::parseColor((*it)[i], c)) {
                out.push_back(c);
            } else {
                report.errors.push_back({sceneFile, "DataManager." + at(field, i), (*it)[i].dump() + " is not a colour (#RRGGBB)"});
                // White stands in for the unreadable entry, so that the following colours keep
                // their authored index. Without it, colors[3] would be reported as colors[2].
                out.push_back(eng::Color::white());
            }
        }
    };
    std::vector<eng::Color> levels, texts;
    colours("colors", levels);
    colours("levelTextColors", texts);
    if (levels.empty()) return;

    // The board draws one of the first count - 1 colours (all of a list of one).
    const size_t drawn = levels.size() == 1 ? 1 : levels.size() - 1;
    // Looks for the last colour among the drawn ones. In a list of five, four are drawn, and the
    // fifth is harmless only when it repeats one of them. A list of one finds itself and gives no
    // warning.
    if (std::find(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(drawn), levels.back()) ==
        levels.begin() + static_cast<std::ptrdiff_t>(drawn))
        report.warnings.push_back({sceneFile, "DataManager." + at("colors", levels.size() - 1),
                                   hex(levels.back()) + " is never drawn: the board draws one of the first " +
                                       std::to_string(drawn) + " colours (repeat one of them last)"});

    struct Text {
        eng::Color colour;
        std::string where;  // file: object path
    };
    std::vector<Text> marked;
    // The scenes and templates are searched only when no levelTextColors are authored, since
    // otherwise the text colour is chosen from that list.
    if (texts.empty()) {
        std::vector<std::pair<std::string, fs::path>> trees;
        // With the error code, a folder that does not exist gives an empty range instead of an
        // exception.
        std::error_code ec;
        for (const char* dir : {"Scenes", "Resources/~PREFABS"})
            for (const auto& e : fs::directory_iterator(assets / dir, ec))
                if (e.path().extension() == ".json") trees.emplace_back(std::string(dir) + "/" + e.path().filename().string(), e.path());
        // Directory order is unspecified; sorting by name keeps the order of the warnings the same
        // from run to run.
        std::sort(trees.begin(), trees.end());
        for (const auto& tree : trees) {
            const std::string& file = tree.first;
            // The parsed tree is a temporary that lasts until this call returns, so the callback
            // copies colour and path into `marked` and keeps no pointer into it.
            forEachObject(readJsonFile(tree.second), "", [&](const Json& o, const std::string& path) {
                const Json* mark = componentOf(o, "LevelColorContrast");
                const Json* text = componentOf(o, "Text");
                // Only an object with both components counts, and one whose mark has `shade` set
                // is passed over.
                if (!mark || !text || mark->value("shade", false)) return;
                // A text without a "color" field is judged as white.
                eng::Color c = eng::Color::white();
                if (text->contains("color")) eng::parseColor((*text)["color"], c);
                marked.push_back({c, file + ": " + path});
            });
        }
    }
    const std::string minimum = ratioText(LevelColors::kMinimumContrast);
    for (size_t i = 0; i < drawn; ++i) {
        const eng::Color& level = levels[i];
        const std::string where = "DataManager." + at("colors", i);
        if (!texts.empty()) {
            // TextOn picks the entry for this level colour, so a single comparison settles the
            // whole list and there is at most one warning per level colour.
            const eng::Color text = LevelColors::TextOn(level, texts, eng::Color::white());
            const float ratio = eng::contrastRatio(level, text);
            if (ratio < LevelColors::kMinimumContrast)
                report.warnings.push_back({sceneFile, where, hex(level) + ": no levelTextColors entry reaches " + minimum +
                                                                 " on it (the best, " + hex(text) + ", has " + ratioText(ratio) + ")"});
            continue;
        }
        // Without a list to choose from, each marked text meets each drawn colour, so 4 colours
        // and 3 texts can give up to 12 warnings.
        for (const Text& t : marked) {
            const float ratio = eng::contrastRatio(level, t.colour);
            if (ratio < LevelColors::kMinimumContrast)
                report.warnings.push_back({sceneFile, where, hex(level) + " under text " + hex(t.colour) + " (" + t.where + ") has " +
                                                                 ratioText(ratio) + ", below " + minimum});
        }
    }
}

// What the category list opens for a new player, with the unlocking settings of the DataManager in
// Scenes/scene0.json (the game's defaults for what it leaves out): a group whose card leads only to
// locked categories at the first start, and a category that stays locked however the player plays.
void checkUnlocking(const fs::path& assets, ValidationReport& report) {
    // Starts from the game's defaults. The lambdas below overwrite a field only when the scene has
    // it with the right type, and for numbers within the range of int.
    GameSettings settings;
    const Json scene = readJsonFile(assets / "Scenes/scene0.json");
    const Json* authored = nullptr;
    forEachObject(scene, "", [&](const Json& o, const std::string&) {
        if (!authored) authored = componentOf(o, "DataManager");
    });
    if (authored) {
        auto flag = [&](const char* name, bool& out) {
            auto it = authored->find(name);
            if (it != authored->end() && it->is_boolean()) out = it->get<bool>();
        };
        auto number = [&](const char* name, int& out) {
            auto it = authored->find(name);
            if (it != authored->end() && it->is_number_integer() && std::in_range<int>(it->get<long long>()))
                out = static_cast<int>(it->get<long long>());
        };
        flag("enableLevelLocking", settings.enableLevelLocking);
        flag("enableSubcategories", settings.enableSubcategories);
        flag("unlockForEachFinished", settings.unlockForEachFinished);
        number("unlockedAtStart", settings.unlockedAtStart);
        number("unlockStep", settings.unlockStep);
    }
    // Without locking every category is open, so neither finding can occur.
    if (!settings.enableLevelLocking) return;
    const UnlockRules rules{settings.unlockStep, settings.unlockForEachFinished};
    const std::string limit = " (order numbers up to unlockedAtStart, " + std::to_string(settings.unlockedAtStart) + ")";

    for (const ContentFile& f : report.files) {
        if (!f.readable) continue;
        const std::string file = f.path.filename().string();
        const LocalizationData& d = f.data;
        // Turns a name back into its index for the report path. A repeated name gives the first
        // index, and an unknown one the size of the list.
        auto indexOf = [&](const std::string& name) {
            for (size_t i = 0; i < d.tasksData.size(); ++i)
                if (d.tasksData[i].name == name) return i;
            return d.tasksData.size();
        };
        const std::vector<UnlockCategory> view =
            UnlockViewOf(d.tasksData, d.subCategories, settings.enableSubcategories, settings.unlockedAtStart);

        if (settings.enableSubcategories) {
            for (size_t g = 0; g < d.subCategories.size(); ++g) {
                // `any` tells a group without categories from one whose categories are all locked;
                // only the second is worth this warning. A single open category is enough to
                // silence it.
                bool any = false, open = false;
                for (const UnlockCategory& c : view)
                    if (std::find(c.groups.begin(), c.groups.end(), static_cast<int>(g)) != c.groups.end()) {
                        any = true;
                        open = open || c.atStart;
                    }
                if (any && !open)
                    report.warnings.push_back({file, at("subCategories", g), "no category of the group " + quoted(d.subCategories[g].localizedTitle) +
                                                                          " is open at the first start" + limit});
            }
            // Asked only while groups are on, because only then does a category need a group to be
            // listed.
            for (const UnlockCategory& c : view)
                if (c.groups.empty())
                    report.warnings.push_back({file, at("tasksData", indexOf(c.name)), "the category " + quoted(c.name) +
                                                                                      " is in no group: the list never shows it while groups are on"});
        }
        for (const std::string& name : NeverOpened(view, rules))
            report.warnings.push_back({file, at("tasksData", indexOf(name)),
                                       "the category " + quoted(name) + " can never be opened: with every category that opens finished, nothing "
                                       "more opens (unlockStep " + std::to_string(settings.unlockStep) + ", unlockForEachFinished " +
                                           (settings.unlockForEachFinished ? "on" : "off") + ")"});
    }
}

}  // namespace

// The path is left out when the problem concerns the file as a whole, which gives "english.json:
// MESSAGE".
std::string Problem::text() const {
    std::string out = file;
    if (!path.empty()) out += ": " + path;
    return out + ": " + message;
}

bool isSafeFileName(const std::string& name) {
    // The limit of 255 counts bytes, not characters, so a name in a non-Latin script reaches it
    // with fewer letters.
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    // The bytes are taken as unsigned because UTF-8 bytes from 0x80 up would be negative in a
    // signed char and fail the control character test, refusing every name with an accent.
    for (unsigned char ch : name) {
        if (ch < 0x20 || ch == 0x7F) return false;
        if (std::string_view("/\\:*?\"<>|").find(static_cast<char>(ch)) != std::string_view::npos) return false;
    }
    return true;
}

std::vector<fs::path> contentFiles(const fs::path& assets) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(assets / "StreamingAssets", ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") out.push_back(entry.path());
    }
    // This order carries over to the report's files and so to the order of its problems.
    std::sort(out.begin(), out.end());
    return out;
}

std::string readFile(const fs::path& path) {
    // Binary mode keeps the bytes as they are on disk, without line-end conversion. An empty file
    // is no error and gives an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw std::runtime_error(path.string() + ": read error");
    return s.str();
}

// Until the rename, `path` keeps its old content, so a failed write leaves the previous file
// whole. The temporary file lies in the same folder because a rename cannot in general cross file
// systems. It ends in ".tmp", so contentFiles() does not take a leftover for a language.
void writeFileAtomically(const fs::path& path, const std::string& bytes) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(tmp.string() + ": cannot be written");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out now, so that a full disk shows in the test below and not
        // unnoticed in the destructor.
        out.flush();
        if (!out) {
            // Closed before removal, since Windows does not delete a file that is still open. The
            // inner block closes the stream before the rename for the same reason.
            out.close();
            fs::remove(tmp);
            throw std::runtime_error(tmp.string() + ": write error");
        }
    }
    fs::rename(tmp, path);
}

ValidationReport validate(const fs::path& assets) {
    ValidationReport report;
    Checker check{assets / "Resources", report, ContentLimits::forBoard(boardLineLength(assets))};
    auto files = contentFiles(assets);
    if (files.empty()) {
        // Without any content file the run ends here, and the colour and unlocking checks are not
        // made.
        check.error((assets / "StreamingAssets").string(), "", "no content files (<language>.json)");
        return report;
    }
    for (const fs::path& p : files) {
        ContentFile f;
        f.path = p;
        f.language = p.stem().string();
        const std::string file = p.filename().string();
        try {
            f.text = readFile(p);
        } catch (const std::exception& e) {
            check.error(file, "", e.what());
            // The file is recorded even though it failed; its `readable` stays false, which keeps
            // it out of the comparisons below.
            report.files.push_back(std::move(f));
            continue;
        }
        // A separate copy goes to the reader, so that f.text keeps the authored bytes even when
        // the repairs change what is read.
        std::string text = f.text;
        Json root;
        bool parsed = true;
        try {
            root = Json::parse(text);
        } catch (const Json::exception&) {
            parsed = false;  // the reader names the fault below (syntax, a number out of range)
        }
        // Text that did not parse goes to the reader unchanged, because there is no tree to repair
        // and the reader must see the fault to name it.
        if (parsed) {
            check.rawChecks(file, root);
            text = root.dump();
        }
        try {
            f.data = readLocalizationData(text, file);
            f.readable = true;
        } catch (const ContentFileError& e) {
            std::string msg = e.what();
            // Removes the file name the reader puts in front, because Problem::text() adds it
            // again; the 2 covers the colon and the blank.
            if (msg.rfind(file + ": ", 0) == 0) msg.erase(0, file.size() + 2);
            check.error(file, "", msg);
        }
        if (f.readable) {
            check.records(f);
            if (!isSafeFileName(f.language)) {
                check.error(file, "", "the language name is not safe as a file name");
            } else {
                // The flag is named after the language, so english.json needs
                // Resources/english.png.
                check.picture(file, "", f.language, "flag");
            }
        }
        report.files.push_back(std::move(f));
    }

    // Saved progress is keyed by category name, so every language must carry the same names.
    const ContentFile* reference = nullptr;
    // Takes the first readable file and lets "english" replace it. With arabic, english and
    // french, arabic is chosen first, then english, and french no longer changes it. The pointer
    // leads into report.files, so nothing may be added to that vector from here on.
    for (const ContentFile& f : report.files) {
        if (f.readable && (!reference || f.language == "english")) reference = &f;
    }
    if (reference) {
        std::set<std::string> refNames;
        for (const auto& c : reference->data.tasksData) refNames.insert(c.name);
        const std::string refFile = reference->path.filename().string();
        for (const ContentFile& f : report.files) {
            // The reference is recognised by address, so it is not compared with itself.
            if (!f.readable || &f == reference) continue;
            const std::string file = f.path.filename().string();
            std::set<std::string> names;
            // Compares both ways: a name the reference lacks is reported at its own index, while
            // one missing here has no index and is reported on tasksData as a whole. A renamed
            // category therefore gives two errors.
            for (size_t i = 0; i < f.data.tasksData.size(); ++i) {
                const std::string& n = f.data.tasksData[i].name;
                names.insert(n);
                if (!refNames.count(n))
                    check.error(file, at("tasksData", i) + ".name", "category " + quoted(n) + " is not in " + refFile);
            }
            for (const std::string& n : refNames) {
                if (!names.count(n)) check.error(file, "tasksData", "category " + quoted(n) + " of " + refFile + " is missing");
            }
        }
    }
    // These two read the scene, not a language file, and run once per pack. checkUnlocking also
    // goes through report.files, so it has to follow the loop that fills it.
    checkLevelColors(assets, report);
    checkUnlocking(assets, report);
    return report;
}

}  // namespace content
