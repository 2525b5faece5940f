/*
 * Drives the scene world frame by frame and compares what happened with what should have. Probe
 * components write their callbacks to one shared list, and tests change the tree, run frames and
 * read that list. Further tests build trees from JSON templates, copy them, load scenes and run
 * coroutine tasks that belong to a component. World, time, scene builder and quit state are
 * global: the fixture resets the world and time, and tests that install a builder or capture the
 * log undo that themselves.
 */
#include <gtest/gtest.h>

#include "engine/core/StaticState.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"

using namespace eng;

namespace {
// Shared by all probes, so the order of calls across objects can be compared. Tests clear it
// before the part they check.
std::vector<std::string> gCalls;

// Writes label and callback name at each step of its life. The label is read at the time of the
// call, so a probe renamed after awake logs under both names.
class Probe : public Component {
    ENG_COMPONENT(Probe)
public:
    std::string label = "p";
    Ref<SceneObject> target;
    void reflect(FieldVisitor& f) override {
        // The base class has fields of its own to visit, so it is called before the ones added
        // here.
        Component::reflect(f);
        f.field("label", label);
        f.field("target", target);
    }

protected:
    void awake() override { gCalls.push_back(label + ":awake"); }
    void onEnable() override { gCalls.push_back(label + ":enable"); }
    void start() override { gCalls.push_back(label + ":start"); }
    void update() override { gCalls.push_back(label + ":update"); }
    void onDisable() override { gCalls.push_back(label + ":disable"); }
    void onDestroy() override { gCalls.push_back(label + ":destroy"); }
};
// Registration under its name is what lets the JSON templates below say "type":"Probe".
ENG_REGISTER_COMPONENT(Probe);

// Holds lists of references, to components and to objects, so that resolving and copying can be
// tested for lists as well as for the single target of Probe.
class ListProbe : public Component {
    ENG_COMPONENT(ListProbe)
public:
    std::vector<CompRef<Probe>> items;
    std::vector<Ref<SceneObject>> objects;
    void reflect(FieldVisitor& f) override {
        Component::reflect(f);
        f.field("items", items);
        f.field("objects", objects);
    }
};
ENG_REGISTER_COMPONENT(ListProbe);

// The engine's frame without the modules above core.
void frame() { runFrame(1.f / 60.f, {}, false); }

struct SceneFixture : ::testing::Test {
    // Static state starts and ends at its start values, even when an assertion ends a test early.
    eng::StaticStateGuard statics_;

    void SetUp() override {
        World::get().reset();
        Time::reset();
        gCalls.clear();
    }
    // Destroys the test's objects while gCalls and the probes' other surroundings still exist. The
    // member guard above is destroyed after this has run.
    void TearDown() override { World::get().reset(); }
};
}  // namespace

using SceneGraph = SceneFixture;

TEST_F(SceneGraph, LifecycleOrderAndInactiveAuthoring) {
    auto* a = World::get().create("A");
    auto* p = a->addComponent<Probe>();
    p->label = "a";  // set after awake; the calls below use it
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p:awake", "p:enable"}));
    gCalls.clear();
    // Start waits for the first frame and runs just before the first update. The second frame adds
    // an update only.
    frame();
    frame();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:start", "a:update", "a:update"}));

    // An object authored inactive is created only at its first activation.
    gCalls.clear();
    auto tree = buildTree(nlohmann::json::parse(R"({"name":"B","active":false,"components":[{"type":"Probe","label":"b"}]})"), "test");
    // The world takes ownership of the tree, and the returned pointer is how the test goes on
    // reaching it.
    SceneObject* b = World::get().root().adopt(std::move(tree));
    EXPECT_TRUE(gCalls.empty());
    b->setActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b:awake", "b:enable"}));
    gCalls.clear();
    b->setActive(false);
    // Deactivation disables but does not destroy, so no destroy call follows.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b:disable"}));
}

