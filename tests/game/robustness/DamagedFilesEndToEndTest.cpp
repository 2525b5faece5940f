// End-to-end: the real binary, driven through the automation driver, on damaged and hostile files:
// the save file, the preferences, the content file, pictures, templates, settings records and
// scenes. Every case must end in a clear logged error (or the error popup the game shows), never in
// a crash or a hang (each run is bounded by a timeout), and must not lose what the player had.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/save/SaveManager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Ends in "#" so that a card's position can be appended. Positions count from zero: "2/Text2" is
// the label on the third card.
constexpr const char* kList = "Canvas/Directories/Frame/Scroll/Viewport/List/DirectoryButton#";

// Reads the bytes unchanged. A file that cannot be opened gives an empty string rather than an
// error, so a wrong fixture name looks like an empty file.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void writeAll(const fs::path& p, const std::string& text) {
    // Cases may write into folders that do not exist yet, so the parents are created first. An
    // existing file is replaced, and the stream closes at the end of its statement, so the bytes
    // are written before the game starts.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
std::string fixture(const std::string& name) { return readAll(fs::path(LEXIPIC_SOURCE_DIR) / "tests/fixtures/damaged" / name); }
fs::path bundledAssets() { return fs::path(LEXIPIC_SOURCE_DIR) / "assets"; }

// The bundled content's categories by order number, with their level counts.
struct Category {
    std::string name;
    int levels = 0;
};
std::vector<Category> sampleCategories() {
    // Read from the bundled assets, not from a run's copy, so the expected names and counts stay
    // right when a case damages its copy.
    json content = json::parse(readAll(bundledAssets() / "StreamingAssets/english.json"));
    std::vector<std::pair<int, Category>> order;
    for (auto& c : content["tasksData"])
        order.push_back({c["orderNumber"].get<int>(), {c["name"].get<std::string>(), static_cast<int>(c["Levels"].size())}});
    // Compares the order number alone. Categories that share a number keep their order from the
    // file, which a plain sort would not promise.
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Category> out;
    for (auto& [n, c] : order) out.push_back(c);
    return out;
}

// A save file with the given categories at the given levels, in the hex form.
std::string saveWith(const std::vector<std::pair<std::string, int>>& levels, int coins = 100) {
    // Levels count from one, so a category is finished when its record is one past the last: with
    // 25 levels, at currentLevel 26. Cases write levels + 1 for that.
    json j = {{"coinsCount", coins}, {"ads", true}, {"levelsInfo", json::array()}};
    for (auto& [name, level] : levels) j["levelsInfo"].push_back({{"directoryName", name}, {"currentLevel", level}});
    return SaveManager::toHex(j.dump());
}

// One run of the game in a folder of its own.
struct GameRun {
    fs::path dir;
    fs::path data() const { return dir / "data"; }
    fs::path assets() const { return dir / "assets"; }
    // Stays -1 when the run did not exit normally. No case expects that value, so such a run fails
    // the exit code check.
    int exitCode = -1;
    // One JSON value per line of output, in the order of the commands, so answers[i] belongs to
    // commands[i]. Only the last start's answers are kept.
    std::vector<json> answers;
    // The error output of all starts on this folder, one after the other.
    std::string log;

    // The text of the label at `path` (its own Text, or its "Text" child's), from a `tree` answer.
    static std::string textOf(const json& node) {
        // The node's own Text component wins. Otherwise the search goes down through a child named
        // "Text" and no other, so a label beside it cannot be picked up by mistake.
        for (auto& c : node.value("components", json::array()))
            if (c.value("type", "") == "Text") return c.value("text", "");
        for (auto& ch : node.value("children", json::array()))
            if (ch.value("name", "") == "Text") return textOf(ch);
        return "<no text>";
    }
    // A missing answer gives a marker text, so a run that ended early shows up as a readable
    // mismatch instead of an access past the end.
    std::string text(size_t answer) const { return answer < answers.size() ? textOf(answers[answer]["node"]) : "<no answer>"; }
    bool ok(size_t answer) const { return answer < answers.size() && answers[answer].value("ok", false); }
};

struct Case {
    // Used as the test's suffix and in the name of the run's folder, so it has to be unique and
    // made of letters, digits and underscores.
    const char* name;
    // Prepares the data folder and, when the case damages them, a copy of the bundled assets.
    std::function<void(GameRun&)> prepare;
    // Must be true for a case whose prepare touches assets(). Otherwise nothing is copied there
    // and the game is not given --assets, so the damage would never be read.
    bool copiesAssets = false;
    std::string extraArgs;
    std::vector<std::string> commands;
    // 0 even for most damage, since the game is expected to carry on or show its popup and then
    // obey quit. Only the case without a start scene expects 1.
    int exitCode = 0;
    std::vector<std::string> logged;  // each must appear in the log
    // Runs after the general checks, and may be left empty when the log lines say enough.
    std::function<void(const GameRun&)> check;
    int starts = 1;  // the game is started this often on the same folder; the last start is checked
};

