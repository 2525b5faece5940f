// The small behaviours every screen uses: the pressed feel of buttons, touch areas larger than the
// control, the spinning wait indicator and the full-screen zoom of a picture.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/board/LevelManager.h"
#include "game/board/ZoomImage.h"
#include "game/common/ButtonAnim.h"
#include "game/common/Common.h"
#include "game/common/EncreaseTapArea.h"
#include "game/common/LoadingCircle.h"
#include "tests/support/Harness.h"

namespace {

// A 1080 × 1920 screen with one root canvas (one canvas unit per pixel) tagged "main_canvas".
class SmallUi : public ::testing::Test {
protected:
    SmallUi() {
        canvas = eng::World::get().create("Canvas");
        canvas->tag = "main_canvas";
        canvas->addComponent<eng::Canvas>();
        canvas->rect.stretch();
    }
    // A button of `size` centred on the screen (at 540, 960), with the given extra components.
    template <class... Extra>
    eng::Button* button(eng::Vec2 size) {
        eng::SceneObject* o = eng::World::get().create("Control", canvas);
        o->rect.sizeDelta = size;
        o->addComponent<eng::Image>();
        auto* b = o->addComponent<eng::Button>();
        // The extras are added after the image and the button, in the order given; with an empty
        // list, as in button<>, nothing more is added.
        connect(b);
        (o->addComponent<Extra>(), ...);
        return b;
    }
    // The connection is kept in clicks_ until the fixture ends, and buttons made through button()
    // count into the same counter.
    void connect(eng::Button* b) { clicks_.push_back(b->onClick.subscribe([this] { ++clicks; })); }
    // Presses without releasing, then runs one frame so that the press is handled before the test
    // looks at it. A later release() has to end it, or the pointer stays down into the next step
    // of the test.
    void hold(eng::Vec2 p) {
        eng::Input::get().pointerPress(p);
        h.step(1);
    }
    void release(eng::Vec2 p) {
        eng::Input::get().pointerRelease(p);
        h.step(1);
    }
    static bool pressed(eng::Button* b) { return b->getComponent<eng::Animator>()->getBool(ButtonAnim::kFlag); }

    // Declared first, so it is built before the constructor body creates the canvas in the world,
    // and is destroyed after the connections in clicks_.
    test::Harness h;
    eng::SceneObject* canvas = nullptr;
    int clicks = 0;

private:
    std::vector<eng::Connection> clicks_;
};

}  // namespace

TEST_F(SmallUi, AButtonPressesWhileHeldAndSpringsBack) {
    eng::Button* b = button<ButtonAnim>({200, 120});
    h.step(1);
    ASSERT_TRUE(b->getComponent<eng::Animator>()) << "the house press comes with the component";
    EXPECT_FALSE(pressed(b));
    hold({540, 960});
    EXPECT_TRUE(pressed(b));
    // The flag changes within one frame, but the scale is animated, so it takes some more frames
    // to fall below 0.95.
    h.step(10);
    EXPECT_LT(b->object()->rect.localScale.x, 0.95f);
    release({540, 960});
    EXPECT_FALSE(pressed(b));
    EXPECT_EQ(clicks, 1);
    h.step(20);
    EXPECT_FLOAT_EQ(b->object()->rect.localScale.x, 1);

    // Re-enabling starts unpressed; a button that is not interactable does not press.
    hold({540, 960});
    // There is no frame between these two calls and the check, so the flag must be cleared by the
    // switch itself, although the pointer is still down.
    b->object()->setActive(false);
    b->object()->setActive(true);
    EXPECT_FALSE(pressed(b));
    release({540, 960});
    b->interactable = false;
    hold({540, 960});
    EXPECT_FALSE(pressed(b));
    release({540, 960});
}

