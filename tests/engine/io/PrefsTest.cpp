/*
 * Checks a process-wide store of string and integer settings that is kept in a JSON file. The
 * fixture points the store at a fresh temporary folder and captures the log. Tests change values
 * through the static calls and then either parse the file themselves or call reset() and read
 * again, which loads the file anew. Damaged files, unusable entries and a failed write must each
 * leave a store that still works.
 */
#include "engine/io/Prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "tests/engine/io/TempDir.h"

using eng::Prefs;
namespace files = eng::files;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setQuiet(true);
        eng::log::setCapture(true);
        // The store is global, so without this the tests would read and change the settings in the
        // ordinary data folder.
        Prefs::useFolder(dir.path());
    }
    void TearDown() override {
        // An empty path ends the override while the temporary folder still exists: dir is
        // destroyed after TearDown.
        Prefs::useFolder({});
        eng::log::setCapture(false);
        eng::log::setQuiet(false);
    }
    std::string file() const { return dir / "prefs.json"; }
    // Reads the file without going through Prefs, so a value held just in memory can't pass for a
    // saved one. The file must already exist.
    nlohmann::json onDisk() const { return nlohmann::json::parse(*files::readText(file())); }
    eng::testing::TempDir dir;
};

}  // namespace

TEST_F(PrefsTest, ValuesDefaultsAndKinds) {
    // Asking for a missing key returns the caller's default, or 0 for an integer when none is
    // given.
    EXPECT_FALSE(Prefs::has("language"));
    EXPECT_EQ(Prefs::getString("language", "english"), "english");
    EXPECT_EQ(Prefs::getInt("lang_chosen"), 0);
    EXPECT_EQ(Prefs::getInt("Music", 1), 1);

    Prefs::setString("language", "german");
    Prefs::setInt("lang_chosen", 1);
    Prefs::setInt("gdpr", -5);
    EXPECT_TRUE(Prefs::has("language"));
    EXPECT_EQ(Prefs::getString("language", "english"), "german");
    EXPECT_EQ(Prefs::getInt("lang_chosen"), 1);
    EXPECT_EQ(Prefs::getInt("gdpr"), -5);

    // A key holds one value; reading it as the other kind gives the default.
    EXPECT_EQ(Prefs::getInt("language", 42), 42);
    EXPECT_EQ(Prefs::getString("lang_chosen", "x"), "x");
    // Writing the other kind replaces the old value, so the former string can no longer be read.
    Prefs::setInt("language", 3);
    EXPECT_EQ(Prefs::getString("language", "none"), "none");
    EXPECT_EQ(Prefs::getInt("language"), 3);

    Prefs::deleteKey("language");
    EXPECT_FALSE(Prefs::has("language"));
    // The keys come back sorted: lang_chosen was set before gdpr but is listed after it.
    EXPECT_EQ(Prefs::keys(), (std::vector<std::string>{"gdpr", "lang_chosen"}));
    Prefs::deleteAll();
    EXPECT_TRUE(Prefs::keys().empty());
    EXPECT_EQ(onDisk(), nlohmann::json::object()) << "deleting everything is written too";
}

TEST_F(PrefsTest, EveryChangeIsOnDiskAtOnce) {
    Prefs::setString("endTime", "2024-05-01 12:00:00");
    Prefs::setInt("Sounds", 0);
    // Nothing has called save() yet, so each set or delete must write the file by itself.
    EXPECT_EQ(onDisk(), (nlohmann::json{{"endTime", "2024-05-01 12:00:00"}, {"Sounds", 0}}));
    Prefs::deleteKey("Sounds");
    EXPECT_EQ(onDisk(), (nlohmann::json{{"endTime", "2024-05-01 12:00:00"}}));

    // A fresh start reads the file back.
    Prefs::reset();
    EXPECT_EQ(Prefs::getString("endTime"), "2024-05-01 12:00:00");
    EXPECT_FALSE(Prefs::has("Sounds"));
    EXPECT_TRUE(Prefs::save());
    EXPECT_EQ(Prefs::toJsonText(), R"({"endTime":"2024-05-01 12:00:00"})");
}