// The phases of one frame, as every caller of runFrame gets them; drawing only when asked.
TEST_F(SceneGraph, OneFrameRunsItsPhasesInOrder) {
    for (bool draw : {true, false}) {
        SCOPED_TRACE(draw ? "drawn" : "not drawn");
        World::get().reset();
        auto* o = World::get().create("O");
        auto* p = o->addComponent<Probe>();
        // The coroutine captures nothing and writes to the global list, so its frame does not
        // depend on the lambda object staying alive.
        auto body = []() -> Task {
            co_await NextFrame{};
            gCalls.push_back("task");
            co_await EndOfFrame{};
            gCalls.push_back("end-of-frame task");
        };
        p->startTask(body());
        // Drops the awake and enable calls logged when the probe was added. The task has already
        // run up to its first wait by now.
        gCalls.clear();
        // The frame counter keeps rising over both rounds of the loop, so the phases log the
        // difference: platform sees 0 and input 1, which places the advance of time between them.
        const long long before = Time::frameCount;
        FramePhases phases;
        phases.platform = [&] { gCalls.push_back("platform@" + std::to_string(Time::frameCount - before)); };
        phases.input = [&] { gCalls.push_back("input@" + std::to_string(Time::frameCount - before)); };
        phases.layout = [] { gCalls.push_back("layout"); };
        phases.render = [o] {
            gCalls.push_back("render");
            World::get().destroy(o);
        };
        // Without drawing the render callback never runs, so the destroy is asked for in advance.
        // Either way the object lives through the whole frame and goes at its end.
        if (!draw) World::get().destroy(o);
        runFrame(1.f / 60.f, phases, draw);
        std::vector<std::string> want = {"platform@0", "input@1", "p:start", "p:update", "task", "layout"};
        if (draw) want.push_back("render");
        // Layout comes a second time, after the deferred destroys, so the tree is laid out without
        // the object that has just gone.
        for (const char* c : {"end-of-frame task", "p:disable", "p:destroy", "layout"}) want.push_back(c);
        EXPECT_EQ(gCalls, want);
    }
}

TEST_F(SceneGraph, UpdatesFollowTheTreeAsItChangesBetweenFrames) {
    // The world keeps its list of components to update from frame to frame; every change of the
    // tree must still show in the next frame's updates, in hierarchy order.
    auto* a = World::get().create("A");
    auto* b = a->addChild("B");
    auto* c = a->addChild("C");
    auto probe = [](SceneObject* o, const char* label) {
        auto* p = o->addComponent<Probe>();
        p->label = label;
        return p;
    };
    probe(a, "a");
    Probe* pb = probe(b, "b");
    probe(c, "c");
    frame();
    // Runs one frame and returns the labels of the updates alone, so starts, enables and destroys
    // in that frame do not disturb the comparison.
    auto updatesOfOneFrame = [] {
        gCalls.clear();
        frame();
        std::vector<std::string> updates;
        for (auto& call : gCalls)
            if (call.find(":update") != std::string::npos) updates.push_back(call.substr(0, call.find(':')));
        return updates;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "b", "c"}));
    // Only the order of siblings changes, with no component added or removed. A kept list that
    // watched only for additions would miss it.
    c->setSiblingIndex(0);
    EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "c", "b"}));
    pb->setEnabled(false);
    EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "c"}));
    pb->setEnabled(true);
    probe(a, "a2");  // starts in the next frame and updates in it, after the first of its object
    EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "a2", "c", "b"}));
    c->setActive(false);
    // A null parent moves b to the top level, so it no longer depends on a and outlives the
    // destroy of a below.
    b->setParent(nullptr);
    EXPECT_EQ(updatesOfOneFrame(), (Names{"a", "a2", "b"}));
    World::get().destroy(a);
    // The destroy waits for the end of the frame, so a and a2 still update in this one. Only the
    // next frame shows the list without them.
    frame();
    EXPECT_EQ(updatesOfOneFrame(), (Names{"b"}));
}

TEST_F(SceneGraph, DestroyIsDeferredAndRefsReadEmpty) {
    auto* a = World::get().create("A");
    a->addComponent<Probe>();
    auto* child = a->addChild("C");
    // Both refs must empty although only the parent is destroyed: the child goes with it.
    Ref<SceneObject> ra(a), rc(child);
    World::get().destroy(a);
    EXPECT_TRUE(ra);  // still there until the end of the frame
    frame();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(ra.wasDestroyed());
    EXPECT_EQ(gCalls.back(), "p:destroy");

    auto* d = World::get().create("D");
    Ref<SceneObject> rd(d);
    // Half a second is 30 frames at a sixtieth each. After 20 frames (0.33 s) the object must
    // still be there, and after 40 (0.67 s) it must be gone.
    World::get().destroy(d, 0.5f);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(rd);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FALSE(rd);
}

