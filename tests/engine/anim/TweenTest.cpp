/*
 * Checks the easing curves as plain functions, then runs tweens on objects in a test world. Each
 * tween test starts its tweens, moves time on with frame() or frames(), and reads the object's
 * fields back. A frame is 1/60 s, so a duration turns into a frame count: 0.5 s is 30 frames.
 * Frame steps add up within a test, so inserting one shifts the expected values after it.
 */
#include <cmath>

#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/engine/anim/AnimFixture.h"

using namespace eng;
using animtest::WorldFixture;

TEST(Easing, EveryKindStartsAtZeroAndEndsAtOne) {
    const Ease kinds[] = {Ease::Linear,    Ease::InQuad,     Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,
                          Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,    Ease::OutSine,   Ease::InOutSine,
                          Ease::InBack,    Ease::OutBack,    Ease::InOutBack, Ease::OutElastic, Ease::OutBounce,
                          Ease::Smooth,    Ease::Step};
    for (Ease k : kinds) {
        SCOPED_TRACE(easeName(k));
        // The ends are compared exactly, not within a tolerance, so a curve has to return
        // precisely 0 and 1 there.
        EXPECT_EQ(ease(k, 0.f), 0.f);
        EXPECT_EQ(ease(k, 1.f), 1.f);
        // Out of range progress is clamped, never extrapolated.
        EXPECT_EQ(ease(k, -0.5f), 0.f);
        EXPECT_EQ(ease(k, 2.f), 1.f);
        // Names read back to the same kind.
        EXPECT_EQ(easeFromName(easeName(k)), k);
        // No kind jumps wildly in between (Back and Elastic overshoot a little).
        for (float t = 0.05f; t < 1; t += 0.05f) {
            // The samples lie about 0.05 apart, strictly between the ends.
            float v = ease(k, t);
            EXPECT_GT(v, -0.5f);
            EXPECT_LT(v, 1.5f);
        }
    }
    // Squaring the progress gives 0.5 * 0.5 = 0.25, and the mirrored curve gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(ease(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(ease(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FALSE(easeFromName("wobbly").has_value());
    // Case does not matter when a name is looked up.
    EXPECT_EQ(easeFromName("OUTBACK"), Ease::OutBack);
}

using Tweens = WorldFixture;

