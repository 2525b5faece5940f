// The remote storage against a real nginx on loopback serving export-server's layout of a small pack:
// the start-up checks and the content file, the picture cache, sprites from it. Where an address must
// be seen exactly as it was asked for, a scripted server stands in (nginx merges slashes).
#include "game/storage/RemoteStorage.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/save/SaveErrors.h"
#include "tests/game/storage/RemoteFixture.h"
#include "tests/support/ContentServer.h"
#include "tests/support/ScriptedServer.h"

namespace {

namespace fs = std::filesystem;
using remote_test::filesBelow;
using remote_test::runUntil;
using remote_test::settle;

class RemoteTaskOwner : public eng::Component {
    ENG_COMPONENT(RemoteTaskOwner)
};

struct Steps {
    std::vector<std::pair<LoadingStepType, LoadingState>> seen;
    RemoteStorage::StepReport report() {
        return [this](LoadingStepType t, LoadingState s) { seen.emplace_back(t, s); };
    }
};

class RemoteStorageTest : public ::testing::Test {
protected:
    RemoteStorageTest() : pack(remote_test::smallPack()), server(pack.exported()) {
        check.route("/ok", {.body = "online"});
        owner = eng::World::get().create("Owner")->addComponent<RemoteTaskOwner>();
    }

    std::unique_ptr<RemoteStorage> storage(const std::string& base) {
        auto s = std::make_unique<RemoteStorage>(base, check.url("/ok"));
        s->setOwner(owner);
        s->setStepReport(steps.report());
        return s;
    }

    // Runs the storage's content-file task; the text it delivered, or "<none>".
    std::string content(RemoteStorage& s) {
        std::string text = "<none>";
        eng::TaskHandle t = owner->startTask(s.prepareLocalizedData([&](std::string got) { text = std::move(got); }));
        EXPECT_TRUE(runUntil(h, [&] { return t.done(); }));
        return text;
    }

    // Runs a preparation; its result (nullopt when it never finished).
    std::optional<bool> prepare(RemoteStorage& s, std::vector<GameResourceMeta> list) {
        std::optional<bool> called;
        eng::TaskHandle t = owner->startTask(s.prepareGameResources(std::move(list), [&](bool ok) { called = ok; }));
        if (!runUntil(h, [&] { return t.done(); })) return std::nullopt;
        EXPECT_EQ(t.last<bool>() ? std::optional<bool>(*t.last<bool>()) : std::nullopt, called);
        return called;
    }

    std::string cached(const std::string& relative) const { return h.dataDir() + "/Resources/" + relative; }
    std::vector<uint8_t> bytes(const std::string& path) const { return eng::files::readBytes(path).value_or(std::vector<uint8_t>{}); }

