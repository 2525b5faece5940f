/*
 * Exercises cloud saves against real files in a temporary folder, through a backend whose starting
 * sign-in state the test picks and one that has to sign in to a real folder. A request is made on
 * the backend object, and its callback is checked after CloudSave::poll(), which stands in for the
 * frame loop. Tests therefore go in steps: request, poll, then look at what the callbacks
 * recorded. setInstance() takes ownership of the backend, so tests keep a plain reference and the
 * fixture clears the instance at the end.
 */
#include "engine/services/CloudSave.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "tests/engine/io/TempDir.h"

using eng::CloudResult;
using eng::CloudSave;
using eng::FileCloudSave;

namespace {

class CloudSaveTest : public ::testing::Test {
protected:
    void SetUp() override { eng::log::setQuiet(true); }
    void TearDown() override {
        CloudSave::setInstance(nullptr);
        eng::log::setQuiet(false);
    }
    // Installs a stand-in over the temporary folder and returns it.
    FileCloudSave& install(bool signedIn) {
        auto s = std::make_unique<FileCloudSave>(dir / "cloud", signedIn);
        // The pointer is taken before the move, which leaves s null. The returned reference must
        // not be used after a later install(), since that hands over a new instance.
        auto* raw = s.get();
        CloudSave::setInstance(std::move(s));
        return *raw;
    }
    eng::testing::TempDir dir;
};

}  // namespace

TEST_F(CloudSaveTest, SignedOutRefusesReadsAndWrites) {
    auto& cloud = install(false);
    std::vector<CloudResult> got;
    cloud.read([&](const CloudResult& r) { got.push_back(r); });
    cloud.write("{}", [&](const CloudResult& r) { got.push_back(r); });
    EXPECT_TRUE(got.empty()) << "callbacks wait for the frame loop";
    CloudSave::poll();
    // ASSERT rather than EXPECT: with fewer than two results the indexing below would read past
    // the end.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].ok);
    EXPECT_FALSE(got[1].ok);
    EXPECT_NE(got[0].error.find("not signed in"), std::string::npos);
    EXPECT_FALSE(eng::files::exists(cloud.blobPath()));
}

TEST_F(CloudSaveTest, SignInThenWriteAndReadBack) {
    auto& cloud = install(false);
    std::vector<bool> states;
    cloud.setSignInListener([&](bool s) { states.push_back(s); });
    bool signedIn = false;
    cloud.signIn([&](const CloudResult& r) { signedIn = r.ok; });
    EXPECT_TRUE(cloud.isSignedIn());
    CloudSave::poll();
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(states, std::vector<bool>{true});

    CloudResult read;
    cloud.read([&](const CloudResult& r) { read = r; });
    CloudSave::poll();
    // ok and found are separate answers: reading an empty store succeeds, with found left false.
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(read.found) << "nothing stored yet";

    const std::string blob = R"({"coinsCount":120,"ads":true,"levelsInfo":[]})";
    bool wrote = false;
    cloud.write(blob, [&](const CloudResult& r) { wrote = r.ok; });
    CloudSave::poll();
    EXPECT_TRUE(wrote);

    // Another session over the same folder finds it.
    auto& again = install(true);
    // read still holds found == false from the first session, so the true below can only come from
    // this read.
    again.read([&](const CloudResult& r) { read = r; });
    CloudSave::poll();
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.text, blob);

    again.setSignInListener([&](bool s) { states.push_back(s); });
    again.signOut();
    CloudSave::poll();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

// The folder backend signs in only to a folder that exists and takes files; a second game's write
// replaces the copy whole and leaves nothing else behind.
TEST_F(CloudSaveTest, FolderBackendNeedsAWritableFolderAndWritesWholeCopies) {
    const std::string folder = dir / "Sync";
    auto installed = std::make_unique<eng::FolderCloudSave>(folder);
    eng::FolderCloudSave& cloud = *installed;
    CloudSave::setInstance(std::move(installed));
    std::vector<CloudResult> got;
    cloud.signIn([&](const CloudResult& r) { got.push_back(r); });
    CloudSave::poll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].ok);
    EXPECT_FALSE(eng::files::exists(folder)) << "a missing folder is not made";

    ASSERT_TRUE(eng::files::createDirectory(folder));
    eng::FolderCloudSave other(folder);
    for (eng::FolderCloudSave* c : {&cloud, &other}) c->signIn(nullptr);
    EXPECT_TRUE(cloud.isSignedIn() && other.isSignedIn());
    // The second text is shorter on purpose. Overwriting in place without truncating would leave
    // 100000 old 'a' characters at the end, and the comparison would fail.
    const std::string first(200000, 'a'), second(100000, 'b');
    cloud.write(first, nullptr);
    other.write(second, nullptr);
    // No poll comes before this: a write must have reached the file by the time write() returns.
    const std::string stored = eng::files::readText(cloud.blobPath()).value_or("");
    EXPECT_TRUE(stored == second) << "the last whole copy (" << stored.size() << " bytes)";
    EXPECT_EQ(eng::files::list(folder).size(), 1u) << "no probe or temporary file is left";
}
