// The lexipic-content tool, run as a process on small packs: a valid fixture pack
// (tests/fixtures/content/valid) copied into a temporary folder and broken one rule at a time.
#include "engine/render/Png.h"
#include "game/board/BoardModes.h"
#include "game/data/LocalizationData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the tool could not be started or was ended by a signal, which matches
// none of the exit codes the tests expect (0, 1 and 2).
struct ToolRun {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// Within single quotes the shell treats every character literally except the quote itself. A quote
// therefore closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// popen hands the command to a shell, so the tool's path and each argument are quoted. Both output
// streams go into one pipe, so a test finds a message whichever stream carried it. The pipe is
// read to its end before pclose, so the tool can neither stall on a full pipe nor lose its reader
// midway.
ToolRun runTool(const std::vector<std::string>& args) {
    std::string cmd = shellQuote(LEXIPIC_CONTENT_TOOL);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " 2>&1";
    ToolRun r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.output.append(buf.data(), n);
    int status = pclose(pipe);
    // pclose returns a wait status, not an exit code, so the code has to be unpacked, and it
    // exists only after a normal exit.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that cannot be opened reads as an empty string, so comparing two missing files would find
// them equal. Binary mode keeps the bytes as they are for the before-and-after comparisons.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the first occurrence of `from` in a file; the test fails when it is not there.
void replaceIn(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = readText(p);
    size_t at = text.find(from);
    // Keeps a rule test from passing for the wrong reason when the fixture's wording changes.
    // ASSERT leaves just this function: the file stays untouched, the test is marked failed and
    // its body goes on.
    ASSERT_NE(at, std::string::npos) << from << " not in " << p;
    text.replace(at, from.size(), to);
    writeText(p, text);
}

// Gives each test its own copy of the valid pack in a temporary folder, so a test may break files
// freely without touching the source fixture or the pack of another test.
class ContentTool : public ::testing::Test {
public:  // the rule table breaks the pack through these
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, but gtest still calls TearDown, with
        // root unset.
        if (std::string(LEXIPIC_CONTENT_TOOL).empty()) GTEST_SKIP() << "lexipic-content is not built";
        std::random_device rd;
        // The random suffix keeps tests that run at the same time in separate processes out of
        // each other's folders.
        root = fs::temp_directory_path() / ("lexipic-content-test-" + std::to_string(rd()));
        pack = root / "pack";
        fs::create_directories(root);
        fs::copy(fs::path(LEXIPIC_SOURCE_DIR) / "tests/fixtures/content/valid", pack, fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ec;
        // root is empty after a skip, and then there is nothing to remove. The error_code form
        // keeps a failed removal from failing the test.
        if (!root.empty()) fs::remove_all(root, ec);
    }
    fs::path english() const { return pack / "StreamingAssets/english.json"; }
    fs::path german() const { return pack / "StreamingAssets/german.json"; }

    fs::path root, pack;
};

// The baseline for the rule tests: the fixture has no errors before it is changed, so an error
// they see comes from their own change.
TEST_F(ContentTool, ValidPackIsClean) {
    ToolRun r = runTool({"validate", pack.string()});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("ok: 2 content files, 3 categories"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("error:"), std::string::npos) << r.output;
    // Absent UI texts are legal (they read "Undefined"), so they warn without failing.
    EXPECT_NE(r.output.find("warning: english.json: gameItems: no text for"), std::string::npos) << r.output;
}

// One way to break the pack and the report line it must lead to. The rule also becomes part of the
// gtest name, so it has to be unique in the table and made of letters, digits and underscores.
struct BrokenRule {
    const char* rule;
    std::function<void(ContentTool&)> breakIt;
    std::string expected;  // a line of the report (file, JSON path and message)
};
// gtest finds this by argument type and prints the rule's name in its messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const BrokenRule& r, std::ostream* os) { *os << r.rule; }

class ContentToolRule : public ContentTool, public ::testing::WithParamInterface<BrokenRule> {};

// Breaks the fresh copy, then validates it. Exit code 1 means that the tool ran and found
// problems, as opposed to 2 for a wrong call. The "error: " prefix is part of the search, so a
// warning with the same text does not satisfy the test.
TEST_P(ContentToolRule, IsReportedWithFileAndPath) {
    GetParam().breakIt(*this);
    ToolRun r = runTool({"validate", pack.string()});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("error: " + GetParam().expected), std::string::npos) << r.output;
}

// A new rule needs just a row here. The expected text is matched as part of the output, so it may
// stop before the end of the line and further errors caused by the same change do no harm. JSON
// paths count from 0 while levels and their pictures count from 1: Levels[1] of Animals goes with
// Animals/2.png.
const BrokenRule kRules[] = {
    {"unique_category_names",
     [](ContentTool& t) { replaceIn(t.english(), "\"name\": \"Quiz\"", "\"name\": \"Animals\""); },
     "english.json: tasksData[1].name: \"Animals\" repeats tasksData[0].name"},
    {"level_numbers_count_from_one",
     [](ContentTool& t) { replaceIn(t.english(), "{\"number\": 2,", "{\"number\": 3,"); },
     "english.json: tasksData[0].Levels[1].number: is 3, expected 2"},
    {"unique_text_keys",
     [](ContentTool& t) { replaceIn(t.german(), "{\"key\": 12,", "{\"key\": 0,"); },
     "german.json: gameItems[1].key: key 0 repeats gameItems[0]"},
    {"group_members_exist",
     [](ContentTool& t) { replaceIn(t.english(), "[\"Animals\", \"Pairs\"]", "[\"Animals\", \"Birds\"]"); },
     "english.json: subCategories[0].subcategories[1]: \"Birds\" is not a category of this file"},
    {"single_character_letters",
     [](ContentTool& t) { replaceIn(t.german(), "\"ä\", \"ß\"", "\"ä\", \"ss\""); },
     "german.json: randomLetters[2]: is \"ss\", expected one character"},
    {"filler_letters_present",
     [](ContentTool& t) { replaceIn(t.english(), "[\"a\", \"b\", \"c\"]", "[]"); },
     "english.json: randomLetters: is empty"},
    {"same_category_names_in_every_language",
     [](ContentTool& t) { replaceIn(t.german(), "\"name\": \"Pairs\"", "\"name\": \"Paare\""); },
     "german.json: tasksData[2].name: category \"Paare\" is not in english.json"},
    {"level_picture_exists",
     [](ContentTool& t) { fs::remove(t.pack / "Resources/Animals/2.png"); },
     "english.json: tasksData[0].Levels[1]: missing picture Resources/Animals/2.png"},
    {"four_picture_extras_exist",
     [](ContentTool& t) { fs::remove(t.pack / "Resources/Pairs/1_3.png"); },
     "english.json: tasksData[2].Levels[0]: missing picture Resources/Pairs/1_3.png"},
    {"category_icon_of_choice_category_exists",
     [](ContentTool& t) { fs::remove(t.pack / "Resources/Quiz/icon.png"); },
     "english.json: tasksData[1]: missing category icon Resources/Quiz/icon.png"},
    {"pictures_are_png",
     [](ContentTool& t) { writeText(t.pack / "Resources/Animals/1.png", "GIF89a"); },
     "english.json: tasksData[0].Levels[0]: Resources/Animals/1.png is not a PNG file"},
    {"flag_exists",
     [](ContentTool& t) { fs::remove(t.pack / "Resources/german.png"); },
     "german.json: missing flag Resources/german.png"},
    {"group_icon_exists",
     [](ContentTool& t) { fs::remove(t.pack / "Resources/nature.png"); },
     "english.json: subCategories[0].iconName: missing group icon Resources/nature.png"},
    {"answers_without_spacer_character",
     [](ContentTool& t) { replaceIn(t.english(), "\"polar bear\"", "\"polar_bear\""); },
     "english.json: tasksData[0].Levels[1].rightAnswer: \"polar_bear\" contains \"_\""},
    {"choice_levels_have_three_wrong_answers",
     [](ContentTool& t) { replaceIn(t.english(), "[\"cow\", \"pig\", \"hen\"]", "[\"cow\", \"pig\"]"); },
     "english.json: tasksData[1].Levels[0].wrongAnswers: a choose-an-answer level has 2 wrong answers, expected 3"},
    {"choice_wrong_answers_differ_from_the_right_one",
     [](ContentTool& t) { replaceIn(t.english(), "[\"cow\", \"pig\", \"hen\"]", "[\"cow\", \"Cat\", \"hen\"]"); },
     "english.json: tasksData[1].Levels[0].wrongAnswers[1]: \"Cat\" is the right answer"},
    {"choice_wrong_answers_are_distinct",
     [](ContentTool& t) { replaceIn(t.german(), "[\"Kuh\", \"Schwein\", \"Huhn\"]", "[\"Kuh\", \"Schwein\", \"KUH\"]"); },
     "german.json: tasksData[1].Levels[0].wrongAnswers[2]: \"KUH\" repeats tasksData[1].Levels[0].wrongAnswers[0]"},
    {"choice_wrong_answers_not_empty",
     [](ContentTool& t) { replaceIn(t.english(), "[\"cow\", \"pig\", \"hen\"]", "[\"cow\", \" \", \"hen\"]"); },
     "english.json: tasksData[1].Levels[0].wrongAnswers[1]: the wrong answer is empty"},
    {"category_name_safe_as_file_name",
     [](ContentTool& t) {
         // Renamed in both files, so the languages still agree on the category names and the
         // unsafe name is not mixed up with a mismatch between them.
         replaceIn(t.english(), "\"name\": \"Quiz\"", "\"name\": \"../Quiz\"");
         replaceIn(t.german(), "\"name\": \"Quiz\"", "\"name\": \"../Quiz\"");
     },
     "english.json: tasksData[1].name: \"../Quiz\" is not safe as a file name"},
    {"icon_name_safe_as_file_name",
     [](ContentTool& t) { replaceIn(t.english(), "\"iconName\": \"nature\"", "\"iconName\": \"/etc/nature\""); },
     "english.json: subCategories[0].iconName: \"/etc/nature\" is not safe as a file name"},
    {"unique_group_titles",
     [](ContentTool& t) {
         // The new group goes in front of the existing one, which moves to index 1 and is
         // therefore the one reported as the repeat.
         replaceIn(t.english(), "\"subCategories\": [",
                   "\"subCategories\": [{\"iconName\": \"nature\", \"localizedTitle\": \"Nature\", \"subcategories\": []},");
     },
     "english.json: subCategories[1].localizedTitle: \"Nature\" repeats subCategories[0].localizedTitle"},
    {"modes_in_range",
     [](ContentTool& t) { replaceIn(t.english(), "\"gameType\": 6,", "\"gameType\": 9,"); },
     "english.json: tasksData[2].Levels[0].gameType: 9 is not a puzzle mode (0-6)"},
    {"valid_json",
     [](ContentTool& t) { writeText(t.german(), "{\"tasksData\": ["); },
     "german.json: not valid JSON"},
    {"numbers_a_double_can_hold",
     [](ContentTool& t) { replaceIn(t.english(), "\"cost\": 35", "\"cost\": 1e400"); },
     "english.json: tasksData[0].Levels[1].cost: number out of range (1e400)"},
    {"answers_fit_two_board_lines",
     [](ContentTool& t) { replaceIn(t.english(), "\"polar bear\"", "\"polar bear of the far north\""); },
     "english.json: tasksData[0].Levels[1].rightAnswer: the answer of level 2 of \"Animals\" is 27 characters long; "
     "the board lays out at most 24 (two lines of 12)"},
    {"answers_fit_the_lines_the_game_data_authors",
     [](ContentTool& t) {
         // The scene's setting replaces the line length of 12 seen in the row above. Two lines of
         // 4 hold 8 characters, and "polar bear" has 10 with its space, so an answer that the
         // unchanged pack accepts is now too long.
         fs::create_directories(t.pack / "Scenes");
         writeText(t.pack / "Scenes/scene0.json",
                   R"({"objects": [{"name": "DataManager", "components": [{"type": "DataManager", "addSecondLineAfterXLetters": 4}]}]})");
     },
     "english.json: tasksData[0].Levels[1].rightAnswer: the answer of level 2 of \"Animals\" is 10 characters long; "
     "the board lays out at most 8 (two lines of 4)"},
    {"fields_of_the_right_kind",
     [](ContentTool& t) { replaceIn(t.english(), "\"orderNumber\": 2", "\"orderNumber\": \"second\""); },
     "english.json: tasksData[1].orderNumber: expected a whole number, got string"},
};

// The generator turns each row's rule into the test name, which lets a single rule be run by a
// gtest filter.
INSTANTIATE_TEST_SUITE_P(Rules, ContentToolRule, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<BrokenRule>& info) { return std::string(info.param.rule); });

