// Events and their connections: the raise order and snapshot, and who may go first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"

using namespace eng;

namespace {

std::vector<std::string> gHeard;

// Listens to an event for as long as it lives; the handler reads the component's own state, so a
// call after its destruction reads freed memory (the sanitizer build reports it).
class Listener : public Component {
    ENG_COMPONENT(Listener)
public:
    std::string label = "listener";
    void listen(Event<int>& e) {
        connect(e, [this](int v) { gHeard.push_back(label + ":" + std::to_string(v)); });
    }
};

struct EventFixture : ::testing::Test {
    void SetUp() override {
        World::get().reset();
        gHeard.clear();
    }
    void TearDown() override { World::get().reset(); }
};

}  // namespace

using EventConnections = EventFixture;

TEST_F(EventConnections, RaiseRunsInSubscriptionOrderOnASnapshot) {
    Event<int> e;
    e.raise(1);  // nobody listens: nothing happens

    std::vector<std::string> calls;
    Connection late, second;
    Connection first = e.subscribe([&](int v) {
        calls.push_back("first:" + std::to_string(v));
        second.disconnect();  // not called yet: skipped in this raise
        if (!late.connected()) late = e.subscribe([&](int w) { calls.push_back("late:" + std::to_string(w)); });
    });
    second = e.subscribe([&](int v) { calls.push_back("second:" + std::to_string(v)); });
    Connection third = e.subscribe([&](int v) { calls.push_back("third:" + std::to_string(v)); });

    e.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:1", "third:1"}));  // the new one waits
    calls.clear();
    e.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:2", "third:2", "late:2"}));
    EXPECT_EQ(e.size(), 3u);
}

TEST_F(EventConnections, AConnectionLetsGoWhenDestroyedReplacedOrMovedFrom) {
    Event<int> e;
    std::vector<std::string> calls;
    auto record = [&](const char* name) { return [&calls, name](int) { calls.push_back(name); }; };
    {
        Connection scoped = e.subscribe(record("scoped"));
        e.raise(0);
    }
    Connection kept = e.subscribe(record("first"));
    kept = e.subscribe(record("second"));  // the first one goes
    Connection moved = std::move(kept);
    EXPECT_FALSE(kept.connected());
    EXPECT_TRUE(moved.connected());
    e.raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"scoped", "second"}));
    EXPECT_EQ(e.size(), 1u);
    kept.disconnect();  // a moved-from connection owns nothing
    EXPECT_EQ(e.size(), 1u);
}

TEST_F(EventConnections, AConnectionDestroyedMidRaise) {
    Event<int> e;
    std::vector<std::string> calls;
    auto later = std::make_unique<Connection>();
    auto own = std::make_unique<Connection>();
    // Drops its own connection while running: its captures must live until it returns.
    *own = e.subscribe([&, tag = std::string(40, 'x')](int) {
        own.reset();
        later.reset();
        calls.push_back(tag.substr(0, 4));
    });
    *later = e.subscribe([&](int) { calls.push_back("later"); });
    e.raise(0);
    e.raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"xxxx"}));
    EXPECT_TRUE(e.empty());
}

TEST_F(EventConnections, AnEventDestroyedBeforeItsConnections) {
    std::vector<std::string> calls;
    auto e = std::make_unique<Event<int>>();
    Connection plain = e->subscribe([&](int) { calls.push_back("plain"); });
    // A handler that destroys the event it is raised by: the rest of that raise is skipped.
    Connection destroyer = e->subscribe([&](int) {
        calls.push_back("destroyer");
        e.reset();
    });
    Connection after = e->subscribe([&](int) { calls.push_back("after"); });
    e->raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"plain", "destroyer"}));
    EXPECT_FALSE(plain.connected());
    plain.disconnect();  // and the destructors of all three: nothing to reach, nothing touched

    // A member event (a button's click) gone before the component that listens to it.
    SceneObject* obj = World::get().create("Listener");
    auto* listener = obj->addComponent<Listener>();
    auto owned = std::make_unique<Event<int>>();
    listener->listen(*owned);
    owned.reset();
    Event<int> other;
    listener->listen(other);  // connecting again forgets the dead connection
    World::get().destroyImmediate(obj);
    other.raise(1);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_TRUE(other.empty());
}

TEST_F(EventConnections, ADestroyedComponentIsNeverCalled) {
    Event<int> e;
    SceneObject* a = World::get().create("A");
    SceneObject* b = World::get().create("B");
    auto* early = a->addComponent<Listener>();
    early->label = "a";
    early->listen(e);
    auto* victim = b->addComponent<Listener>();
    victim->label = "b";
    // Subscribed before b: destroys b at once in the middle of the raise, so b's turn is skipped.
    Connection killer = e.subscribe([b](int v) {
        if (v == 1) World::get().destroyImmediate(b);
    });
    victim->listen(e);
    e.raise(0);
    e.raise(1);
    e.raise(2);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a:0", "b:0", "a:1", "a:2"}));

    // A destroy waiting for the end of the frame, and a component destroyed without its object.
    gHeard.clear();
    World::get().destroy(a);
    World::get().runDeferred();
    e.raise(3);
    SceneObject* c = World::get().create("C");
    auto* alone = c->addComponent<Listener>();
    alone->listen(e);
    World::get().destroyImmediate(alone);
    e.raise(4);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_EQ(e.size(), 1u);  // the killer's, held by the test

    // Destroying a detached tree runs the lifecycle while its owner keeps the memory: the
    // connections go at the destruction, not when the memory does.
    auto tree = std::make_unique<SceneObject>("Detached");
    tree->addComponent<Listener>()->listen(e);  // never awake while detached; connected all the same
    e.raise(5);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"listener:5"}));
    World::get().destroyImmediate(tree.get());
    e.raise(6);
    EXPECT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(e.size(), 1u);
}
