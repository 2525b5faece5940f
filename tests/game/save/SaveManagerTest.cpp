/*
 * Checks how progress is stored, read back and recovered, using a save file in a temporary
 * directory. Most tests put text in the file, construct a SaveManager, which loads and if need be
 * rewrites the file in its constructor, and then look at the record, the file and the captured
 * log. Debug off stores the JSON as hex and debug on stores it plain, while both forms are read
 * under either setting. Later tests cover the comparison with another copy and hold the save_json
 * reader and writer to the results of the generic JSON mapping.
 */
#include "game/save/SaveManager.h"
#include "game/save/SaveJson.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "tests/engine/io/TempDir.h"

namespace {

using eng::testing::TempDir;

// A file that is absent reads as "<missing>", so it cannot pass for an empty one in a comparison.
std::string readFile(const std::string& path) { return eng::files::readText(path).value_or("<missing>"); }

// Gives each test its own directory and log capture. The log switches are global, so TearDown has
// to put them back for the tests that follow.
class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setQuiet(true);
        eng::log::setCapture(true);
        // Drops lines captured earlier, so that a test finds only its own messages.
        eng::log::takeCaptured();
    }
    void TearDown() override {
        eng::log::setCapture(false);
        eng::log::setQuiet(false);
    }

    // Stands for one start of the game: the load, the rewrite into hex and the setting aside of
    // damage have all happened when it returns. startCoins shows up only when a new record is
    // made, so tests pass an unusual number such as 77 to recognise one.
    SaveManager open(bool debug, int startCoins = 150) const { return SaveManager(file, {startCoins, debug}); }
    void write(const std::string& text) const { ASSERT_TRUE(eng::files::writeText(file, text)); }

    static DataToSave record(std::initializer_list<std::pair<const char*, int>> levels, int coinsCount = 0) {
        DataToSave d;
        d.coinsCount = coinsCount;
        for (auto& [name, level] : levels) d.levelsInfo.push_back(std::make_shared<LevelInfo>(name, level));
        return d;
    }

    // Must stay above file, whose initialiser uses it; members are initialised in the order of
    // their declaration.
    TempDir dir;
    std::string file = dir / "saves.json";
};

TEST(SaveHexForm, EncodesBytesAsUppercasePairsAndDecodesEitherCase) {
    // The brace characters are the bytes 0x7B and 0x7D, which gives 7B7D.
    EXPECT_EQ(SaveManager::toHex("{}"), "7B7D");
    EXPECT_EQ(SaveManager::toHex("\xC3\xA4\n"), "C3A40A");  // UTF-8 bytes, line break included
    EXPECT_EQ(SaveManager::fromHex("7B7D"), "{}");
    EXPECT_EQ(SaveManager::fromHex("c3a4"), "\xC3\xA4");
    EXPECT_EQ(SaveManager::fromHex(""), "");
    // Decoding is strict: an odd count, a letter past F, a space, a 0x prefix and a trailing line
    // break each give no result. Empty text is different, since it decodes to an empty string.
    for (const char* bad : {"7B7", "7G", "7B 7D", "0x7B", "7B7D\n"}) EXPECT_FALSE(SaveManager::fromHex(bad)) << bad;
}

TEST_F(SaveFile, FirstStartHasANewRecordAndNoFileUntilTheFirstSave) {
    SaveManager s = open(false, 250);
    EXPECT_EQ(s.GetCoins(), 250);
    EXPECT_TRUE(s.GetAds());
    EXPECT_TRUE(s.GetUnlockedDirectories().empty());
    // Constructing the manager on a missing file leaves the disk alone; Save creates the file.
    EXPECT_FALSE(SaveManager::Check(file));
    ASSERT_TRUE(s.Save(file));
    EXPECT_TRUE(SaveManager::Check(file));
}