// Shows that the validator does not stop at the first error, neither within one file nor between
// files.
TEST_F(ContentTool, ReportsEveryProblemOfABrokenPackAtOnce) {
    replaceIn(german(), "\"ä\", \"ß\"", "\"ä\", \"ss\"");
    replaceIn(german(), "{\"key\": 12,", "{\"key\": 0,");
    fs::remove(pack / "Resources/Animals/2.png");
    ToolRun r = runTool({"validate", pack.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("german.json: randomLetters[2]"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("german.json: gameItems[1].key"), std::string::npos) << r.output;
    // The same missing picture is reported for each language that names it.
    EXPECT_NE(r.output.find("english.json: tasksData[0].Levels[1]: missing picture"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("german.json: tasksData[0].Levels[1]: missing picture"), std::string::npos) << r.output;
    // The letter, the repeated key, and the one missing picture counted once per language make 4.
    EXPECT_NE(r.output.find("4 problems"), std::string::npos) << r.output;
}

TEST_F(ContentTool, ExportWritesTheContentServerLayout) {
    fs::path out = root / "server";
    ToolRun r = runTool({"export-server", pack.string(), out.string()});
    ASSERT_EQ(r.code, 0) << r.output;
    for (const char* file : {"index.html", "details/english.json", "details/german.json", "details/english.png",
                             "details/german.png", "details/nature.png", "pictures/Animals/1.png", "pictures/Animals/2.png",
                             "pictures/Quiz/1.png", "pictures/Quiz/icon.png", "pictures/Pairs/1.png", "pictures/Pairs/1_2.png",
                             "pictures/Pairs/1_3.png", "pictures/Pairs/1_4.png"}) {
        EXPECT_TRUE(fs::is_regular_file(out / file)) << file;
    }
    // The content file is exported byte for byte, not read and written anew.
    EXPECT_EQ(readText(out / "details/english.json"), readText(english()));
    EXPECT_NE(readText(out / "index.html").find("details/german.json"), std::string::npos);
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) files += e.is_regular_file();
    // Catches surplus files, which the list above cannot: the index, 2 content files, 2 flags, 1
    // group icon and 8 level and category pictures make 14. Adding a picture to the fixture
    // changes this number.
    EXPECT_EQ(files, 14u) << "only the files the game asks for";
}

TEST_F(ContentTool, ExportRefusesABrokenPackAndWritesNothing) {
    fs::remove(pack / "Resources/Pairs/1_4.png");
    fs::path out = root / "server";
    ToolRun r = runTool({"export-server", pack.string(), out.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("nothing written"), std::string::npos) << r.output;
    // The output folder itself must be absent, so the pack has to be checked before anything is
    // created.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ContentTool, NewCategoryAppendsStarterLevelsToEveryLanguage) {
    ToolRun r = runTool({"new-category", "Birds", "3", "Planks", "--assets", pack.string()});
    ASSERT_EQ(r.code, 0) << r.output;
    for (const fs::path& p : {english(), german()}) {
        LocalizationData d = readLocalizationData(readText(p), p.filename().string());
        // The fixture holds three categories, so the new one is the fourth, and it takes order
        // number 4 to come after them.
        ASSERT_EQ(d.tasksData.size(), 4u);
        const TasksDictionary& c = d.tasksData.back();
        EXPECT_EQ(c.name, "Birds");
        EXPECT_EQ(c.localizedName, "Birds");
        EXPECT_EQ(c.gameType, GameType::Planks);
        EXPECT_EQ(c.orderNumber, 4);
        ASSERT_EQ(c.Levels.size(), 3u);
        EXPECT_EQ(c.Levels[2].number, 3);
        // Starter levels carry a placeholder answer for an author to replace.
        EXPECT_EQ(c.Levels[2].rightAnswer, "?");
        // The tool writes each content file again with the addition, so this looks at an older
        // category to see that its data survived, in the right language.
        EXPECT_EQ(d.tasksData[1].Levels[0].wrongAnswers, (std::vector<std::string>{p == english() ? "cow" : "Kuh",
                                                                                    p == english() ? "pig" : "Schwein",
                                                                                    p == english() ? "hen" : "Huhn"}));
    }
    // Pictures are still to be made: the validator says which.
    ToolRun v = runTool({"validate", pack.string()});
    EXPECT_EQ(v.code, 1);
    EXPECT_NE(v.output.find("missing picture Resources/Birds/1.png"), std::string::npos) << v.output;
    // A mode the game cannot play yet is named, so nobody ships it believing it works.
    const bool warned = v.output.find("warning: english.json: tasksData[3]: 3 levels of the Planks mode, which this build "
                                      "cannot play: played as a plain picture") != std::string::npos;
    // Holds in both directions: the warning must appear while the mode is unplayable and must be
    // gone once BoardModes reports it as playable, so the test needs no edit on that day.
    EXPECT_EQ(warned, !BoardModes::isPlayable(GameType::Planks)) << v.output;
}

// A new-category call that must be turned down, with the exit code and part of the message. The
// args hold the three positional arguments in the order the tool takes them.
struct RefusedCategory {
    const char* what;
    std::vector<std::string> args;  // NAME LEVELS MODE
    int code;
    std::string expected;
};
void PrintTo(const RefusedCategory& r, std::ostream* os) { *os << r.what; }

class ContentToolNewCategoryRefuses : public ContentTool, public ::testing::WithParamInterface<RefusedCategory> {};

TEST_P(ContentToolNewCategoryRefuses, AndLeavesTheFilesAsTheyWere) {
    // Both files joined into one string, so a single comparison at the end notices a change in
    // either.
    const std::string before = readText(english()) + readText(german());
    std::vector<std::string> args = {"new-category"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // Points the tool at this test's own copy of the pack.
    args.insert(args.end(), {"--assets", pack.string()});
    ToolRun r = runTool(args);
    EXPECT_EQ(r.code, GetParam().code) << r.output;
    EXPECT_NE(r.output.find(GetParam().expected), std::string::npos) << r.output;
    EXPECT_EQ(readText(english()) + readText(german()), before);
}

// Code 1 goes with a name the tool will not add, code 2 with arguments it cannot use. "3x" makes
// sure that a number followed by other characters is not read as 3, and "Pixels" that a mode has
// to match exactly, as "Pixel" is accepted as a mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentToolNewCategoryRefuses,
    ::testing::Values(RefusedCategory{"existing_name", {"Quiz", "3", "Default"}, 1, "already has a category \"Quiz\""},
                      RefusedCategory{"unsafe_name", {"../up", "3", "Default"}, 1, "not safe as a file name"},
                      RefusedCategory{"unknown_mode", {"Birds", "3", "Pixels"}, 2, "unknown MODE"},
                      RefusedCategory{"no_levels", {"Birds", "0", "Pixel"}, 2, "LEVELS must be"},
                      RefusedCategory{"levels_not_a_number", {"Birds", "3x", "Pixel"}, 2, "LEVELS must be"}),
    [](const ::testing::TestParamInfo<RefusedCategory>& info) { return std::string(info.param.what); });

// One unreadable language must stop the change for the others too. Otherwise english.json would
// gain a category that german.json lacks, which the validator reports as an error.
TEST_F(ContentTool, NewCategoryWritesNothingWhenAFileIsUnreadable) {
    writeText(german(), "{ broken");
    const std::string before = readText(english());
    ToolRun r = runTool({"new-category", "Birds", "2", "Pixel", "--assets", pack.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("german.json: not valid JSON"), std::string::npos) << r.output;
    EXPECT_EQ(readText(english()), before);
}

// The board's level colours (scene 0's DataManager) against the text drawn on them.
struct LevelColourCase {
    const char* what;
    // JSON members without the surrounding braces, placed after the "type" member of the
    // component, so the text must not start or end with a comma.
    std::string settings;  // the DataManager's fields
    bool markedTemplate;   // a template with a text marked LevelColorContrast (#FFFFFF)
    // named holds the beginnings of warnings, each matched with its file prefix; notNamed holds
    // fragments that must appear nowhere in the output.
    std::vector<std::string> named, notNamed;
};
void PrintTo(const LevelColourCase& c, std::ostream* os) { *os << c.what; }

class ContentToolLevelColours : public ContentTool, public ::testing::WithParamInterface<LevelColourCase> {};

// Writes a scene with the case's settings into the pack copy and checks the warnings. The
// DataManager sits below another object here, while the unlocking tests put it at the top level,
// so both positions are covered.
TEST_P(ContentToolLevelColours, PairsBelowAAAreNamed) {
    const LevelColourCase& c = GetParam();
    fs::create_directories(pack / "Scenes");
    writeText(pack / "Scenes/scene0.json", "{\"objects\": [{\"name\": \"Start\", \"children\": [{\"name\": \"DataManager\", "
                                           "\"components\": [{\"type\": \"DataManager\", " + c.settings + "}]}]}]}");
    if (c.markedTemplate) {
        // Two marked texts: a white label, and a translucent shadow flagged as shade. Only the
        // label may be judged for contrast; a case below checks that Tile/Shadow is not named.
        fs::create_directories(pack / "Resources/~PREFABS");
        writeText(pack / "Resources/~PREFABS/Tile.json",
                  "{\"name\": \"Tile\", \"children\": [{\"name\": \"Label\", \"components\": [{\"type\": \"Text\", "
                  "\"color\": \"#FFFFFFFF\"}, {\"type\": \"LevelColorContrast\"}]}, {\"name\": \"Shadow\", \"components\": "
                  "[{\"type\": \"Text\", \"color\": \"#00000052\"}, {\"type\": \"LevelColorContrast\", \"shade\": true}]}]}");
    }
    ToolRun r = runTool({"validate", pack.string()});
    EXPECT_EQ(r.code, 0) << "unreadable colours warn; they do not break the pack\n" << r.output;
    for (const std::string& line : c.named) EXPECT_NE(r.output.find("warning: Scenes/scene0.json: " + line), std::string::npos) << r.output;
    for (const std::string& part : c.notNamed) EXPECT_EQ(r.output.find(part), std::string::npos) << part << "\n" << r.output;
}

// The board draws all colours but the last, so the three-colour lists end by repeating the first,
// and that repeat must bring no warning of its own. In the first case white reaches 1.81:1 on the
// yellow and misses 4.50:1, while the blue passes. Adding a dark text colour clears the yellow,
// since one readable entry per colour is enough. Without levelTextColors the marked template text
// is judged instead. With two different colours just the first is drawn, so the second is reported
// as unused and not for its contrast.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentToolLevelColours,
    ::testing::Values(
        LevelColourCase{"white_only_fails_on_yellow",
                        "\"colors\": [\"#F2B705\", \"#2B6BF3\", \"#F2B705\"], \"levelTextColors\": [\"#FFFFFF\"]",
                        false,
                        {"DataManager.colors[0]: #F2B705: no levelTextColors entry reaches 4.50:1 on it (the best, #FFFFFF, has 1.81:1)"},
                        {"colors[1]", "colors[2]"}},
        LevelColourCase{"a_dark_text_reads_where_white_does_not",
                        "\"colors\": [\"#F2B705\", \"#2B6BF3\", \"#F2B705\"], \"levelTextColors\": [\"#FFFFFF\", \"#2B2838\"]",
                        false, {}, {"DataManager.colors"}},
        LevelColourCase{"without_text_colours_the_marked_texts_count",
                        "\"colors\": [\"#F2B705\", \"#2B6BF3\", \"#F2B705\"]", true,
                        {"DataManager.colors[0]: #F2B705 under text #FFFFFF (Resources/~PREFABS/Tile.json: Tile/Label) has 1.81:1, "
                         "below 4.50:1"},
                        {"colors[1]", "Tile/Shadow"}},
        LevelColourCase{"a_last_colour_of_its_own_is_never_drawn",
                        "\"colors\": [\"#2B6BF3\", \"#F2B705\"], \"levelTextColors\": [\"#FFFFFF\"]", false,
                        {"DataManager.colors[1]: #F2B705 is never drawn: the board draws one of the first 1 colours"},
                        {"no levelTextColors entry"}}),
    [](const ::testing::TestParamInfo<LevelColourCase>& info) { return std::string(info.param.what); });

// Applies the same check to the bundled assets. The contrast and never-drawn warnings both start
// with DataManager.colors, so one search rules out both.
TEST(ShippedPack, LevelColoursAreReadableAndAllDrawn) {
    if (std::string(LEXIPIC_CONTENT_TOOL).empty()) GTEST_SKIP() << "lexipic-content is not built";
    ToolRun r = runTool({"validate", std::string(LEXIPIC_SOURCE_DIR) + "/assets"});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("DataManager.colors"), std::string::npos) << r.output;
}

// Unlocking as the pack's game data sets it up. The fixture: Animals (1) and Pairs (3) in the group
// "Nature", Quiz (2) in none.
struct UnlockCase {
    const char* what;
    // Spliced into the component after its "type" member, so again JSON members without braces or
    // outer commas.
    std::string settings;  // fields of the DataManager in Scenes/scene0.json
    std::vector<std::string> named, notNamed;
};
void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.what; }

class ContentToolUnlocking : public ContentTool, public ::testing::WithParamInterface<UnlockCase> {};

// Closed groups and unreachable categories are warnings, so the exit code stays 0 and the text
// alone decides. The lines are looked for under english.json.
TEST_P(ContentToolUnlocking, ClosedGroupsAndCategoriesAreNamed) {
    const UnlockCase& c = GetParam();
    fs::create_directories(pack / "Scenes");
    writeText(pack / "Scenes/scene0.json", "{\"objects\": [{\"name\": \"DataManager\", \"components\": [{\"type\": "
                                           "\"DataManager\", " + c.settings + "}]}]}");
    ToolRun r = runTool({"validate", pack.string()});
    EXPECT_EQ(r.code, 0) << "warnings, not errors\n" << r.output;
    for (const std::string& line : c.named) EXPECT_NE(r.output.find("warning: english.json: " + line), std::string::npos) << r.output;
    for (const std::string& part : c.notNamed) EXPECT_EQ(r.output.find(part), std::string::npos) << part << "\n" << r.output;
}

// In the first case no order number is 0 or less, so both members of Nature start closed, and Quiz
// is hidden for having no group. In the second, with unlockStep 0, just Pairs is out of reach. In
// the third, Animals is open and finishing a category opens another, so Quiz and Pairs follow; "in
// no group" is left out of its list because Quiz still has none while groups are on. With locking
// off, a step of 0 must bring no warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentToolUnlocking,
    ::testing::Values(
        UnlockCase{"a_group_closed_at_the_start",
                   "\"enableLevelLocking\": true, \"enableSubcategories\": true, \"unlockedAtStart\": 0",
                   {"subCategories[0]: no category of the group \"Nature\" is open at the first start (order numbers up to "
                    "unlockedAtStart, 0)",
                    "tasksData[1]: the category \"Quiz\" is in no group: the list never shows it while groups are on"},
                   {"can never be opened"}},
        UnlockCase{"a_category_nothing_opens",
                   "\"enableLevelLocking\": true, \"unlockStep\": 0",
                   {"tasksData[2]: the category \"Pairs\" can never be opened: with every category that opens finished, "
                    "nothing more opens (unlockStep 0, unlockForEachFinished off)"},
                   {"\"Animals\" can never", "\"Quiz\" can never", "no category of the group"}},
        UnlockCase{"each_finished_category_opens_one",
                   "\"enableLevelLocking\": true, \"enableSubcategories\": true, \"unlockedAtStart\": 1, "
                   "\"unlockForEachFinished\": true",
                   {}, {"can never be opened", "no category of the group"}},
        UnlockCase{"locking_off_warns_of_nothing", "\"enableLevelLocking\": false, \"unlockStep\": 0",
                   {}, {"can never be opened", "in no group"}}),
    [](const ::testing::TestParamInfo<UnlockCase>& info) { return std::string(info.param.what); });

