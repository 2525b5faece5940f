/*
 * Checks two addresses, fetches the content text and fills a picture cache on disk over HTTP;
 * sprites are then made from that cache alone. The prepare methods copy what they need from the
 * storage and hand it to free coroutines, which therefore never touch the object itself. For
 * pictures, each entry is first given its address and path, then each uncached one gets its own
 * download task, while a watcher polls the flags those tasks set in one shared list. Values that
 * tasks produce are read through CoroutineWithData after its wait. A sprite can be had only once
 * its file is in the cache.
 */
#include "game/storage/RemoteStorage.h"

#include <chrono>
#include <future>
#include <set>

#include "engine/core/Async.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/render/Png.h"
#include "engine/render/Sprite.h"
#include "game/common/Common.h"
#include "game/save/SaveErrors.h"
#include "game/storage/BuildUrl.h"
#include "game/storage/CoroutineWithData.h"

namespace files = eng::files;

namespace {

using Entries = std::vector<GameResourceMeta>;

// What a running task needs of the storage, copied when it starts.
struct Setup {
    std::string remoteUrl;
    std::string connectionUrl;
    std::string langFileName;
    RemoteLimits limits;
    RemoteStorage::StepReport report;
    eng::Ref<eng::Component> owner;

    void step(LoadingStepType type, LoadingState state) const {
        if (report) report(type, state);
    }
};

// Sets no size cap: each caller adds its own maxResponseBytes, one for pictures and one for the
// content file.
eng::HttpOptions transferOptions(const RemoteLimits& limits) {
    eng::HttpOptions options;
    options.connectTimeoutMs = limits.connectTimeoutMs;
    options.timeoutMs = limits.transferTimeoutMs;
    options.minBytesPerSecond = limits.minBytesPerSecond;
    options.slowSeconds = limits.slowSeconds;
    return options;
}

// A task that left no bool as its result counts as failed, just like one that produced false.
bool succeeded(const CoroutineWithData& cd) {
    const bool* ok = cd.resultAs<bool>();
    return ok && *ok;
}

// The log line of a picture that did not arrive (the network-error flag and the address), with the
// reason after it.
void logDownloadError(bool networkError, const std::string& url, const std::string& why) {
    eng::log::error(std::string("download texture error.isnetworkerr=") + (networkError ? "true" : "false") + ".url=" + url +
                    " (" + why + ")");
}

// Cache folders cleared of what killed writes left, once per run each.
std::set<std::string> gSweptFolders;
// The constant exists for its initializer, which registers the reset. Once the set is cleared, the
// next preparation that meets a folder sweeps it again.
const bool kStaticsReset = eng::StaticState::add("RemoteStorage", [] { gSweptFolders.clear(); });

// JPEG pictures are decoded and encoded again on worker threads, two at a time: a decode may take
// up to the picture cap's 64 MB.
int gConversionsRunning = 0;
constexpr int kMaxConversions = 2;

// Holds one conversion place for as long as it is in scope, so every way out of the block gives
// the place back, including a coroutine destroyed while suspended. Call take() at most once: a
// second call would raise the count again, but the destructor lowers it by one.
struct ConversionSlot {
    // Stays false while the coroutine is still waiting its turn, so that a destructor run then
    // does not lower a count it never raised.
    bool held = false;
    void take() {
        ++gConversionsRunning;
        held = true;
    }
    ~ConversionSlot() {
        if (held) --gConversionsRunning;
    }
};

// An empty `png` means failure, and `error` then holds a reason.
struct Converted {
    std::vector<uint8_t> png;
    std::string error;
};

// Runs on a worker thread, so it works on its own bytes and hands everything back in the result
// instead of logging or touching shared state.
Converted convertToPng(std::vector<uint8_t> bytes) {
    Converted out;
    std::shared_ptr<eng::Texture> texture = eng::decodeJpeg(bytes.data(), bytes.size(), &out.error);
    if (texture) out.png = eng::encodePng(*texture, 2, &out.error);
    // Keeps the rule that an empty picture comes with a reason, even when the encoder gave none.
    if (out.png.empty() && out.error.empty()) out.error = "the picture could not be encoded";
    return out;
}

// Reports its outcome through the entry's flags, not through a produced value. Each early exit
// sets isFailed, and otherwise the write's callback sets one of the two flags; an exit that set
// neither would leave watchEntries waiting unless another entry failed. The shared pointer and
// index stay valid across suspensions because the list is not resized after it is built.
eng::Task fetchPicture(RemoteLimits limits, std::shared_ptr<Entries> entries, size_t index) {
    const std::string url = (*entries)[index].Url;
    eng::HttpOptions options = transferOptions(limits);
    options.maxResponseBytes = limits.maxPictureBytes;
    std::shared_ptr<eng::HttpRequest> request = eng::HttpClient::instance().getTexture(url, options);
    co_await eng::waitDone(request);
    if (!request->succeeded()) {
        logDownloadError(request->isNetworkError(), url, request->error());
        (*entries)[index].isFailed = true;
        co_return;
    }
    const PictureHeader header = inspectPicture(request->data(), limits.picture);
    if (!header.ok()) {
        // The transfer itself succeeded here, so the network-error flag is false and the reason
        // comes from the bytes.
        logDownloadError(false, url, header.problem);
        (*entries)[index].isFailed = true;
        co_return;
    }
    std::vector<uint8_t> png;
    if (header.format == PictureFormat::Png) {
        png = request->data();
    } else {
        ConversionSlot slot;
        // With two conversions running, 2 < 2 is false and the coroutine waits; when one slot is
        // destroyed the count drops to 1 and it may go on. Keep take() directly after this wait: a
        // suspension between them would let another picture claim the same place.
        co_await eng::WaitUntil([] { return gConversionsRunning < kMaxConversions; });
        slot.take();
        // A std::future cannot be copied, so it is shared between this coroutine and the polling
        // lambda below.
        auto job = std::make_shared<std::future<Converted>>(eng::runAsync(convertToPng, request->data()));
        // Lets go of the downloaded answer before the wait. The request must not be used after
        // this point; `url` is a separate copy.
        request.reset();
        // A wait of zero seconds only asks whether the result is there. Calling get() straight
        // away would block the main thread until the worker had finished.
        co_await eng::WaitUntil([job] { return job->wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        // get() may be called only once on a future, so the result is moved into a local.
        Converted converted = job->get();
        if (converted.png.empty()) {
            logDownloadError(false, url, converted.error);
            (*entries)[index].isFailed = true;
            co_return;
        }
        // The slot ends with this block, so the file write below does not occupy a conversion
        // place.
        png = std::move(converted.png);
    }
    // The coroutine ends without waiting for the write. IsReady is set only in the callback, after
    // the write succeeded, so an entry never counts as ready before its file is stored. The
    // callback's own copy of `entries` keeps the list alive until then.
    files::writeInBackground(
        (*entries)[index].FilePath, std::move(png),
        [entries, index](bool ok, const std::string& error) {
            GameResourceMeta& e = (*entries)[index];
            if (ok) {
                e.IsReady = true;
            } else {
                e.isFailed = true;
                eng::log::error("The picture " + e.Url + " could not be cached: " + error);
            }
        },
        files::Durability::Replaceable);
}

// Waits for the flags set by the download tasks and produces one bool for the whole list.
eng::Task watchEntries(std::shared_ptr<Entries> entries) {
    auto finished = [entries] {
        bool allReady = true;
        for (const auto& e : *entries) {
            // One failure ends the wait even while other entries are still pending.
            if (e.isFailed) return true;
            allReady = allReady && e.IsReady;
        }
        // An empty list reaches this with true, so it counts as prepared at once.
        return allReady;
    };
    co_await eng::WaitUntil(finished);
    // The wait ending does not tell how it ended, so the flags are read again. With entries ready,
    // failed and pending, `finished` returns true but the produced value is false.
    bool noneFailed = true;
    for (const auto& e : *entries) noneFailed = noneFailed && !e.isFailed;
    co_yield noneFailed;
}

// Takes the setup by value so that the coroutine's frame owns it across every suspension.
eng::Task localizedData(Setup s, std::function<void(std::string)> callback) {
    s.step(LoadingStepType::internet_connection, LoadingState::loading);
    CoroutineWithData online(s.owner.get(), RemoteStorage::connectionCheck(s.connectionUrl, s.limits));
    co_await online.wait();
    s.step(LoadingStepType::internet_connection, succeeded(online) ? LoadingState::complete : LoadingState::failed);

    s.step(LoadingStepType::host_connection, LoadingState::loading);
    // BuildUrl of the base alone, then "/index.html": the same address with or without a final slash.
    const std::optional<std::string> hostUrl = Common::BuildUrl({s.remoteUrl, "index.html"});
    if (!hostUrl) eng::log::error("The content server address \"" + s.remoteUrl + "\" is not an absolute address");
    // An address that could not be built becomes an empty one, which connectionCheck answers with
    // false without sending a request, so the step still ends as failed.
    CoroutineWithData host(s.owner.get(), RemoteStorage::connectionCheck(hostUrl.value_or(""), s.limits));
    co_await host.wait();
    s.step(LoadingStepType::host_connection, succeeded(host) ? LoadingState::complete : LoadingState::failed);

    std::string text;
    std::string why;
    // Reached whatever the two checks gave. A refused name, an address that cannot be built or a
    // failed fetch all leave `text` empty, and the callback is still called.
    if (!RemoteStorage::isSafeRemoteName(s.langFileName, &why)) {
        eng::log::error("Content file name \"" + s.langFileName + "\" refused: " + why);
    } else if (const auto url = Common::BuildUrl({s.remoteUrl, "details", s.langFileName})) {
        CoroutineWithData fetch(s.owner.get(), RemoteStorage::textFetch(*url, s.limits));
        co_await fetch.wait();
        if (const std::string* got = fetch.resultAs<std::string>()) text = *got;
    }
    co_await eng::NextFrame{};
    if (callback) callback(std::move(text));
}

}  // namespace

RemoteStorage::RemoteStorage(std::string baseUrl, std::string connectionCheckUrl, RemoteLimits remoteLimits)
    : remoteUrl(std::move(baseUrl)),
      picturesDataPath(files::join({files::persistentDataPath(), "Resources", "Pictures"})),
      detailsDataPath(files::join({files::persistentDataPath(), "Resources", "Details"})),
      connectionUrl(std::move(connectionCheckUrl)),
      limits(remoteLimits) {}

std::vector<LoadingStepType> RemoteStorage::GetLoadingSteps() {
    return {LoadingStepType::internet_connection, LoadingStepType::host_connection};
}

// `why` is written only on refusal and may be null.
bool RemoteStorage::isSafeRemoteName(std::string_view name, std::string* why) {
    // Must come first: front() and back() below need at least one character, so the empty name has
    // to be refused here.
    if (!files::isSafeName(name, why)) return false;
    const char* reason = nullptr;
    if (name.front() == ' ' || name.back() == ' ')
        reason = "it starts or ends with a blank";
    else if (name.find_first_of("?#%") != std::string_view::npos)
        reason = "it holds '?', '#' or '%', which would change the address";
    if (reason && why) *why = reason;
    return reason == nullptr;
}

bool RemoteStorage::locate(GameResourceMeta& entry, std::string* why) const {
    const bool inCategory = entry.type == ResourceType::task_picture || entry.type == ResourceType::category_icon;
    std::string reason;
    const std::string fileName = entry.name + ".png";
    std::optional<std::string> url;
    std::string path;
    // Tested before the branches below dereference `parent`.
    if (inCategory && !entry.parent) {
        reason = "it names no category";
    } else if (inCategory && !isSafeRemoteName(*entry.parent, &reason)) {
        reason = "the category name \"" + *entry.parent + "\" is refused: " + reason;
    } else if (!isSafeRemoteName(entry.name, &reason)) {
        reason = "the picture name \"" + entry.name + "\" is refused: " + reason;
    } else {
        url = inCategory ? Common::BuildUrl({remoteUrl, picturesPart, *entry.parent, fileName})
                         : Common::BuildUrl({remoteUrl, detailsPart, fileName});
        path = inCategory ? files::join({picturesDataPath, *entry.parent, fileName}) : files::join(detailsDataPath, fileName);
        if (!url) reason = "the content server address \"" + remoteUrl + "\" is not an absolute address";
    }
    // `url` is set only in the last branch, so its absence covers refused names and an unusable
    // base address alike. The entry is written only after this test, which is what leaves a
    // refused one untouched.
    if (!url) {
        if (why) *why = reason;
        return false;
    }
    entry.Url = std::move(*url);
    entry.FilePath = std::move(path);
    return true;
}

// A plain function, not a coroutine: the members are copied at the call, so changing langFileName
// or the limits afterwards does not affect the returned task.
eng::Task RemoteStorage::prepareLocalizedData(std::function<void(std::string)> callback) {
    return localizedData(Setup{remoteUrl, connectionUrl, langFileName, limits, report_, eng::Ref<eng::Component>(owner_)},
                         std::move(callback));
}

namespace {
// Expects entries that prepareGameResources has already located or marked as failed.
eng::Task preparePictures(eng::Ref<eng::Component> owner, RemoteLimits limits, std::shared_ptr<Entries> entries,
                          std::function<void(bool)> callback) {
    const auto started = std::chrono::steady_clock::now();
    int cached = 0, fetched = 0;
    for (size_t i = 0; i < entries->size(); ++i) {
        GameResourceMeta& e = (*entries)[i];
        // Has no usable path. The others are still handled, so the cache fills even though the
        // overall result will be false.
        if (e.isFailed) continue;
        std::string error;
        const std::string folder = files::parentOf(e.FilePath);
        if (!files::createDirectory(folder, &error)) {
            eng::log::error("The picture " + e.Url + " cannot be cached: " + error);
            e.isFailed = true;
            continue;
        }
        // insert().second is true only for a folder not yet in the set, so the sweep comes before
        // this loop starts the first download into it and is not repeated while later ones are
        // being written.
        if (gSweptFolders.insert(folder).second) files::sweepTemporaryFiles(folder, 0);
        // Presence alone makes an entry ready; the contents are examined when cachedSprite opens
        // the file.
        if (files::isFile(e.FilePath)) {
            e.IsReady = true;
            ++cached;
        } else {
            // Started but not awaited, so the loop goes straight on to the next entry and the
            // downloads overlap.
            eng::tasks::start(fetchPicture(limits, entries, i), owner.get(), "fetch " + e.Url);
            ++fetched;
        }
    }
    CoroutineWithData watcher(owner.get(), watchEntries(entries));
    co_await watcher.wait();
    const bool ok = succeeded(watcher);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Cached and requested need not add up to listed: of 10 entries with 1 refused and 6 cached, 3
    // are requested. Adding 0.5 before the cast rounds the time, so 12.6 is logged as 13 ms.
    eng::log::info("Pictures " + std::string(ok ? "prepared" : "not all prepared") + ": " + std::to_string(entries->size()) +
                   " listed, " + std::to_string(cached) + " cached, " + std::to_string(fetched) + " requested, " +
                   std::to_string(static_cast<long long>(ms + 0.5)) + " ms");
    co_yield ok;
    if (callback) callback(ok);
}
}  // namespace

// Locating happens during the call itself, before the returned task runs, so refused names are
// logged even if that task is never started.
eng::Task RemoteStorage::prepareGameResources(std::vector<GameResourceMeta> list, std::function<void(bool)> callback) {
    auto entries = std::make_shared<Entries>(std::move(list));
    for (GameResourceMeta& e : *entries) {
        // Clears flags the caller's list may carry from an earlier preparation; a leftover
        // isFailed would make the loop skip the entry and the result false.
        e.IsReady = e.isFailed = false;
        std::string why;
        if (!locate(e, &why)) {
            eng::log::error("The picture " + e.ToString() + " is not prepared: " + why);
            e.isFailed = true;
        }
    }
    return preparePictures(eng::Ref<eng::Component>(owner_), limits, std::move(entries), std::move(callback));
}

// Produces a bool on either path, so the caller's succeeded() finds one even when no request was
// sent.
eng::Task RemoteStorage::connectionCheck(std::string url, RemoteLimits limits) {
    bool ok = false;
    if (!url.empty()) {
        eng::HttpOptions options;
        options.connectTimeoutMs = limits.connectTimeoutMs;
        options.timeoutMs = limits.checkTimeoutMs;
        std::shared_ptr<eng::HttpRequest> request = eng::HttpClient::instance().head(url, options);
        co_await eng::waitDone(request);
        ok = request->succeeded();
        if (!ok) eng::log::warning("Connection check " + url + " failed: " + request->error());
    }
    co_yield ok;
}

eng::Task RemoteStorage::textFetch(std::string url, RemoteLimits limits, std::function<void(bool failed, std::string body)> callback) {
    eng::HttpOptions options = transferOptions(limits);
    options.headers = {{"content-type", "application/json"}};
    options.maxResponseBytes = limits.maxContentBytes;
    std::shared_ptr<eng::HttpRequest> request = eng::HttpClient::instance().get(url, options);
    co_await eng::waitDone(request);
    const bool failed = !request->succeeded();
    // An error page is not content: its body must not reach the content reader.
    if (failed) eng::log::error("Content file " + url + " could not be fetched: " + request->error());
    // The value is produced before the callback runs, and `request` is kept because its text is
    // read again afterwards.
    co_yield failed ? std::string() : request->text();
    if (callback) callback(failed, request->text());
}

// Although const, it may delete the file it was asked for.
std::shared_ptr<eng::Sprite> RemoteStorage::cachedSprite(const std::string& path) const {
    if (!files::isFile(path)) throw FileNotExistEsception("No cached picture " + path);
    std::string why;
    std::shared_ptr<eng::Texture> texture;
    if (auto bytes = files::readBytes(path, &why)) {
        // Checked again before decoding, since a file already on disk was accepted by its presence
        // alone.
        const PictureHeader header = inspectPicture(*bytes, limits.picture);
        if (!header.ok())
            why = header.problem;
        else
            texture = eng::decodePng(*bytes, &why);
    }
    // Reached by a failed read, refused bytes and a failed decode alike; `why` tells them apart in
    // the log.
    if (!texture) {
        std::string notRemoved;
        const bool removed = files::remove(path, &notRemoved);
        eng::log::error("The cached picture " + path + " cannot be read (" + why + ")" +
                        (removed ? "; it is removed, so that it is fetched again" : "; it cannot be removed: " + notRemoved));
        throw ReadingFileException();
    }
    // Must precede the next line, which moves the texture away.
    texture->setName(files::fileName(path));
    return Common::CreateSprite(std::move(texture));
}

std::shared_ptr<eng::Sprite> RemoteStorage::getTaskPictureSprite(const std::string& path) {
    // Splits at the first slash: "animals/3_2" gives category "animals" and name "3_2". Without a
    // slash the whole path is the category and the name is empty, which the check below has to
    // refuse.
    const size_t slash = path.find('/');
    std::string why;
    const std::string category = path.substr(0, slash);
    const std::string name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (!isSafeRemoteName(category, &why) || !isSafeRemoteName(name, &why))
        throw FileNotExistEsception("No picture \"" + path + "\": " + why);
    return cachedSprite(files::join({picturesDataPath, category, name + ".png"}));
}

std::shared_ptr<eng::Sprite> RemoteStorage::getFlagSprite(const std::string& language) {
    std::string why;
    if (!isSafeRemoteName(language, &why)) throw FileNotExistEsception("No flag \"" + language + "\": " + why);
    return cachedSprite(files::join(detailsDataPath, language + ".png"));
}

// Icons share the details folder with the flags, so an icon and a language of the same name mean
// the same file.
std::shared_ptr<eng::Sprite> RemoteStorage::getSubCategoryIcon(const std::string& name) {
    std::string why;
    if (!isSafeRemoteName(name, &why)) throw FileNotExistEsception("No group icon \"" + name + "\": " + why);
    return cachedSprite(files::join(detailsDataPath, name + ".png"));
}
