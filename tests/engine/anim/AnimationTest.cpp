/*
 * Plays clips and state controllers on small trees built from JSON, with time moved by hand
 * through the fixture's frames, and reads back the values that reached rects, colours and the log.
 * Starting a clip writes its first key at once, and later values appear as frames advance. The
 * first group of tests drives the Animation component directly; the second drives an Animator,
 * whose flags are set between frames and whose transitions are followed during them. Malformed
 * input is expected to leave a log message and keep the remaining clips or states usable.
 */
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/anim/AnimFixture.h"

using namespace eng;
using animtest::WorldFixture;

namespace {
// A letter-like button: an image with a child label, both fading with the object.
const char* kLetter = R"({"name": "Letter", "components": [{"type": "Image"}, {"type": "Animation"}],
                          "children": [{"name": "Label", "components": [{"type": "Text", "text": "A"}]}]})";
}  // namespace

using Animations = WorldFixture;

TEST_F(Animations, FadeOutLeavesEverythingBelowAtAlphaZero) {
    SceneObject* letter = spawn(kLetter);
    auto* anim = letter->getComponent<Animation>();
    auto* img = letter->getComponent<Image>();
    auto* label = letter->find("Label")->getComponent<Text>();
    ASSERT_TRUE(anim && img && label);
    EXPECT_TRUE(anim->has("FadeOut"));
    EXPECT_TRUE(anim->play("FadeOut"));
    EXPECT_FLOAT_EQ(img->color.a, 1.f);  // the first key applies at once
    // Six frames are 0.1 s, inside the 0.25 s clip, so alpha must lie strictly between its ends.
    // The ten after them bring the time to about 0.267 s.
    frames(6);
    EXPECT_GT(img->color.a, 0.f);
    EXPECT_LT(img->color.a, 1.f);
    EXPECT_TRUE(anim->isPlaying("FadeOut"));
    frames(10);  // past 0.25 s
    EXPECT_EQ(img->color.a, 0.f);
    EXPECT_EQ(label->color.a, 0.f);
    EXPECT_FALSE(anim->isPlaying());
    // The colour's other channels are untouched.
    EXPECT_EQ(img->color.r, 1.f);

    // FadeIn starts from 0 at once and comes back to 1.
    img->color.a = 0.5f;
    // Alpha was set to 0.5 just before, so reading 0 shows that the clip's own first key wins over
    // the current value.
    anim->play("FadeIn");
    EXPECT_EQ(img->color.a, 0.f);
    frames(20);
    EXPECT_EQ(img->color.a, 1.f);
    EXPECT_EQ(label->color.a, 1.f);
}

// The group takes the whole fade: its alpha ends at 0 while the image on the same object keeps its
// own alpha of 1.
TEST_F(Animations, AlphaGoesToACanvasGroupWhenThereIsOne) {
    SceneObject* o = spawn(R"({"name": "Popup", "components": [{"type": "CanvasGroup"}, {"type": "Image"},
                               {"type": "Animation"}]})");
    o->getComponent<Animation>()->play("FadeOut");
    frames(20);
    EXPECT_EQ(o->getComponent<CanvasGroup>()->alpha, 0.f);
    EXPECT_EQ(o->getComponent<Image>()->color.a, 1.f);
}

TEST_F(Animations, ColorFadeInKeepsTheGraphicsColour) {
    SceneObject* o = spawn(R"({"name": "Bar", "components": [{"type": "Image", "color": "#3366CCFF"},
                               {"type": "Animation"}]})");
    auto* img = o->getComponent<Image>();
    Color c = img->color;
    // Only alpha may move. Blue is compared while alpha is 0, and after 30 frames (0.5 s) the
    // whole colour must equal the one read before playing.
    o->getComponent<Animation>()->play("ColorFadeIn");
    EXPECT_EQ(img->color.a, 0.f);
    EXPECT_FLOAT_EQ(img->color.b, c.b);
    frames(30);
    EXPECT_EQ(img->color, c);
}