TEST_F(PrefsTest, DamagedFileStartsEmptyKeepsTheDamagedCopyAndNeverCrashes) {
    // Two of these are valid JSON but not an object, and they count as damaged like the unreadable
    // ones. The entry that starts with a zero byte passes its length of 11, since the string would
    // otherwise end at that byte.
    const std::string cases[] = {
        "{\"language\": \"german\", \"Mus",  // cut off mid-write by an older tool
        "not json at all",
        "[1, 2, 3]",
        "",
        std::string("\0\xff\xfe garbage", 11),
        "\"just a string\"",
    };
    for (const auto& content : cases) {
        ASSERT_TRUE(files::writeText(file(), content));
        Prefs::reset();
        // Cleared after reset(), so the warning checked below must come from the first lookup: the
        // file is loaded when it is needed, not by reset() itself.
        eng::log::takeCaptured();
        EXPECT_FALSE(Prefs::has("language"));
        EXPECT_TRUE(Prefs::keys().empty());
        EXPECT_TRUE(eng::log::captured("damaged")) << "content: " << content;
        EXPECT_EQ(files::readText(file() + ".damaged"), content) << "the player's file is set aside, not lost";

        // The store works on: the next change writes a good file.
        Prefs::setInt("rate", 1);
        // The new file holds just the new key, so nothing from the damaged content has been merged
        // in.
        EXPECT_EQ(onDisk(), (nlohmann::json{{"rate", 1}}));
        Prefs::reset();
        EXPECT_EQ(Prefs::getInt("rate"), 1);
    }
}

TEST_F(PrefsTest, EntriesOfAnotherKindAreSkipped) {
    ASSERT_TRUE(files::writeText(file(), R"({"a": 1, "b": "two", "c": 1.5, "d": true, "e": [1], "f": {"x": 1},
                                            "g": 99999999999, "h": null, "i": -2147483648})"));
    // Three entries survive: the int, the string and the smallest int. 99999999999 doesn't fit an
    // int and is skipped with a log entry, not clamped, so a lookup gives the caller's default.
    Prefs::reset();
    EXPECT_EQ(Prefs::keys(), (std::vector<std::string>{"a", "b", "i"}));
    EXPECT_EQ(Prefs::getInt("i"), -2147483648);
    EXPECT_TRUE(eng::log::captured("\"c\""));
    EXPECT_TRUE(eng::log::captured("\"g\""));
}

TEST_F(PrefsTest, TextsThatAreNotUtf8AreStoredSafely) {
    // The bytes ff and fe never occur in valid UTF-8. The test asks that the key survives a
    // reload, not that its value comes back byte for byte.
    Prefs::setString("scr", std::string("screen\xff\xfe.png"));
    Prefs::setString("ünïcödé", "Ελληνικά");
    Prefs::reset();
    EXPECT_EQ(Prefs::getString("ünïcödé"), "Ελληνικά");
    EXPECT_TRUE(Prefs::has("scr"));
}

TEST_F(PrefsTest, AFailedWriteIsLoggedAndTheValueStaysInMemory) {
    Prefs::setInt("Music", 1);
    // Makes the very next write fail; the later save() goes through again.
    files::testing::failNextWriteAfter(0);
    Prefs::setInt("Music", 0);
    EXPECT_TRUE(eng::log::captured("cannot write"));
    // The default of 5 tells a stored 0 apart from a missing value.
    EXPECT_EQ(Prefs::getInt("Music", 5), 0);
    EXPECT_EQ(onDisk(), (nlohmann::json{{"Music", 1}})) << "the file keeps the last good state";
    EXPECT_TRUE(Prefs::save()) << "save() retries";
    EXPECT_EQ(onDisk(), (nlohmann::json{{"Music", 0}}));
}

TEST_F(PrefsTest, FollowsThePersistentDataFolderUnlessPointedElsewhere) {
    eng::testing::TempDir data;
    // The data path is global too, so it is remembered here and put back at the end.
    const std::string before = files::persistentDataPath();
    files::setPersistentDataPath(data.path());
    Prefs::useFolder({});
    Prefs::setString("language", "french");
    EXPECT_TRUE(files::exists(data / "prefs.json"));
    EXPECT_EQ(Prefs::filePath(), data / "prefs.json");

    // Another folder is another store.
    eng::testing::TempDir other;
    files::setPersistentDataPath(other.path());
    EXPECT_FALSE(Prefs::has("language"));
    // Going back finds the first store's value again, so a change of folder loads that folder's
    // file and mixes nothing between the two.
    files::setPersistentDataPath(data.path());
    EXPECT_EQ(Prefs::getString("language"), "french");
    files::setPersistentDataPath(before);
}
