/*
 * Starts the program, runs its frame loop and closes it down, either in an SDL window or headless.
 * init() sets up folders, assets, preferences, random numbers, renderer and ads in that order,
 * since later steps read what earlier ones set. run() loads scene 0 and calls frame() until a quit
 * request or the frame limit, then takes the screenshot if one was asked for and calls shutdown().
 * Each frame hands runFrame() a set of phase callbacks for events, input, layout and drawing.
 * Screen holds the output size in pixels, and pointer positions are converted to that before they
 * reach Input.
 */
#include "engine/app/Application.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/app/AdOverlay.h"
#if defined(__EMSCRIPTEN__)
#include "engine/app/Web.h"
#endif
#include "engine/app/Host.h"
#include "engine/app/UiHooks.h"
#include "engine/app/WindowPlacement.h"
#include "engine/audio/Audio.h"
#include "engine/core/Frame.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"
#include "engine/io/Prefs.h"
#include "engine/render/Font.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/services/Ads.h"
#include "engine/services/CloudSave.h"

namespace eng {

// Created on the first call and shared from then on.
Application& Application::get() {
    static Application a;
    return a;
}

bool Application::init(const app::Options& options, std::string& error) {
    startTicks_ = SDL_GetPerformanceCounter();
#if defined(__GLIBC__)
    // Pictures, baked results and labels come and go in blocks of 100 KB to a few MB. glibc would
    // raise its threshold for mapping blocks of their own to the largest one freed, and serve later
    // ones from a heap that does not shrink: memory the caches let go of would stay with the process.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    // Setting a threshold by hand also stops glibc from adjusting it. Blocks of 512 KiB and up
    // normally get a mapping of their own, returned when freed, and over 1 MiB of free space at
    // the top of the heap is given back.
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
    firstFrameLogged_ = false;
#if defined(__EMSCRIPTEN__)
    web::prepare();
#endif
    options_ = options;
    app::setExtraOptions(options.extra);
    // Has to come before the sweep, the preferences and windowFile(), which all go by this path.
    if (!options.dataDir.empty()) files::setPersistentDataPath(options.dataDir);
    // Before anything reads or writes there: what a run killed mid-write left behind goes first.
    files::sweepTemporaryFiles(files::persistentDataPath());
    const app::HostInfo& host = app::host();
    // A missing bundled folder is passed over silently, while a missing folder named in the
    // options stops the start with an error.
    if (options.assetsDir.empty() && !host.bundledAssetsDir.empty() && files::isDirectory(host.bundledAssetsDir))
        resources::setAssetsDir(host.bundledAssetsDir);
    if (!options.assetsDir.empty()) {
        if (!files::isDirectory(options.assetsDir)) {
            error = "no assets folder at " + options.assetsDir;
            return false;
        }
        resources::setAssetsDir(options.assetsDir);
    }
    Prefs::useFolder(files::persistentDataPath());
    // Labels that name no font use the game's own: the first TrueType file in Resources/Fonts.
    {
        auto fonts = files::list(files::join(files::resourcesRoot(), "Fonts"));
        // Sorted so that the choice does not depend on the order the file system lists names in.
        // The match is case-sensitive: "A.ttf" counts, "A.TTF" does not.
        std::sort(fonts.begin(), fonts.end());
        for (auto& f : fonts)
            if (f.size() > 4 && f.compare(f.size() - 4, 4, ".ttf") == 0) {
                setDefaultFontPath(files::join({files::resourcesRoot(), "Fonts", f}));
                break;
            }
    }
    // A given seed makes the random sequence repeatable; otherwise the clock counter varies it
    // from run to run.
    Random::initState(options.seed ? *options.seed : static_cast<uint32_t>(SDL_GetPerformanceCounter()));
    resources::install();

    if (options.headless) {
        // 0 means not set, which gives 1080 by 1920. Width and height fall back separately.
        int w = options.width ? options.width : 1080, h = options.height ? options.height : 1920;
        renderer_ = Renderer::createHeadless(w, h, &error);
        if (!renderer_) return false;
        Screen::width = w;
        Screen::height = h;
        ui::hooks().useRecordingAudio();
    } else {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot start the display: ") + SDL_GetError() +
                    " (no display here? --headless runs without one)";
            return false;
        }
        // With no display SDL may settle on a driver without a screen by itself: a window nobody
        // would see. Asked for by name (SDL_VIDEODRIVER), such a driver is taken as meant.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // An empty hint counts as not asked for.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            error = "cannot start the display: there is none here (--headless runs without one)";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
        std::vector<app::WindowRect> usable;
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect r;
            // A display whose bounds cannot be read is left out.
            if (SDL_GetDisplayUsableBounds(d, &r) == 0) usable.push_back({r.x, r.y, r.w, r.h});
        }
        const app::WindowRect place =
            app::chooseWindow({0, 0, options.width, options.height}, app::loadWindowRect(windowFile()), 540, 960, usable);
        // With no usable display there is nothing to place the window against, so SDL centres it
        // and only the chosen size is used.
        const bool placed = !usable.empty();
        SDL_Window* win = SDL_CreateWindow(host.title.c_str(), placed ? place.x : int(SDL_WINDOWPOS_CENTERED),
                                           placed ? place.y : int(SDL_WINDOWPOS_CENTERED), place.w, place.h,
                                           SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!win) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        window_ = win;
        renderer_ = Renderer::createForWindow(win, &error);
        if (!renderer_) return false;
        // Taken from the renderer and not the window, because on a high-DPI screen the output has
        // more pixels than the window has points.
        auto size = renderer_->outputSize();
        Screen::width = size.width;
        Screen::height = size.height;
        ui::hooks().useDeviceAudio();
    }
    // The local ads stand-in shows its simulated videos on screen (tests may install another provider).
    if (!Advertisement::provider()) {
        LocalAdsProvider::Config config;
        config.fill = !options.adsNoFill;
        auto local = std::make_unique<LocalAdsProvider>(config);
        // Attached before the move below. Moving the unique_ptr leaves the provider at the same
        // address, so the reference stays good.
        attachAdOverlay(*local);
        Advertisement::setProvider(std::move(local));
    }
    Time::reset();
    // Taken at the very end, so the first frame's time step does not include the loading done
    // above.
    lastTicks_ = SDL_GetPerformanceCounter();
    // Set only once everything has succeeded; shutdown() does nothing without it.
    initialised_ = true;
    return true;
}

