// In-process harness for scene tests: a headless application on a fresh temporary persistent
// folder, fixed 1/60 s frames, a seeded random generator, recorded sounds, captured logs, and input
// injected by object path through the real raycast.
//
//   Harness h;                      // bundled assets; or Harness h({.assets = fixtureDir})
//   h.loadScene(0);
//   ASSERT_TRUE(h.waitFor("Canvas/Buttons/Play", 2));
//   EXPECT_TRUE(h.tap("Canvas/Buttons/Play"));
//   h.step(10);
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace eng {
class SceneObject;
class Texture;
}

// Frames of 1/60 s a scene change by Common::LoadScene takes until the new scene is there: the
// curtain falls for a quarter of a second (SceneFade), and the scene is replaced as it closes.
inline constexpr int kSceneChangeFrames = 16;
// Frames of 1/60 s a coin label takes to count to a new balance (CoinCounter, half a second).
inline constexpr int kCountFrames = 31;

namespace test {

struct HarnessOptions {
    std::string assets;       // empty: the bundled assets folder
    int width = 1080, height = 1920;
    unsigned seed = 1;
    bool keepDataDir = false;  // leave the temporary folder behind (debugging)
    bool drawEveryFrame = false;  // every frame drawn, as --draw-every-frame does
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // The persistent data folder of this run (fresh and empty at start).
    const std::string& dataDir() const { return dataDir_; }

    // Loads scene `index` at once (as the end of a frame would) and lays it out.
    void loadScene(int index);
    void step(int frames = 1);
    // Runs frames for `seconds` of game time.
    void wait(double seconds);
    // Runs frames until the object at `path` exists and is active; false on timeout.
    bool waitFor(const std::string& path, double seconds);
    eng::SceneObject* find(const std::string& path, bool activeOnly = false) const;
    // Taps the centre of the object through the raycast (two frames). False when it is missing,
    // inactive, or covered by something else (the tap still lands on whatever covers it).
    bool tap(const std::string& path);
    void tapAt(eng::Vec2 screenPoint);
    void drag(const std::string& path, eng::Vec2 delta, int frames);
    void key(const std::string& name);
    // One automation-driver command, answered as JSON.
    nlohmann::json command(const std::string& line);
    // Renders now and returns the pixels (origin bottom-left, see Texture.h).
    std::shared_ptr<eng::Texture> screenshot();
    // Log entries captured since the last call contain `needle`.
    bool logged(const std::string& needle);
    std::vector<std::string> takeLog();
    // Sounds played since the last call, as names.
    std::vector<std::string> takeSounds();

private:
    std::string dataDir_;
    HarnessOptions options_;
    std::vector<std::string> logBuffer_;
};

// The engine's demo screen (tests/fixtures/demo) at a small size: quick scene tests of engine pieces.
HarnessOptions demoScreen();

// The bundled assets folder and the tests' fixture folder.
std::string bundledAssets();
std::string fixturePath(const std::string& relative);

}  // namespace test
