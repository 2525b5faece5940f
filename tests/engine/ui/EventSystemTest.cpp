#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/ui/UiTestSupport.h"

using namespace eng;
using uitest::UiFixture;

namespace {

// A component that records the pointer events it gets, the way game components receive them.
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
    ENG_COMPONENT(PointerProbe)
public:
    std::vector<std::string> calls;
    Vec2 lastDelta, lastPress, lastPosition;
    void onPointerDown(PointerEventData&) override { calls.push_back("down"); }
    void onPointerUp(PointerEventData&) override { calls.push_back("up"); }
    void onPointerClick(PointerEventData&) override { calls.push_back("click"); }
    void onBeginDrag(PointerEventData&) override { calls.push_back("begin"); }
    void onDrag(PointerEventData& e) override {
        if (calls.empty() || calls.back() != "drag") calls.push_back("drag");
        lastDelta = e.delta;
        lastPress = e.pressPosition;
        lastPosition = e.position;
    }
    void onEndDrag(PointerEventData&) override { calls.push_back("end"); }
};

}  // namespace

using UiPointer = UiFixture;

TEST_F(UiPointer, RaycastFindsTheTopmostTarget) {
    SceneObject* back = canvas("Back", 0);
    SceneObject* front = canvas("Front", 5);
    SceneObject* late = canvas("Late", 0);  // after Back among the roots, same order: on top of Back
    image(box(back, "A", {0, 0}, {400, 400}));
    SceneObject* b = box(back, "B", {100, 0}, {400, 400});
    image(b);
    SceneObject* label = box(b, "Label", {0, 0}, {50, 50});
    image(label)->raycastTarget = false;  // a label that lets the pointer through to its button
    frame();
    EXPECT_EQ(ui::raycast({540, 960}), b);  // later sibling on top
    EXPECT_EQ(ui::raycast({640, 960}), b);
    EXPECT_EQ(ui::raycast({5, 5}), nullptr);

    SceneObject* other = box(late, "Other", {0, 0}, {100, 100});
    image(other);
    SceneObject* popup = box(front, "Popup", {-400, 0}, {100, 100});
    image(popup);
    frame();
    EXPECT_EQ(ui::raycast({540, 960}), other);
    EXPECT_EQ(ui::raycast({140, 960}), popup);  // higher sorting order, though an earlier root
    auto all = ui::raycastAll({540, 960});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], other);
    EXPECT_EQ(all[1], b);
    EXPECT_EQ(all[2]->name, "A");

    // World objects are no pointer targets.
    SceneObject* w = World::get().create("WorldThing");
    w->rect.sizeDelta = {10, 10};
    image(w);
    frame();
    EXPECT_EQ(ui::raycast({100, 100}), nullptr);
}

TEST_F(UiPointer, OverlaysBlockAndInactiveOrPassThroughObjectsDoNot) {
    SceneObject* c = canvas();
    SceneObject* button = box(c, "Button", {0, 0}, {200, 100});
    image(button);
    int clicks = 0;
    Connection counting = button->addComponent<Button>()->onClick.subscribe([&] { ++clicks; });
    SceneObject* overlay = c->addChild("Overlay");
    overlay->rect.stretch();
    image(overlay, Color(0, 0, 0, 0));  // invisible, still catches the pointer
    frame();
    const Vec2 at = centre(button);
    EXPECT_EQ(ui::raycast(at), overlay);
    tap(at);
    EXPECT_EQ(clicks, 0);

    overlay->setActive(false);
    frame();
    EXPECT_EQ(ui::raycast(at), button);
    tap(at);
    EXPECT_EQ(clicks, 1);

    overlay->setActive(true);
    overlay->addComponent<CanvasGroup>()->blocksRaycasts = false;
    frame();
    EXPECT_EQ(ui::raycast(at), button);
    overlay->getComponent<CanvasGroup>()->blocksRaycasts = true;
    overlay->getComponent<Image>()->setEnabled(false);
    frame();
    EXPECT_EQ(ui::raycast(at), button);

    button->setActive(false);
    frame();
    EXPECT_EQ(ui::raycast(at), nullptr);
    tap(at);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointer, ClickNeedsDownAndUpOnTheSameTargetWithoutADrag) {
    SceneObject* c = canvas();
    SceneObject* list = box(c, "List", {0, 0}, {600, 600});
    auto* scroll = list->addComponent<ScrollRect>();
    SceneObject* content = box(list, "Content", {0, 0}, {600, 1200}, {0.5f, 1}, {0.5f, 1});
    scroll->content = content;
    SceneObject* button = box(content, "Button", {0, -100}, {300, 100}, {0.5f, 1});
    image(button);
    int clicks = 0;
    auto* b = button->addComponent<Button>();
    Connection counting = b->onClick.subscribe([&] { ++clicks; });
    SceneObject* elsewhere = box(c, "Elsewhere", {0, -800}, {100, 100});
    image(elsewhere);
    frame();
    const Vec2 at = centre(button);

    tap(at);
    EXPECT_EQ(clicks, 1);
    drag(at, at + Vec2{0, 5}, 2);  // under the threshold: still a click
    EXPECT_EQ(clicks, 2);
    const float before = content->rect.anchoredPosition.y;
    drag(at, at + Vec2{0, -60}, 4);  // a drag: the list scrolls, the button is not clicked
    EXPECT_EQ(clicks, 2);
    EXPECT_NE(content->rect.anchoredPosition.y, before);
    EXPECT_FALSE(b->state() == Button::State::Pressed);

    frames(120);  // let the list come to rest, then back to the top
    scroll->setVerticalNormalizedPosition(1);
    frame();
    const Vec2 now = centre(button);
    EXPECT_EQ(now, at);
    tap(now);
    EXPECT_EQ(clicks, 3);
    press(now);
    EXPECT_EQ(b->state(), Button::State::Pressed);
    moveTo(centre(elsewhere));
    release(centre(elsewhere));  // released over something else
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiPointer, ButtonListenersInteractableFlagAndGroups) {
    SceneObject* c = canvas();
    SceneObject* obj = box(c, "Button", {0, 0}, {200, 100});
    Image* img = image(obj);
    auto* b = obj->addComponent<Button>();
    std::vector<int> calls;
    {
        Connection one = b->onClick.subscribe([&] { calls.push_back(1); });
        Connection two = b->onClick.subscribe([&] { calls.push_back(2); });
        frame();
        tap(centre(obj));
        EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    }  // the listeners let go with their connections
    tap(centre(obj));
    EXPECT_EQ(calls.size(), 2u);

    Connection three = b->onClick.subscribe([&] { calls.push_back(3); });
    b->interactable = false;
    tap(centre(obj));
    frames(10);  // the colour fade has run out
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(b->state(), Button::State::Disabled);
    EXPECT_EQ(img->stateTint, b->disabledColor);
    EXPECT_EQ(img->color, Color::white());  // the tint never touches the authored colour

    b->interactable = true;
    c->addComponent<CanvasGroup>()->interactable = false;
    tap(centre(obj));
    EXPECT_EQ(calls.size(), 2u);
    c->getComponent<CanvasGroup>()->interactable = true;
    tap(centre(obj));
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    // No transition: the graphic is left alone.
    b->transition = Button::Transition::None;
    b->interactable = false;
    frames(2);
    EXPECT_EQ(img->stateTint, Color::white());
}

