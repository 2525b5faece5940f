// The packed storage, the runner that keeps a task's last value, and the blank sprite.
#include "game/storage/SelfStorage.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "game/save/SaveErrors.h"
#include "game/storage/CoroutineWithData.h"
#include "game/common/Common.h"
#include "tests/game/data/StartupAssets.h"
#include "tests/support/Harness.h"

namespace {

// A component to own tasks in these tests.
class StorageTaskOwner : public eng::Component {
    ENG_COMPONENT(StorageTaskOwner)
};

// Fixture for the packed storage and for CoroutineWithData. Tasks need a component to run on, so
// an object with a StorageTaskOwner is made in the world, and tests move time on only by stepping
// the harness.
class PackedStorage : public ::testing::Test {
protected:
    PackedStorage() : h({.assets = assets.path()}) {
        owner = eng::World::get().create("Owner")->addComponent<StorageTaskOwner>();
    }
    // Must stay declared above the harness. Members are built in declaration order and h takes its
    // asset path from this one; they are destroyed in reverse, so this object also outlives the
    // harness.
    startup_test::StartupAssets assets;
    test::Harness h;
    StorageTaskOwner* owner = nullptr;
};

// Packed pictures need no download, yet the task still takes one frame, the same for an empty list
// as for a full one. The result is given twice, as the task's last value and through the callback.
TEST_F(PackedStorage, PreparingPicturesFinishesAfterOneFrameWithTrue) {
    struct Case {
        const char* name;
        std::vector<GameResourceMeta> list;
        bool withCallback;
    };
    const Case cases[] = {
        {"empty list", {}, true},
        {"full list", {{ResourceType::task_picture, "Animals", "1"}, {ResourceType::flag_icon, "english"}}, true},
        {"no callback", {{ResourceType::category_icon, "Fruit", "icon"}}, false},
    };
    for (const Case& c : cases) {
        SelfStorage storage;
        int calls = 0;
        bool value = false;
        std::function<void(bool)> cb;
        // In the third case cb stays an empty std::function. Calling an empty one throws
        // std::bad_function_call, so the storage has to check it before the call.
        if (c.withCallback) cb = [&](bool ok) { ++calls, value = ok; };
        eng::TaskHandle t = owner->startTask(storage.prepareGameResources(c.list, cb));
        // Starting the task must not finish it. The single step that follows does, so a caller can
        // rely on at least one frame passing.
        EXPECT_FALSE(t.done()) << c.name;
        h.step(1);
        EXPECT_TRUE(t.done()) << c.name;
        ASSERT_NE(t.last<bool>(), nullptr) << c.name;
        EXPECT_TRUE(*t.last<bool>()) << c.name;
        EXPECT_EQ(calls, c.withCallback ? 1 : 0) << c.name;
        if (c.withCallback) {
            EXPECT_TRUE(value) << c.name;
        }
    }
}

TEST_F(PackedStorage, ReadsTheContentFileOfThePreferredLanguage) {
    EXPECT_EQ(SelfStorage().contentFileName(), "english.json");
    eng::Prefs::setString("language", "german");
    SelfStorage german;
    EXPECT_EQ(german.contentFileName(), "german.json");
    // Written after the storage was built, so getting this text back shows that the file is read
    // when the content is prepared, not at construction.
    assets.writeContent("german", "{\"gameItems\": []}");

    std::string text = "<none>";
    eng::TaskHandle t = owner->startTask(german.prepareLocalizedData([&](std::string s) { text = std::move(s); }));
    // At most 20 frames, so a task that never ends fails the check below instead of hanging the
    // test.
    for (int i = 0; i < 20 && !t.done(); ++i) h.step(1);
    EXPECT_TRUE(t.done());
    EXPECT_EQ(text, "{\"gameItems\": []}");
}

TEST_F(PackedStorage, MissingOrUnsafeContentFileGivesEmptyText) {
    for (const char* language : {"latin", "../Resources/LoadingSettings", ""}) {
        eng::Prefs::setString("language", language);
        SelfStorage storage;
        std::string text = "<none>";
        eng::TaskHandle t = owner->startTask(storage.prepareLocalizedData([&](std::string s) { text = std::move(s); }));
        for (int i = 0; i < 20 && !t.done(); ++i) h.step(1);
        EXPECT_TRUE(t.done()) << language;
        EXPECT_EQ(text, "") << language;
    }
    EXPECT_TRUE(h.logged("refused"));
}

TEST_F(PackedStorage, PicturesComeFromThePackedResourcesOrFailWithAGeneralError) {
    // The key "Animals/1" stands for Resources/Animals/1.png. The coin is copied there to have a
    // real picture of known size, 128 by 128, which the sprite's rect must cover whole.
    assets.write("Resources/Animals/1.png", *eng::files::readText(test::bundledAssets() + "/Resources/UI/coin.png"));
    SelfStorage storage;
    auto sprite = storage.getTaskPictureSprite("Animals/1");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), (eng::Rect{0, 0, 128, 128}));
    EXPECT_EQ(sprite->pivot(), (eng::Vec2{0.5f, 0.5f}));
    // Written out instead of EXPECT_THROW because two things are checked: the error is not the one
    // the remote storage raises for an uncached picture, and its message names the picture asked
    // for.
    try {
        storage.getTaskPictureSprite("Animals/99");
        ADD_FAILURE() << "no error for a missing picture";
    } catch (const FileNotExistEsception&) {
        ADD_FAILURE() << "a missing packed picture is a general error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Animals/99"), std::string::npos);
    }
    EXPECT_THROW(storage.getFlagSprite("../english"), std::runtime_error);
    EXPECT_THROW(storage.getSubCategoryIcon("group_none"), std::runtime_error);
}