TEST_F(SmallUi, AnEnlargedTouchAreaTakesTapsAroundTheControl) {
    // A 40 × 40 button with a touch area of 120 × 120 (the press is seen through its pressed feel).
    eng::Button* b = button<ButtonAnim>({40, 40});
    eng::SceneObject* o = b->object();
    // The object is switched off while the component is added, so the sizes are in place before it
    // comes to life; switching it on again creates the touch zone.
    o->setActive(false);
    auto* area = o->addComponent<EncreaseTapArea>();
    area->width = area->height = 120;
    o->setActive(true);
    h.step(1);
    ASSERT_TRUE(o->find(EncreaseTapArea::kZoneName));

    // The picture covers x from 520 to 560 and the touch area x from 480 to 600, so 590 can reach
    // the button through the area alone. Below, y = 1010 lies inside the area's edge at 1020,
    // while x = 610 lies past its edge at 600.
    hold({590, 960});  // 50 units right of the centre, outside the picture
    EXPECT_TRUE(pressed(b));
    release({590, 960});
    EXPECT_EQ(clicks, 1);
    h.tapAt({540, 1010});  // 50 below
    EXPECT_EQ(clicks, 2);
    h.tapAt({540 + 70, 960});  // beyond the area
    EXPECT_EQ(clicks, 2);
}

// The larger value wins on each axis separately: the width is max(150, 200) = 200 and the height
// max(150, 90) = 150. This is settled on activation, with no frame run before the checks.
TEST_F(SmallUi, ATouchAreaIsNeverSmallerThanTheControl) {
    eng::Button* b = button<>({200, 90});
    eng::SceneObject* o = b->object();
    o->setActive(false);
    auto* area = o->addComponent<EncreaseTapArea>();
    area->width = 150;
    area->height = 150;
    o->setActive(true);
    EXPECT_FLOAT_EQ(area->width, 200);
    EXPECT_FLOAT_EQ(area->height, 150);
    EXPECT_EQ(o->find(EncreaseTapArea::kZoneName)->rect.sizeDelta, (eng::Vec2{200, 150}));
}

TEST_F(SmallUi, TheWaitIndicatorTurnsEveryFifthFrame) {
    auto tpl = Common::LoadTemplate("LoadingCircle");
    ASSERT_TRUE(tpl);
    eng::SceneObject* o = eng::instantiate(*tpl, canvas);
    auto* circle = o->getComponent<LoadingCircle>();
    ASSERT_TRUE(circle && circle->circle);
    struct Step {
        int frame;
        float rotation;
    };
    // One turn is -36 degrees, made on frames 5, 10, 15 and so on. Frame 49 has had nine turns,
    // which gives -324; the tenth, on frame 50, comes back to 0 instead of -360. Rows hold
    // absolute frame numbers, so the loop steps by the difference from the row before.
    const Step steps[] = {{1, 0}, {4, 0}, {5, -36}, {9, -36}, {10, -72}, {15, -108}, {49, -324}, {50, 0}, {55, -36}};
    int frame = 0;
    for (const Step& s : steps) {
        h.step(s.frame - frame);
        frame = s.frame;
        EXPECT_FLOAT_EQ(circle->circle->rect.rotation, s.rotation) << "frame " << s.frame;
    }
}

TEST_F(SmallUi, APictureZoomsOnPressUnlessTheBoardIsPaused) {
    eng::SceneObject* picture = eng::World::get().create("Picture", canvas);
    picture->rect.sizeDelta = {300, 300};
    auto* img = picture->addComponent<eng::Image>();
    img->sprite = Common::CreateSprite();
    auto* zoom = picture->addComponent<ImageToZoom>();
    h.step(1);

    // The pause flag is static and so shared with the board code; it is cleared again below before
    // the zoom is expected to open.
    LevelManager::isPaused = true;
    h.tapAt({540, 960});
    EXPECT_FALSE(zoom->opened);

    LevelManager::isPaused = false;
    // The view opens on the press itself, so the release that follows lands while the view is
    // already showing and must leave it open.
    hold({540, 960});
    ASSERT_TRUE(zoom->opened);
    eng::SceneObject* view = zoom->opened.get();
    EXPECT_EQ(view->parent(), canvas);
    EXPECT_EQ(view->getComponent<ZoomImage>()->image->sprite, img->sprite) << "shown from its first frame";
    release({540, 960});
    h.step(2);
    ASSERT_TRUE(zoom->opened) << "the press that opened it does not close it";

    // The picture covers 390 to 690 across, so this point is well outside it and the tap can be
    // taken only by the full-screen view.
    h.tapAt({100, 100});  // anywhere on the view
    EXPECT_FALSE(zoom->opened);

    h.tapAt({540, 960});
    ASSERT_TRUE(zoom->opened);
    h.key("escape");
    h.step(1);
    EXPECT_FALSE(zoom->opened);
}