// A click listener that destroys its popup at once would leave the event system holding a freed
// object; it is refused with the path named, and the deferred destroy does the job.
TEST_F(UiPointer, AClickCannotDestroyItsOwnObjectAtOnce) {
#ifdef ENG_CHECKS_ABORT
    GTEST_SKIP() << "broken contracts abort in this build";
#endif
    log::setQuiet(true);
    log::setCapture(true);
    log::takeCaptured();
    SceneObject* popup = box(canvas(), "Popup", {0, 0}, {600, 600});
    SceneObject* close = box(popup, "Close", {0, 0}, {200, 100});
    image(close);
    auto* b = close->addComponent<Button>();
    bool atOnce = true;
    b->connect(b->onClick, [&] {
        if (atOnce) World::get().destroyImmediate(popup);
        else World::get().destroy(popup);
    });
    Ref<SceneObject> alive(popup);
    frame();
    tap(centre(close));
    EXPECT_TRUE(alive);
    EXPECT_TRUE(log::captured("Broken precondition at 'Canvas/Popup': destroyImmediate while a callback of Canvas/Popup/Close"));
    atOnce = false;
    tap(centre(close));
    EXPECT_FALSE(alive);
    log::setCapture(false);
    log::setQuiet(false);
}

TEST_F(UiPointer, HandlersAreFoundUpTheParentChainAndGetThePointerData) {
    SceneObject* c = canvas();
    SceneObject* field = box(c, "Field", {0, 0}, {300, 100});
    auto* probe = field->addComponent<PointerProbe>();
    SceneObject* label = box(field, "Text", {0, 0}, {100, 50});
    image(label);  // the hit lands on the child; the handler sits on its parent
    frame();
    const Vec2 at = centre(label);
    drag(at, at + Vec2{250, 0}, 5);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
    EXPECT_EQ(probe->lastPress, at);
    EXPECT_EQ(probe->lastPosition, (at + Vec2{250, 0}));
    EXPECT_EQ(probe->lastDelta, (Vec2{50, 0}));

    probe->calls.clear();
    tap(at);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"down", "up", "click"}));

    probe->setEnabled(false);
    probe->calls.clear();
    tap(at);
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(UiPointer, EventTriggerEntriesAndAForwardingHitZone) {
    SceneObject* c = canvas();
    // A small control with a larger invisible hit zone that passes its events on to the control.
    SceneObject* control = box(c, "Control", {0, 0}, {40, 40});
    image(control);
    int clicks = 0;
    auto* b = control->addComponent<Button>();
    Connection counting = b->onClick.subscribe([&] { ++clicks; });
    SceneObject* zone = box(control, "Button Hit Zone", {0, 0}, {120, 120});
    image(zone, Color::clear());
    auto* trigger = zone->addComponent<EventTrigger>();
    std::vector<std::string> seen;
    Ref<SceneObject> target(control);
    for (auto [type, name] : {std::pair{PointerEventType::Down, "down"}, std::pair{PointerEventType::Up, "up"},
                              std::pair{PointerEventType::Click, "click"}}) {
        trigger->connect(trigger->entry(type), [&seen, target, type = type, name = name](PointerEventData& e) {
            seen.push_back(name);
            ui::execute(target.get(), type, e);
        });
    }
    frame();
    const Vec2 off = centre(control) + Vec2{50, 0};  // outside the 40x40 picture, inside the zone
    EXPECT_EQ(ui::raycast(off), zone);
    press(off);
    EXPECT_EQ(b->state(), Button::State::Pressed);  // the forwarded down, and the pointer is over its child
    release(off);
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(clicks, 1);

    // A trigger without drag entries does not take the drag from a scroll list around it.
    World::get().reset();
    SceneObject* c2 = canvas();
    SceneObject* list = box(c2, "List", {0, 0}, {600, 600});
    auto* scroll = list->addComponent<ScrollRect>();
    SceneObject* content = box(list, "Content", {0, 0}, {600, 1200}, {0.5f, 1}, {0.5f, 1});
    scroll->content = content;
    SceneObject* item = box(content, "Item", {0, -100}, {300, 100}, {0.5f, 1});
    image(item);
    int itemClicks = 0, itemDowns = 0;
    auto* t2 = item->addComponent<EventTrigger>();
    Connection clicking = t2->entry(PointerEventType::Click).subscribe([&](PointerEventData&) { ++itemClicks; });
    Connection pressing = t2->entry(PointerEventType::Down).subscribe([&](PointerEventData&) { ++itemDowns; });
    frame();
    const float y0 = content->rect.anchoredPosition.y;
    drag(centre(item), centre(item) + Vec2{0, -80}, 4);
    EXPECT_EQ(itemDowns, 1);
    EXPECT_EQ(itemClicks, 0);
    EXPECT_GT(content->rect.anchoredPosition.y, y0);  // dragged up the screen: the content moved up
}