    test::ContentPack pack;
    test::NginxServer server;
    test::ScriptedServer check;  // the connection-check address
    test::Harness h;
    RemoteTaskOwner* owner = nullptr;
    Steps steps;
};

TEST_F(RemoteStorageTest, ChecksTheConnectionAndTheServerThenFetchesTheContentFile) {
    auto s = storage(server.url("/"));
    EXPECT_EQ(s->GetLoadingSteps(), (std::vector<LoadingStepType>{LoadingStepType::internet_connection, LoadingStepType::host_connection}));
    const auto served = pack.served("details/english.json");
    EXPECT_EQ(content(*s), std::string(served.begin(), served.end()));
    using T = LoadingStepType;
    using S = LoadingState;
    EXPECT_EQ(steps.seen, (std::vector<std::pair<T, S>>{{T::internet_connection, S::loading},
                                                       {T::internet_connection, S::complete},
                                                       {T::host_connection, S::loading},
                                                       {T::host_connection, S::complete}}));
    EXPECT_EQ(check.requests("/ok"), 1);
}

// The base address may name a folder on the server, with or without the final slash; a missing
// internet, server or content file each fails its own part and the others still run.
TEST_F(RemoteStorageTest, BaseAddressFormsAndFailedChecks) {
    test::NginxServer parent(fs::path(pack.exported()).parent_path().string());  // serves the pack at /server/
    const auto served = pack.served("details/english.json");
    const std::string text(served.begin(), served.end());
    const std::string closed = "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/";
    using S = LoadingState;
    struct Case {
        std::string base, check;
        std::string text;
        S internet, host;
    } cases[] = {
        {parent.url("/server"), check.url("/ok"), text, S::complete, S::complete},
        {parent.url("/server/"), check.url("/ok"), text, S::complete, S::complete},
        {server.url(""), check.url("/ok"), text, S::complete, S::complete},
        {server.url("/"), closed, text, S::failed, S::complete},
        {closed, check.url("/ok"), "", S::complete, S::failed},
        {parent.url("/elsewhere/"), check.url("/ok"), "", S::complete, S::failed},
        {"not an address", check.url("/ok"), "", S::complete, S::failed},
    };
    for (const Case& c : cases) {
        steps.seen.clear();
        RemoteStorage s(c.base, c.check);
        s.setOwner(owner);
        s.setStepReport(steps.report());
        EXPECT_EQ(content(s), c.text) << c.base;
        ASSERT_EQ(steps.seen.size(), 4u) << c.base;
        EXPECT_EQ(steps.seen[1].second, c.internet) << c.base;
        EXPECT_EQ(steps.seen[3].second, c.host) << c.base;
    }
}

// Exactly the addresses of the layout, single slashes, whatever the form of the base.
TEST_F(RemoteStorageTest, AsksForExactlyTheLayoutsAddresses) {
    test::ScriptedServer scripted;
    scripted.route("/game/index.html", {.body = "hi"});
    scripted.route("/game/details/english.json", {.body = "{}"});
    scripted.route("/game/pictures/Wild%20animals/1.png", {.body = std::string(1, 'x')});
    for (const std::string& base : {scripted.url("/game"), scripted.url("/game/"), scripted.url("/game//")}) {
        auto s = storage(base);
        EXPECT_EQ(content(*s), "{}") << base;
    }
    EXPECT_EQ(scripted.requests("/game/index.html"), 3);
    EXPECT_EQ(scripted.requests("/game/details/english.json"), 3);
    EXPECT_EQ(scripted.totalRequests(), 6);

    auto s = storage(scripted.url("/game/"));
    EXPECT_EQ(prepare(*s, {{ResourceType::task_picture, "Wild animals", "1"}}), false);  // one byte is no picture
    EXPECT_EQ(scripted.requests("/game/pictures/Wild%20animals/1.png"), 1);
}

TEST_F(RemoteStorageTest, PicturesLandInTheCacheAndAreNeverFetchedAgain) {
    auto s = storage(server.url("/"));
    const std::vector<GameResourceMeta> list = {
        {ResourceType::task_picture, "Wild animals", "1"}, {ResourceType::task_picture, "Wild animals", "3"},
        {ResourceType::task_picture, "Animals", "4"},      {ResourceType::subcategory_icon, "nature"},
        {ResourceType::flag_icon, "english"},
    };
    EXPECT_EQ(prepare(*s, list), true);
    EXPECT_EQ(bytes(cached("Pictures/Wild animals/1.png")), pack.served("pictures/Wild animals/1.png"));
    EXPECT_EQ(bytes(cached("Pictures/Wild animals/3.png")), pack.served("pictures/Wild animals/3.png"));
    EXPECT_EQ(bytes(cached("Pictures/Animals/4.png")), pack.served("pictures/Animals/4.png"));
    EXPECT_EQ(bytes(cached("Details/nature.png")), pack.served("details/nature.png"));
    EXPECT_EQ(bytes(cached("Details/english.png")), pack.served("details/english.png"));
    EXPECT_EQ(filesBelow(h.dataDir() + "/Resources").size(), 5u) << "no temporary file is left behind";
    EXPECT_TRUE(h.logged("Pictures prepared: 5 listed, 0 cached, 5 requested"));

    // The server goes: what is cached is ready without a request; what is not fails.
    server.stop();
    EXPECT_EQ(prepare(*s, list), true);
    EXPECT_TRUE(h.logged("Pictures prepared: 5 listed, 5 cached, 0 requested"));
    EXPECT_EQ(prepare(*s, {list[0], {ResourceType::task_picture, "Animals", "5"}}), false);
    EXPECT_TRUE(h.logged("download texture error.isnetworkerr=true.url=" + server.url("/pictures/Animals/5.png")));
}

TEST_F(RemoteStorageTest, OneFailedDownloadOfTenFailsTheListWhileTheOtherNineLand) {
    auto s = storage(server.url("/"));
    std::vector<GameResourceMeta> list;
    for (int n = 1; n <= 10; ++n) list.emplace_back(ResourceType::task_picture, "Animals", std::to_string(n == 4 ? 11 : n));
    EXPECT_EQ(prepare(*s, list), false);
    EXPECT_TRUE(h.logged("download texture error.isnetworkerr=false.url=" + server.url("/pictures/Animals/11.png") + " (HTTP 404)"));
    ASSERT_TRUE(settle(h));
    for (int n : {1, 2, 3, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(bytes(cached("Pictures/Animals/" + std::to_string(n) + ".png")), pack.served("pictures/Animals/" + std::to_string(n) + ".png")) << n;
    EXPECT_FALSE(eng::files::exists(cached("Pictures/Animals/11.png")));
}

// "At once": with nine slow answers and one missing picture, the list has failed while none of the
// nine has arrived yet; they arrive later all the same.
TEST_F(RemoteStorageTest, TheWatcherStopsAtTheFirstFailureWithoutWaitingForTheOthers) {
    test::ScriptedServer slow;
    std::vector<GameResourceMeta> list;
    for (int n = 1; n <= 10; ++n) {
        list.emplace_back(ResourceType::task_picture, "Animals", std::to_string(n));
        if (n == 4) continue;  // 404
        const auto png = test::ContentPack::picture(n);
        slow.route("/pictures/Animals/" + std::to_string(n) + ".png",
                   {.contentType = "image/png", .body = std::string(png.begin(), png.end()), .shape = test::Reply::Shape::Slow, .slowMs = 3});
    }
    auto s = storage(slow.url("/"));
    EXPECT_EQ(prepare(*s, list), false);
    EXPECT_TRUE(filesBelow(h.dataDir() + "/Resources/Pictures/Animals").empty());
    ASSERT_TRUE(settle(h, 20));
    EXPECT_EQ(filesBelow(h.dataDir() + "/Resources/Pictures/Animals").size(), 9u);
}

TEST_F(RemoteStorageTest, SpritesComeFromTheCache) {
    auto s = storage(server.url("/"));
    ASSERT_EQ(prepare(*s, {{ResourceType::task_picture, "Wild animals", "2"}, {ResourceType::flag_icon, "english"},
                           {ResourceType::subcategory_icon, "nature"}}),
              true);
    auto sprite = s->getTaskPictureSprite("Wild animals/2");
    ASSERT_TRUE(sprite && sprite->texture());
    EXPECT_EQ(sprite->texture()->width(), 24);
    EXPECT_EQ(sprite->pivot(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getFlagSprite("english")->texture()->width(), 24);
    EXPECT_EQ(s->getSubCategoryIcon("nature")->texture()->width(), 24);

    for (const char* missing : {"Wild animals/3", "Animals/1", "../../saves", "Wild animals", "Wild animals/"})
        EXPECT_THROW(s->getTaskPictureSprite(missing), FileNotExistEsception) << missing;
    EXPECT_THROW(s->getFlagSprite("german"), FileNotExistEsception);
    EXPECT_THROW(s->getSubCategoryIcon("../nature"), FileNotExistEsception);
}

// A cached file that cannot be decoded (a power cut, a damaged disk) shows as a reading error once and
// is removed, so that the next preparation fetches it again.
TEST_F(RemoteStorageTest, ADamagedCachedPictureIsRemovedAndFetchedAgain) {
    auto s = storage(server.url("/"));
    const GameResourceMeta entry(ResourceType::task_picture, "Animals", "3");
    ASSERT_EQ(prepare(*s, {entry}), true);
    const std::string path = cached("Pictures/Animals/3.png");
    std::vector<uint8_t> damaged = bytes(path);
    for (const auto& damage : std::vector<std::vector<uint8_t>>{{}, {damaged.begin(), damaged.begin() + damaged.size() / 2}, {'<', 'h'}}) {
        ASSERT_TRUE(eng::files::writeBytes(path, damage));
        try {
            s->getTaskPictureSprite("Animals/3");
            ADD_FAILURE() << "a damaged picture of " << damage.size() << " bytes was decoded";
        } catch (const ReadingFileException& e) {
            EXPECT_STREQ(e.what(), "Reading File Error");
        }
        EXPECT_FALSE(eng::files::exists(path));
        EXPECT_TRUE(h.logged("it is removed, so that it is fetched again"));
        ASSERT_EQ(prepare(*s, {entry}), true);
        EXPECT_EQ(bytes(path), pack.served("pictures/Animals/3.png"));
        EXPECT_NE(s->getTaskPictureSprite("Animals/3"), nullptr);
    }
}

// A write that fails half-way (a full disk; a kill is the end-to-end test's) leaves nothing that
// counts as cached, and the picture is fetched again next time.
TEST_F(RemoteStorageTest, AWriteFailingHalfWayLeavesNothingCached) {
    auto s = storage(server.url("/"));
    const GameResourceMeta entry(ResourceType::task_picture, "Animals", "6");
    eng::files::testing::failNextWriteAfter(10);
    EXPECT_EQ(prepare(*s, {entry}), false);
    ASSERT_TRUE(settle(h));
    EXPECT_TRUE(h.logged("could not be cached"));
    EXPECT_TRUE(filesBelow(h.dataDir() + "/Resources").empty());
    EXPECT_EQ(prepare(*s, {entry}), true);
    EXPECT_EQ(bytes(cached("Pictures/Animals/6.png")), pack.served("pictures/Animals/6.png"));
}

}  // namespace
