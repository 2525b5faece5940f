// Shared set-up of the animation, particle and audio tests: a clean world and clock, and the engine's
// frames without a window.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/StaticState.h"
#include "engine/anim/Tween.h"
#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/resources/Template.h"
#include "engine/ui/UiFrame.h"

namespace animtest {

struct WorldFixture : ::testing::Test {
    // Static state starts and ends at its start values, even when an assertion ends a test early.
    eng::StaticStateGuard statics_;

    void SetUp() override {
        eng::World::get().reset();
        eng::tween::killAll();
        eng::Time::reset();
        eng::Screen::width = 1080;
        eng::Screen::height = 1920;
        eng::log::setCapture(true);
        eng::log::takeCaptured();
    }
    void TearDown() override {
        eng::World::get().reset();
        eng::tween::killAll();
        eng::Time::reset();
        eng::log::takeCaptured();
        eng::log::setCapture(false);
    }

    // One frame of `dt` seconds, with the UI and without drawing.
    static void frame(float dt = 1.f / 60.f) { eng::runFrame(dt, eng::ui::framePhases(), false); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Builds a tree from JSON text and attaches it as a scene root (lifecycle runs).
    static eng::SceneObject* spawn(const std::string& json) {
        auto tree = eng::buildTree(nlohmann::json::parse(json), "test");
        return eng::World::get().root().adopt(std::move(tree));
    }
};

}  // namespace animtest