// Empties the SDL queue into Input. Text keys come from SDL_TEXTINPUT and only the control keys
// from SDL_KEYDOWN, so a typed letter is not reported twice.
void Application::pumpEvents() {
    Input& in = Input::get();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Platform::requestQuit(0);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && renderer_) {
                    auto size = renderer_->outputSize();
                    Screen::width = size.width;
                    Screen::height = size.height;
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // Minimising and going to the background can both report the same pause;
                    // notifyPause() passes on only the first.
                    notifyPause(true);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    notifyPause(false);
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND: notifyPause(true); break;
            case SDL_APP_DIDENTERFOREGROUND: notifyPause(false); break;
            case SDL_APP_TERMINATING: Platform::requestQuit(0); break;
            case SDL_MOUSEMOTION: in.pointerMove(windowToPixels(e.motion.x, e.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also makes mouse events out of touches. Those are skipped here because the
                // finger events below already report them, and one tap would otherwise press
                // twice.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    in.pointerPress(windowToPixels(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    in.pointerRelease(windowToPixels(e.button.x, e.button.y));
                break;
            // SDL gives finger positions as fractions of the window, so 0.5 across a 1080 pixel
            // screen becomes 540.
            case SDL_FINGERDOWN: in.pointerPress({e.tfinger.x * Screen::width, e.tfinger.y * Screen::height}); break;
            case SDL_FINGERMOTION: in.pointerMove({e.tfinger.x * Screen::width, e.tfinger.y * Screen::height}); break;
            case SDL_FINGERUP: in.pointerRelease({e.tfinger.x * Screen::width, e.tfinger.y * Screen::height}); break;
            case SDL_KEYDOWN:
                // Repeats from a held key are dropped, so holding Backspace counts as one press.
                if (e.key.repeat) break;
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK: in.keyPress({Key::Escape}); break;
                    case SDLK_BACKSPACE: in.keyPress({Key::Backspace}); break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: in.keyPress({Key::Return}); break;
                    default: break;
                }
                break;
            case SDL_KEYUP:
                // Mirrors the pairs joined on key down: the Back key releases Escape, and the
                // keypad Enter releases Return.
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) in.keyRelease(Key::Escape);
                if (e.key.keysym.sym == SDLK_BACKSPACE) in.keyRelease(Key::Backspace);
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) in.keyRelease(Key::Return);
                break;
            case SDL_TEXTINPUT: {
                // Typed text arrives as UTF-8; each code point is one letter key.
                for (char32_t cp : unicode::decode(e.text.text)) {
                    // Bytes that do not decode arrive as the replacement character and are
                    // dropped.
                    if (cp == U' ') in.keyPress({Key::Space, cp});
                    else if (cp != unicode::kReplacement) in.keyPress({Key::Letter, cp});
                }
                break;
            }
            default: break;
        }
    }
}