TEST_F(UiPointer, ScrollListClampsBouncesAndClips) {
    SceneObject* c = canvas();
    SceneObject* list = box(c, "Scroll View", {0, 0}, {600, 600});  // screen (240, 660)-(840, 1260)
    auto* scroll = list->addComponent<ScrollRect>();
    scroll->movementType = ScrollRect::MovementType::Clamped;
    SceneObject* view = list->addChild("Viewport");
    view->rect.stretch();
    scroll->viewport = view;
    SceneObject* content = box(view, "Content", {0, 0}, {600, 1500}, {0.5f, 1}, {0.5f, 1});
    scroll->content = content;
    std::vector<SceneObject*> items;
    for (int i = 0; i < 10; ++i) items.push_back(image(box(content, "Item", {0, -75.f - 150 * i}, {600, 140}, {0.5f, 1}))->object());
    frame();
    ASSERT_NE(view->getComponent<RectMask>(), nullptr);  // the viewport clips
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);

    // Items below the viewport are not hit; the pointer there reaches nothing of the list.
    EXPECT_EQ(ui::raycast(centre(items[1])), items[1]);
    EXPECT_GT(items[5]->rect.screenRect.y, 1260);
    EXPECT_EQ(ui::raycast(centre(items[5])), nullptr);

    // Clamped: pulling down past the top does not move the content at all.
    drag({540, 800}, {540, 1100}, 5);
    frames(30);
    EXPECT_NEAR(content->rect.anchoredPosition.y, 0, 1e-3f);
    // Scrolling up a long way stops at the bottom end.
    drag({540, 1200}, {540, 100}, 5);
    frames(120);
    EXPECT_NEAR(content->rect.anchoredPosition.y, 900, 1e-2f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    frame();
    EXPECT_EQ(ui::raycast(centre(items[9])), items[9]);

    // Elastic: pulled past the end it overshoots, then settles back at the end.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    press({540, 1200});
    for (int i = 1; i <= 5; ++i) moveTo({540, 1200 - 60.f * i});
    EXPECT_GT(content->rect.anchoredPosition.y, 900.5f);
    EXPECT_LT(content->rect.anchoredPosition.y, 900 + 300);  // resisted: less than the pointer moved
    release({540, 900});
    frames(120);
    EXPECT_NEAR(content->rect.anchoredPosition.y, 900, 0.5f);

    // Inertia: a quick flick keeps moving after the release, slowing down; a press stops it.
    scroll->setVerticalNormalizedPosition(1);
    EXPECT_NEAR(content->rect.anchoredPosition.y, 0, 1e-3f);
    press({540, 1200});
    for (int i = 1; i <= 3; ++i) moveTo({540, 1200 - 40.f * i});
    release({540, 1080});
    const float atRelease = content->rect.anchoredPosition.y;
    frames(5);
    const float later = content->rect.anchoredPosition.y;
    EXPECT_GT(later, atRelease + 1);
    EXPECT_GT(scroll->velocity().y, 0);
    press({540, 1000});
    EXPECT_EQ(scroll->velocity().y, 0);
    release({540, 1000});
}
