/*
 * Keeps one replaceable cloud-save service and a file-backed implementation of it. File work
 * happens inside the call itself; only the answer is posted, and poll() later runs the posted
 * callbacks in order. The folder variant differs just in signing in, where it first tests that the
 * folder can be written.
 */
#include "engine/services/CloudSave.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace eng {
namespace {

std::unique_ptr<CloudSave>& current() {
    static std::unique_ptr<CloudSave> service;
    return service;
}

}  // namespace

CloudSave& CloudSave::instance() {
    auto& s = current();
    if (!s) s = std::make_unique<FileCloudSave>(files::join(files::persistentDataPath(), "CloudSave"));
    return *s;
}

// The replaced service is destroyed along with callbacks it has not delivered. After nullptr, the
// next instance() builds the default afresh.
void CloudSave::setInstance(std::unique_ptr<CloudSave> service) { current() = std::move(service); }

void CloudSave::poll() {
    // Does not create the default service: if none exists yet, nothing can be waiting.
    if (auto& s = current()) s->deliver();
}

void CloudSave::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void CloudSave::notifySignIn(bool signedIn) {
    post([this, signedIn] {
        // The listener is looked up at delivery, so one set after the change but before the poll
        // still hears of it.
        if (signInListener_) signInListener_(signedIn);
    });
}

void CloudSave::deliver() {
    // Callbacks may post again; those run at the next poll.
    std::vector<std::function<void()>> now;
    now.swap(posted_);
    for (auto& fn : now) fn();
}

FileCloudSave::FileCloudSave(std::string folder, bool signedIn) : folder_(std::move(folder)), signedIn_(signedIn) {}

std::string FileCloudSave::blobPath() const { return files::join(folder_, "cloud-save.json"); }

void FileCloudSave::setSignedIn(bool signedIn) {
    if (signedIn_ == signedIn) return;
    signedIn_ = signedIn;
    notifySignIn(signedIn);
}

void FileCloudSave::signIn(Done done) {
    // Changing the state first queues the listener's call ahead of done.
    setSignedIn(true);
    post([done = std::move(done)] {
        if (done) done(CloudResult{true, false, {}, {}});
    });
}

void FileCloudSave::signOut() { setSignedIn(false); }

void FileCloudSave::read(Done done) {
    CloudResult r;
    if (!signedIn_) {
        r.error = "not signed in to the cloud-save service";
    } else if (!files::exists(blobPath())) {
        // A missing file is a success with found left false, which lets the caller tell an empty
        // store from a failed read, where ok is false as well.
        r.ok = true;
    } else if (auto text = files::readText(blobPath(), &r.error)) {
        r.ok = true;
        r.found = true;
        r.text = std::move(*text);
    } else {
        log::error("cloud save: " + r.error);
    }
    post([done = std::move(done), r = std::move(r)] {
        if (done) done(r);
    });
}

void FileCloudSave::write(std::string text, Done done) {
    CloudResult r;
    if (!signedIn_) {
        // The write is tried only if the folder exists or could be created; r.error comes from
        // whichever step failed.
        r.error = "not signed in to the cloud-save service";
    } else if (files::createDirectory(folder_, &r.error) && files::writeAtomic(blobPath(), text, &r.error)) {
        r.ok = true;
    }
    post([done = std::move(done), r = std::move(r)] {
        if (done) done(r);
    });
}

FolderCloudSave::FolderCloudSave(std::string folder) : FileCloudSave(std::move(folder), false) {}

void FolderCloudSave::signIn(Done done) {
    CloudResult r;
    if (!files::isDirectory(folder())) {
        r.error = "the cloud-save folder " + folder() + " does not exist";
    } else {
        const std::string probe = files::join(folder(), ".lexipic-write-test");
        // Existing is not enough, as a folder may be read-only, so a small file is written and
        // removed again.
        if (files::writeAtomic(probe, std::string_view("ok"), &r.error)) {
            files::remove(probe);
            r.ok = true;
        } else {
            r.error = "the cloud-save folder " + folder() + " cannot be written: " + r.error;
        }
    }
    if (!r.ok) log::warning("cloud save: " + r.error);
    // A failed attempt also signs out a player who was signed in, so later reads and writes are
    // refused.
    setSignedIn(r.ok);
    post([done = std::move(done), r = std::move(r)] {
        if (done) done(r);
    });
}

}  // namespace eng