Vec2 Application::windowToPixels(int x, int y) const {
    // Mouse events come in window points; the output may have more pixels on high-DPI screens.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    if (ww <= 0 || wh <= 0) return {float(x), float(y)};
    // In a window 540 points wide with 1080 pixels of output, x = 100 becomes 200. The check above
    // keeps a window without size from causing a division by zero.
    return {x * float(Screen::width) / ww, y * float(Screen::height) / wh};
}

// Tells the world about changes only; repeating the current state does nothing.
void Application::notifyPause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    World::get().notifyPause(paused);
}

// Leaves the frame open. The caller must call endFrame(), which lets capture() read the picture in
// between.
void Application::render() {
    if (!renderer_) return;
    renderer_->beginFrame(Color::black());
    ui::hooks().render(*renderer_);
    if (!firstFrameLogged_) {
        firstFrameLogged_ = true;
        double ms = double(SDL_GetPerformanceCounter() - startTicks_) * 1000.0 / double(SDL_GetPerformanceFrequency());
        log::info("First frame drawn " + std::to_string(int(ms + 0.5)) + " ms after start-up began");
    }
}

// Headless runs advance by a fixed 1/60 s, so their results do not depend on the speed of the
// machine.
void Application::frame(bool forceRender) {
    float dt = 1.f / 60.f;
    if (!options_.headless) {
        unsigned long long now = SDL_GetPerformanceCounter();
        // Capped at 0.1 s: after a stall of 3 seconds the game moves on by 0.1 and does not leap
        // ahead.
        dt = static_cast<float>(std::min(double(now - lastTicks_) / double(SDL_GetPerformanceFrequency()), 0.1));
        lastTicks_ = now;
    }
    FramePhases phases;
    // A headless run never starts SDL's video and events, so there is no queue to empty.
    if (!options_.headless) phases.platform = [this] { pumpEvents(); };
    phases.input = [] {
        files::pollCompleted();
        HttpClient::instance().poll();
        // Given unscaled time, so a time scale of 0 does not hold up the ads.
        Advertisement::poll(Time::unscaledDeltaTime);
        CloudSave::poll();
        ui::hooks().processInput();
    };
    phases.layout = [] { ui::hooks().layout(); };
    phases.render = [this] {
        render();
        renderer_->endFrame();
    };
    // A headless run asks for drawing only with drawEveryFrame or when the caller forces it.
    runFrame(dt, phases, !options_.headless || options_.drawEveryFrame || forceRender);
}

// Lays out and draws the current state again without advancing the game. The picture is read
// before endFrame() closes the frame.
std::shared_ptr<Texture> Application::capture() {
    if (!renderer_) return nullptr;
    ui::hooks().layout();
    render();
    auto tex = renderer_->capture();
    renderer_->endFrame();
    return tex;
}