TEST_F(SceneGraph, PathsWithRepeatedNamesAndTags) {
    auto* root = World::get().create("Canvas");
    root->addChild("Cell");
    auto* second = root->addChild("Cell");
    second->addChild("Text")->tag = "label";
    // Among siblings of the same name the first has no suffix and the second is #1, so a plain
    // name finds the first one.
    EXPECT_EQ(second->path(), "Canvas/Cell#1");
    EXPECT_EQ(World::get().findPath("Canvas/Cell#1/Text"), second->child(0));
    EXPECT_EQ(World::get().findPath("Canvas/Cell"), root->child(0));
    EXPECT_EQ(World::get().findWithTag("label"), second->child(0));
    second->setActive(false);
    EXPECT_EQ(World::get().findWithTag("label"), nullptr);
    // With true the search passes over inactive objects. The child's own flag was not touched, so
    // an inactive parent is enough to hide it.
    EXPECT_EQ(World::get().findPath("Canvas/Cell#1/Text", true), nullptr);
    EXPECT_NE(World::get().findPath("Canvas/Cell#1/Text", false), nullptr);
}

TEST_F(SceneGraph, InstantiateRemapsReferencesInsideTheCopy) {
    auto outside = World::get().create("Outside");
    auto tree = buildTree(nlohmann::json::parse(R"({"name":"T","active":false,"children":[
        {"name":"Btn","components":[{"type":"Probe","label":"x","target":"Label"}]},
        {"name":"Label"}]})"), "test");
    SceneObject* original = World::get().root().adopt(std::move(tree));
    original->find("Btn")->getComponent<Probe>()->label = "edited";  // templates are edited before instancing
    SceneObject* copy = instantiate(*original, outside);
    copy->setActive(true);
    auto* probe = copy->find("Btn")->getComponent<Probe>();
    EXPECT_EQ(probe->label, "edited");
    // The target was authored as the path "Label" and resolved inside the original. In the copy it
    // must be the copy's own Label, or clicking one instance would act on another.
    EXPECT_EQ(probe->target.get(), copy->find("Label"));

    // A reference leaving the template keeps pointing at the same object.
    original->find("Btn")->getComponent<Probe>()->target.reset(outside);
    // A null parent is allowed. The reference to Outside has no counterpart in the template, so
    // there is nothing to remap it to.
    SceneObject* copy2 = instantiate(*original, nullptr);
    EXPECT_EQ(copy2->find("Btn")->getComponent<Probe>()->target.get(), outside);
}

TEST_F(SceneGraph, ListsOfReferencesResolveInTemplatesAndCopies) {
    auto tree = buildTree(nlohmann::json::parse(R"({"name":"T","active":false,
        "components":[{"type":"ListProbe","items":["A","B"],"objects":["B","."]}],
        "children":[{"name":"A","components":[{"type":"Probe","label":"a"}]},
                    {"name":"B","components":[{"type":"Probe","label":"b"}]}]})"), "test");
    // Compares against the root it is given, so for the copy it fails if an entry still points
    // into the original. In the JSON "." stands for the root itself.
    auto check = [](SceneObject* root) {
        auto* l = root->getComponent<ListProbe>();
        // ASSERT returns from this lambda only, which is enough to avoid indexing a short list.
        ASSERT_EQ(l->items.size(), 2u);
        ASSERT_NE(l->items[0].get(), nullptr);
        EXPECT_EQ(l->items[0]->label, "a");
        EXPECT_EQ(l->items[1]->object(), root->find("B"));
        ASSERT_EQ(l->objects.size(), 2u);
        EXPECT_EQ(l->objects[0].get(), root->find("B"));
        EXPECT_EQ(l->objects[1].get(), root);
    };
    SceneObject* original = World::get().root().adopt(std::move(tree));
    check(original);
    check(instantiate(*original, nullptr));
}

// A scene that cannot be built must not leave an empty world behind: the start scene follows, and
// without one the application quits with an error code.
TEST_F(SceneGraph, ASceneThatCannotBeBuiltFallsBackToTheStartSceneOrQuits) {
    log::setQuiet(true);
    log::setCapture(true);
    std::vector<int> asked;
    bool startSceneBuilds = true;
    // Logs which scenes are asked for and builds the start scene alone, as long as the flag allows
    // it. A false return means that the scene could not be built.
    scenes::setBuilder([&](int index) {
        asked.push_back(index);
        if (index != scenes::kStartScene || !startSceneBuilds) return false;
        World::get().create("Start");
        return true;
    });
    Platform::resetQuit();
    scenes::load(1);
    // Loading is deferred, so this is where the builder first runs. The fallback is queued and
    // built in the following frame, which is why the order of asked is checked after frame().
    World::get().runDeferred();
    EXPECT_TRUE(log::captured("Scene 1 could not be built; the start scene is loaded instead"));
    frame();
    EXPECT_EQ(asked, (std::vector<int>{1, scenes::kStartScene}));
    EXPECT_NE(World::get().findPath("Start"), nullptr);
    EXPECT_FALSE(Platform::quitRequested());

    // The builder reads the flag by reference, so the start scene now fails too. With nothing left
    // to fall back to, a quit with code 1 follows.
    startSceneBuilds = false;
    scenes::load(scenes::kStartScene);
    World::get().runDeferred();
    EXPECT_TRUE(Platform::quitRequested());
    EXPECT_EQ(Platform::exitCode(), 1);
    EXPECT_TRUE(log::captured("The start scene (scene 0) could not be built"));
    Platform::resetQuit();
    // The builder refers to locals of this test, so it must be removed before they are gone.
    scenes::setBuilder({});
    log::setCapture(false);
    log::setQuiet(false);
}