TEST_F(SaveFile, WritesTheHexFormOfTheIndentedRecordAndNothingElse) {
    SaveManager s = open(false);
    s.SetCoinsData(42);
    s.SetDirectoryState(LevelInfo("Tiere", 3));
    ASSERT_TRUE(s.Save(file));
    std::string text = readFile(file);
    // The expected text comes from the generic mapping, so the file is checked against something
    // other than the save writer itself.
    std::string json = eng::toJsonText(s.saveData, true);
    EXPECT_EQ(text, SaveManager::toHex(json));
    // Rules out a line break, a marker or lower-case digits anywhere in the file.
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Fields in the file's order, and unset per-level fields written empty.
    EXPECT_LT(json.find("\"coinsCount\""), json.find("\"ads\""));
    EXPECT_LT(json.find("\"ads\""), json.find("\"levelsInfo\""));
    for (const char* key : {"directoryName", "currentLevel", "lettersOppened", "isLettersRemoved", "openedPictures",
                            "openedPlanks", "maskPath", "disclosedAnswers", "chanseUsed", "levelBet", "failedLevels"})
        EXPECT_NE(json.find(std::string("\"") + key + "\""), std::string::npos) << key;
    EXPECT_NE(json.find("\"openedPlanks\": []"), std::string::npos);
    EXPECT_NE(json.find("\"maskPath\": \"\""), std::string::npos);
}

TEST_F(SaveFile, ASavedRecordReadsBackWholeInEitherSetting) {
    SaveManager s = open(false);
    s.SetCoinsData(1234);
    s.SetAds(false);
    // The name holds a character of two UTF-8 bytes, so the hex form is tried on bytes above 0x7F
    // as well.
    LevelInfo info("Früchte", 7, {{3, -50}, {5, 0}});
    info.lettersOppened = 2;
    info.isLettersRemoved = true;
    info.openedPlanks = {1, 4, 9};
    info.maskPath = "/data/Früchtemask.png";
    info.disclosedAnswers = {"Birne"};
    info.chanseUsed = true;
    info.levelBet = 60;
    s.SetDirectoryState(info);
    s.SetDirectoryState(LevelInfo("Animals", 2));
    // The saving manager keeps debug off, so both rounds write hex. The second round reads that
    // hex with debug on, which must give the same record.
    for (bool debug : {false, true}) {
        ASSERT_TRUE(s.Save(file));
        SaveManager back = open(debug);
        EXPECT_EQ(back.GetCoins(), 1234);
        EXPECT_FALSE(back.GetAds());
        ASSERT_EQ(back.saveData.levelsInfo.size(), 2u);
        EXPECT_EQ(*back.saveData.levelsInfo[0], info);
        EXPECT_EQ(back.GetUnlockedDirectories(), (std::vector<std::string>{"Früchte", "Animals"}));
    }
}

TEST_F(SaveFile, PlainFileWithDebugOffIsRewrittenOnceInHexAndUsed) {
    std::string plain = eng::toJsonText(record({{"Animals", 4}}, 99), true);
    write(plain);
    SaveManager s = open(false);
    EXPECT_EQ(s.GetCoins(), 99);
    EXPECT_EQ(s.GetDirectoryState("Animals")->currentLevel, 4);
    // The load has already rewritten the file, with no call to Save. The plain text was in the
    // indented form, so its hex equals the hex of the rewritten record.
    EXPECT_EQ(readFile(file), SaveManager::toHex(plain));
}

TEST_F(SaveFile, HexFileWithDebugOnIsUsedAndBecomesPlainAtTheNextSave) {
    std::string json = eng::toJsonText(record({{"Sea", 2}}, 5), true);
    write(SaveManager::toHex(json));
    SaveManager s = open(true);
    EXPECT_EQ(s.GetCoins(), 5);
    EXPECT_EQ(readFile(file), SaveManager::toHex(json));  // reading alone changes nothing
    ASSERT_TRUE(s.Save(file));
    EXPECT_EQ(readFile(file), json);
}