TEST_F(Animations, AuthoredClipsSampleByWrapMode) {
    // One curve per wrap mode on three children; a clip of 1 s from 0 to 10 (linear).
    SceneObject* o = spawn(R"({"name": "Root", "components": [{"type": "Animation", "playAutomatically": false,
        "clips": [
          {"name": "Once", "wrap": "once", "curves": [{"path": "A", "property": "position", "keys": [[0, [0, 0]], [1, [10, 0]]]}]},
          {"name": "Loop", "wrap": "loop", "curves": [{"path": "B", "property": "rotation", "keys": [[0, 0], [1, 10]]}]},
          {"name": "Ping", "wrap": "pingPong", "curves": [{"path": "C", "property": "scale", "keys": [[0, [0, 0]], [1, [10, 10]]]}]}
        ]}],
        "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
    auto* anim = o->getComponent<Animation>();
    EXPECT_EQ(anim->clipNames(), (std::vector<std::string>{"Once", "Loop", "Ping"}));
    struct Case {
        const char* clip;
        float seconds;
        float expected;
        bool stillPlaying;
    };
    // Past the 1 s end the modes differ. At 1.25 s, Loop wraps to 0.25 s and gives 2.5, while Ping
    // is on its way back at 2 - 1.25 = 0.75 s and gives 7.5. At 2.25 s Ping is 0.25 s into its
    // next forward pass, hence 2.5. Once holds 10 and no longer counts as playing.
    const Case cases[] = {
        {"Once", 0.5f, 5, true}, {"Once", 1.5f, 10, false},
        {"Loop", 0.5f, 5, true}, {"Loop", 1.25f, 2.5f, true},
        {"Ping", 0.5f, 5, true}, {"Ping", 1.25f, 7.5f, true}, {"Ping", 2.25f, 2.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.seconds));
        // Playing a clip that is already running does not rewind it, so each case stops first to
        // count its seconds from zero.
        anim->stop();
        ASSERT_TRUE(anim->play(c.clip));
        // The whole time passes in a single frame, so wrapping must also hold for a step longer
        // than the clip.
        frame(c.seconds);
        // Each clip moves a different property on its own child, so the value is read from the
        // place that clip writes to.
        float v = std::string(c.clip) == "Once" ? o->find("A")->rect.anchoredPosition.x
                  : std::string(c.clip) == "Loop" ? o->find("B")->rect.rotation
                                                  : o->find("C")->rect.localScale.y;
        EXPECT_NEAR(v, c.expected, 1e-3f);
        EXPECT_EQ(anim->isPlaying(), c.stillPlaying);
    }
}

TEST_F(Animations, PlayAutomaticallyOnEachEnablingAndNoRewindWhenPlaying) {
    SceneObject* o = spawn(R"({"name": "Pulse", "active": false, "components": [{"type": "Animation",
        "clips": [{"name": "Grow", "curves": [{"property": "size", "keys": [[0, [0, 0]], [1, [100, 100]]]}]}]}]})");
    // The object starts inactive, so nothing has played yet and the size is still the default.
    EXPECT_EQ(o->rect.sizeDelta, (Vec2{100, 100}));  // not yet created
    o->setActive(true);
    auto* anim = o->getComponent<Animation>();
    EXPECT_TRUE(anim->isPlaying("Grow"));
    EXPECT_EQ(o->rect.sizeDelta, (Vec2{0, 0}));
    frame(0.5f);
    anim->play("Grow");  // already playing: keeps going
    // Half of the 1 s clip gives half of 100. A rewind by the second `play` would have put the
    // size back to 0.
    EXPECT_NEAR(o->rect.sizeDelta.x, 50, 1e-3f);
    // 0.5 + 0.6 = 1.1 s, past the clip's end.
    frame(0.6f);
    EXPECT_FALSE(anim->isPlaying());
    o->setActive(false);
    o->setActive(true);
    // The clip had ended at 100, so a size of 0 shows that enabling the object again started it
    // from its first key.
    EXPECT_EQ(o->rect.sizeDelta, (Vec2{0, 0}));
}

