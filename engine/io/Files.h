// Files and folders: the persistent data folder, whole-file reads and atomic writes, background
// writes handed back to the main thread, the packed resources and packaged assets roots, and the
// check for names that come from content before they become part of a path.
//
// Paths are UTF-8 strings in the platform's form ('/' separators). Nothing here throws: failures come
// back as false / nullopt with a message in `error` (when given), and write failures are also logged.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::files {

// ---- Folders ---------------------------------------------------------------------------------

// The persistent data folder: the player's progress, preferences and caches live here. The default is
// the host's environment variable when it names one, otherwise $XDG_DATA_HOME/<folder>, otherwise
// ~/.local/share/<folder> (see setDefaultDataFolder).
// The folder (with missing parents) is created on first use; a failure to create it is logged once.
std::string persistentDataPath();
// Overrides the folder (the command line's --data-dir); an empty path restores the default.
void setPersistentDataPath(std::string path);
// The default above, without creating anything.
std::string defaultPersistentDataPath();
// Names the default: `folderName` (empty: "game") under the data home, unless the environment
// variable `overrideVariable` (empty: none) is set. The host calls it at start-up.
void setDefaultDataFolder(std::string folderName, std::string overrideVariable);

// The assets folder holds Resources/ (packed resources, read by path without extension elsewhere)
// and StreamingAssets/ (the packaged assets folder, read by URL). Defaults: "assets" in the working
// directory. Setting the assets folder resets both roots below it.
std::string assetsPath();
void setAssetsPath(std::string path);
std::string resourcesRoot();
void setResourcesRoot(std::string path);
std::string streamingAssetsRoot();
void setStreamingAssetsRoot(std::string path);

// ---- Paths -----------------------------------------------------------------------------------

// `a` and `b` joined by exactly one '/'. An empty side gives the other unchanged.
std::string join(std::string_view a, std::string_view b);
std::string join(std::initializer_list<std::string_view> parts);
// The folder part of a path ("a/b/c.txt" -> "a/b"; "c.txt" -> ".").
std::string parentOf(std::string_view path);
// The last component ("a/b/c.txt" -> "c.txt").
std::string fileName(std::string_view path);

// A name coming from content (category name, icon name, language...) may become one path
// component only when it is non-empty, holds no '/' or '\', no NUL or other control character, and
// is not "." or "..".
// Such a name cannot reach outside the folder it is joined to. `why` receives the reason.
bool isSafeName(std::string_view name, std::string* why = nullptr);
// `base` joined with each name when every name is safe; otherwise nullopt and a logged error naming
// the bad component and `what` it was meant to be ("category", "language"...).
std::optional<std::string> joinSafe(std::string_view base, std::initializer_list<std::string_view> names,
                                    std::string_view what = "name");

// ---- Queries and folder operations -----------------------------------------------------------

bool exists(const std::string& path);  // file or folder
bool isFile(const std::string& path);
bool isDirectory(const std::string& path);
// Creates the folder and missing parents; true when it exists afterwards.
bool createDirectory(const std::string& path, std::string* error = nullptr);
// Deletes a file, or an empty folder. True when nothing is left at the path (also when nothing was).
bool remove(const std::string& path, std::string* error = nullptr);
// Names (not paths) of the entries of a folder, sorted; empty when the folder cannot be read.
std::vector<std::string> list(const std::string& folder);

// ---- Whole-file reads and writes -------------------------------------------------------------

// Regular files only: a folder, a FIFO or a device is refused at once (opening a FIFO would wait
// for a writer for ever).
std::optional<std::vector<uint8_t>> readBytes(const std::string& path, std::string* error = nullptr);
std::optional<std::string> readText(const std::string& path, std::string* error = nullptr);

// What a replaced file must survive besides the death of the process, which it always survives.
//   Durable      the temporary file is flushed to disk (fsync) before the rename, and the rename too:
//                the new file survives a power cut. Everything the player cannot get back (the save
//                file, preferences, masks, screenshots).
//   Replaceable  no fsync: a power cut soon after the write may leave the file empty or damaged. Only
//                for copies of data the game can fetch again and checks when it reads them (cached
//                pictures): each fsync costs about a millisecond here, which would dominate a download.
enum class Durability { Durable, Replaceable };

// Replaces the file at `path` atomically: the bytes go to a temporary file in the same folder, which
// is flushed to disk (fsync, when Durable) and then renamed over the target. A reader sees the old file
// or the new one, never a mix; on any failure the old file stays as it was, the temporary file is
// removed, and the error is logged and returned. The folder must exist.
bool writeAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr,
                 Durability durability = Durability::Durable);
bool writeAtomic(const std::string& path, std::string_view text, std::string* error = nullptr);
bool writeAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);
// Every write of a whole file is atomic; these name the content kind at the call site.
inline bool writeText(const std::string& path, std::string_view text, std::string* error = nullptr) {
    return writeAtomic(path, text, error);
}
inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    return writeAtomic(path, bytes, error);
}

// Told the path of every file an atomic write has just replaced and of every entry remove() has just
// deleted (on the thread that did it: the writer thread for background writes where there is one).
// The browser build keeps the persistent folder in the page's storage this way, flushing it after
// each change. Returns the previous listener; an empty one stops the calls.
using ChangeListener = std::function<void(const std::string& path)>;
ChangeListener setChangeListener(ChangeListener listener);

// The temporary files of atomic writes that an earlier run left behind (it stopped between writing
// and renaming): every ".<name>.tmp-<pid>-<n>" in `folder` and its sub-folders (`depth` levels
// down) last changed before this process started, so none belongs to a write of this run. Other
// files are never touched. Returns how many were removed; each is logged.
int sweepTemporaryFiles(const std::string& folder, int depth = 3);
// Whether `name` (a file name, no folders) is one of those temporary files.
bool isTemporaryFileName(std::string_view name);

// ---- Background writes -----------------------------------------------------------------------

// Completion of a background write: `ok`, and the error text when not.
using WriteDone = std::function<void(bool ok, const std::string& error)>;
// Queues an atomic write on the writer thread and returns at once. Writes run one at a time in the
// order queued. Without threads (eng::Platform::hasThreads) the write is done before this returns. `onDone` (may be empty) runs later on the main thread, inside pollCompleted().
void writeInBackground(std::string path, std::vector<uint8_t> bytes, WriteDone onDone = {},
                       Durability durability = Durability::Durable);
// Runs the completion callbacks of finished background writes, in completion order. The main loop
// calls it once per frame on the main thread. Returns how many ran.
int pollCompleted();
// Writes queued or running (not counting finished ones whose callbacks wait for pollCompleted).
int pendingBackgroundWrites();
// Blocks until every queued write has finished (tests and shutdown). Callbacks still wait for
// pollCompleted().
void waitForBackgroundWrites();

// ---- URLs of the packaged assets folder ------------------------------------------------------

// "file://" + the absolute form of `path`, with characters outside the unreserved set and '/'
// %-escaped (so blanks and '#' survive).
std::string fileUrl(std::string_view path);
// The URL of a file in the packaged assets folder (`name` may hold '/' for sub-folders).
std::string streamingAssetUrl(std::string_view name);
// The path of a file:// URL with %-escapes decoded; nullopt for other URLs or a host other than
// empty/"localhost".
std::optional<std::string> pathFromFileUrl(std::string_view url);

// ---- Test support ----------------------------------------------------------------------------
namespace testing {
// Makes the next atomic write fail after `bytes` bytes of the temporary file were written, as a full
// disk would. The failure happens at most once.
void failNextWriteAfter(size_t bytes);
}  // namespace testing

}  // namespace eng::files
