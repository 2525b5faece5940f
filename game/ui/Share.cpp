/*
 * Takes one picture of the screen, hands it to the platform's share service and then lets the
 * board take input again. The board gets in through two callbacks registered by a static
 * initializer. The coroutine puts a wait on each side of the capture step, which swaps the stored
 * file and its preference and raises the toast once the hand-over succeeds.
 */
#include "game/ui/Share.h"

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Template.h"
#include "engine/services/Share.h"
#include "engine/ui/Text.h"
#include "game/board/BoardModes.h"
#include "game/board/LevelManager.h"
#include "game/common/Common.h"

namespace {

constexpr double kBeforeCapture = 0.1;  // real seconds
constexpr double kAfterCapture = 0.6;   // game seconds
constexpr float kToastSeconds = 2.6f;

// The copy's path as the player would type it: the home folder shown as "~".
std::string shownPath(const std::string& path) {
    const char* home = std::getenv("HOME");
    const std::string h = home ? home : "";
    // With HOME as /home/me, /home/me/Pictures/a.png becomes ~/Pictures/a.png. The test for the
    // slash keeps /home/me2/a.png whole, and the size test comes first so that the index stays
    // inside the path.
    if (!h.empty() && path.size() > h.size() && path.compare(0, h.size(), h) == 0 && path[h.size()] == '/')
        return "~" + path.substr(h.size());
    return path;
}

void showToast(const std::string& where) {
    eng::SceneObject* root = Common::getRootTransform();
    std::unique_ptr<eng::SceneObject> tpl = Common::LoadTemplate(Common::kShareToastTemplate);
    // The picture has been handed over by now, so a missing root or template costs no more than
    // the toast.
    if (!root || !tpl) return;
    eng::SceneObject* toast = eng::instantiate(*tpl, root);
    if (eng::SceneObject* label = toast->find("Text"))
        if (auto* text = label->getComponent<eng::Text>()) text->text = shownPath(where);
    eng::World::get().destroy(toast, kToastSeconds);
}

void takeScreenshot() {
    const std::string folder = eng::files::persistentDataPath();
    const std::string previous = eng::Prefs::getString(Common::kScreenshotKey, Common::kDefaultScreenshot);
    // The preferences file can be edited: a name that would reach outside the folder is left alone.
    if (auto old = eng::files::joinSafe(folder, {previous}, "screenshot"); old && eng::files::isFile(*old))
        eng::files::remove(*old);

    const std::string name = Common::ScreenshotName(eng::DateTime::now().ticks());
    // The name is stored before the capture. After a failed capture it may name a file that does
    // not exist, which the isFile test above passes over next time.
    eng::Prefs::setString(Common::kScreenshotKey, name);
    const std::string path = eng::files::join(folder, name);
    std::string error;
    if (!eng::Application::get().saveScreenshot(path, error)) {
        eng::log::error("The screenshot for sharing could not be taken: " + error);
        return;
    }
    std::string where;
    if (eng::share::sharePicture(path, &where)) showToast(where);
}

// The constant exists for the side effect of its initializer. Statics of other units may not be
// constructed yet at this point, so setShare must not depend on them.
const bool kInstalled = [] {
    BoardModes::setShare([] { return Common::Share(); }, [] { return eng::share::available(); });
    return true;
}();

}  // namespace

namespace Common {

std::string ScreenshotName(int64_t ticks) { return "screen" + std::to_string(ticks) + ".png"; }

eng::Task Share() {
    co_await eng::WaitRealSeconds(kBeforeCapture);
    takeScreenshot();
    co_await eng::WaitSeconds(kAfterCapture);
    LevelManager::isPaused = false;
}

}  // namespace Common