TEST_F(SaveFile, UnreadableFileGivesANewRecordAfterOneRewrite) {
    struct Case {
        const char* name;
        std::string text;
        bool debug;
    };
    // The first two texts fail as hex, the third decodes well but holds a list instead of an
    // object, and the fourth is JSON cut off in the middle. The last shows that debug on gets the
    // same treatment.
    const Case cases[] = {
        {"odd length", "7B7", false},
        {"not a hex digit", "7B7G", false},
        {"hex of something else", SaveManager::toHex("[1, 2]"), false},
        {"half a record", "{\"coinsCount\": 5, \"levelsInfo\": [", false},
        {"garbage with debug on", "\x01\x02 nonsense", true},
    };
    // Every case damages the same path, so the copy of the previous case is still there. The check
    // on the .damaged file therefore also needs the newest damage to be in that place.
    for (const Case& c : cases) {
        write(c.text);
        SaveManager s = open(c.debug, 77);
        EXPECT_EQ(s.GetCoins(), 77) << c.name;
        EXPECT_TRUE(s.saveData.levelsInfo.empty()) << c.name;
        // The one rewrite stores the new record, in the form of the setting; the damaged text is
        // kept aside as it was and never encoded.
        const std::string json = save_json::write(s.saveData);
        EXPECT_EQ(readFile(file), c.debug ? json : SaveManager::toHex(json)) << c.name;
        EXPECT_EQ(readFile(file + ".damaged"), c.text) << c.name;
    }
}

// Damage met at one start is settled there: the next starts read the new record, the file does not
// grow, and the copy aside keeps the bytes as they were found.
TEST_F(SaveFile, DamageIsSettledAtTheFirstStartAndNeverGrowsTheFile) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug on" : "debug off");
        // Without this the copy left by the first round, which holds the same bytes, would satisfy
        // the checks of the second.
        eng::files::remove(file + ".damaged");
        const std::string damage = R"({"coinsCount": 5, "levelsInfo": [{"directoryName": "Animals", "currentLevel": 3},)";
        write(damage);
        const SaveManager first = open(debug, 40);
        EXPECT_TRUE(first.startedOver());
        EXPECT_EQ(first.damagedCopy(), file + ".damaged");
        // Whatever the first start wrote is the reference: three more starts must find it readable
        // and leave it byte for byte the same.
        const std::string settled = readFile(file);
        for (int start = 0; start < 3; ++start) {
            eng::log::takeCaptured();
            const SaveManager again = open(debug, 40);
            EXPECT_FALSE(again.startedOver()) << start;
            EXPECT_FALSE(eng::log::captured("holds no save record")) << start;
            EXPECT_EQ(again.GetCoins(), 40);
            EXPECT_EQ(readFile(file), settled) << "no rewrite without a save point";
        }
        EXPECT_EQ(readFile(file + ".damaged"), damage);
        // One damage makes one copy; a second generation would mean that a later start had set
        // something aside again.
        EXPECT_FALSE(SaveManager::Check(file + ".damaged.1"));
    }
}

TEST_F(SaveFile, AnEarlierDamagedCopyMovesDownAGenerationAndTheSameDamageIsKeptOnce) {
    write("first damage");
    EXPECT_TRUE(open(false).startedOver());
    // The newest damage takes the .damaged name and the one before moves to .damaged.1.
    write("second damage");
    EXPECT_TRUE(open(false).startedOver());
    EXPECT_EQ(readFile(file + ".damaged"), "second damage");
    EXPECT_EQ(readFile(file + ".damaged.1"), "first damage") << "the older copy is kept, not overwritten";
    // Stopped after the copy but before the new record was written: the same damage again.
    write("second damage");
    EXPECT_TRUE(open(false).startedOver());
    // The copy already holds these bytes, so nothing moves. Another move would put "second damage"
    // into .damaged.1 as well, where the first damage has to stay.
    EXPECT_EQ(readFile(file + ".damaged"), "second damage");
    EXPECT_EQ(readFile(file + ".damaged.1"), "first damage");
}

TEST_F(SaveFile, WithoutRoomForTheCopyTheDamagedFileStaysAsItWas) {
    write("damage");
    // A directory under that name cannot be written as a file. Moving it down to .damaged.1 fails
    // too, because a directory that is not empty stands there.
    ASSERT_TRUE(eng::files::createDirectory(file + ".damaged"));  // in the way of the copy
    ASSERT_TRUE(eng::files::createDirectory(file + ".damaged.1/x"));  // and of the older copy's move
    SaveManager s = open(false, 9);
    EXPECT_TRUE(s.startedOver());
    // An empty path means that no copy was made. The manager then plays on with a new record in
    // memory but leaves the file alone, since it is the only place that still has the player's
    // bytes.
    EXPECT_EQ(s.damagedCopy(), "");
    EXPECT_EQ(s.GetCoins(), 9);
    EXPECT_EQ(readFile(file), "damage");
}