// An unknown property makes the clip unusable as a whole, and the log names its place in the JSON.
// A path without a matching child costs only that curve: `play` still succeeds.
TEST_F(Animations, BadClipsAreLoggedAndTheRestStillPlays) {
    SceneObject* o = spawn(R"({"name": "X", "components": [{"type": "Image"}, {"type": "Animation", "clips": [
        {"name": "Bad", "curves": [{"property": "wobble", "keys": [[0, 1]]}]},
        {"name": "Good", "curves": [{"property": "alpha", "keys": [[0, 0.5]]}]},
        {"name": "Lost", "curves": [{"path": "Nobody", "property": "alpha", "keys": [[0, 0.5]]}]}]}]})");
    auto* anim = o->getComponent<Animation>();
    EXPECT_FALSE(anim->has("Bad"));
    EXPECT_TRUE(log::captured("clips[0].curves[0].property"));
    EXPECT_FALSE(anim->play("Missing"));
    EXPECT_TRUE(log::captured("no clip \"Missing\""));
    EXPECT_TRUE(anim->play("Good"));
    // A single key at time 0 is applied by `play` itself, with no frame needed.
    EXPECT_FLOAT_EQ(o->getComponent<Image>()->color.a, 0.5f);
    EXPECT_TRUE(anim->play("Lost"));  // a curve whose child is missing is skipped, not fatal
    EXPECT_TRUE(log::captured("no child \"Nobody\""));
}

TEST_F(Animations, CopiesOfATemplateKeepTheirClips) {
    auto tmpl = buildTree(nlohmann::json::parse(R"({"name": "T", "components": [{"type": "Animation",
        "playAutomatically": false, "clips": [{"name": "Spin", "curves": [{"property": "rotation",
        "keys": [[0, 0], [1, 360]]}]}]}]})"), "test");
    // The copy must carry the clips that were read into the template, as the test hands it no JSON
    // of its own.
    SceneObject* copy = instantiate(*tmpl, nullptr);
    auto* anim = copy->getComponent<Animation>();
    ASSERT_TRUE(anim->has("Spin"));
    anim->play("Spin");
    frame(0.25f);
    // A quarter of the 1 s clip is a quarter of 360 degrees. The 180 after the dump is reached
    // only if the clip kept its time.
    EXPECT_NEAR(copy->rect.rotation, 90, 1e-3f);
    // Dumping the live tree (as the automation driver does) does not disturb a playing clip.
    (void)dumpTree(*copy, DumpMode::Inspect);
    frame(0.25f);
    EXPECT_NEAR(copy->rect.rotation, 180, 1e-3f);
}

// ---- Animator

namespace {
// A controller showing the three ways a state gets its clip: written inline, by the name of a clip
// in the controller's list (`Pulse`), or by a built-in name (`FadeOut`). `*` leaves from whichever
// state is current, and `exitTime` counts in clip lengths, so 1 means the end of Flip's 0.5 s.
const char* kAimButton = R"({"name": "Aim", "components": [{"type": "Image"}, {"type": "Animator", "controller": {
    "parameters": {"isLooping": false, "flip": false},
    "clips": [{"name": "Pulse", "wrap": "pingPong", "length": 0.5,
               "curves": [{"property": "scale", "keys": [[0, [1, 1]], [0.5, [1.2, 1.2]]]}]}],
    "states": [{"name": "Idle", "clip": {"curves": [{"property": "scale", "keys": [[0, [1, 1]]]}]}},
               {"name": "Looping", "clip": "Pulse"},
               {"name": "Flip", "clip": {"length": 0.5, "curves": [{"property": "rotation", "keys": [[0, 0], [0.5, 180]]}]}},
               {"name": "Gone", "clip": "FadeOut"}],
    "defaultState": "Idle",
    "transitions": [{"from": "Idle", "to": "Looping", "when": {"isLooping": true}},
                    {"from": "Looping", "to": "Idle", "when": {"isLooping": false}},
                    {"from": "Flip", "to": "Idle", "exitTime": 1},
                    {"from": "*", "to": "Flip", "when": {"flip": true}}]}}]})";
}  // namespace

using Animators = WorldFixture;