// Searches the validator's report on the bundled assets for a fragment of each of the three
// unlocking warnings, without naming a group or category, so it goes on working as content is
// added.
TEST(ShippedPack, EveryGroupHasAnOpenCategoryAndEveryCategoryCanOpen) {
    if (std::string(LEXIPIC_CONTENT_TOOL).empty()) GTEST_SKIP() << "lexipic-content is not built";
    ToolRun r = runTool({"validate", std::string(LEXIPIC_SOURCE_DIR) + "/assets"});
    EXPECT_EQ(r.code, 0) << r.output;
    for (const char* part : {"open at the first start", "can never be opened", "in no group"})
        EXPECT_EQ(r.output.find(part), std::string::npos) << part << "\n" << r.output;
}

// Solid pictures, so that a cell's pixels say which picture went where.
void solidPicture(const fs::path& p, uint32_t rgb, int w = 40, int h = 40) {
    auto t = eng::Texture::create(w, h);
    // Shifts the colour up and sets the lowest byte as full opacity: 0xE02020 becomes 0xE02020FF.
    // The samples taken from the sheet can then be compared with the original value.
    t->fill(eng::Color::rgba(rgb << 8 | 0xFF));
    ASSERT_TRUE(eng::savePngFile(p.string(), *t));
}

// Replaces the fixture's pictures with known solid colours, draws the sheet, and samples single
// pixels to see which picture landed where. The coordinates follow from the sheet's fixed layout,
// so a change to margins, cell size or category order moves them all.
TEST_F(ContentTool, PreviewDrawsEveryLevelOnAContactSheet) {
    fs::create_directories(pack / "Resources/Fonts");
    // The preview writes its captions with a font from the pack, and the end of this test shows
    // that it refuses to run without one.
    fs::copy_file(fs::path(LEXIPIC_SOURCE_DIR) / "assets/Resources/Fonts/DejaVuSans-Bold.ttf", pack / "Resources/Fonts/DejaVuSans-Bold.ttf");
    solidPicture(pack / "Resources/Animals/1.png", 0xE02020, 64, 32);  // wider than high: fitted, centred
    fs::remove(pack / "Resources/Animals/2.png");
    const uint32_t quarters[4] = {0x20A040, 0x2040E0, 0xF0C000, 0xC020C0};
    solidPicture(pack / "Resources/Pairs/1.png", quarters[0]);
    solidPicture(pack / "Resources/Pairs/1_2.png", quarters[1]);
    solidPicture(pack / "Resources/Pairs/1_3.png", quarters[2]);
    solidPicture(pack / "Resources/Pairs/1_4.png", quarters[3]);

    // The sheets folder does not exist yet, so the tool has to create it.
    const fs::path out = root / "sheets/sheet.png";
    ToolRun r = runTool({"preview", pack.string(), out.string()});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("4 levels of 3 categories in 2 languages"), std::string::npos) << r.output;
    // The picture is gone for both languages but counts once here, unlike in the validator's
    // report, which names it for each language.
    EXPECT_NE(r.output.find("1 picture missing"), std::string::npos) << r.output;
    auto sheet = eng::loadPngFile(out.string());
    ASSERT_TRUE(sheet);
    // 2224 wide; per category 64 + one row of cells 292 + 26 x 2 languages high, 32-pixel margins.
    EXPECT_EQ(sheet->width(), 2224);
    // That is 32 + 3 x 440 = 1352 pixels: the top margin, then for each of the three categories a
    // 64-pixel heading, a 344-pixel row of cells and a 32-pixel margin.
    EXPECT_EQ(sheet->height(), 32 + 3 * (64 + 344 + 32));
    auto at = [&](int x, int y) {  // from the top-left
        // The texture counts its rows from the bottom, so y is turned over: row 0 of the sheet is
        // row height - 1 of the texture.
        eng::Rgba8 p = sheet->getPixel32(x, sheet->height() - 1 - y);
        return static_cast<uint32_t>(p.r) << 16 | p.g << 8 | p.b;
    };
    // Animals 1: the first cell, its picture square at (48, 112), 224 pixels; the picture fills its
    // width and half its height.
    EXPECT_EQ(at(160, 224), 0xE02020u);
    // Near the left edge of the square, to show that the picture spans its width. Scaled by 3.5,
    // the 64 x 32 picture becomes 224 x 112 and lies between y = 168 and 280, so the sample at y =
    // 120 below finds bare card.
    EXPECT_EQ(at(52, 224), 0xE02020u);
    EXPECT_EQ(at(160, 120), 0xFFFFFFu) << "above the wide picture: the card";
    // Animals 2: its picture is missing and says so.
    EXPECT_EQ(at(324, 116), 0xFBE3E1u);
    // Pairs 1, the third category: four pictures 2x2 in the square at (48, 992).
    const int quarterCentres[4][2] = {{102, 1046}, {218, 1046}, {102, 1162}, {218, 1162}};
    // The square starts at 992 because two categories of 440 pixels come before it: 112 + 880. The
    // samples run left to right, then top to bottom, which is the expected order of 1, 1_2, 1_3
    // and 1_4.
    for (int q = 0; q < 4; ++q) EXPECT_EQ(at(quarterCentres[q][0], quarterCentres[q][1]), quarters[q]) << "picture " << q + 1;
    // Under the picture: the level number, the mode and the answers, in ink on the card.
    int ink = 0;
    // The picture square ends at y = 336 and the row of cells at 440, so this area of 92 x 224
    // pixels holds the caption and none of the picture. Pixels that are not white count as ink,
    // and a loose minimum leaves the exact lettering free to change.
    for (int y = 348; y < 440; ++y)
        for (int x = 48; x < 272; ++x) ink += at(x, y) != 0xFFFFFFu;
    EXPECT_GT(ink, 500);

    // Run last, since the sheet above needed the font. Its absence has to end with an error and
    // not with a sheet that lacks its captions.
    fs::remove(pack / "Resources/Fonts/DejaVuSans-Bold.ttf");
    ToolRun noFont = runTool({"preview", pack.string(), (root / "other.png").string()});
    EXPECT_EQ(noFont.code, 1);
    EXPECT_NE(noFont.output.find("no font"), std::string::npos) << noFont.output;
}

// The pack folder is left out, which is an error in the call and not in the content, hence code 2
// where a broken pack gives 1.
TEST_F(ContentTool, WrongUsageShowsHowToCallIt) {
    ToolRun r = runTool({"validate"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("usage:"), std::string::npos);
}

}  // namespace
