/*
 * Provides file access: the data and asset folders, path building, whole-file reads, writes that
 * replace a file in one step, and file URLs. A write goes to a temporary file beside its target
 * and is then renamed over it, so a reader opening the path gets the old content or the new.
 * Background writes use the same writeAtomic, and their callbacks wait until pollCompleted is
 * called. The folder settings share one mutex; the write queue and the change listener have their
 * own. Failures come back as a result plus an optional error text.
 */
#include "engine/io/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace eng::files {
namespace {

std::string sysError(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

void setError(std::string* out, std::string message) {
    if (out) *out = std::move(message);
}

// ---- Roots ----

struct Roots {
    // Guards the fields below. It is not recursive, so code that holds it must not call the
    // accessors that lock it.
    std::mutex mutex;
    std::string persistent;  // explicit override; empty = default
    std::string resolvedPersistent;
    std::string dataFolderName = "game";
    std::string dataDirVariable;  // empty: no environment override
    // False makes the next persistentDataPath() resolve and create the folder again; the setters
    // that affect the result clear it.
    bool persistentReady = false;
    std::string assets = "assets";
    std::string resources;  // empty = <assets>/Resources
    std::string streaming;  // empty = <assets>/StreamingAssets
};

Roots& roots() {
    static Roots r;
    return r;
}

// ---- Background writer ----

struct Job {
    std::string path;
    std::vector<uint8_t> bytes;
    WriteDone onDone;
    Durability durability = Durability::Durable;
};

struct Finished {
    WriteDone onDone;
    bool ok;
    std::string error;
};

// Where the platform has threads, one thread runs the queued writes in order, so two writes to one
// path end with the later one. `pending_` counts queued jobs plus the one being written; results
// gather in `finished_` until poll() hands them out.
class Writer {
public:
    // Lets the thread drain the queue, then joins it. Callbacks not yet polled are dropped.
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void push(Job job) {
        if constexpr (!Platform::hasThreads()) {
            // No writer thread: the write is done here, and its callback still waits for poll().
            std::string error;
            const bool ok = writeAtomic(job.path, job.bytes.data(), job.bytes.size(), &error, job.durability);
            std::lock_guard lock(mutex_);
            finished_.push_back({std::move(job.onDone), ok, std::move(error)});
            return;
        }
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
            ++pending_;
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    int poll() {
        // Swapped out under the lock and called without it, so a callback may queue another write
        // without deadlock; the result of that one waits for a later poll().
        std::deque<Finished> done;
        {
            std::lock_guard lock(mutex_);
            done.swap(finished_);
        }
        for (auto& f : done)
            if (f.onDone) f.onDone(f.ok, f.error);
        return static_cast<int>(done.size());
    }

    int pending() {
        std::lock_guard lock(mutex_);
        return pending_;
    }

    // Returns once no write is outstanding, failed ones included; their callbacks still need
    // poll().
    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Queued writes are finished even when stopping: they hold the player's data.
            if (queue_.empty()) return;
            Job job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            std::string error;
            const bool ok = writeAtomic(job.path, job.bytes.data(), job.bytes.size(), &error, job.durability);
            lock.lock();
            finished_.push_back({std::move(job.onDone), ok, std::move(error)});
            --pending_;
            if (pending_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    std::deque<Finished> finished_;
    int pending_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

Writer& writer() {
    static Writer w;
    return w;
}

// Number of bytes after which the next write fails, for tests; -1 means no fault is set.
std::atomic<long long> gFailAfter{-1};
// Atomic because the writer thread and direct callers of writeAtomic can draw numbers at the same
// time.
std::atomic<unsigned> gTempCounter{0};

std::mutex gChangeMutex;
ChangeListener gChangeListener;

// The listener is copied and called outside the lock, so it may replace itself. It runs on the
// thread that made the change, which for queued writes can be the writer thread.
void notifyChanged(const std::string& path) {
    ChangeListener listener;
    {
        std::lock_guard lock(gChangeMutex);
        listener = gChangeListener;
    }
    if (listener) listener(path);
}

bool writeAll(int fd, const uint8_t* data, size_t size, int& err) {
    // A test fault stops the write after `failAfter` bytes, as a full disk would (only when the
    // content is larger than that).
    const long long failAfter = gFailAfter.exchange(-1);
    // The exchange has already cleared the fault, even if this write does not reach it. With 10
    // set, a write of 100 bytes stops after 10 with ENOSPC, and one of 8 bytes completes.
    const bool fault = failAfter >= 0 && static_cast<size_t>(failAfter) < size;
    const size_t limit = fault ? static_cast<size_t>(failAfter) : size;
    size_t done = 0;
    while (done < limit) {
        // write may take fewer bytes than offered, so the loop goes on from `done`; a call
        // interrupted by a signal is retried.
        const ssize_t n = ::write(fd, data + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (fault) {
        err = ENOSPC;
        return false;
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string absolutePath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return std::string(path);
    return join(buf, path);
}

}  // namespace

// ---- Folders ----

namespace {
// The caller holds r.mutex. The first source that is set wins: the override variable, used exactly
// as given, then XDG_DATA_HOME, then HOME, then the working directory. With HOME=/home/player and
// the default name the result is /home/player/.local/share/game.
std::string defaultPersistentDataPathLocked(const Roots& r) {
    if (!r.dataDirVariable.empty())
        if (const char* env = std::getenv(r.dataDirVariable.c_str()); env && *env) return env;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') return join(xdg, r.dataFolderName);
    if (const char* home = std::getenv("HOME"); home && *home) return join({home, ".local/share", r.dataFolderName});
    return join(absolutePath("."), r.dataFolderName + "-data");
}
}  // namespace

std::string defaultPersistentDataPath() {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    return defaultPersistentDataPathLocked(r);
}

void setDefaultDataFolder(std::string folderName, std::string overrideVariable) {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    r.dataFolderName = folderName.empty() ? "game" : std::move(folderName);
    r.dataDirVariable = std::move(overrideVariable);
    r.persistentReady = false;
}

std::string persistentDataPath() {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    // Resolved once and then cached, so later changes to the environment have no effect until a
    // setter clears the flag. If the folder cannot be created, that is logged and its path is
    // returned all the same.
    if (!r.persistentReady) {
        r.resolvedPersistent = r.persistent.empty() ? defaultPersistentDataPathLocked(r) : r.persistent;
        std::string error;
        if (!createDirectory(r.resolvedPersistent, &error))
            log::error("cannot create the persistent data folder: " + error);
        r.persistentReady = true;
    }
    return r.resolvedPersistent;
}

// Trailing slashes go, except in "/" itself. An empty path returns to the default; the folder is
// created by the next persistentDataPath().
void setPersistentDataPath(std::string path) {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    r.persistent = std::move(path);
    r.persistentReady = false;
}

std::string assetsPath() {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    return r.assets;
}

void setAssetsPath(std::string path) {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    r.assets = std::move(path);
    // Overrides of the two subfolders are dropped so that both follow the new assets folder; set
    // them after this call, not before.
    r.resources.clear();
    r.streaming.clear();
}

std::string resourcesRoot() {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    return r.resources.empty() ? join(r.assets, "Resources") : r.resources;
}

void setResourcesRoot(std::string path) {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    r.resources = std::move(path);
}

std::string streamingAssetsRoot() {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    return r.streaming.empty() ? join(r.assets, "StreamingAssets") : r.streaming;
}

void setStreamingAssetsRoot(std::string path) {
    auto& r = roots();
    std::lock_guard lock(r.mutex);
    r.streaming = std::move(path);
}

// ---- Paths ----

std::string join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    while (a.size() > 1 && a.back() == '/') a.remove_suffix(1);
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    // Leading slashes of `b` are gone by now, so an absolute `b` lands under `a`: "/data/" and
    // "/x" give "/data/x". For `a` = "/" the slash is already there and is not doubled.
    std::string out(a);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out = join(out, p);
    return out;
}

// Works on the text alone: "saves/a.json" gives "saves", "a.json" gives ".", and both "/a" and "/"
// give "/".
std::string parentOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string fileName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Accepts a name only as a single path component. The first failing test gives the reason, and
// `why` is written only on refusal. The cast to unsigned matters: bytes of UTF-8 letters would be
// negative as signed char and count as control characters.
bool isSafeName(std::string_view name, std::string* why) {
    const char* reason = nullptr;
    if (name.empty())
        reason = "it is empty";
    else if (name == "." || name == "..")
        reason = "it names a folder itself";
    else if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        reason = "it holds a path separator";
    else if (name.find('\0') != std::string_view::npos)
        reason = "it holds a NUL character";
    else if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        reason = "it holds a control character";
    if (reason && why) *why = reason;
    return reason == nullptr;
}

// `base` is taken as it is; only the names are tested, one component each, so {"a", "b"} passes
// where "a/b" is refused. The first refusal is logged and ends the join.
std::optional<std::string> joinSafe(std::string_view base, std::initializer_list<std::string_view> names,
                                    std::string_view what) {
    std::string out(base);
    for (auto n : names) {
        std::string why;
        if (!isSafeName(n, &why)) {
            std::string shown(n);
            std::replace(shown.begin(), shown.end(), '\0', '?');
            log::error("refused " + std::string(what) + " \"" + shown + "\" as a file name: " + why);
            return std::nullopt;
        }
        out = join(out, n);
    }
    return out;
}

// ---- Queries and folder operations ----

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createDirectory(const std::string& path, std::string* error) {
    if (path.empty()) {
        setError(error, "cannot create a folder with an empty path");
        return false;
    }
    if (isDirectory(path)) return true;
    // Create each missing level from the top down.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        // Stops at each slash and at the end: "saves/slot1" gives "saves" at 5 and the whole path
        // at 11. Starting at 1 passes over a leading slash.
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            setError(error, sysError("cannot create folder", part, errno));
            return false;
        }
    }
    // mkdir reports EEXIST for a plain file too, so the end result is checked.
    if (!isDirectory(path)) {
        setError(error, "cannot create folder " + path + ": a file of that name is in the way");
        return false;
    }
    return true;
}

bool remove(const std::string& path, std::string* error) {
    struct stat st;
    // lstat looks at a link itself, so a link to a folder is unlinked and its target stays.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        setError(error, sysError("cannot delete", path, errno));
        return false;
    }
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    if (rc != 0) {
        setError(error, sysError("cannot delete", path, errno));
        return false;
    }
    notifyChanged(path);
    return true;
}

// A folder that cannot be opened gives an empty list. Sorting makes the order independent of the
// file system.
std::vector<std::string> list(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        if (n == "." || n == "..") continue;
        out.emplace_back(n);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// ---- Whole-file reads and writes ----

std::optional<std::vector<uint8_t>> readBytes(const std::string& path, std::string* error) {
    // Without O_NONBLOCK opening a FIFO blocks until something writes to it; a regular file reads
    // the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        setError(error, sysError("cannot read", path, errno));
        return std::nullopt;
    }
    // Checked on the open descriptor, so the answer is about the very file that is read, even if
    // the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, "cannot read " + path + ": not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            setError(error, sysError("cannot read", path, errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

std::optional<std::string> readText(const std::string& path, std::string* error) {
    auto bytes = readBytes(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool isTemporaryFileName(std::string_view name) {
    // The form writeAtomic gives: "." + target name + ".tmp-" + pid + "-" + counter.
    const size_t tag = name.rfind(".tmp-");
    // `tag` must be at least 2 so that a target name stands between the dot and the tag. rfind
    // takes the last tag, in case the target's own name contains one.
    if (name.size() < 2 || name[0] != '.' || tag == std::string_view::npos || tag < 2) return false;
    // For ".save.json.tmp-412-7" this is "412-7", which splits into two runs of digits and
    // matches; ".save.json.tmp-412" has no dash and does not.
    std::string_view rest = name.substr(tag + 5);
    const size_t dash = rest.find('-');
    auto digits = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

namespace {
// When this process started, on the clock file times are kept in.
const timespec kProcessStart = [] {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}();

// Compares seconds first, then nanoseconds. sweepIn uses it to leave alone temporary files changed
// since this process started, which may still be in use.
bool changedBefore(const struct stat& st, const timespec& t) {
    return st.st_mtim.tv_sec < t.tv_sec || (st.st_mtim.tv_sec == t.tv_sec && st.st_mtim.tv_nsec < t.tv_nsec);
}

// `depth` counts levels of subfolders: 0 sweeps `folder` alone, 1 its direct subfolders too. Since
// lstat is used, links are neither followed nor removed.
int sweepIn(const std::string& folder, int depth) {
    int removed = 0;
    for (const std::string& name : list(folder)) {
        const std::string path = join(folder, name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth > 0) removed += sweepIn(path, depth - 1);
        } else if (S_ISREG(st.st_mode) && isTemporaryFileName(name) && changedBefore(st, kProcessStart)) {
            if (::unlink(path.c_str()) == 0) {
                ++removed;
                log::info("Removed " + path + ", left behind by an interrupted write of an earlier run");
            }
        }
    }
    return removed;
}
}  // namespace

int sweepTemporaryFiles(const std::string& folder, int depth) { return sweepIn(folder, depth); }

bool writeAtomic(const std::string& path, const void* data, size_t size, std::string* error, Durability durability) {

    std::string err;
    const std::string folder = parentOf(path);
    // In the target's folder, because rename replaces a file atomically only within one file
    // system. Process id and counter keep concurrent writers apart.
    const std::string temp =
        join(folder, "." + fileName(path) + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter++));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = sysError("cannot write", path, errno);
    } else {
        int e = 0;
        bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size, e);
        // The content must be on disk before the rename; otherwise a power loss could leave the
        // new name on an incomplete file.
        if (ok && durability == Durability::Durable && ::fsync(fd) != 0) ok = false, e = errno;
        // The descriptor is closed even after a failure. close can report a late write error, and
        // `&& ok` keeps it from replacing an earlier one.
        if (::close(fd) != 0 && ok) ok = false, e = errno;
        if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, e = errno;
        if (!ok) {
            err = sysError("cannot write", path, e);
            ::unlink(temp.c_str());
        } else {
            // Make the rename itself durable; a failure here leaves a complete file either way.
            const int dfd = durability == Durability::Durable ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            if (dfd >= 0) {
                ::fsync(dfd);
                ::close(dfd);
            }
            notifyChanged(path);
            return true;
        }
    }
    log::error(err + " (the previous file, if any, is unchanged)");
    setError(error, err);
    return false;
}

bool writeAtomic(const std::string& path, std::string_view text, std::string* error) {
    return writeAtomic(path, text.data(), text.size(), error);
}

bool writeAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return writeAtomic(path, bytes.data(), bytes.size(), error);
}

// Returns the previous listener so a caller can put it back. A notification that has already taken
// its copy still calls the old one.
ChangeListener setChangeListener(ChangeListener listener) {
    std::lock_guard lock(gChangeMutex);
    ChangeListener old = std::move(gChangeListener);
    gChangeListener = std::move(listener);
    return old;
}

// ---- Background writes ----

void writeInBackground(std::string path, std::vector<uint8_t> bytes, WriteDone onDone, Durability durability) {
    writer().push({std::move(path), std::move(bytes), std::move(onDone), durability});
}

int pollCompleted() { return writer().poll(); }
int pendingBackgroundWrites() { return writer().pending(); }
void waitForBackgroundWrites() { writer().waitIdle(); }

// ---- URLs ----

std::string fileUrl(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string abs = absolutePath(path);
    std::string out = "file://";
    out.reserve(out.size() + abs.size());
    // Taken as unsigned so that `c >> 4` stays within 0 to 15 for bytes above 7F. A space (hex 20)
    // becomes "%20", and "ß" its two bytes "%C3%9F".
    for (unsigned char c : abs) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string streamingAssetUrl(std::string_view name) { return fileUrl(join(streamingAssetsRoot(), name)); }

std::optional<std::string> pathFromFileUrl(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size()) return std::nullopt;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return std::nullopt;
    std::string_view rest = url.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    // Only local files are accepted: the host must be empty or "localhost".
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
    std::string out;
    out.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // Tested on the raw text, so an escaped "%3F" or "%23" stays part of the name.
        if (c == '?' || c == '#') break;
        if (c != '%') {
            out += c;
            continue;
        }
        // Past the end counts as -1, so a cut-off escape such as "%4" is refused like "%zz".
        const int hi = i + 1 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int lo = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        // A broken escape, or an escaped NUL that would cut the path short, is not a file URL.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

namespace testing {
void failNextWriteAfter(size_t bytes) { gFailAfter = static_cast<long long>(bytes); }
}  // namespace testing

}  // namespace eng::files
