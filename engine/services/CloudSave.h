// The store platform's cloud-save service, reached through one interface, and a file-backed
// stand-in. The game stores one text blob (its progress as JSON). Main thread: every callback runs
// on the main thread from `CloudSave::poll`, which the main loop calls once per frame, never inside
// the call that asked for it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct CloudResult {
    bool ok = false;     // the operation worked
    bool found = false;  // a read found a stored blob (false: nothing stored yet)
    std::string text;    // the blob read
    std::string error;   // what went wrong when !ok
};

class CloudSave {
public:
    using Done = std::function<void(const CloudResult&)>;
    using SignInChanged = std::function<void(bool signedIn)>;

    virtual ~CloudSave() = default;

    virtual bool isSignedIn() const = 0;
    // Asks the player to sign in (or signs in silently); `done` receives ok = signed in.
    virtual void signIn(Done done) = 0;
    virtual void signOut() = 0;
    // Reads the stored blob. Not signed in: ok = false.
    virtual void read(Done done) = 0;
    // Replaces the stored blob. Not signed in: ok = false.
    virtual void write(std::string text, Done done) = 0;
    // Called on the main thread whenever the signed-in state changes.
    void setSignInListener(SignInChanged listener) { signInListener_ = std::move(listener); }

    // The service in use: the file-backed stand-in over <persistent data folder>/CloudSave unless
    // one was installed.
    static CloudSave& instance();
    // Installs a service (tests, another platform); nullptr goes back to the default.
    static void setInstance(std::unique_ptr<CloudSave> service);
    // Delivers finished operations of the service in use (main loop, once per frame).
    static void poll();

protected:
    // Queues `fn` to run on the main thread at the next poll.
    void post(std::function<void()> fn);
    void notifySignIn(bool signedIn);
    virtual void deliver();

private:
    SignInChanged signInListener_;
    std::vector<std::function<void()>> posted_;
};

// Keeps the blob in <folder>/cloud-save.json (atomic replace) and the signed-in flag in memory.
// Starts signed out unless told otherwise, as a store account would after installation.
class FileCloudSave : public CloudSave {
public:
    explicit FileCloudSave(std::string folder, bool signedIn = false);

    const std::string& folder() const { return folder_; }
    std::string blobPath() const;
    // Sets the state directly (a test, or the debug menu); the listener hears of a change.
    void setSignedIn(bool signedIn);

    bool isSignedIn() const override { return signedIn_; }
    void signIn(Done done) override;
    void signOut() override;
    void read(Done done) override;
    void write(std::string text, Done done) override;

private:
    std::string folder_;
    bool signedIn_;
};

// The desktop backend: the blob is <folder>/cloud-save.json in a folder the player chose, one that
// their own sync tool (Syncthing, Nextcloud, a network share) carries between machines. Signing in
// succeeds when the folder exists and a file can be written in it (it is never created: a missing
// folder is a sync tool not set up, or a share not mounted). Every write replaces the blob atomically
// through a temporary file of a name unique to the process, so two games writing at once leave one
// whole copy, never a mix.
class FolderCloudSave : public FileCloudSave {
public:
    explicit FolderCloudSave(std::string folder);
    void signIn(Done done) override;
};

}  // namespace eng
