#include "engine/app/Web.h"

#include <emscripten.h>

#include <string>
#include <string_view>

#include "engine/app/Application.h"
#include "engine/app/Automation.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/services/Share.h"

namespace eng::web {
namespace {

EM_JS(void, consoleWrite, (int level, const char* text), {
    const line = UTF8ToString(text);
    if (level >= 2) console.error(line);
    else if (level == 1) console.warn(line);
    else console.log(line);
});

// pre.js keeps the flushes in order: one at a time, and one more after it when asked meanwhile.
EM_JS(void, persistNow, (), {
    if (Module.lexipicPersist) Module.lexipicPersist();
});

EM_JS(int, offerDownload, (const char* name, const unsigned char* data, int size), {
    try {
        const blob = new Blob([HEAPU8.slice(data, data + size)], {type: 'image/png'});
        const url = URL.createObjectURL(blob);
        const link = document.createElement('a');
        link.href = url;
        link.download = UTF8ToString(name);
        link.rel = 'noopener';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        return 1;
    } catch (e) {
        return 0;
    }
});

bool underPersistentFolder(std::string_view path) {
    const std::string_view root = kPersistentFolder;
    return path.size() > root.size() && path.substr(0, root.size()) == root && path[root.size()] == '/';
}

bool downloadPicture(const std::string& path, std::string* where, std::string* error) {
    std::string err;
    auto bytes = files::readBytes(path, &err);
    if (bytes && offerDownload(files::fileName(path).c_str(), bytes->data(), static_cast<int>(bytes->size()))) {
        if (where) *where = files::fileName(path);  // the name the browser saves it under
        return true;
    }
    if (err.empty()) err = "the browser refused the download";
    log::error("Sharing " + path + " failed: " + err);
    if (error) *error = err;
    return false;
}

// Read-only commands of the automation driver: a page is driven by taps given through the browser,
// and these say where things are.
class QueryHost final : public AutomationHost {
public:
    explicit QueryHost(Application& app) : app_(app) {}
    void stepFrame() override {}
    SceneObject* raycast(Vec2 p) override { return app_.raycast(p); }
    bool screenshot(const std::string&, std::string& error) override {
        error = "not in the browser";
        return false;
    }
    nlohmann::json takeSounds() override { return nlohmann::json::array(); }
    void setPaused(bool) override {}
    void quit() override {}
    bool quitting() const override { return false; }

private:
    Application& app_;
};

// The page shows why the game is gone (index.html's lexipicStopped); a page without it keeps its
// last frame.
EM_JS(void, tellPageStopped, (int code), {
    if (Module.lexipicStopped) Module.lexipicStopped(code);
});

void frame(void* app) {
    auto& a = *static_cast<Application*>(app);
    a.frame(false);
    if (Platform::quitRequested()) {
        emscripten_cancel_main_loop();
        a.shutdown();
        tellPageStopped(Platform::exitCode());
    }
}

}  // namespace

void prepare() {
    log::setSink([](const LogEntry& e) {
        consoleWrite(static_cast<int>(e.level), ("[" + std::string(log::levelName(e.level)) + "] " + e.message).c_str());
    });
    files::setPersistentDataPath(kPersistentFolder);
    (void)files::setChangeListener([](const std::string& path) {
        if (underPersistentFolder(path)) persistNow();
    });
    share::setHandler(&downloadPicture);
}

void runMainLoop(Application& app) {
    // 0: the browser's own frame rate (requestAnimationFrame); false: main returns now.
    emscripten_set_main_loop_arg(&frame, &app, 0, false);
}

}  // namespace eng::web

extern "C" {

// The page became hidden (1) or visible again (0).
EMSCRIPTEN_KEEPALIVE void lexipic_visibility(int hidden) {
    auto& app = eng::Application::get();
    if (!app.initialised()) return;
    app.notifyPause(hidden != 0);
    if (hidden) {
        eng::files::pollCompleted();
        eng::Prefs::save();
        eng::web::persistNow();
    }
}

// One read-only driver command; the answer is one line of JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* lexipic_query(const char* line) {
    static std::string answer;
    const std::string command = line ? line : "";
    const std::string verb = command.substr(0, command.find(' '));
    if (verb != "tree" && verb != "find" && verb != "findtag" && verb != "prefs" && verb != "time") {
        answer = R"({"ok":false,"error":"only tree, find, findtag, prefs and time are answered in the browser"})";
        return answer.c_str();
    }
    eng::web::QueryHost host(eng::Application::get());
    eng::Automation driver(host);
    answer = driver.handle(command);
    return answer.c_str();
}
}
