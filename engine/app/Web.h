// The browser build's side of the application (engine/app/Web.cpp, compiled for the web only).
//
// The page (tools/web/index.html and engine/app/web/pre.js) mounts the persistent folder from the page's
// storage (IndexedDB) at kPersistentFolder and reads it in before main runs. From then on:
//   - every file the engine replaces or deletes under it is flushed back to the page's storage
//     (FS.syncfs, after the atomic write's rename; flushes that overlap are merged into one more);
//   - when the page is hidden, the application is paused, the preferences saved and a flush started
//     (a hidden page may be thrown away without another word);
//   - frames come from the browser's frame callback (emscripten_set_main_loop), one per display frame;
//     a quit request stops them and the page says the game has stopped;
//   - log lines go to the browser console at their level (an error is console.error);
//   - a shared picture is handed to the player as a download;
//   - `lexipic_query(line)` answers the automation driver's read-only commands (tree, find, findtag,
//     prefs, time) for scripts that drive the page, which give their taps through the browser itself.
#pragma once

namespace eng {
class Application;
}

namespace eng::web {

inline constexpr const char* kPersistentFolder = "/persistent";

// Before Application::init reads anything: the persistent folder, the console log, the share and
// flush hooks.
void prepare();
// Starts the frame callback and returns; the page keeps running after main returns.
void runMainLoop(Application& app);

}  // namespace eng::web