// Every failure returns false: no renderer, a failed encode or a failed write. The logged time
// covers the encoding alone.
bool Application::saveScreenshot(const std::string& file, std::string& error) {
    auto tex = capture();
    if (!tex) {
        error = "nothing to capture";
        return false;
    }
    unsigned long long t0 = SDL_GetPerformanceCounter();
    auto bytes = encodePng(*tex, 2, &error);
    double ms = double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(SDL_GetPerformanceFrequency());
    log::info("Screenshot " + std::to_string(tex->width()) + "x" + std::to_string(tex->height()) + " encoded in " +
              std::to_string(int(ms + 0.5)) + " ms");
    if (bytes.empty()) return false;
    return files::writeAtomic(file, bytes, &error);
}

SceneObject* Application::raycast(Vec2 p) {
    ui::hooks().layout();  // objects made since the last frame have rectangles too
    return ui::hooks().raycast(p);
}

int Application::run() {
    if (!options_.headless) SDL_StartTextInput();
    scenes::load(0);
    // Deferred work from loading and a first layout are done before the loop, so the opening scene
    // has its rectangles before the first frame starts.
    World::get().runDeferred();
    ui::hooks().layout();
#if defined(__EMSCRIPTEN__)
    // The browser calls every frame from here on; the page lives on after main returns.
    if (!options_.headless) {
        // shutdown() is not called on this path, because the browser goes on using the application
        // after run() returns.
        web::runMainLoop(*this);
        return 0;
    }
#endif
    long long frames = 0;
    const double frameSeconds = 1.0 / 60.0;
    while (!Platform::quitRequested()) {
        // A negative limit means no limit, and 0 runs no frame at all.
        if (options_.frames >= 0 && frames >= options_.frames) break;
        unsigned long long begin = SDL_GetPerformanceCounter();
        // With a limit of 10 this is true when 9 frames are done. That frame is drawn even in a
        // headless run if a screenshot is wanted.
        bool last = options_.frames >= 0 && frames + 1 == options_.frames;
        frame(last && !options_.screenshot.empty());
        ++frames;
        if (!options_.headless) {
            double spent = double(SDL_GetPerformanceCounter() - begin) / double(SDL_GetPerformanceFrequency());
            // Spends what is left of the 1/60 s in the HTTP client. A frame that took 10 ms leaves
            // 6.67, cut to 6 whole milliseconds; a frame over its time does not wait.
            if (spent < frameSeconds) HttpClient::instance().idle(static_cast<int>((frameSeconds - spent) * 1000));
        }
    }
    int code = Platform::quitRequested() ? Platform::exitCode() : 0;
    if (!options_.screenshot.empty()) {
        std::string err;
        // Must come before shutdown(), which lets go of the renderer and the world. A failure
        // turns exit code 0 into 1 but keeps any other code.
        if (!saveScreenshot(options_.screenshot, err)) {
            log::error("Screenshot " + options_.screenshot + " failed: " + err);
            if (code == 0) code = 1;
        }
    }
    shutdown();
    return code;
}

std::string Application::windowFile() const { return files::join(files::persistentDataPath(), "window.json"); }

// The order matters. The world hears of the quit first, so what its handlers write or store is
// still covered by the wait for background writes and by Prefs::save(). Only then are the world
// and the services taken down. A second call returns at once.
void Application::shutdown() {
    if (!initialised_) return;
    World::get().notifyQuit();
    files::waitForBackgroundWrites();
    files::pollCompleted();
    Prefs::save();
    World::get().reset();
    HttpClient::instance().abortAll();
    Advertisement::reset();
    audio::shutdown();
    // Goes before the window it was created for is destroyed.
    renderer_.reset();
    if (window_) {
        // Opened where the player left it next time.
        SDL_Window* win = static_cast<SDL_Window*>(window_);
        app::WindowRect r;
        SDL_GetWindowPosition(win, &r.x, &r.y);
        SDL_GetWindowSize(win, &r.w, &r.h);
        // A fullscreen, maximised or minimised window does not have its normal bounds, so nothing
        // is saved and the rectangle from an earlier run stays in the file.
        if (!(SDL_GetWindowFlags(win) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
            app::saveWindowRect(windowFile(), r);
        SDL_DestroyWindow(win);
    }
    window_ = nullptr;
    initialised_ = false;
}

}  // namespace eng
