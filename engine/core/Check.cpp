/*
 * Builds and logs the message for a failed ENG_CHECK. Both overloads reduce their subject to text
 * and hand it to report(), whose false result becomes the value of the whole check.
 */
#include "engine/core/Check.h"

#include <cstdlib>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng::detail {
namespace {
// The source place from the project's own folders on ("engine/core/World.cpp:42").
std::string place(const char* file, int line) {
    // The last match counts, and "/engine/" is tried before "/game/":
    // "/src/game/engine/core/World.cpp" becomes "engine/core/World.cpp". A path with neither
    // folder stays whole.
    std::string_view f(file);
    for (std::string_view top : {"/engine/", "/game/"})
        if (auto at = f.rfind(top); at != std::string_view::npos) {
            f.remove_prefix(at + 1);
            break;
        }
    return std::string(f) + ":" + std::to_string(line);
}

bool report(const char* condition, const std::string& subject, std::string_view message, const char* file, int line) {
    // Reads like: Broken precondition at 'Menu/Play (Button)': message (!busy,
    // engine/core/World.cpp:42). An empty subject leaves out the "at" part.
    std::string text = "Broken precondition";
    if (!subject.empty()) text += " at '" + subject + "'";
    text += ": ";
    text += message;
    text += " (" + std::string(condition) + ", " + place(file, line) + ")";
    log::error(text);
#ifdef ENG_CHECKS_ABORT
    std::abort();
#endif
    return false;
}
}  // namespace

bool checkFailed(const char* condition, const SceneObject* object, std::string_view message, const char* file, int line) {
    return report(condition, object ? object->path() : std::string(), message, file, line);
}

bool checkFailed(const char* condition, const Component* component, std::string_view message, const char* file, int line) {
    std::string subject;
    if (component) {
        // An unattached component has no path and is named by its type alone.
        subject = component->object() ? component->object()->path() + " " : std::string();
        subject += std::string("(") + component->typeName() + ")";
    }
    return report(condition, subject, message, file, line);
}

}  // namespace eng::detail