TEST_F(Animators, BoolFlagsDriveTransitions) {
    SceneObject* o = spawn(kAimButton);
    auto* a = o->getComponent<Animator>();
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_TRUE(a->hasParameter("isLooping"));
    EXPECT_FALSE(a->getBool("isLooping"));
    frames(3);
    EXPECT_EQ(a->currentState(), "Idle");

    a->setBool("isLooping", true);
    EXPECT_TRUE(a->getBool("isLooping"));
    // Setting the flag only stores it; the transition is followed by the frame.
    frame();
    EXPECT_EQ(a->currentState(), "Looping");
    // Pulse goes from 1 to 1.2 in 0.5 s, so 0.25 s gives 1.1. The frame that entered the state
    // does not count towards the clip: its 1/60 s would add about 0.007, more than the tolerance.
    frame(0.25f);
    EXPECT_NEAR(o->rect.localScale.x, 1.1f, 1e-3f);

    a->setBool("isLooping", false);
    frame();
    EXPECT_EQ(a->currentState(), "Idle");
    // Entering Idle applies its single key of [1, 1], which takes back the scale left by the
    // pulse.
    EXPECT_EQ(o->rect.localScale, (Vec2{1, 1}));
}

TEST_F(Animators, ExitTimeAnyStateAndPlay) {
    SceneObject* o = spawn(kAimButton);
    auto* a = o->getComponent<Animator>();
    a->setBool("flip", true);
    frame();
    EXPECT_EQ(a->currentState(), "Flip");
    // The flag is cleared while Flip runs, as the any-state transition would otherwise match again
    // once the controller is back in Idle.
    a->setBool("flip", false);
    frame(0.25f);
    EXPECT_EQ(a->currentState(), "Flip");
    // 0.25 s of a 0.5 s clip is 0.5 in normalized time.
    EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-3f);
    frame(0.3f);  // past the clip's end: back to Idle by its exit time
    EXPECT_EQ(a->currentState(), "Idle");
    // Idle has no rotation curve, so Flip's last value stays. It is exactly 180 although the time
    // ran over to 0.55 s.
    EXPECT_FLOAT_EQ(o->rect.rotation, 180);

    // `play` enters a state directly, without a transition leading to it.
    EXPECT_TRUE(a->play("Gone"));  // a built-in clip as a state
    frames(20);
    EXPECT_EQ(o->getComponent<Image>()->color.a, 0.f);
    EXPECT_FALSE(a->play("Nowhere"));
}

TEST_F(Animators, UnknownFlagsWarnAndStateSurvivesDumps) {
    SceneObject* o = spawn(kAimButton);
    auto* a = o->getComponent<Animator>();
    // A flag the controller does not declare is logged but stored all the same, so reading it back
    // gives the value set.
    a->setBool("hand", true);
    EXPECT_TRUE(log::captured("no flag \"hand\""));
    EXPECT_TRUE(a->getBool("hand"));
    a->setBool("isLooping", true);
    frame();
    (void)dumpTree(*o, DumpMode::Inspect);
    EXPECT_EQ(a->currentState(), "Looping");
    EXPECT_TRUE(a->getBool("isLooping"));
    // Re-enabling enters the default state again; the flags stay, so the transition follows.
    o->setActive(false);
    o->setActive(true);
    EXPECT_EQ(a->currentState(), "Idle");
    frame();
    EXPECT_EQ(a->currentState(), "Looping");
}

// Three faults at once: a repeated state name, a state without a name and a transition to an
// unknown state. Each is dropped, and the first `A` remains and is entered although no default
// state is given.
TEST_F(Animators, MalformedControllerIsLoggedNotFatal) {
    SceneObject* o = spawn(R"({"name": "X", "components": [{"type": "Animator", "controller": {
        "states": [{"name": "A"}, {"name": "A"}, {"clip": "x"}],
        "transitions": [{"from": "A", "to": "Nowhere"}]}}]})");
    auto* a = o->getComponent<Animator>();
    EXPECT_EQ(a->stateNames(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(log::captured("a second state named \"A\""));
    EXPECT_TRUE(log::captured("transitions[0]: no state \"Nowhere\""));
    frames(2);
    EXPECT_EQ(a->currentState(), "A");
}
