// Broken preconditions of the scene graph: each is logged with the object's path and the operation
// is skipped. (Built with ENG_CHECKS_ABORT they abort instead; that build skips the tests that break
// them.)
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"

using namespace eng;

namespace {

// A component whose callbacks are filled in by the test, so a test can break a rule from inside a
// start or update that is really running, with the world's own bookkeeping around it.
class Hook : public Component {
    ENG_COMPONENT(ContractHook)
public:
    std::function<void(Hook&)> onStart, onUpdate;

protected:
    void start() override {
        // Calling an empty std::function throws std::bad_function_call, so a hook the test left
        // unset has to be tested first.
        if (onStart) onStart(*this);
    }
    void update() override {
        if (onUpdate) onUpdate(*this);
    }
};

#ifdef ENG_CHECKS_ABORT
// GTEST_SKIP returns from the function it stands in, so this belongs at the top of the test body,
// before anything that would abort.
#define SKIP_WHERE_CONTRACTS_ABORT() GTEST_SKIP() << "broken contracts abort in this build"
#else
// An expression that does nothing, so the use followed by a semicolon is a valid statement in both
// builds.
#define SKIP_WHERE_CONTRACTS_ABORT() (void)0
#endif

// World, time and log settings are global. The fixture sets them before each test and puts the log
// back to normal afterwards, so that one test's errors are not counted in the next.
struct Contracts : ::testing::Test {
    void SetUp() override {
        World::get().reset();
        Time::reset();
        log::setQuiet(true);
        log::setCapture(true);
        // Drops entries left from before, because expectReported counts exactly one error since
        // the last take.
        log::takeCaptured();
    }
    void TearDown() override {
        World::get().reset();
        log::setCapture(false);
        log::setQuiet(false);
    }
    // One step of a sixtieth of a second with no phase callbacks and no drawing, enough to run
    // starts, updates and deferred destroys.
    static void frame() { runFrame(1.f / 60.f, {}, false); }
    // The one error logged since the last call, which must name `path` and say `what`.
    static void expectReported(const std::string& path, const std::string& what) {
        // Taking empties the log, so successive calls each see only what was logged between them.
        auto entries = log::takeCaptured();
        // ASSERT leaves this helper only, not the calling test. It keeps entries[0] from being
        // read when nothing was logged.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, LogLevel::Error);
        const std::string& m = entries[0].message;
        EXPECT_NE(m.find("Broken precondition at '" + path + "'"), std::string::npos) << m;
        EXPECT_NE(m.find(what), std::string::npos) << m;
    }
};

}  // namespace

// Destroying at once what a running callback goes on using: the object itself, an object above it,
// the component itself. Each is refused; a deferred destroy of the same thing goes through.
TEST_F(Contracts, DestroyImmediateDuringTheObjectsOwnCallbacksIsRefused) {
    SKIP_WHERE_CONTRACTS_ABORT();
    struct Case {
        const char* name;
        std::function<void(Hook&)> breakIt;
        std::function<void(Hook&)> deferred;
        const char* reportedPath;
    } cases[] = {
        {"its own object", [](Hook& h) { World::get().destroyImmediate(h.object()); },
         [](Hook& h) { World::get().destroy(h.object()); }, "Scene/Box"},
        {"an object above it", [](Hook& h) { World::get().destroyImmediate(h.object()->parent()); },
         [](Hook& h) { World::get().destroy(h.object()->parent()); }, "Scene"},
        {"the component itself", [](Hook& h) { World::get().destroyImmediate(&h); },
         [](Hook& h) { World::get().destroy(&h); }, "Scene/Box (ContractHook)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        World::get().reset();
        SceneObject* box = World::get().create("Scene")->addChild("Box");
        Hook* hook = box->addComponent<Hook>();
        // A weak view of the component: it turns false at destruction, so it can be asked after
        // the raw pointer has gone stale.
        Ref<Component> alive(hook);
        bool deferred = false;
        // Captures the loop's locals by reference. The deferred destroy in the second frame ends
        // the hook before those locals leave scope.
        hook->onUpdate = [&](Hook& h) {
            if (!deferred) c.breakIt(h);
            else c.deferred(h);
            // Holds in both modes: the refused call destroys nothing, and the deferred one waits
            // until the updates are over.
            EXPECT_TRUE(alive);
        };
        frame();
        expectReported(c.reportedPath, "destroyImmediate");
        EXPECT_TRUE(alive);
        // The same hook now takes the deferred path, so the second frame shows that the earlier
        // refusal left the object in a state that can still be destroyed.
        deferred = true;
        frame();
        EXPECT_FALSE(alive);
        EXPECT_TRUE(log::takeCaptured().empty());
    }
}

// Between passes the same calls go through.
TEST_F(Contracts, DestroyImmediateOutsideCallbacksGoesThrough) {
    SceneObject* box = World::get().create("Scene")->addChild("Box");
    Ref<Component> hook(box->addComponent<Hook>());
    frame();
    // The component goes first and the object stays usable: a Ref to the box is made afterwards
    // and the box is then destroyed by itself.
    World::get().destroyImmediate(hook.get());
    EXPECT_FALSE(hook);
    Ref<SceneObject> r(box);
    World::get().destroyImmediate(box);
    EXPECT_FALSE(r);
    EXPECT_TRUE(log::takeCaptured().empty());
}

TEST_F(Contracts, TheTreeKeepsItsShapeWhileAPassWalksIt) {
    SKIP_WHERE_CONTRACTS_ABORT();
    SceneObject* root = World::get().create("Scene");
    SceneObject* a = root->addChild("A");
    SceneObject* b = root->addChild("B");
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* reportedPath;
    } cases[] = {
        {"add a child", [&] { EXPECT_EQ(a->addChild("C"), nullptr); }, "Scene/A"},
        {"reorder", [&] { b->setAsFirstSibling(); }, "Scene/B"},
        {"move", [&] { b->setParent(a); }, "Scene/B"},
        {"detach", [&] { EXPECT_EQ(b->detach(), nullptr); }, "Scene/B"},
        {"destroy at once", [&] { World::get().destroyImmediate(a); }, "Scene/A"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The walk counts as running while this guard lives. The inner block ends it before
            // the checks, so only the change itself happens during a walk.
            SceneObject::TreeWalk walk;
            c.change();
        }
        expectReported(c.reportedPath, "while a pass walks");
        // The five cases share one tree, so each must leave it as it was: A then B under the root,
        // and nothing under A. ASSERT protects the child(1) below.
        ASSERT_EQ(root->childCount(), 2u);
        EXPECT_EQ(root->child(0), a);
        EXPECT_EQ(root->child(1), b);
        EXPECT_EQ(a->childCount(), 0u);
    }
    // The reorder refused above goes through once no walk is alive, which shows that the guard
    // released its hold.
    b->setAsFirstSibling();
    EXPECT_EQ(root->child(0), b);
    EXPECT_TRUE(log::takeCaptured().empty());
}

