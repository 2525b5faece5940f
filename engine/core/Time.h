// Frame time. Game time advances by `deltaTime` each frame (scaled by `timeScale`); real time by
// the unscaled frame duration. Headless runs use fixed 1/60 s frames, so both are deterministic there.
#pragma once

namespace eng {

struct Time {
    static inline double time = 0;              // game seconds since start
    static inline double realtimeSinceStartup = 0;
    static inline float deltaTime = 1.f / 60.f; // game seconds of the current frame
    static inline float unscaledDeltaTime = 1.f / 60.f;
    static inline float timeScale = 1.f;
    static inline long long frameCount = 0;     // frames begun so far (the current frame's number)

    // Called by eng::runFrame at the start of each frame with the real duration of the last frame.
    static void advance(float realDelta) {
        unscaledDeltaTime = realDelta;
        deltaTime = realDelta * timeScale;
        time += deltaTime;
        realtimeSinceStartup += realDelta;
        ++frameCount;
    }
    static void reset() {
        time = 0;
        realtimeSinceStartup = 0;
        deltaTime = unscaledDeltaTime = 1.f / 60.f;
        timeScale = 1.f;
        frameCount = 0;
    }
};

}  // namespace eng