TEST_F(SceneGraph, MalformedTemplateNamesTheField) {
    // Each pair is a template and the path that its error must name, with array positions counted
    // from 0. The value 4294967296 is 2 to the power of 32, which a 32-bit conversion would
    // quietly turn into 0, and 1e39 lies above the largest float, about 3.4e38.
    const char* cases[][2] = {
        {R"({"components":[{"type":"Nope"}]})", "components[0].type"},
        {R"({"children":[{"rect":{"pos":[1]}}]})", "children[0].rect.pos"},
        {R"({"components":[{"type":"Probe","label":3}]})", "components[0].label"},
        {R"({"name":5})", "name"},
        // Numbers no field can hold are refused, not converted out of range.
        {R"({"layer":1e10})", "layer"},
        {R"({"rect":{"size":[1e39, 10]}})", "rect.size"},
        {R"({"rect":{"rotation":-1e300}})", "rect.rotation"},
        {R"({"components":[{"type":"Text","fontSize":1e30}]})", "components[0].fontSize"},
        {R"({"components":[{"type":"Text","fontSize":4294967296}]})", "components[0].fontSize"},
        {R"({"components":[{"type":"Text","lineSpacing":1e300}]})", "components[0].lineSpacing"},
        {R"({"components":[{"type":"Image","color":[1, 1e40, 1, 1]}]})", "components[0].color"},
    };
    for (auto& c : cases) {
        try {
            buildTree(nlohmann::json::parse(c[0]), "~PREFABS/X.json");
            // Reached only if no error was thrown. It marks the failure without leaving the loop,
            // so the other cases still run.
            ADD_FAILURE() << c[0];
        } catch (const TemplateError& e) {
            std::string msg = e.what();
            // The source name passed to buildTree must be in the message too, or an author could
            // not tell which template is wrong.
            EXPECT_NE(msg.find("~PREFABS/X.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c[1]), std::string::npos) << msg;
        }
    }
}

namespace {
// Counts before it yields, so the first step is done as soon as the task starts. The counter is
// written through a pointer and must outlive the task.
Task counting(int* counter, int n) {
    for (int i = 0; i < n; ++i) {
        ++*counter;
        co_yield i;
    }
}
// Goes through a timed wait, a child task and a wait for the end of the frame, leaving a mark
// after each.
Task waiter(std::vector<std::string>* out) {
    out->push_back("begin");
    co_await WaitSeconds(0.105);
    out->push_back("after-seconds");
    int c = 0;
    // The child yields three times and each yield costs a frame. The parent goes on once the child
    // has ended, so c is 3 by then.
    co_await counting(&c, 3);
    out->push_back("child-done:" + std::to_string(c));
    co_await EndOfFrame{};
    out->push_back("end-of-frame");
}
}  // namespace

using Tasks = SceneFixture;

TEST_F(Tasks, WaitsChildrenAndYieldedValues) {
    auto* o = World::get().create("O");
    auto* p = o->addComponent<Probe>();
    std::vector<std::string> seen;
    auto h = p->startTask(waiter(&seen), "waiter");
    EXPECT_EQ(seen, std::vector<std::string>{"begin"});
    // Six frames make 0.1 s, just short of 0.105, and the seventh makes about 0.117.
    for (int i = 0; i < 6; ++i) frame();  // 0.105 s: the 7th frame
    EXPECT_EQ(seen.size(), 1u);
    frame();
    EXPECT_EQ(seen.back(), "after-seconds");
    frame();  // the child counts on in frames 8 and 9...
    frame();
    EXPECT_EQ(seen.back(), "after-seconds");
    frame();  // ...and ends in frame 10, where the parent runs on up to the end of that frame
    EXPECT_EQ(seen, (std::vector<std::string>{"begin", "after-seconds", "child-done:3", "end-of-frame"}));
    EXPECT_EQ(seen.back(), "end-of-frame");
    EXPECT_TRUE(h.done());

    int n = 0;
    auto g = p->startTask(counting(&n, 5));
    // Starting the task yielded 0 and the two frames yield 1 and 2, so the last value is 2.
    frame();
    frame();
    ASSERT_NE(g.last<int>(), nullptr);
    EXPECT_EQ(*g.last<int>(), 2);
}

namespace {
// The part of the frame now running, set by phase callbacks and read by the nested tasks.
const char* gPhase = "";
// `depth` tasks deep; the innermost waits once. Every level notes when it runs on after its wait.
Task nested(int depth, bool innermostWaitsForEndOfFrame, std::vector<std::string>* ranOn) {
    if (depth > 0) co_await nested(depth - 1, innermostWaitsForEndOfFrame, ranOn);
    else if (innermostWaitsForEndOfFrame) co_await EndOfFrame{};
    else co_await NextFrame{};
    // Gives for example "1 tasks": the frame number followed by the phase in which this level went
    // on.
    ranOn->push_back(std::to_string(Time::frameCount) + gPhase);
}
Task forever() {
    for (;;) co_await NextFrame{};
}
// Hands out the child's shared state before awaiting it, because the task object is moved into the
// await and could not be asked afterwards.
Task awaitChild(std::shared_ptr<TaskState>* child, std::vector<std::string>* out) {
    Task c = forever();
    *child = c.state();
    co_await std::move(c);
    out->push_back("parent ran on");
}
// Switches its own object off from inside a running task, so the world has to stop a task that is
// still on the stack.
Task deactivateOwner(Ref<SceneObject> o) {
    co_await NextFrame{};
    o->setActive(false);
}
Task awaitDeactivation(Ref<SceneObject> o, std::vector<std::string>* out) {
    co_await deactivateOwner(o);
    out->push_back("parent ran on");
}
}  // namespace

// However deep the nesting, every waiting parent runs on in the frame and phase its child ends in.
TEST_F(Tasks, ParentsRunOnInTheFrameTheirChildEnds) {
    struct Case {
        int depth;
        bool endOfFrame;
        const char* ranOn;
    } cases[] = {
        {1, false, "1 tasks"},
        {2, false, "1 tasks"},
        {3, false, "1 tasks"},
        {3, true, "1 end of frame"},
    };
    // Platform runs before the tasks and layout between them and the end-of-frame tasks, so these
    // two callbacks are enough to tell the phases apart.
    FramePhases phases;
    phases.platform = [] { gPhase = " tasks"; };
    phases.layout = [] { gPhase = " end of frame"; };
    for (const auto& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + (c.endOfFrame ? ", end of frame" : ""));
        World::get().reset();
        // Puts the frame counter back to zero, so the single frame below is number 1 in each case.
        Time::reset();
        auto* p = World::get().create("O")->addComponent<Probe>();
        std::vector<std::string> ranOn;
        auto h = p->startTask(nested(c.depth, c.endOfFrame, &ranOn), "nested");
        runFrame(1.f / 60.f, phases, false);
        // Every level leaves one mark, the innermost included: depth 3 gives four equal entries. A
        // parent resumed a frame late would show 2.
        EXPECT_EQ(ranOn, std::vector<std::string>(c.depth + 1, c.ranOn));
        EXPECT_TRUE(h.done());
        EXPECT_EQ(tasks::runningCount(), 0u);
    }
}

// A child that goes away while awaited: stopped on its own, the parent runs on; ending its own
// object, it ends the parent with it.
TEST_F(Tasks, AChildStoppedOrEndingItsObjectWhileAwaited) {
    auto* o = World::get().create("O");
    auto* p = o->addComponent<Probe>();
    std::vector<std::string> out;
    std::shared_ptr<TaskState> child;
    auto h = p->startTask(awaitChild(&child, &out), "parent");
    frame();
    ASSERT_TRUE(child);
    TaskHandle(child).stop();
    // Stopping the child alone does not resume the parent on the spot; the parent is checked after
    // another frame.
    frame();
    EXPECT_EQ(out, std::vector<std::string>{"parent ran on"});
    EXPECT_TRUE(h.done());

    out.clear();
    auto h2 = p->startTask(awaitDeactivation(Ref<SceneObject>(o), &out), "parent");
    frame();
    EXPECT_FALSE(o->activeSelf());
    EXPECT_TRUE(out.empty());
    // The handle reports done although the parent never reached its last line: done covers stopped
    // tasks as well as finished ones.
    EXPECT_TRUE(h2.done());
    EXPECT_EQ(tasks::runningCount(), 0u);
}

TEST_F(Tasks, StoppingAParentStopsTheChildItAwaits) {
    auto* p = World::get().create("O")->addComponent<Probe>();
    std::vector<std::string> out;
    std::shared_ptr<TaskState> child;
    auto h = p->startTask(awaitChild(&child, &out), "parent");
    frame();
    h.stop();
    // Checked without another frame in between, so stopping the parent must reach the child at
    // once.
    EXPECT_TRUE(TaskHandle(child).done());
    EXPECT_EQ(tasks::runningCount(), 0u);
    frame();
    EXPECT_TRUE(out.empty());
}

// A wait written inline with a capturing lambda keeps its capture alive exactly as long as needed
// (some compilers destroy temporaries of a co_await expression twice; the build uses one that does not).
TEST_F(Tasks, InlineWaitLambdaCapturesAreDestroyedOnce) {
    auto* o = World::get().create("O");
    auto* p = o->addComponent<Probe>();
    auto flag = std::make_shared<int>(0);
    auto body = [](std::shared_ptr<int> f) -> Task {
        co_await WaitUntil([f] { return *f > 0; });
        *f = 2;
    };
    auto h = p->startTask(body(flag));
    EXPECT_EQ(flag.use_count(), 3);  // ours, the task's parameter, the waiting lambda's capture
    *flag = 1;
    // The condition is looked at again during the frame and is now true, so the task runs to its
    // end.
    frame();
    EXPECT_TRUE(h.done());
    EXPECT_EQ(*flag, 2);
    // Parameter and capture are both released although the handle h still exists. A capture
    // destroyed twice would upset this count.
    EXPECT_EQ(flag.use_count(), 1);
}

TEST_F(Tasks, StopWithTheirObject) {
    auto* o = World::get().create("O");
    auto* p = o->addComponent<Probe>();
    int n = 0;
    auto h = p->startTask(counting(&n, 100));
    frame();
    o->setActive(false);
    // Taken after deactivation, so any step the task still made in the next frame would show as a
    // difference.
    int at = n;
    frame();
    EXPECT_EQ(n, at);
    EXPECT_TRUE(h.done());
    o->setActive(true);
    // The first task does not come back with its object, so a new one is started to check the
    // other way out, destruction.
    auto h2 = p->startTask(counting(&n, 100));
    World::get().destroy(o);
    frame();
    frame();
    EXPECT_TRUE(h2.done());
}

TEST_F(Tasks, ExceptionIsLoggedWithTheTaskName) {
    log::setQuiet(true);
    log::setCapture(true);
    auto* o = World::get().create("O");
    auto* p = o->addComponent<Probe>();
    auto thrower = []() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    auto h = p->startTask(thrower(), "exploder");
    // The exception must not escape from the frame: it ends its task and turns into a log entry
    // with the name given to startTask.
    frame();
    EXPECT_TRUE(h.done());
    EXPECT_TRUE(log::captured("Task 'exploder' failed: boom"));
    log::setCapture(false);
    log::setQuiet(false);
}

TEST_F(SceneGraph, AsyncSceneLoadCompletesOnALaterFrame) {
    int built = 0;
    scenes::setBuilder([&](int index) {
        World::get().create("Scene" + std::to_string(index));
        ++built;
        return true;
    });
    auto* keep = World::get().create("Keeper");
    // Set on one of two objects, so the load shows both outcomes: Keeper stays and Old goes.
    keep->surviveSceneLoad = true;
    World::get().create("Old");
    bool done = false;
    Time::advance(1.f / 60.f);  // asked for during a frame...
    auto op = scenes::loadAsync(1, [&] { done = true; });
    // This ends the frame in which the load was asked for, which is too early for it to complete.
    World::get().runDeferred();
    EXPECT_FALSE(op->isDone);  // ...it completes at the end of a later one
    frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(done);
    EXPECT_EQ(scenes::activeIndex(), 1);
    EXPECT_NE(World::get().findPath("Keeper"), nullptr);
    EXPECT_EQ(World::get().findPath("Old"), nullptr);
    EXPECT_NE(World::get().findPath("Scene1"), nullptr);
    // The builder refers to the local counter, so it must not outlive this test.
    scenes::setBuilder({});
}