// A start that enables the next component, ten deep: eight rounds run in the frame, the component
// left over is reported and starts in the next frame with the last one.
TEST_F(Contracts, StartsBeyondTheRoundLimitAreReportedAndRunNextFrame) {
    SKIP_WHERE_CONTRACTS_ABORT();
    // Two more than the limit: one link to be left over when the rounds run out, and one behind it
    // that nothing has enabled yet.
    constexpr int kChain = World::kStartRounds + 2;
    SceneObject* chain = World::get().create("Chain");
    std::vector<Hook*> hooks;
    for (int i = 0; i < kChain; ++i) {
        Hook* h = chain->addChild("Link" + std::to_string(i))->addComponent<Hook>();
        // Only Link0 is ready at first. Each later link waits for its predecessor's start, so each
        // one costs a further round.
        if (i > 0) h->setEnabled(false);
        hooks.push_back(h);
    }
    // The last link gets no onStart, having no successor. The pointer is copied into the capture,
    // so growth of the vector or the end of the loop does not matter to it.
    for (int i = 0; i + 1 < kChain; ++i) hooks[i]->onStart = [next = hooks[i + 1]](Hook&) { next->setEnabled(true); };
    World::get().runStarts();
    // With eight rounds Link0 to Link7 have started. Link7 enabled Link8, which is the one
    // reported, and Link9 is still disabled.
    for (int i = 0; i < kChain; ++i) EXPECT_EQ(hooks[i]->started(), i < World::kStartRounds) << i;
    expectReported("Chain/Link" + std::to_string(World::kStartRounds) + " (ContractHook)", "rounds deep");
    World::get().runStarts();
    for (Hook* h : hooks) EXPECT_TRUE(h->started());
    EXPECT_TRUE(log::takeCaptured().empty());
}

TEST_F(Contracts, HierarchyLoopsAndDoubleRegistrationsAreRefused) {
    SKIP_WHERE_CONTRACTS_ABORT();
    SceneObject* root = World::get().create("Scene");
    SceneObject* child = root->addChild("Child");
    // An object counts as its own descendant here, so the shortest possible loop is refused like
    // the longer one below.
    child->setParent(child);
    expectReported("Scene/Child", "own descendant");
    root->setParent(child);
    expectReported("Scene", "own descendant");
    EXPECT_EQ(child->parent(), root);

    // A factory that yields null: had it replaced the registered one, the create call at the end
    // would return null.
    auto other = [] { return std::unique_ptr<Component>(); };
    EXPECT_FALSE(registry::add("Image", other));
    auto entries = log::takeCaptured();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].message.find("component type 'Image' registered twice"), std::string::npos);
    EXPECT_NE(registry::create("Image"), nullptr);  // the first registration stays
}