TEST_F(SaveFile, AFileWithoutARecordIsKeptAsDamagedAndTheErrorSaysWhy) {
    struct Case {
        const char* name;
        std::string text;
        bool debug;
        const char* why;
    };
    // Text that is not hex is tried as plain JSON even with debug off, and the reason then names
    // both attempts. The garbage string needs its length of 14, or the zero byte would end it
    // early. In the run of digits, 80 characters become 160 and then 320 through the two inner
    // encodings; the load undoes only the outermost one, so the reader sees a number of 320
    // digits.
    const Case cases[] = {
        {"odd length", "7B7D7", false, "not in the hex form; as plain JSON: not valid JSON"},
        {"garbage", std::string("lorem \0\xFF ipsum", 14), false, "not in the hex form; as plain JSON: not valid JSON"},
        {"hex of garbage JSON", SaveManager::toHex("{\"coinsCount\": 5,"), false, "(not valid JSON"},
        {"hex of a list", SaveManager::toHex("[1, 2]"), false, "(expected an object, got array"},
        {"hex of a wrong kind", SaveManager::toHex(R"({"coinsCount": "many"})"), false,
         "(coinsCount: expected a whole number, got string"},
        {"garbage with debug on", "nonsense", true, "as plain JSON: not valid JSON"},
        // Hex of hex is all digits: one number far beyond a double.
        {"hex of a run of digits", SaveManager::toHex(SaveManager::toHex(SaveManager::toHex(std::string(80, 'x')))), false,
         "(number out of range (373837383738373837383738... 320 characters)"},
        {"hex of a number beyond a double", SaveManager::toHex(R"({"coinsCount": 1e400, "ads": true})"), false,
         "(coinsCount: number out of range (1e400)"},
    };
    for (const Case& c : cases) {
        // Clears the messages of the previous case, whose reason could otherwise satisfy this one.
        eng::log::takeCaptured();
        write(c.text);
        SaveManager s = open(c.debug, 77);
        EXPECT_EQ(s.GetCoins(), 77) << c.name;
        EXPECT_TRUE(eng::log::captured("holds no save record")) << c.name;
        EXPECT_TRUE(eng::log::captured(c.why)) << c.name;
        EXPECT_TRUE(eng::log::captured("kept as " + file + ".damaged")) << c.name;
        EXPECT_EQ(readFile(file + ".damaged"), c.text) << c.name << ": the player's bytes, as they were";
        // An ordinary save after the recovery must write only the save file.
        ASSERT_TRUE(s.Save(file));
        EXPECT_EQ(readFile(file + ".damaged"), c.text) << c.name << ": the save point does not touch them";
    }
}

TEST_F(SaveFile, AHugeNumberKeepsTheRestOfTheRecord) {
    // 1e30 fits a double but not an int, so the field is clamped to the largest int with a message
    // and the other fields survive. This differs from 1e400, which is beyond a double and makes
    // the whole record unreadable.
    write(SaveManager::toHex(R"({"coinsCount": 1e30, "levelsInfo": [{"directoryName": "Animals", "currentLevel": 4,
                                 "lettersOppened": 99999999999}]})"));
    SaveManager s = open(false);
    EXPECT_EQ(s.GetCoins(), std::numeric_limits<int>::max());
    EXPECT_EQ(s.GetDirectoryState("Animals")->currentLevel, 4);
    EXPECT_EQ(s.GetDirectoryState("Animals")->lettersOppened, std::numeric_limits<int>::max());
    EXPECT_TRUE(eng::log::captured("coinsCount: 1e+30 is out of range"));
    // A clamped number does not count as damage, so no copy is set aside.
    EXPECT_FALSE(SaveManager::Check(file + ".damaged"));
}

TEST_F(SaveFile, ALevelBeforeTheFirstContinuesAtTheFirst) {
    // Covers zero, a negative number and one far below the range of an int. All three must end at
    // level 1, with the category's other fields, the other category and the coins untouched.
    for (const char* level : {"0", "-3", "-1e30"}) {
        eng::log::takeCaptured();
        write(SaveManager::toHex(std::string(R"({"coinsCount": 12, "levelsInfo": [{"directoryName": "Sea", "currentLevel": 5},
                     {"directoryName": "Animals", "currentLevel": )") + level + R"(, "isLettersRemoved": true}]})"));
        SaveManager s = open(false);
        EXPECT_EQ(s.GetDirectoryState("Animals")->currentLevel, 1) << level;
        EXPECT_TRUE(s.GetDirectoryState("Animals")->isLettersRemoved) << level;
        EXPECT_EQ(s.GetDirectoryState("Sea")->currentLevel, 5) << level;
        EXPECT_EQ(s.GetCoins(), 12) << level;
        EXPECT_TRUE(eng::log::captured("category \"Animals\" is at level")) << level;
    }
}

