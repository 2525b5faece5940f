// Checked contracts: preconditions the engine verifies instead of stating them in a comment.
//
//   if (!ENG_CHECK(!busy, obj, "not while its own callbacks run; World::destroy defers it")) return;
//
// `ENG_CHECK(condition, object, message)` is true when `condition` holds. When it does not, an error
// goes to the engine log naming the broken condition, the scene object's path (`object` is a
// SceneObject, a Component or nullptr), `message` (what the caller should do instead) and the source
// place, and the check is false: the caller skips the operation and the program goes on. Built with
// ENG_CHECKS_ABORT (the debug-asan preset) it aborts after logging, so a test that breaks a contract
// stops at the fault. `object` and `message` are evaluated only when the check fails.
#pragma once
#include <cstddef>
#include <string_view>

namespace eng {

class Component;
class SceneObject;

namespace detail {
// Log the broken contract (and abort under ENG_CHECKS_ABORT); always false.
bool checkFailed(const char* condition, const SceneObject* object, std::string_view message, const char* file, int line);
bool checkFailed(const char* condition, const Component* component, std::string_view message, const char* file, int line);
inline bool checkFailed(const char* condition, std::nullptr_t, std::string_view message, const char* file, int line) {
    return checkFailed(condition, static_cast<const SceneObject*>(nullptr), message, file, line);
}
}  // namespace detail

}  // namespace eng

#define ENG_CHECK(condition, object, message) \
    (static_cast<bool>(condition) || ::eng::detail::checkFailed(#condition, (object), (message), __FILE__, __LINE__))
