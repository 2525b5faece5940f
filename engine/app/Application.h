// The application: window or headless target, the frame loop, platform notifications.
//
// A frame runs in the order of eng::runFrame (engine/core/Frame.h); the application fills in its
// phases: window events, then the polls of background writes, HTTP, ads and cloud save and the UI
// pointer events, the UI layout, and drawing.
//
// Real mode: a resizable portrait window (540×960 by default, high-DPI aware) at 60 frames per
// second. Headless: no display, fixed 1/60 s frames, an offscreen target of --size (1080×1920);
// drawing is skipped on frames whose pixels nobody reads (layout always runs), unless
// Options::drawEveryFrame asks for every frame to be drawn as on a device. In a browser page the
// frames come from the browser's frame callback and run() returns once they are set going
// (engine/app/Web.h).
#pragma once
#include <memory>
#include <string>

#include "engine/app/Options.h"
#include "engine/core/Math.h"

namespace eng {

class Renderer;
class Texture;
class SceneObject;

class Application {
public:
    static Application& get();

    // Opens the window (titled by app::host()) or the offscreen target, chooses the audio backend,
    // sets the folders (the host's bundled assets when no assets folder is given) and the seed,
    // installs the resources. Returns false with `error` set when nothing can run.
    bool init(const app::Options& options, std::string& error);
    // Loads scene 0 and runs until quit (or --frames). Returns the exit code.
    int run();
    // One whole frame (eng::runFrame). `render`: draw this frame even in headless mode (headless
    // runs with Options::drawEveryFrame draw every frame anyway).
    void frame(bool render = false);
    // Renders the current state now and returns the pixels (headless or window).
    std::shared_ptr<Texture> capture();
    bool saveScreenshot(const std::string& file, std::string& error);
    // The topmost pointer target at a screen point (pixels, top-left origin).
    SceneObject* raycast(Vec2 screenPoint);
    void notifyPause(bool paused);
    void shutdown();

    bool headless() const { return options_.headless; }
    bool initialised() const { return initialised_; }
    const app::Options& options() const { return options_; }
    Renderer* renderer() { return renderer_.get(); }

private:
    Application() = default;
    void pumpEvents();
    Vec2 windowToPixels(int x, int y) const;
    void render();
    app::Options options_;
    std::unique_ptr<Renderer> renderer_;
    void* window_ = nullptr;  // SDL_Window*
    // The remembered window geometry (see WindowPlacement.h).
    std::string windowFile() const;
    bool initialised_ = false;
    bool paused_ = false;
    unsigned long long lastTicks_ = 0;
    unsigned long long startTicks_ = 0;
    bool firstFrameLogged_ = false;
};

}  // namespace eng