TEST_F(SaveFile, FailedRewriteOfAPlainFileStillUsesItsRecord) {
    std::string plain = eng::toJsonText(record({{"Animals", 6}}, 31), true);
    write(plain);
    // Breaks the rewrite into hex that the constructor is about to do, after four bytes. The
    // record has been read by then, so it is used and the plain file stays complete.
    eng::files::testing::failNextWriteAfter(4);
    SaveManager s = open(false);
    EXPECT_EQ(s.GetCoins(), 31);
    EXPECT_EQ(s.GetDirectoryState("Animals")->currentLevel, 6);
    EXPECT_EQ(readFile(file), plain);
}

// A save interrupted half-way (full disk, crash) must leave the previous save whole.
TEST_F(SaveFile, AWriteFailingHalfWayKeepsThePreviousSave) {
    // The second round starts from the hex file of the first and saves it as plain text, so a
    // failing write is tried in both forms.
    for (bool debug : {false, true}) {
        SaveManager s = open(debug);
        s.saveData = record({{"Animals", 3}, {"Fruit", 2}}, 500);
        ASSERT_TRUE(s.Save(file));
        std::string before = readFile(file);

        s.saveData = record({{"Animals", 9}, {"Fruit", 8}, {"Sea", 7}}, 1);
        // Half the length of the old file is well short of the new, longer record, so the write
        // surely breaks in the middle.
        eng::files::testing::failNextWriteAfter(before.size() / 2);
        EXPECT_FALSE(s.Save(file));
        EXPECT_TRUE(eng::log::captured("Progress not saved"));

        EXPECT_EQ(readFile(file), before);
        // A new start is the real test: it must load the earlier 500 coins and two categories, not
        // the record that failed to be stored.
        SaveManager back = open(debug);
        EXPECT_EQ(back.GetCoins(), 500);
        EXPECT_EQ(back.GetUnlockedDirectories(), (std::vector<std::string>{"Animals", "Fruit"}));
        EXPECT_EQ(eng::files::list(dir.path()), std::vector<std::string>{"saves.json"});  // no temporary left
    }
}

