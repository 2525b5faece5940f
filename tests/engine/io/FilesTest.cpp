/*
 * Exercises path joining and name checks, whole-file reads and writes, background writes, and the
 * folder and URL settings, on real files in a temporary folder. A recurring pattern is to write an
 * old file, make the next write fail, and then check that the old content is whole and the folder
 * lists no leftover. Background writes are driven by queueing, waiting and polling in that order,
 * since callbacks run only in the poll. Several settings belong to the whole process, so the tests
 * that change them put them back for the tests that follow.
 */
#include "engine/io/Files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "tests/engine/io/TempDir.h"

namespace files = eng::files;
using eng::testing::TempDir;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own TempDir. Log
// capture is on between SetUp and TearDown, which the checks on eng::log::captured depend on; a
// test that looks at the log therefore has to use TEST_F with this class.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setQuiet(true);
        eng::log::setCapture(true);
    }
    void TearDown() override {
        eng::log::setCapture(false);
        eng::log::setQuiet(false);
    }
    // Files in the folder, hidden temporary files included.
    std::vector<std::string> entries() const { return files::list(dir.path()); }
    TempDir dir;
};

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(FilesPaths, JoinParentAndName) {
    struct Case {
        const char *a, *b, *joined;
    } cases[] = {
        {"a", "b", "a/b"},   {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a//", "//b", "a/b"},
        {"", "b", "b"},      {"a", "", "a"},     {"/", "b", "/b"},   {"/x/y", "z/w.png", "/x/y/z/w.png"},
    };
    // Exactly one slash belongs at the seam, however many the two sides bring: "a//" and "//b"
    // give "a/b". An empty side adds no slash, so "" and "b" stay the relative "b" instead of
    // turning into "/b".
    for (const auto& c : cases) EXPECT_EQ(files::join(c.a, c.b), c.joined) << c.a << " + " << c.b;
    EXPECT_EQ(files::join({"root", "Resources", "Pictures", "7.png"}), "root/Resources/Pictures/7.png");
    EXPECT_EQ(files::parentOf("a/b/c.txt"), "a/b");
    EXPECT_EQ(files::parentOf("c.txt"), ".");
    EXPECT_EQ(files::parentOf("/c.txt"), "/");
    EXPECT_EQ(files::fileName("a/b/c.txt"), "c.txt");
    EXPECT_EQ(files::fileName("a/b/"), "b");
}

TEST(FilesPaths, NamesFromContentAreChecked) {
    struct Case {
        // Held as std::string because one case has a NUL in the middle: a const char* would end
        // there and test the harmless name "a".
        std::string name;
        bool safe;
    } cases[] = {
        {"Animals", true},
        {"Wild animals", true},
        {"Животные", true},
        {"a..b", true},
        {".hidden", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../saves.json", false},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"line\nbreak", false},
        {"tab\tbed", false},
        {"del\x7f", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(files::isSafeName(c.name, &why), c.safe) << "\"" << c.name << "\"";
        // The reason is filled in exactly when the name is refused, so a caller may show it
        // without a second check.
        EXPECT_EQ(why.empty(), c.safe) << "\"" << c.name << "\" reason: " << why;
    }
}

TEST_F(FilesTest, JoinSafeRefusesABadComponentWithALoggedError) {
    EXPECT_EQ(files::joinSafe("/data", {"Pictures", "Animals", "7.png"}), "/data/Pictures/Animals/7.png");
    // The last argument names the kind of component and appears in the logged refusal, which the
    // next line looks for.
    EXPECT_EQ(files::joinSafe("/data", {"Pictures", "..", "7.png"}, "category"), std::nullopt);
    EXPECT_TRUE(eng::log::captured("refused category \"..\""));
}

TEST_F(FilesTest, WholeFileRoundTripsAndFolderOperations) {
    const std::string nested = dir / "a/b/c";
    ASSERT_TRUE(files::createDirectory(nested));
    EXPECT_TRUE(files::isDirectory(nested));
    EXPECT_TRUE(files::createDirectory(nested)) << "an existing folder is fine";

    const std::string text = "line one\nÄpfel und Birnen\n";
    ASSERT_TRUE(files::writeText(nested + "/t.txt", text));
    EXPECT_EQ(files::readText(nested + "/t.txt"), text);
    // Zero bytes at the start and in the middle catch any copy that treats the data as a C string
    // and stops early.
    std::vector<uint8_t> binary{0, 1, 2, 255, 0, 7};
    ASSERT_TRUE(files::writeBytes(nested + "/b.bin", binary));
    EXPECT_EQ(files::readBytes(nested + "/b.bin"), binary);
    // An empty file must read back as an empty string. An unreadable file gives a result that
    // tests false, so callers can tell the two apart.
    ASSERT_TRUE(files::writeText(nested + "/empty", ""));
    EXPECT_EQ(files::readText(nested + "/empty"), "");

    EXPECT_TRUE(files::isFile(nested + "/t.txt"));
    EXPECT_FALSE(files::isFile(nested));
    // The files were written as t.txt, b.bin, empty, so this also fixes the listing order as
    // sorted by name.
    EXPECT_EQ(files::list(nested), (std::vector<std::string>{"b.bin", "empty", "t.txt"}));

    EXPECT_TRUE(files::remove(nested + "/t.txt"));
    EXPECT_FALSE(files::exists(nested + "/t.txt"));
    EXPECT_TRUE(files::remove(nested + "/t.txt")) << "nothing left to delete is not a failure";
    std::string error;
    EXPECT_FALSE(files::remove(dir / "a", &error)) << "a folder with contents is not deleted";
    EXPECT_FALSE(error.empty());

    EXPECT_FALSE(files::readText(dir / "missing.txt", &error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos);
    EXPECT_FALSE(files::readBytes(nested, &error)) << "a folder is not a file";
    EXPECT_TRUE(files::list(dir / "nope").empty());

    // A plain file stands where a parent folder is needed, so creating the folder below it has to
    // fail.
    ASSERT_TRUE(files::writeText(dir / "blocker", "x"));
    EXPECT_FALSE(files::createDirectory(dir / "blocker/sub", &error));
}

// A write that fails after part of the new content reached the disk leaves the old file whole, no
// temporary file behind, and says so in the log.
// A run killed between writing and renaming leaves its temporary file; the next run removes what
// earlier runs left, and nothing else.
TEST_F(FilesTest, TemporaryFilesOfEarlierRunsAreSwept) {
    ASSERT_TRUE(files::createDirectory(dir / "cache/Animals"));
    // ASSERT_* returns from the function it stands in, which here is only this lambda: a failed
    // setup step is recorded, but the test body carries on.
    auto make = [&](const std::string& relative, bool old) {
        const std::string path = dir / relative;
        ASSERT_TRUE(files::writeText(path, "x"));
        if (!old) return;
        const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};  // 2001
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    make(".saves.json.tmp-4242-0", true);
    make("cache/Animals/.1.png.tmp-17-3", true);
    make(".prefs.json.tmp-31-12", false);  // written by this run: a write may be on its way
    make("saves.json", true);
    make(".tmp-1-2", true);
    make("notes.tmp-1-2", true);
    make(".saves.json.tmp-12-x", true);
    make(".saves.json.tmp-12", true);
    // Only the two old files with a leading dot, a base name, ".tmp-" and two numbers go. The rest
    // differ in one point each: "-12-x" ends in a non-number, "-12" lacks the second number,
    // ".tmp-1-2" has no base name, "notes.tmp-1-2" has no leading dot, and the prefs file is too
    // recent.
    EXPECT_EQ(files::sweepTemporaryFiles(dir.path()), 2);
    EXPECT_EQ(entries(), (std::vector<std::string>{".prefs.json.tmp-31-12", ".saves.json.tmp-12", ".saves.json.tmp-12-x",
                                                   ".tmp-1-2", "cache", "notes.tmp-1-2", "saves.json"}));
    EXPECT_TRUE(files::list(dir / "cache/Animals").empty());
    EXPECT_TRUE(eng::log::captured("left behind by an interrupted write"));
    // With 0 as the second argument nothing may go, although .prefs.json.tmp-31-12 is still there
    // under a matching name.
    EXPECT_EQ(files::sweepTemporaryFiles(dir.path(), 0), 0);
}

TEST_F(FilesTest, OnlyRegularFilesAreRead) {
    const std::string fifo = dir / "english.json";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that skipped the file type check would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string error;
    EXPECT_FALSE(files::readText(fifo, &error)) << "a FIFO is refused instead of waited on";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(files::readBytes(dir.path(), &error));
}

TEST_F(FilesTest, FailureHalfWayKeepsTheOldFileWhole) {
    const std::string path = dir / "saves.json";
    const std::string old = "7B7D";
    ASSERT_TRUE(files::writeText(path, old));

    const std::string next(100'000, 'N');
    // The fault strikes after 50,000 of the 100,000 bytes, so real content is already written when
    // the failure comes. It applies to one write only.
    files::testing::failNextWriteAfter(50'000);
    std::string error;
    EXPECT_FALSE(files::writeText(path, next, &error));
    EXPECT_NE(error.find("saves.json"), std::string::npos) << error;
    EXPECT_TRUE(eng::log::captured("cannot write"));
    EXPECT_EQ(files::readText(path), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"saves.json"}) << "the temporary file was removed";

    // The fault was used up: the next write goes through.
    EXPECT_TRUE(files::writeText(path, next));
    EXPECT_EQ(files::readText(path), next);
}

// Files the game can fetch again skip the flush to disk, never the temporary file and the rename.
TEST_F(FilesTest, ReplaceableWritesAreAtomicToo) {
    const std::string path = dir / "7.png";
    const std::string old = "old picture";
    ASSERT_TRUE(files::writeAtomic(path, old.data(), old.size(), nullptr, files::Durability::Replaceable));
    const std::string next(100'000, 'N');
    files::testing::failNextWriteAfter(50'000);
    EXPECT_FALSE(files::writeAtomic(path, next.data(), next.size(), nullptr, files::Durability::Replaceable));
    EXPECT_EQ(files::readText(path), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"7.png"}) << "the temporary file was removed";

    // The callback captures this flag by reference and runs inside pollCompleted, so the flag must
    // outlive the poll. Waiting first makes sure the write has finished by then.
    bool done = false;
    files::writeInBackground(path, std::vector<uint8_t>(next.begin(), next.end()), [&](bool ok, const std::string&) { done = ok; },
                             files::Durability::Replaceable);
    files::waitForBackgroundWrites();
    files::pollCompleted();
    EXPECT_TRUE(done);
    EXPECT_EQ(files::readText(path), next);
    EXPECT_EQ(entries(), std::vector<std::string>{"7.png"});
}

// The same with a real short write: the file-size limit makes write() fail with EFBIG mid-file.
TEST_F(FilesTest, RealShortWriteKeepsTheOldFileWhole) {
    const std::string path = dir / "prefs.json";
    ASSERT_TRUE(files::writeText(path, "{\"a\":1}"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, write() returns an error that the code under test can handle.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, which is what makes the restore below possible.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = files::writeText(path, std::string(20'000, 'x'));
    // Limit and handler go back before any check runs, because the limit covers every file the
    // process writes, test output included.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(files::readText(path), "{\"a\":1}");
    EXPECT_EQ(entries(), std::vector<std::string>{"prefs.json"});
}

TEST_F(FilesTest, RenameFailureAndMissingFolderAreReported) {
    // A folder where the file should go: the rename fails and the folder is untouched.
    ASSERT_TRUE(files::createDirectory(dir / "taken"));
    ASSERT_TRUE(files::writeText(dir / "taken/inside", "keep"));
    std::string error;
    EXPECT_FALSE(files::writeText(dir / "taken", "new", &error));
    EXPECT_EQ(files::readText(dir / "taken/inside"), "keep");
    // The listing holds just the folder, so the temporary file was removed after the failed rename
    // as well.
    EXPECT_EQ(entries(), std::vector<std::string>{"taken"});

    EXPECT_FALSE(files::writeText(dir / "no/such/folder/file.txt", "x", &error));
    EXPECT_NE(error.find("file.txt"), std::string::npos);
}

TEST_F(FilesTest, BackgroundWritesCompleteOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    bool otherThread = false;
    auto record = [&](std::string tag) {
        // The tag is a parameter of the outer lambda and is gone once that returns, so it is
        // copied. The list, the flag and the thread id are locals of the test that outlive the
        // poll, so references are enough.
        return [&, tag](bool ok, const std::string& error) {
            order.push_back(tag + (ok ? ":ok" : ":failed " + error));
            if (std::this_thread::get_id() != mainThread) otherThread = true;
        };
    };
    files::writeInBackground(dir / "1.png", bytesOf("one"), record("1"));
    // The folder does not exist, so this write fails. The one queued after it must still run.
    files::writeInBackground(dir / "missing/2.png", bytesOf("two"), record("2"));
    files::writeInBackground(dir / "1.png", bytesOf("three"), record("3"));
    files::writeInBackground(dir / "4.png", bytesOf("four"));  // no callback
    files::waitForBackgroundWrites();
    EXPECT_EQ(files::pendingBackgroundWrites(), 0);
    EXPECT_TRUE(order.empty()) << "callbacks wait for the frame loop's poll";

    // The count is of finished writes, not of callbacks: it takes in the failed write and the one
    // without a callback, hence 4 here against 3 entries in the list.
    EXPECT_EQ(files::pollCompleted(), 4);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "1:ok");
    // rfind with position 0 can match only at the start, which makes this a "starts with" test;
    // the error text after the prefix is left open.
    EXPECT_EQ(order[1].rfind("2:failed ", 0), 0u) << order[1];
    EXPECT_EQ(order[2], "3:ok");
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(files::readText(dir / "1.png"), "three") << "writes ran in the order queued";
    EXPECT_EQ(files::readText(dir / "4.png"), "four");
    EXPECT_EQ(files::pollCompleted(), 0);
}

// What keeps a browser page's storage in step: every replaced or deleted file is told, once, after
// the change is in place, and a write that failed changes nothing and tells nothing.
TEST_F(FilesTest, ChangesAreToldAfterTheyAreInPlace) {
    // The lock lets the listener be called from a thread other than the test's. The checks at the
    // end read both lists without it, since by then the listener is replaced and the background
    // write is done.
    std::mutex m;
    std::vector<std::string> told;
    std::vector<bool> inPlace;
    (void)files::setChangeListener([&](const std::string& path) {
        std::lock_guard lock(m);
        told.push_back(path);
        inPlace.push_back(files::exists(path));
    });
    const std::string a = dir / "a.json", b = dir / "b.png";
    ASSERT_TRUE(files::writeText(a, "{}"));
    files::testing::failNextWriteAfter(1);
    EXPECT_FALSE(files::writeText(a, "{\"lost\": true}"));
    files::writeInBackground(b, bytesOf("png"), {}, files::Durability::Replaceable);
    files::waitForBackgroundWrites();
    ASSERT_TRUE(files::remove(a));
    ASSERT_TRUE(files::remove(dir / "never-there"));  // nothing to delete: nothing changed
    (void)files::setChangeListener({});
    // Written after the listener was cleared, so it must not add a fourth entry.
    ASSERT_TRUE(files::writeText(a, "{}"));
    files::pollCompleted();

    // The entries are the first write of a, the background write of b and the removal of a. For
    // the removal "in place" means the file is already gone, so its flag is false.
    EXPECT_EQ(told, (std::vector<std::string>{a, b, a}));
    EXPECT_EQ(inPlace, (std::vector<bool>{true, true, false}));
}

TEST_F(FilesTest, PersistentDataFolder) {
    const std::string before = files::persistentDataPath();
    const std::string chosen = dir / "data/dir";
    // The trailing slash is dropped, so paths built from the folder have one form.
    files::setPersistentDataPath(chosen + "/");
    EXPECT_EQ(files::persistentDataPath(), chosen);
    EXPECT_TRUE(files::isDirectory(chosen)) << "created on first use";

    // The default, named by the host: its environment override first, then the XDG folder, then
    // ~/.local/share.
    files::setDefaultDataFolder("lexipic", "LEXIPIC_DATA_DIR");
    const char* savedEnv = std::getenv("LEXIPIC_DATA_DIR");
    // The value is copied because a later setenv or unsetenv may invalidate the pointer getenv
    // returned. The pointer itself is afterwards only tested for null, to tell an unset variable
    // from an empty one.
    const std::string savedEnvValue = savedEnv ? savedEnv : "";
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdgValue = savedXdg ? savedXdg : "";
    setenv("LEXIPIC_DATA_DIR", (dir / "env").c_str(), 1);
    EXPECT_EQ(files::defaultPersistentDataPath(), dir / "env");
    unsetenv("LEXIPIC_DATA_DIR");
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(files::defaultPersistentDataPath(), dir / "xdg/lexipic");
    unsetenv("XDG_DATA_HOME");
    if (const char* home = std::getenv("HOME")) {
        EXPECT_EQ(files::defaultPersistentDataPath(), std::string(home) + "/.local/share/lexipic");
    }
    // Another host's names; a variable of another host means nothing to it.
    setenv("LEXIPIC_DATA_DIR", (dir / "env").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    files::setDefaultDataFolder("other-game", "OTHER_GAME_DATA");
    EXPECT_EQ(files::defaultPersistentDataPath(), dir / "xdg/other-game");
    setenv("OTHER_GAME_DATA", (dir / "other").c_str(), 1);
    // XDG_DATA_HOME is still set here, so this shows the host's own variable winning over it.
    EXPECT_EQ(files::defaultPersistentDataPath(), dir / "other");
    unsetenv("OTHER_GAME_DATA");
    unsetenv("LEXIPIC_DATA_DIR");
    unsetenv("XDG_DATA_HOME");
    files::setDefaultDataFolder("", "");

    // Both variables are unset at this point, so one that was not set before the test needs
    // nothing more.
    if (savedEnv) setenv("LEXIPIC_DATA_DIR", savedEnvValue.c_str(), 1);
    if (savedXdg) setenv("XDG_DATA_HOME", savedXdgValue.c_str(), 1);

    files::setPersistentDataPath(before);
    EXPECT_EQ(files::persistentDataPath(), before);
}

TEST(FilesRoots, AssetsFolderSetsBothRoots) {
    const std::string before = files::assetsPath();
    files::setAssetsPath("/games/other/assets");
    EXPECT_EQ(files::resourcesRoot(), "/games/other/assets/Resources");
    EXPECT_EQ(files::streamingAssetsRoot(), "/games/other/assets/StreamingAssets");
    files::setStreamingAssetsRoot("/elsewhere");
    EXPECT_EQ(files::streamingAssetsRoot(), "/elsewhere");
    EXPECT_EQ(files::streamingAssetUrl("english.json"), "file:///elsewhere/english.json");
    files::setAssetsPath(before);
    // Setting the assets folder derives both roots anew and so discards the separate "/elsewhere"
    // root. Code that wants its own streaming root has to set it after the assets folder.
    EXPECT_EQ(files::streamingAssetsRoot(), files::join(before, "StreamingAssets"));
}

TEST(FilesUrls, FileUrlsEscapeAndDecode) {
    // Slashes stay, while a space, '#' and '%' become %20, %23 and %25. Left bare, the '#' would
    // start a fragment and the '%' would read as an escape.
    EXPECT_EQ(files::fileUrl("/a/b c/#1%.json"), "file:///a/b%20c/%231%25.json");
    // The escape works on UTF-8 bytes: ü is the two bytes C3 BC and so gives two escapes.
    EXPECT_EQ(files::fileUrl("/ü"), "file:///%C3%BC");
    EXPECT_EQ(files::fileUrl("rel/x").rfind("file:///", 0), 0u) << "relative paths become absolute";

    for (std::string path : {"/a/b c/#1%.json", "/tmp/Животные/7.png", "/x"})
        EXPECT_EQ(files::pathFromFileUrl(files::fileUrl(path)), path);

    EXPECT_EQ(files::pathFromFileUrl("file://localhost/etc/x"), "/etc/x");
    // The scheme matches in any letter case, and the query and fragment are cut off instead of
    // becoming part of the path.
    EXPECT_EQ(files::pathFromFileUrl("FILE:///a?query#frag"), "/a");
    // Refused in turn: another scheme, a host other than localhost, an escape cut short, an escape
    // that is not hex, an encoded NUL that would end a C path early, and two URLs with no path.
    for (const char* bad : {"http://host/a", "file://evil.example/etc/passwd", "file:///a%2", "file:///a%zz",
                            "file:///a%00b", "file:", "file://"})
        EXPECT_EQ(files::pathFromFileUrl(bad), std::nullopt) << bad;
}
