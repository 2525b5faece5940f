// A small fixture for UI tests: a clean world, a screen of a chosen size, the engine's frames, and
// pointer input fed as the platform layer would.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/StaticState.h"
#include "engine/core/Frame.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"

namespace uitest {

using namespace eng;

struct UiFixture : ::testing::Test {
    // Static state starts and ends at its start values, even when an assertion ends a test early.
    eng::StaticStateGuard statics_;

    void SetUp() override { resetAll(1080, 1920); }
    void TearDown() override { resetAll(1080, 1920); }

    static void resetAll(int w, int h) {
        World::get().reset();
        ui::reset();
        Input::get().reset();
        Time::reset();
        Screen::width = w;
        Screen::height = h;
    }

    // A root canvas with a scaler.
    static SceneObject* canvas(const char* name = "Canvas", int sortingOrder = 0, float match = 0.5f,
                               Vec2 reference = {1080, 1920}) {
        SceneObject* c = World::get().create(name);
        c->addComponent<Canvas>()->sortingOrder = sortingOrder;
        auto* s = c->addComponent<CanvasScaler>();
        s->referenceResolution = reference;
        s->matchWidthOrHeight = match;
        return c;
    }

    // A child placed by anchors (min = max = `anchor`), pivot, position and size.
    static SceneObject* box(SceneObject* parent, const char* name, Vec2 pos, Vec2 size, Vec2 anchor = {0.5f, 0.5f},
                            Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject* o = parent->addChild(name);
        o->rect.anchorMin = o->rect.anchorMax = anchor;
        o->rect.pivot = pivot;
        o->rect.anchoredPosition = pos;
        o->rect.sizeDelta = size;
        return o;
    }

    static Image* image(SceneObject* o, Color c = Color::white()) {
        auto* i = o->addComponent<Image>();
        i->color = c;
        return i;
    }

    // One frame of the engine with the UI, without drawing.
    static void frame() { runFrame(1.f / 60.f, ui::framePhases(), false); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    static void press(Vec2 p) {
        Input::get().pointerPress(p);
        frame();
    }
    static void moveTo(Vec2 p) {
        Input::get().pointerMove(p);
        frame();
    }
    static void release(Vec2 p) {
        Input::get().pointerRelease(p);
        frame();
    }
    static void tap(Vec2 p) {
        press(p);
        release(p);
    }
    // Press at `from`, move in `steps` frames to `to`, release there.
    static void drag(Vec2 from, Vec2 to, int steps = 5) {
        press(from);
        for (int i = 1; i <= steps; ++i) moveTo(lerp(from, to, float(i) / steps));
        release(to);
    }
    static Vec2 centre(const SceneObject* o) { return o->rect.screenRect.center(); }
};

}  // namespace uitest