TEST_F(SaveFile, SetDirectoryStateMovesTheRecordToTheEndAndGetDirectoryStateNeverAdds) {
    SaveManager s = open(false);
    // Starts in the order A, B, C. Storing A again removes its old place and appends it, which
    // gives B, C, A.
    s.saveData = record({{"A", 3}, {"B", 2}, {"C", 1}});
    auto moved = std::make_shared<LevelInfo>("A", 4);
    s.SetDirectoryState(moved);
    EXPECT_EQ(s.GetUnlockedDirectories(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(s.GetDirectoryState("A"), moved);  // the stored record is the object given

    // An unknown category yields a record at level 1 that is not part of the save; the count of 3
    // below proves it. To keep such a record, a caller has to pass it to SetDirectoryState.
    auto fresh = s.GetDirectoryState("Z");
    EXPECT_EQ(fresh->directoryName, "Z");
    EXPECT_EQ(fresh->currentLevel, 1);
    EXPECT_EQ(s.saveData.levelsInfo.size(), 3u);

    // The record handed out is the save's own: a hint recorded through it is in the save.
    s.GetDirectoryState("B")->lettersOppened = 2;
    // B is at index 0 because A has moved to the end.
    EXPECT_EQ(s.saveData.levelsInfo[0]->lettersOppened, 2);
}

TEST_F(SaveFile, ResetLettersClearsOnlyTheRevealedLetters) {
    SaveManager s = open(false);
    s.saveData = record({{"A", 3}, {"B", 2}});
    // Fills three fields in every category, so that the reset must reach both records and yet
    // leave two of the fields alone.
    for (auto& r : s.saveData.levelsInfo) {
        r->lettersOppened = 3;
        r->isLettersRemoved = true;
        r->levelBet = 50;
    }
    s.ResetLetters();
    for (auto& r : s.saveData.levelsInfo) {
        EXPECT_EQ(r->lettersOppened, 0);
        EXPECT_TRUE(r->isLettersRemoved);
        EXPECT_EQ(r->levelBet, 50);
    }
}

// The argument counts as equal when each of its categories is stored here at the same level or a
// higher one. Coins play no part, and a category missing here makes the other ahead even at level
// 1.
TEST(SaveRecord, EqualsTellsWhetherTheOtherIsNotAhead) {
    auto make = [](std::initializer_list<std::pair<const char*, int>> levels, int coins) {
        DataToSave d;
        d.coinsCount = coins;
        for (auto& [n, l] : levels) d.levelsInfo.push_back(std::make_shared<LevelInfo>(n, l));
        return d;
    };
    DataToSave stored = make({{"A", 3}, {"B", 2}}, 10);
    struct Case {
        DataToSave other;
        bool equal;
    };
    const Case cases[] = {
        {make({{"A", 3}}, 9999), true},
        {make({{"A", 2}, {"B", 1}}, 0), true},
        {make({}, 0), true},
        {make({{"A", 4}}, 10), false},
        {make({{"C", 1}}, 10), false},
        {make({{"A", 3}, {"B", 2}, {"C", 1}}, 10), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(stored.Equals(cases[i].other), cases[i].equal) << i;
    // The stored record has B, which this one lacks, so it is ahead of it. The first case above
    // compares the same levels the other way round and gives true.
    EXPECT_FALSE(make({{"A", 3}}, 0).Equals(stored));  // not symmetric
}

TEST_F(SaveFile, CompareReadsPlainJsonAndRefusesAnythingElse) {
    SaveManager s = open(false);
    s.saveData = record({{"A", 3}, {"B", 2}});
    EXPECT_TRUE(s.Compare(eng::toJsonText(record({{"A", 3}}))));
    EXPECT_FALSE(s.Compare(eng::toJsonText(record({{"A", 4}}))));
    // The record inside is not ahead, so the refusal comes from the hex form alone. False from
    // Compare thus means either a copy that is ahead or one that cannot be read.
    EXPECT_FALSE(s.Compare(SaveManager::toHex(eng::toJsonText(record({{"A", 3}})))));
    EXPECT_FALSE(s.Compare("not json"));
    // StringToStruct throws where Compare answers false, so a caller that must tell unreadable
    // from ahead has to use this one and catch the error.
    EXPECT_THROW(SaveManager::StringToStruct("{\"coinsCount\": \"many\"}"), eng::JsonError);
}

}  // namespace

// The streaming writer and reader must agree with the generic record mapping exactly.
namespace {

// Collects what a writer can easily get wrong: quotes, a backslash, control characters, UTF-8 of
// two and four bytes, negative numbers and an empty string in a list. The second category keeps
// its defaults, so empty lists and strings are written too.
DataToSave richRecord() {
    DataToSave d;
    d.coinsCount = -12;
    d.ads = false;
    LevelInfo a("Tiere \"wild\" \\ ä 🐟\n\t\x01", 7, {{3, -50}, {5, 0}});
    a.lettersOppened = 2;
    a.isLettersRemoved = true;
    a.openedPictures = 1;
    a.openedPlanks = {0, 24, -1};
    a.maskPath = "/data/Tiere mask.png";
    a.disclosedAnswers = {"Birne", ""};
    a.chanseUsed = true;
    a.levelBet = 80;
    d.levelsInfo.push_back(std::make_shared<LevelInfo>(a));
    d.levelsInfo.push_back(std::make_shared<LevelInfo>("Sea", 1));
    return d;
}

TEST(SaveJsonText, WriterMatchesTheGenericIndentedForm) {
    // The texts must match to the last character, layout included; the default record adds the
    // case without any category.
    for (const DataToSave& d : {DataToSave{}, richRecord()}) EXPECT_EQ(save_json::write(d), eng::toJsonText(d, true));
}

TEST(SaveJsonText, FastReaderAgreesWithTheGenericReader) {
    // Besides both layouts, these cover odd spacing, null for known fields, repeated keys and
    // unknown keys. An unknown value has to be skipped whole, even when it contains names such as
    // coinsCount. The escaped pair d83d dc1f joins into the single character U+1F41F.
    const std::string fastCases[] = {
        eng::toJsonText(richRecord(), true),
        eng::toJsonText(richRecord()),
        "{}",
        " \n{ \"ads\" : false } \t",
        R"({"levelsInfo": [{"directoryName": "A"}], "coinsCount": 5})",
        R"({"coinsCount": 5, "ads": null, "levelsInfo": null})",
        R"({"extra": {"levelsInfo": [1, {"coinsCount": "x"}], "k": [[]]}, "coinsCount": 3, "more": null})",
        R"({"levelsInfo": [{"directoryName": "A", "unknown": {"a": [1, 2]}, "openedPlanks": [1, 2], "failedLevels": [{"orderNumber": 2, "x": 1}]}]})",
        R"({"coinsCount": 1, "coinsCount": 2, "levelsInfo": [{"directoryName": "A"}], "levelsInfo": []})",
        R"({"levelsInfo": [{"directoryName": "Fr\u00fcchte \ud83d\udc1f \u0000\/"}]})",
    };
    // Left to the generic reader by the fast one, and still read the same.
    const std::string genericCases[] = {
        R"({"coinsCount": 5.0, "levelsInfo": [{"levelBet": 1e2}]})",
        R"({"coinsCount": 12345678901234567890})",
        R"({"coinsCount": 3000000000, "levelsInfo": [{"currentLevel": -5000000000, "openedPlanks": [1, 4294967297]}]})",
        R"({"levelsInfo": [{"openedPlanks": [1.0, 2]}]})",
    };
    for (const std::string& text : fastCases) {
        // Calls the fast reader directly, because read could hide its refusal by turning to the
        // generic one. Both results are written out again and compared as text, which covers every
        // field that is stored.
        auto fast = save_json::readFast(text);
        ASSERT_TRUE(fast) << text;
        EXPECT_EQ(eng::toJsonText(*fast), eng::toJsonText(eng::fromJsonText<DataToSave>(text))) << text;
    }
    // Goes through read, since these number forms are the generic reader's part. The large values
    // would expose a narrowing to 32 bits: 4294967297 is 2^32 + 1 and would wrap round to 1.
    for (const std::string& text : genericCases) {
        auto both = save_json::read(text);
        ASSERT_TRUE(both) << text;
        EXPECT_EQ(eng::toJsonText(*both), eng::toJsonText(eng::fromJsonText<DataToSave>(text))) << text;
    }
    // Marks where tolerance ends. A whole number written as 5.0 is read but 1.5 is not; null may
    // replace the list but not an element in it. Also refused are text after the record, a raw
    // control character, a cut-off UTF-8 sequence, a leading zero, and either half of a surrogate
    // pair alone.
    const std::string refused[] = {
        "", "[]", "null", "5", R"({"coinsCount": "5"})", R"({"coinsCount": 1.5})", R"({"ads": 1})",
        R"({"levelsInfo": [null]})", R"({"levelsInfo": [{"openedPlanks": ["1"]}]})", R"({"levelsInfo": {}})",
        R"({"coinsCount": 1} trailing)", R"({"coinsCount": 1)", "{\"levelsInfo\": [{\"directoryName\": \"a\x01\"}]}",
        "{\"levelsInfo\": [{\"directoryName\": \"\xC3\"}]}", R"({"coinsCount": 01})", R"({"coinsCount": -})",
        R"({"levelsInfo": [{"directoryName": "\x"}]})", R"({"ads": tru})", R"({"coinsCount": 1,})",
        R"({"levelsInfo": [{"directoryName": "\ud83d"}]})", R"({"levelsInfo": [{"directoryName": "\udc1f"}]})",
        R"({"levelsInfo": [{"directoryName": "\u12G4"}]})",
    };
    // Both paths must refuse the text, each in its own way: read returns no record, while the
    // generic mapping throws.
    for (const std::string& text : refused) {
        EXPECT_FALSE(save_json::read(text)) << text;
        EXPECT_THROW(eng::fromJsonText<DataToSave>(text), eng::JsonError) << text;
    }
}

}  // namespace