TEST_F(Tweens, ReachesTheEndOnTheFirstFrameAtItsDurationAndCompletesOnce) {
    SceneObject* o = World::get().create("Box");
    o->rect.anchoredPosition = {0, 0};
    int completed = 0;
    long long completedFrame = -1;
    // The callback writes to locals by reference, so they must outlive the tween.
    tween::anchoredPosition(o, {100, -50}, 0.5f).ease(Ease::Linear).onComplete([&] {
        ++completed;
        completedFrame = Time::frameCount;
    });
    frames(15);  // 0.25 s
    // Half the duration on a linear curve is half the way: 100 to 50 and -50 to -25.
    EXPECT_NEAR(o->rect.anchoredPosition.x, 50, 0.5f);
    EXPECT_NEAR(o->rect.anchoredPosition.y, -25, 0.5f);
    frames(14);  // 29 frames: not yet
    EXPECT_EQ(completed, 0);
    frame();  // frame 30 = 0.5 s
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(completedFrame, 30);
    // The last frame must land on the target itself, so the comparison is exact.
    EXPECT_EQ(o->rect.anchoredPosition, (Vec2{100, -50}));
    // Further frames would show a callback that repeats or a tween that stays in the active list.
    frames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(Tweens, GameTimeStopsWithTimeScaleRealTimeGoesOn) {
    SceneObject* a = World::get().create("A");
    SceneObject* b = World::get().create("B");
    tween::localScale(a, {2, 2}, 0.2f).ease(Ease::Linear);
    tween::localScale(b, {2, 2}, 0.2f).ease(Ease::Linear).realTime();
    // Set after both tweens exist, so the scale has to be read while they run, not when they are
    // created.
    Time::timeScale = 0;
    // 20 frames are 0.33 s, well past the 0.2 s duration.
    frames(20);
    EXPECT_EQ(a->rect.localScale, (Vec2{1, 1}));
    EXPECT_EQ(b->rect.localScale, (Vec2{2, 2}));
}

TEST_F(Tweens, DelayReadsTheStartValueWhenItBegins) {
    SceneObject* o = World::get().create("O");
    o->rect.rotation = 0;
    tween::rotation(o, 90, 0.1f).ease(Ease::Linear);
    // Starts after the first one is done, so it continues from 90.
    tween::rotation(o, 180, 0.3f).ease(Ease::Linear).delay(0.2f);
    frames(6);
    EXPECT_FLOAT_EQ(o->rect.rotation, 90);
    frames(15);  // 0.35 s in: halfway through the second
    // The second tween begins at 0.2 s, so 0.15 s of its 0.3 s have passed: 90 + 90 * 0.5 = 135.
    // Had it read its start value at creation, it would go from 0 and stand at 90 here.
    EXPECT_NEAR(o->rect.rotation, 135, 1.5f);
    frames(10);
    EXPECT_FLOAT_EQ(o->rect.rotation, 180);
}

TEST_F(Tweens, DieSilentlyWithWhatTheyChange) {
    SceneObject* o = World::get().create("O");
    auto* img = o->addComponent<Image>();
    bool done = false;
    Tween t = tween::alpha(img, 0.f, 0.5f).onComplete([&] { done = true; });
    Tween rectTween = tween::localScale(o, {3, 3}, 0.5f);
    frames(3);
    EXPECT_TRUE(t.active());
    World::get().destroy(o);
    // One second is twice both durations, so a tween that survived its target would have completed
    // by now.
    frames(60);
    EXPECT_FALSE(done);
    EXPECT_FALSE(t.active());
    EXPECT_FALSE(rectTween.active());
    EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(Tweens, KillByObjectAndKillWithCompletion) {
    SceneObject* o = World::get().create("O");
    auto* img = o->addComponent<Image>();
    auto* group = o->addComponent<CanvasGroup>();
    int completions = 0;
    tween::color(img, Color{1, 0, 0, 1}, 1.f).onComplete([&] { ++completions; });
    tween::alpha(group, 0.25f, 1.f).onComplete([&] { ++completions; });
    tween::sizeDelta(o, {10, 10}, 1.f).onComplete([&] { ++completions; });
    frames(2);
    EXPECT_TRUE(tween::isTweening(o));
    // The object's key reaches the tweens of its components as well.
    EXPECT_EQ(tween::kill(o, true), 3);
    // No frame passes after the kill, so the callbacks have already run and the end values are
    // already in place.
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(img->color, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_EQ(o->rect.sizeDelta, (Vec2{10, 10}));
    EXPECT_FALSE(tween::isTweening(o));

    // Killing without completion leaves the value where it was.
    Tween t = tween::alpha(img, 1.f, 0.f, 1.f).ease(Ease::Linear);
    EXPECT_FLOAT_EQ(img->color.a, 1.f);  // a from-to tween shows its start value at once
    frames(30);
    t.kill();
    frames(30);
    // 30 of 60 frames bring alpha from 1 to 0.5. The 30 frames after the kill would have taken it
    // to 0.
    EXPECT_NEAR(img->color.a, 0.5f, 0.02f);
    EXPECT_EQ(completions, 3);
}

TEST_F(Tweens, YoyoLoopsEndWhereTheyStartedForAnEvenCount) {
    SceneObject* o = World::get().create("O");
    bool done = false;
    // The duration is that of one leg, so the two loops take 0.5 s, or 30 frames: 15 out and 15
    // back.
    tween::anchoredPosition(o, {0, 0}, {10, 0}, 0.25f).ease(Ease::Linear).loops(2, LoopType::Yoyo).onComplete([&] {
        done = true;
    });
    frames(15);  // 0.25 s: at the far end
    EXPECT_NEAR(o->rect.anchoredPosition.x, 10, 0.01f);
    frames(8);  // on the way back
    EXPECT_LT(o->rect.anchoredPosition.x, 10);
    EXPECT_GT(o->rect.anchoredPosition.x, 0);
    frames(7);
    EXPECT_TRUE(done);
    EXPECT_EQ(o->rect.anchoredPosition.x, 0);
}

TEST_F(Tweens, CallbackMayStartTheNextTween) {
    SceneObject* o = World::get().create("O");
    Ref<SceneObject> ref(o);
    // The second tween is created while the first is completing, so the tween list has to accept
    // additions at that moment.
    tween::anchoredPosition(o, {10, 0}, 0.1f).onComplete([ref] { tween::anchoredPosition(ref.get(), {10, 10}, 0.1f); });
    // The two tweens need about 12 frames in total; the rest is slack.
    frames(20);
    EXPECT_EQ(o->rect.anchoredPosition, (Vec2{10, 10}));
}