// Bare overrides nothing, so each call reaches the default in Storage. The errors must come from
// the call itself, since no task is started or stepped here. The loading steps are the exception:
// their default is an empty list.
TEST_F(PackedStorage, TheBaseStorageRaisesNotImplemented) {
    struct Bare : Storage {};
    Bare s;
    EXPECT_THROW(s.getTaskPictureSprite("a/1"), NotImplementedException);
    EXPECT_THROW(s.prepareLocalizedData({}), NotImplementedException);
    EXPECT_THROW(s.prepareGameResources({}, {}), NotImplementedException);
    EXPECT_TRUE(s.GetLoadingSteps().empty());
}

// "a", then a web request, then "b": the runner ends with "b" and only after the request.
eng::Task producer(std::shared_ptr<eng::HttpRequest> request) {
    co_yield std::string("a");
    // The request is a by-value shared_ptr parameter, so the coroutine frame holds its own
    // reference and the request stays alive while the task is suspended here.
    co_await eng::waitDone(request);
    co_yield std::string("b");
}

TEST_F(PackedStorage, CoroutineWithDataKeepsTheLastValueAndWaitsForWhatTheTargetWaitsFor) {
    auto request = eng::HttpClient::instance().get(eng::files::streamingAssetUrl("english.json"));
    CoroutineWithData cd(owner, producer(request));
    // No frame has run yet: constructing the runner already takes the producer to its first yield,
    // so "a" can be read at once.
    ASSERT_NE(cd.resultAs<std::string>(), nullptr);
    EXPECT_EQ(*cd.resultAs<std::string>(), "a");
    EXPECT_FALSE(cd.coroutine().done());
    int frames = 0;
    while (!cd.coroutine().done() && frames < 60) {
        h.step(1);
        ++frames;
        // "a" is only certain while the request is still running. Once it is done, the producer
        // may already have yielded "b" before the runner itself counts as done.
        if (!cd.coroutine().done() && !request->isDone()) {
            EXPECT_EQ(*cd.resultAs<std::string>(), "a");
        }
    }
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(cd.coroutine().done());
    EXPECT_EQ(*cd.resultAs<std::string>(), "b");
}

// Deactivating the owner's object stops the runner while the producer still waits for its request.
// done() is then true although "b" was never reached, so it means ended, not completed, and the
// last value stays readable.
TEST_F(PackedStorage, CoroutineWithDataStopsWithItsOwner) {
    auto request = eng::HttpClient::instance().get(eng::files::streamingAssetUrl("english.json"));
    CoroutineWithData cd(owner, producer(request));
    owner->object()->setActive(false);
    h.step(1);
    EXPECT_TRUE(cd.coroutine().done());
    EXPECT_EQ(*cd.resultAs<std::string>(), "a");
}

TEST(BlankSprite, IsOneTransparentPixelWithItsPivotAtTheCentre) {
    auto s = Common::CreateSprite();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->texture(), nullptr);
    EXPECT_EQ(s->texture()->width(), 1);
    EXPECT_EQ(s->texture()->height(), 1);
    EXPECT_EQ(s->rect(), (eng::Rect{0, 0, 1, 1}));
    EXPECT_EQ(s->pivot(), (eng::Vec2{0.5f, 0.5f}));

    // A given texture is used as it is, not copied, and the rect spans all of it, here 40 by 20.
    auto tex = eng::Texture::create(40, 20);
    auto whole = Common::CreateSprite(tex);
    EXPECT_EQ(whole->texture(), tex);
    EXPECT_EQ(whole->rect(), (eng::Rect{0, 0, 40, 20}));
}

// The kind is written as its number, 0 for a task picture and 3 for a flag. With two arguments the
// second is the name, and the absent parent becomes a JSON null rather than an empty string.
TEST(PictureRecord, TextFormNamesKindParentAndName) {
    EXPECT_EQ(GameResourceMeta(ResourceType::task_picture, "Animals", "7_2").ToString(),
              R"({"type":0,"parent":"Animals","name":"7_2"})");
    EXPECT_EQ(GameResourceMeta(ResourceType::flag_icon, "german").ToString(), R"({"type":3,"parent":null,"name":"german"})");
}

}  // namespace

ENG_REGISTER_COMPONENT(StorageTaskOwner);
