// The storage of content on a web server, the content server at `remoteUrl`:
//
//   index.html                      any page; it answers the host check (HEAD)
//   details/<language>.json         the content files
//   details/<language>.png          the language flags
//   details/<iconName>.png          the group icons
//   pictures/<category>/<N>.png     task pictures (<N>_2.. <N>_4 for four-picture levels), icon.png
//
// (`lexipic-content export-server` writes this layout.) At start-up it checks the internet
// connection (a HEAD of `connectionUrl`) and the server, reporting both as loading steps, then fetches
// the content file. Pictures are downloaded into the picture cache under the persistent data folder
// (Resources/Pictures/<category>/<name>.png, Resources/Details/<name>.png) only when not cached yet,
// all of a list at once (the HTTP client opens at most 6 connections to the server and keeps them
// alive); a cached picture is never fetched again. Sprites are made from the cached files.
//
// What the server sends is not trusted:
// - Names from the content (category, icon, language) become a path or address part only when they
//   are a safe single name (engine/io/Files.h isSafeName, and no blank at either end, no '?', '#' or
//   '%', which would change the address); an unsafe one fails its entry with a logged reason and
//   nothing is written. Nothing is written outside the cache folders.
// - Every request has a connect timeout, a total timeout and a size cap; a picture must be a whole
//   PNG or JPEG (game/storage/PictureCheck.h) no larger than `limits.picture` before it is decoded or
//   kept. A PNG is cached as received; a JPEG is decoded and encoded as PNG on a worker thread.
// - Cached files are replaced atomically (temporary file, rename): a process killed mid-write leaves
//   no file that counts as cached. A cached file that cannot be decoded is removed when a sprite is
//   asked of it, so that the next preparation fetches it again.
//
// Threads: everything runs on the main thread except the file writes and the JPEG conversions, whose
// results come back to it. Tasks take copies of what they need, so the storage may be destroyed (a
// reload) while downloads it started still run; they finish into the cache.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "game/storage/LoadingSettings.h"
#include "game/storage/PictureCheck.h"
#include "game/storage/Storage.h"

// Limits of the remote storage's requests. The defaults suit a phone on a slow network: a list of
// pictures is asked for at once and queues for the server's 6 connections, so a whole transfer may
// take long, but one that stalls is given up soon.
struct RemoteLimits {
    long connectTimeoutMs = 10'000;
    long checkTimeoutMs = 15'000;      // a connection or host check, in all
    long transferTimeoutMs = 300'000;  // the content file or one picture, in all, time queued included
    long minBytesPerSecond = 512;      // an answer slower than this for `slowSeconds` in a row is given
    long slowSeconds = 20;             // up (time queued for a connection does not count)
    size_t maxContentBytes = size_t{16} << 20;
    size_t maxPictureBytes = size_t{8} << 20;
    PictureLimits picture;  // the decoded size
};

class RemoteStorage : public Storage {
public:
    // Reports a loading step's new state (the start-up forwards it to its loading screen).
    using StepReport = std::function<void(LoadingStepType, LoadingState)>;

    // `baseUrl`: the content server's base address (with or without a final slash, may hold a path).
    // `connectionCheckUrl`: the address asked to tell "no internet" from "no server".
    RemoteStorage(std::string baseUrl, std::string connectionCheckUrl, RemoteLimits limits = {});

    std::string remoteUrl;         // the base address given
    std::string picturesDataPath;  // <persistent data>/Resources/Pictures
    std::string detailsDataPath;   // <persistent data>/Resources/Details
    std::string picturesPart = "pictures";
    std::string detailsPart = "details";
    std::string connectionUrl;
    RemoteLimits limits;

    // Where the internet and host steps are reported; none: not reported.
    void setStepReport(StepReport report) { report_ = std::move(report); }

    // internet_connection, host_connection.
    std::vector<LoadingStepType> GetLoadingSteps() override;
    // Marks internet_connection loading, checks the connection and marks it complete or failed; the
    // same for host_connection with the server's index.html; then fetches details/<language>.json and,
    // one frame later, calls `callback` with its text. A failed check does not stop the others (the
    // loading screen shows the first failure). The text is empty when the request failed (network
    // error, HTTP error status with whatever body, over the size cap, timeout) or the language is not
    // a safe name.
    eng::Task prepareLocalizedData(std::function<void(std::string)> callback) override;
    // Locates every entry (FilePath, Url), marks the cached ones ready and starts a download of each
    // other one as a task of its own; then waits until every entry is ready or one has failed, and
    // produces true when none failed (one frame later), then calls `callback` with it. The downloads
    // still running after a failure go on and fill the cache.
    eng::Task prepareGameResources(std::vector<GameResourceMeta> list, std::function<void(bool)> callback = {}) override;
    // Sprites from the cache: FileNotExistEsception when the file is not there (or the path is no
    // safe "<category>/<name>"), ReadingFileException when it cannot be read or decoded (the file is
    // then removed).
    std::shared_ptr<eng::Sprite> getTaskPictureSprite(const std::string& path) override;
    std::shared_ptr<eng::Sprite> getFlagSprite(const std::string& language) override;
    std::shared_ptr<eng::Sprite> getSubCategoryIcon(const std::string& name) override;

    // Fills in the entry's FilePath and Url. False (with the reason) when a name is unsafe or the base
    // address is not absolute; the entry is left as it was.
    bool locate(GameResourceMeta& entry, std::string* why = nullptr) const;

    // A HEAD of `url`; produces true when it was answered without a network error or HTTP error status.
    static eng::Task connectionCheck(std::string url, RemoteLimits limits);
    // A GET of `url` with the header content-type: application/json; produces the body when the
    // request succeeded, else "" (the reason is logged). `callback` (may be empty) then gets whether
    // the request failed and the body as received.
    static eng::Task textFetch(std::string url, RemoteLimits limits,
                               std::function<void(bool failed, std::string body)> callback = {});

    // The checks for a name from the content that becomes a path or address part.
    static bool isSafeRemoteName(std::string_view name, std::string* why = nullptr);

private:
    std::shared_ptr<eng::Sprite> cachedSprite(const std::string& path) const;
    StepReport report_;
};