// GoogleTest finds this by argument type and prints the case's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs one case from an empty folder to its collected output: copy the assets if wanted, let the
// case do its damage, write the commands to a file, then start the game with that file as its
// input. It judges nothing itself; the test body does that.
GameRun play(const Case& c) {
    GameRun r;
    // The process id keeps test processes running side by side out of each other's folders. What
    // an earlier run with the same id left is removed next.
    r.dir = fs::temp_directory_path() / ("lexipic-damaged-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(r.dir);
    fs::create_directories(r.data());
    if (c.copiesAssets) fs::copy(bundledAssets(), r.assets(), fs::copy_options::recursive);
    // Has to come after the copy, or the bundled files would overwrite the damage.
    if (c.prepare) c.prepare(r);
    std::string input;
    for (auto& line : c.commands) input += line + "\n";
    // Added for each case, so the lists of commands leave it out. Without it a healthy game would
    // have no command telling it to end.
    input += "quit\n";
    writeAll(r.dir / "in.txt", input);
    // A hang is a failure too: the timeout ends it with its own exit code.
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 " + std::string(LEXIPIC_BINARY) +
                            " --headless --automation --seed 7 --data-dir " + r.data().string() +
                            (c.copiesAssets ? " --assets " + r.assets().string() : std::string()) + " " + c.extraArgs +
                            " < " + (r.dir / "in.txt").string() + " > " + (r.dir / "out.txt").string() + " 2> " +
                            (r.dir / "err.txt").string();
    for (int start = 0; start < c.starts; ++start) {
        const int status = std::system(cmd.c_str());
        // 124 is what timeout returns when its 20 seconds, counted for each start, run out.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The output files are overwritten at each start. Answers are replaced with them, while
        // the log is added up, so a message from the first start can still be found after the
        // third.
        r.answers.clear();
        std::ifstream out(r.dir / "out.txt");
        // Parsing without exceptions turns a broken line into a discarded value. The test then
        // reports it by its index instead of stopping here.
        for (std::string l; std::getline(out, l);) r.answers.push_back(json::parse(l, nullptr, false));
        r.log += readAll(r.dir / "err.txt");
        // Stops at the first start with an unexpected exit code, so that a later, good start
        // cannot hide it.
        if (r.exitCode != c.exitCode) break;
    }
    return r;
}

// Commands that bring the start menu up, pick the language and confirm the consent dialog (two
// pages) of a first start and open the category list; answer kAfterList is the first after them.
const std::vector<std::string> kOpenList = {"waitfor Canvas/Buttons/Play 10", "wait 2",
                                            "tap Canvas/GDPR_dialog/Panel/Confirm", "wait 1",
                                            "tap Canvas/GDPR_dialog/Panel/Confirm", "step 2",
                                            "tap Canvas/LanguagePopup/Panel/Field/english", "step 2",
                                            "tap Canvas/Buttons/Play", "step 10"};
// The list has ten commands, so this is 10, the index of the first added command's answer. It is
// computed while the program starts up, in order of definition, so kOpenList has to stand above it
// and kCases below.
const size_t kAfterList = kOpenList.size();
std::vector<std::string> openListThen(std::vector<std::string> more) {
    std::vector<std::string> c = kOpenList;
    c.insert(c.end(), more.begin(), more.end());
    return c;
}

// A start on a save file that held no record: the start menu comes up (answer 0) under the notice
// (its text is answer 2), which is closed before the first start's consent and language are
// answered and the category list is opened.
const std::vector<std::string> kNoticeThenOpenList = {"waitfor Canvas/Buttons/Play 10", "waitfor Canvas/Notice/Panel/OK 5",
                                                      "tree Canvas/Notice/Panel/Message", "tap Canvas/Notice/Panel/OK",
                                                      "wait 2", "tap Canvas/GDPR_dialog/Panel/Confirm", "wait 1",
                                                      "tap Canvas/GDPR_dialog/Panel/Confirm", "step 2",
                                                      "tap Canvas/LanguagePopup/Panel/Field/english", "step 2",
                                                      "tap Canvas/Buttons/Play", "step 10"};
bool toldWhereTheCopyIs(const GameRun& r) {
    // Works only for a run that used kNoticeThenOpenList, where answer 2 is the notice's message.
    // The player has to be told the full path of the copy, not just its name.
    return r.text(2).find("could not be read") != std::string::npos &&
           r.text(2).find((r.data() / "saves.json.damaged").string()) != std::string::npos;
}

std::string reproducer(const std::string& harness, const std::string& name) {
    // Inputs kept in the source tree, one folder per harness. The game is run on them here as a
    // whole.
    return readAll(fs::path(LEXIPIC_SOURCE_DIR) / "fuzz/crashes" / harness / name);
}
// The save file holds a new record, in the hex form, and nothing of the damage.
bool holdsANewRecord(const GameRun& r) {
    // Text that is not in the hex form ends the check here, so the damaged original cannot pass.
    // What decodes must have no category progress and the 200 coins expected of a new record.
    auto text = SaveManager::fromHex(readAll(r.data() / "saves.json"));
    if (!text) return false;
    DataToSave d = SaveManager::StringToStruct(*text);
    return d.levelsInfo.empty() && d.coinsCount == 200;
}
// A picture of the first Animals level replaced by `bytes`: the board shows the error popup.
std::function<void(GameRun&)> firstPictureIs(std::string bytes) {
    // The bytes are captured by value because the function is stored in kCases and runs long after
    // this call. The cases read their picture file when kCases is built, before any test starts.
    return [bytes](GameRun& r) { writeAll(r.assets() / "Resources/Animals/1.png", bytes); };
}
const std::vector<std::string> kBoardPictureFails = {"waitfor Canvas/ErrorPopup 10", "tree Canvas/ErrorPopup/Canvas/Message"};
void makeFifo(const fs::path& p) {
    // mkfifo fails when the name is taken, and the copied content file is already there.
    fs::remove(p);
    // A fatal assertion returns from this helper only, and GoogleTest allows it only in functions
    // that return void.
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p;
}

// Each entry fills the fields of Case by position: name, prepare, copiesAssets, extraArgs,
// commands, exitCode, logged, check, starts. A field added in the middle of Case would shift the
// values of all the entries. The numbers used in the checks are positions in that entry's
// commands, so inserting a command moves them too.
const Case kCases[] = {
    // ---- the save file
    {"save_garbage", [](GameRun& r) { writeAll(r.data() / "saves.json", fixture("saves-garbage.txt")); }, false, "",
     kNoticeThenOpenList, 0, {"holds no save record (not in the hex form", "saves.json.damaged"},
     [](const GameRun& r) {
         EXPECT_TRUE(r.ok(0)) << "the start menu comes up";
         // The copy has to be the damaged file byte for byte, so nothing the player had is lost
         // even though a new record takes its place.
         EXPECT_EQ(readAll(r.data() / "saves.json.damaged"), fixture("saves-garbage.txt"));
         EXPECT_TRUE(toldWhereTheCopyIs(r)) << r.text(2);
     }},
    {"save_odd_length_hex", [](GameRun& r) { writeAll(r.data() / "saves.json", fixture("saves-odd-length.txt")); }, false, "",
     kNoticeThenOpenList, 0, {"holds no save record (not in the hex form", "saves.json.damaged"},
     [](const GameRun& r) { EXPECT_EQ(readAll(r.data() / "saves.json.damaged"), fixture("saves-odd-length.txt")); }},
    {"save_hex_of_garbage_json", [](GameRun& r) { writeAll(r.data() / "saves.json", fixture("saves-hex-of-cut-json.txt")); },
     false, "", kNoticeThenOpenList, 0, {"holds no save record (not valid JSON", "saves.json.damaged"},
     [](const GameRun& r) { EXPECT_EQ(readAll(r.data() / "saves.json.damaged"), fixture("saves-hex-of-cut-json.txt")); }},
    {"save_huge_numbers",
     [](GameRun& r) { writeAll(r.data() / "saves.json", SaveManager::toHex(fixture("saves-huge-numbers.json"))); }, false,
     "--category Animals",
     // Read before the revealed letters finish the level: its popup then shows the balance after
     // the (damaged) stake's reward.
     {"waitfor Canvas/TopBar/Level/Text 10", "step 5", "tree Canvas/TopBar/Coins/CoinText", "tree Canvas/TopBar/Level/Text"},
     0, {"coinsCount: 1e+30 is out of range; 2147483647 is used", "lettersOppened: 99999999999 is out of range"},
     [](const GameRun& r) {
         // 1e30 can be held as a double but not as an int, so it is cut to the largest int,
         // 2147483647. The rest of the record stays in use.
         EXPECT_EQ(r.text(2), "2147483647") << "the coins are held at the limit";
         EXPECT_EQ(r.text(3), "Animals 2/25") << "the category's progress is kept";
         // No copy is set aside, because the record itself could still be read.
         EXPECT_FALSE(fs::exists(r.data() / "saves.json.damaged"));
     }},
    {"save_level_before_the_first",
     [](GameRun& r) { writeAll(r.data() / "saves.json", SaveManager::toHex(fixture("saves-level-before-first.json"))); },
     false, "--category Animals",
     {"waitfor Canvas/TopBar/Level/Text 10", "wait 1.5", "tree Canvas/TopBar/Level/Text", "find ErrorPopup"}, 0,
     {"category \"Animals\" is at level -3; it continues at level 1"},
     [](const GameRun& r) {
         // Level -3 is before the first, so play goes on at level 1 of 25.
         EXPECT_EQ(r.text(2), "Animals 1/25");
         // find answers with the list of matching paths; an empty list means that no error popup
         // is up.
         EXPECT_EQ(r.answers.at(3)["paths"], json::array()) << "no picture is missing for level 1";
     }},
    {"save_category_no_longer_in_the_content",
     [](GameRun& r) {
         // The first two categories (open at start) are finished; a third record names a category
         // the content does not have any more. The next category must still open.
         auto cats = sampleCategories();
         // Both categories that are open at the start are one past their last level. The "Gone"
         // record must not upset the unlocking of the third card, which has no record of its own.
         writeAll(r.data() / "saves.json",
                  saveWith({{cats[0].name, cats[0].levels + 1}, {cats[1].name, cats[1].levels + 1}, {"Gone", 3}}));
     },
     false, "", openListThen({std::string("tree ") + kList + "2/Text2"}), 0, {},
     [](const GameRun& r) {
         auto cats = sampleCategories();
         // An opened card shows its progress as done/total. No level of the third category has
         // been played, so it reads 0.
         EXPECT_EQ(r.text(kAfterList), "0/" + std::to_string(cats[2].levels));
     }},
    // ---- the preferences
    {"prefs_garbage", [](GameRun& r) { writeAll(r.data() / "prefs.json", fixture("prefs-garbage.json")); }, false, "",
     openListThen({"find DirectoryButton"}), 0, {"prefs.json is damaged", "kept as"},
     [](const GameRun& r) {
         // The category list can only be reached when the start-up ran through, so finding a card
         // there proves it.
         EXPECT_FALSE(r.answers.at(kAfterList)["paths"].empty()) << "the start-up finished";
         EXPECT_EQ(readAll(r.data() / "prefs.json.damaged"), fixture("prefs-garbage.json"));
     }},
    {"prefs_language_not_offered", [](GameRun& r) { writeAll(r.data() / "prefs.json", fixture("prefs-unknown-language.json")); },
     false, "", openListThen({"find DirectoryButton", "find ErrorPopup", "prefs"}), 0,
     {"The stored language \"klingon\" is not one this game offers"},
     [](const GameRun& r) {
         EXPECT_FALSE(r.answers.at(kAfterList)["paths"].empty()) << "the start-up finished";
         EXPECT_EQ(r.answers.at(kAfterList + 1)["paths"], json::array());
         // The opening commands tapped "english", and that choice has to have replaced "klingon"
         // in the stored preferences.
         EXPECT_EQ(r.answers.at(kAfterList + 2)["prefs"].value("language", ""), "english");
     }},
    // ---- the content
    {"content_not_json",
     [](GameRun& r) { writeAll(r.assets() / "StreamingAssets/english.json", fixture("content-not-json.json")); }, true, "",
     {"waitfor Canvas/ErrorPopup 10", "tree Canvas/ErrorPopup/Canvas/Message"}, 0,
     {"Game data not loaded: english.json: not valid JSON"},
     [](const GameRun& r) { EXPECT_EQ(r.text(1), "Loading Game Data Failed!"); }},
    {"content_missing_picture", [](GameRun& r) { fs::remove(r.assets() / "Resources/Animals/1.png"); }, true,
     "--category Animals", {"waitfor Canvas/ErrorPopup 10", "tree Canvas/ErrorPopup/Canvas/Message"}, 0,
     {"The task picture could not be shown: No picture \"Animals/1\""},
     [](const GameRun& r) { EXPECT_EQ(r.text(1), "Oops! Unknown error..."); }},
    {"content_category_without_levels",
     [](GameRun& r) {
         // The second category (open at start) has no levels; finishing the first opens the third.
         for (auto& f : fs::directory_iterator(r.assets() / "StreamingAssets")) {
             // Each content file in the folder is edited, but a category changes only where its
             // name is the one from english.json. The file is read to its end before it is written
             // back to the same path.
             json content = json::parse(readAll(f.path()));
             for (auto& c : content["tasksData"])
                 if (c["name"] == sampleCategories()[1].name) c["Levels"] = json::array();
             writeAll(f.path(), content.dump());
         }
         auto cats = sampleCategories();
         // Only the first category is marked finished. The second has nothing to finish, so the
         // third opens only if the empty one is passed over.
         writeAll(r.data() / "saves.json", saveWith({{cats[0].name, cats[0].levels + 1}}));
     },
     true, "", openListThen({std::string("tree ") + kList + "1/Text2", std::string("tree ") + kList + "2/Text2"}), 0,
     {"has no levels; its card does not open the board"},
     [](const GameRun& r) {
         // An empty category still has its card, with a total of zero.
         EXPECT_EQ(r.text(kAfterList), "0/0");
         EXPECT_EQ(r.text(kAfterList + 1), "0/" + std::to_string(sampleCategories()[2].levels));
     }},
    // ---- templates, settings records and scenes
    {"assets_without_scenes", [](GameRun& r) { fs::remove_all(r.assets() / "Scenes"); }, true, "", {"step 5"}, 1,
     {"Scene file missing", "The start scene (scene 0) could not be built: nothing to show, quitting"},
     [](const GameRun& r) { EXPECT_TRUE(r.answers.empty()) << "no command is run without a start scene"; }},
    {"scene_1_malformed", [](GameRun& r) { writeAll(r.assets() / "Scenes/scene1.json", R"({"objects": [{"name": 5}]})"); },
     true, "--category Animals", {"wait 3", "waitfor Canvas/Buttons/Play 5"}, 0,
     {"scene1.json: objects[0]: name: expected a string", "Scene 1 could not be built; the start scene is loaded instead"},
     [](const GameRun& r) { EXPECT_TRUE(r.ok(1)) << "back on the start menu"; }},
    {"loading_screen_template_malformed",
     [](GameRun& r) { writeAll(r.assets() / "Resources/~PREFABS/LoadingScreen.json", R"({"name": "LoadingScreen", "children": [)"); },
     true, "", openListThen({"find DirectoryButton"}), 0,
     {"~PREFABS/LoadingScreen.json: not valid JSON", "the start-up goes on without it"},
     [](const GameRun& r) { EXPECT_FALSE(r.answers.at(kAfterList)["paths"].empty()) << "the start-up finished"; }},
    {"loading_settings_missing", [](GameRun& r) { fs::remove(r.assets() / "Resources/LoadingSettings.json"); }, true, "",
     openListThen({"find DirectoryButton"}), 0, {"There is no LoadingSettings.asset in Resources folder"},
     [](const GameRun& r) { EXPECT_FALSE(r.answers.at(kAfterList)["paths"].empty()) << "the start-up finished"; }},
    {"error_popup_template_nested_too_deeply",
     [](GameRun& r) {
         std::string deep;
         // Each turn opens an object and an array, and the second loop closes them all again. The
         // text is therefore well formed, and its depth, far beyond the limit of 128, is the one
         // thing wrong with it.
         for (int i = 0; i < 5000; ++i) deep += R"({"name": "E", "children": [)";
         deep += "{}";
         for (int i = 0; i < 5000; ++i) deep += "]}";
         writeAll(r.assets() / "Resources/~PREFABS/ErrorPopup.json", deep);
         // The content is damaged too, because something has to call for the error popup whose
         // template is broken.
         writeAll(r.assets() / "StreamingAssets/english.json", fixture("content-not-json.json"));
     },
     true, "", {"wait 3", "find Retry", "tap Canvas/ErrorPopup/Canvas/Close"}, 0,
     {"~PREFABS/ErrorPopup.json: nested deeper than 128 levels",
      "Error popup template ~PREFABS/ErrorPopup is missing; the message was: Loading Game Data Failed!"},
     [](const GameRun& r) {
         // Without the game's template a plain popup still offers Retry and Close.
         ASSERT_TRUE(r.ok(1));
         // Exactly one Retry, at the same path the game's own popup would use, so the plain popup
         // can be driven in the same way.
         EXPECT_EQ(r.answers[1]["paths"], json::array({"Canvas/ErrorPopup/Canvas/Retry"}));
         EXPECT_TRUE(r.ok(2)) << "Close is reachable";
     }},
    // ---- numbers no double can hold, in every reader
    {"save_number_beyond_a_double",
     [](GameRun& r) { writeAll(r.data() / "saves.json", SaveManager::toHex(R"({"coinsCount": 1e400, "ads": true})")); }, false,
     "", kNoticeThenOpenList, 0, {"holds no save record (coinsCount: number out of range (1e400))"},
     [](const GameRun& r) {
         // 1e400 is beyond the largest double, about 1.8e308. Unlike the 1e30 above, which is cut
         // to the limit, it makes the whole file count as holding no record, so the notice and the
         // copy are expected.
         EXPECT_TRUE(toldWhereTheCopyIs(r)) << r.text(2);
         EXPECT_TRUE(holdsANewRecord(r));
     }},
    {"save_hex_of_a_run_of_400_digits",
     [](GameRun& r) { writeAll(r.data() / "saves.json", SaveManager::toHex(std::string(400, '7'))); }, false, "",
     kNoticeThenOpenList, 0, {"holds no save record (number out of range (777777777777777777777777... 400 characters))"},
     [](const GameRun& r) { EXPECT_EQ(readAll(r.data() / "saves.json.damaged"), SaveManager::toHex(std::string(400, '7'))); }},
    {"content_number_beyond_a_double",
     [](GameRun& r) { writeAll(r.assets() / "StreamingAssets/english.json", reproducer("content", "number-beyond-double")); },
     true, "", {"waitfor Canvas/ErrorPopup 10", "tree Canvas/ErrorPopup/Canvas/Message"}, 0,
     {"Game data not loaded: english.json: tasksData[0].Levels[0].cost: number out of range (1e400)"},
     [](const GameRun& r) { EXPECT_EQ(r.text(1), "Loading Game Data Failed!"); }},
    {"scene_number_beyond_a_double",
     [](GameRun& r) { writeAll(r.assets() / "Scenes/scene1.json", reproducer("scenes", "number-beyond-double")); }, true,
     "--category Animals", {"wait 3", "waitfor Canvas/Buttons/Play 5"}, 0,
     {"scene1.json: objects[0].components[0].color[0]: number out of range (1e400)",
      "Scene 1 could not be built; the start scene is loaded instead"},
     [](const GameRun& r) { EXPECT_TRUE(r.ok(1)) << "back on the start menu"; }},
    {"template_number_beyond_a_double",
     [](GameRun& r) { writeAll(r.assets() / "Resources/~PREFABS/LoadingScreen.json", reproducer("templates", "number-beyond-double")); },
     true, "", openListThen({"find DirectoryButton"}), 0,
     {"~PREFABS/LoadingScreen.json: rect.pos[0]: number out of range (1e400)", "the start-up goes on without it"},
     [](const GameRun& r) { EXPECT_FALSE(r.answers.at(kAfterList)["paths"].empty()) << "the start-up finished"; }},
    {"prefs_number_beyond_a_double",
     [](GameRun& r) { writeAll(r.data() / "prefs.json", reproducer("prefs", "number-beyond-double")); }, false, "",
     openListThen({"find DirectoryButton"}), 0, {"prefs.json is damaged (Music: number out of range (1e400))"},
     [](const GameRun& r) { EXPECT_FALSE(r.answers.at(kAfterList)["paths"].empty()) << "the start-up finished"; }},
    // ---- a damaged save, met at three menu-only starts in a row: settled at the first
    {"save_damaged_three_starts",
     [](GameRun& r) { writeAll(r.data() / "saves.json", fixture("saves-hex-of-cut-json.txt")); }, false, "",
     {"waitfor Canvas/Buttons/Play 10", "step 30", "find Notice"}, 0, {"holds no save record"},
     [](const GameRun& r) {
         // The answers come from the third start. The notice belongs to the start that met the
         // damage, whose log line is still found because the log covers all three.
         EXPECT_EQ(r.answers.at(2)["paths"], json::array()) << "the notice came at the first start only";
         // A new record has to be on disk already after starts that never left the menu, or the
         // next start would meet the same damage again.
         EXPECT_TRUE(holdsANewRecord(r)) << "the file neither grew nor stayed damaged";
         EXPECT_EQ(readAll(r.data() / "saves.json.damaged"), fixture("saves-hex-of-cut-json.txt"));
         // A numbered copy would mean that a later start had set the file aside a second time.
         EXPECT_FALSE(fs::exists(r.data() / "saves.json.damaged.1"));
     },
     3},
    {"save_damaged_again_keeps_the_older_copy",
     [](GameRun& r) {
         // A copy from earlier damage is already there when the new damage is met.
         writeAll(r.data() / "saves.json.damaged", "the first damage");
         writeAll(r.data() / "saves.json", fixture("saves-garbage.txt"));
     },
     false, "", kNoticeThenOpenList, 0, {"holds no save record"},
     [](const GameRun& r) {
         // The newest damage takes the plain name, and the older copy moves on to ".1" instead of
         // being overwritten.
         EXPECT_EQ(readAll(r.data() / "saves.json.damaged"), fixture("saves-garbage.txt"));
         EXPECT_EQ(readAll(r.data() / "saves.json.damaged.1"), "the first damage");
     }},
    // ---- pictures: decoded as PNG only, failing on a short read, bounded on the header
    {"picture_cut_after_a_text_chunk", firstPictureIs(reproducer("pictures", "cut-after-text-chunk.png")), true,
     "--category Animals", kBoardPictureFails, 0,
     {"Animals/1.png: cannot decode PNG: the data ends inside a chunk", "The task picture could not be shown"},
     [](const GameRun& r) { EXPECT_EQ(r.text(1), "Oops! Unknown error..."); }},
    {"picture_chunk_overrunning_the_file", firstPictureIs(reproducer("pictures", "chunk-overrunning-the-file.png")), true,
     "--category Animals", kBoardPictureFails, 0, {"Animals/1.png: cannot decode PNG: the data ends inside a chunk"}, {}},
    {"picture_bmp_header_named_png", firstPictureIs(reproducer("pictures", "bmp-header-named-png.png")), true,
     "--category Animals", kBoardPictureFails, 0, {"Animals/1.png: not a PNG picture"}, {}},
    {"picture_svg_named_png", firstPictureIs(reproducer("pictures", "svg-named-png.png")), true, "--category Animals",
     kBoardPictureFails, 0, {"Animals/1.png: not a PNG picture"}, {}},
    {"picture_8192_square", firstPictureIs(reproducer("pictures", "8192-square.png")), true, "--category Animals",
     kBoardPictureFails, 0, {"Animals/1.png: cannot decode PNG: a picture of 8192x8192 pixels is refused"}, {}},
    // ---- what interrupted writes of earlier runs left
    {"temporary_files_of_interrupted_writes",
     [](GameRun& r) {
         // Temporary names for three different target files, each with two numbers at the end, so
         // the clean-up has to know the pattern and not just one file.
         for (const char* name : {".saves.json.tmp-4242-0", ".prefs.json.tmp-4242-1", ".saves.json.damaged.tmp-9-3"}) {
             writeAll(r.data() / name, "half a write");
             // Dated back an hour, so that the files are clearly older than the run that finds
             // them.
             fs::last_write_time(r.data() / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
         }
         // Also hidden and also with "tmp" in its name, but not in the pattern above, so it must
         // survive.
         writeAll(r.data() / ".notes.tmp", "not ours");
     },
     false, "", {"waitfor Canvas/Buttons/Play 10"}, 0, {"left behind by an interrupted write of an earlier run"},
     [](const GameRun& r) {
         std::vector<std::string> names;
         for (auto& e : fs::directory_iterator(r.data())) names.push_back(e.path().filename().string());
         // A directory is listed in no fixed order, so the names are sorted before they are
         // compared.
         std::sort(names.begin(), names.end());
         // The three temporary files are gone. prefs.json was not put there by the case, so the
         // game wrote it, and a start that stays on the menu leaves no saves.json.
         EXPECT_EQ(names, (std::vector<std::string>{".notes.tmp", "prefs.json"}));
     }},
    // ---- content: a FIFO, and an answer longer than the board lays out
    {"content_file_is_a_fifo", [](GameRun& r) { makeFifo(r.assets() / "StreamingAssets/english.json"); }, true, "",
     {"waitfor Canvas/ErrorPopup 10", "tree Canvas/ErrorPopup/Canvas/Message"}, 0,
     {"Content file english.json could not be read:", "english.json is not a regular file"},
     [](const GameRun& r) { EXPECT_EQ(r.text(1), "Loading Localized Data Failed!"); }},
    {"content_ten_thousand_letter_answer",
     [](GameRun& r) {
         json content = json::parse(readAll(r.assets() / "StreamingAssets/english.json"));
         // Index 1 is the second level, which is why the message speaks of level 2. The answer is
         // refused while the content is loaded, before any board has to lay it out.
         content["tasksData"][0]["Levels"][1]["rightAnswer"] = std::string(10000, 'a');
         writeAll(r.assets() / "StreamingAssets/english.json", content.dump());
     },
     true, "", {"waitfor Canvas/ErrorPopup 10", "tree Canvas/ErrorPopup/Canvas/Message"}, 0,
     {"english.json: tasksData[0].Levels[1].rightAnswer: the answer of level 2 of \"Animals\" is 10000 characters long; "
      "the board lays out at most 24 (two lines of 12)"},
     [](const GameRun& r) { EXPECT_EQ(r.text(1), "Loading Game Data Failed!"); }},
    // ---- settings that once misbehaved
    {"prefs_music_off_then_back_to_the_start_menu",
     [](GameRun& r) { writeAll(r.data() / "prefs.json", R"({"Music": 0, "lang_chosen": 1, "language": "english"})"); },
     false, "--category Animals",
     {"waitfor Canvas/TopBar/Level/Text 10", "wait 1.5", "sounds", "tap Canvas/TopBar/MenuButton", "step 20",
      "tap Canvas/MenuPopup/Panel/BackToMainMenu", "waitfor Canvas/Buttons/Play 10", "step 10", "sounds"},
     0, {},
     [](const GameRun& r) {
         // The two "sounds" commands: answer 2 is taken on the board, answer 8 back on the start
         // menu. The setting has to survive the change of scene.
         for (size_t answer : {2u, 8u}) {
             ASSERT_TRUE(r.ok(answer));
             // Only the sound named "music" is looked at, because the Music preference is the one
             // switched off.
             for (auto& sound : r.answers[answer]["sounds"])
                 if (sound["name"] == "music") EXPECT_TRUE(sound["muted"].get<bool>()) << "answer " << answer;
         }
     }},
    {"scene_characters_disabled",
     [](GameRun& r) {
         std::string scene = readAll(r.assets() / "Scenes/scene0.json");
         const std::string off = "\"disableCharacters\": false", on = "\"disableCharacters\": true";
         // The edit works on the file's text, so the key has to be there with just this spacing.
         // The check stops the case's preparation when it is not, since replace would throw on a
         // position that was not found.
         ASSERT_NE(scene.find(off), std::string::npos);
         scene.replace(scene.find(off), off.size(), on);
         writeAll(r.assets() / "Scenes/scene0.json", scene);
     },
     true, "--category Animals",
     {"waitfor Canvas/TopBar/Level/Text 10", "wait 1.5", "tap Canvas/Board/HintsButton", "step 20",
      "tree Canvas/HintsPopup/Panel/HintMan"},
     0, {},
     [](const GameRun& r) { EXPECT_FALSE(r.answers.at(4)["node"].value("active", true)) << "the character is hidden"; }},
};

class DamagedFiles : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedFiles, GiveAClearErrorAndNeverACrashOrAHang) {
    // One body serves all cases. It goes from the general to the particular: exit code, log,
    // answers, then the case's own check.
    const Case& c = GetParam();
    GameRun r = play(c);
    // Checked first and fatal: after a crash or a hang the answers are incomplete, and checking
    // them would only bury the cause.
    ASSERT_EQ(r.exitCode, c.exitCode) << "124 is the timeout: the game hung\n" << r.log;
    // Matters in builds with sanitizers, whose reports name the tool, as in "AddressSanitizer".
    // Some reports leave the exit code alone, so the log is searched as well.
    EXPECT_EQ(r.log.find("Sanitizer"), std::string::npos) << r.log;
    // Searched as parts of the log, so the wording around them may change, but these pieces may
    // not.
    for (const std::string& needle : c.logged) EXPECT_NE(r.log.find(needle), std::string::npos) << needle << "\n" << r.log;
    for (size_t i = 0; i < r.answers.size(); ++i) EXPECT_FALSE(r.answers[i].is_discarded()) << "answer " << i;
    // Each command has to have succeeded, and a failure names the command with its answer. The
    // bound is written as i + 1 because size() - 1 would wrap around when there are no answers, as
    // in the case without scenes. The second bound leaves out the closing quit, which is not in
    // commands.
    for (size_t i = 0; i + 1 < r.answers.size() && i < c.commands.size(); ++i)
        EXPECT_TRUE(r.ok(i)) << c.commands[i] << " -> " << r.answers[i].dump();
    // Calling an empty std::function throws, and several picture cases pass none.
    if (c.check) c.check(r);
    // After a failure the folder stays, with the damaged files, the commands and both outputs, so
    // the run can be looked at or repeated by hand.
    if (!HasFailure()) fs::remove_all(r.dir);
}

// Names each test after its case instead of its number, so a single case can be picked with a
// filter and keeps its name when others are added before it.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
