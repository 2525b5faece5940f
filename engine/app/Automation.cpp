/*
 * Turns a line of text into a JSON answer: handle splits the line, run finds the command in a
 * chain of tests, and the result is dumped as one line. Commands work on the shared World, Input
 * and Time and step frames through the host, so a command that steps none reports the state as it
 * stands. Pointer and key commands feed an event and then step a frame, which lets the game react
 * before the answer is built. A bad argument or a standard exception thrown inside run becomes an
 * answer with ok false, and the driver can take the next line.
 */
#include "engine/app/Automation.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Unicode.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Template.h"

namespace eng {
using nlohmann::json;

namespace {
json fail(const std::string& error) { return json{{"ok", false}, {"error", error}}; }
json okay() { return json{{"ok", true}}; }

// Accepts the text only when the number fills it to the end, so "12" passes and "12px" fails. Both
// branches keep this rule by comparing the stop position with the end of the string.
bool toNumber(const std::string& s, double& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    // This libc++ (the browser build's) reads integers only with from_chars. The same plain decimal
    // forms are taken: no blanks, signs other than a leading '-', hexadecimal, infinities or NaN.
    if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos || s[0] == '+') return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
#else
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
#endif
}

// Leaves cmd empty when the line holds only blanks, which handle reports as an error. Runs of
// blanks count as one separator, so joinArgs gives back a path with single spaces.
std::vector<std::string> splitArgs(const std::string& line, std::string& cmd) {
    std::istringstream in(line);
    in >> cmd;
    std::vector<std::string> out;
    std::string rest;
    std::getline(in, rest);
    // Paths may hold spaces: arguments are split on spaces, and commands that take one path
    // rejoin what they need (see run()).
    std::istringstream r(rest);
    std::string a;
    while (r >> a) out.push_back(a);
    return out;
}

// Joins the half-open range from..toExclusive with single spaces, stopping early at the end of the
// list. With {"Big", "Door", "5"} and the range 0 to 2 the result is "Big Door".
std::string joinArgs(const std::vector<std::string>& a, size_t from, size_t toExclusive) {
    std::string s;
    for (size_t i = from; i < toExclusive && i < a.size(); ++i) s += (s.empty() ? "" : " ") + a[i];
    return s;
}

// Named keys match in any letter case, while a single character is taken from the original name,
// so "A" and "a" stay different letters. Only space among the named keys carries a character; the
// others carry 0.
std::optional<KeyEvent> keyByName(const std::string& name) {
    static const std::pair<const char*, Key> named[] = {
        {"escape", Key::Escape}, {"back", Key::Escape},   {"backspace", Key::Backspace},
        {"return", Key::Return}, {"enter", Key::Return},  {"space", Key::Space},
    };
    std::string lower;
    // The cast matters because tolower is undefined for negative values, which the bytes of UTF-8
    // text can be where char is signed.
    for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [n, k] : named)
        if (lower == n) return KeyEvent{k, k == Key::Space ? U' ' : 0};
    // A single character (UTF-8) types that letter.
    std::u32string cps = unicode::decode(name);
    // A lone replacement character is refused, so a byte that does not decode is not typed as a
    // letter.
    if (cps.size() == 1 && cps[0] != unicode::kReplacement) return KeyEvent{Key::Letter, cps[0]};
    return std::nullopt;
}
}  // namespace

json Automation::describe(const SceneObject& o, bool recursive) {
    json n;
    n["name"] = o.name;
    n["path"] = o.path();
    n["active"] = o.activeInHierarchy();
    n["activeSelf"] = o.activeSelf();
    // The tag is left out when it is "Untagged"; a reader of the dump must take a missing key as
    // that value.
    if (o.tag != "Untagged") n["tag"] = o.tag;
    const Rect& r = o.rect.screenRect;
    n["rect"] = json::array({r.x, r.y, r.w, r.h});
    json comps = json::array();
    for (auto& c : o.components()) comps.push_back(dumpComponent(*c));
    n["components"] = std::move(comps);
    // A leaf gets an empty children array in a recursive dump, whereas a dump that does not
    // recurse has no children key at all.
    if (recursive) {
        json kids = json::array();
        for (auto& c : o.children()) kids.push_back(describe(*c, true));
        n["children"] = std::move(kids);
    }
    return n;
}

std::string Automation::handle(const std::string& line) {
    std::string cmd;
    auto args = splitArgs(line, cmd);
    json answer;
    if (cmd.empty()) {
        answer = fail("empty command");
    } else {
        try {
            answer = run(cmd, args);
        } catch (const std::exception& e) {
            answer = fail(std::string("command failed: ") + e.what());
        }
    }
    // Indent -1 keeps the answer on one line. The replace handler substitutes invalid UTF-8
    // instead of throwing, which matters because this call stands outside the try block.
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

json Automation::tapAt(Vec2 p, SceneObject* intended) {
    // The tap may destroy what it hits (a closing popup): keep paths and handles, not pointers.
    SceneObject* hit = host_.raycast(p);
    std::string hitPath = hit ? hit->path() : std::string();
    // Worked out before any frame runs, while both pointers are still valid. A hit on a descendant
    // counts as reaching the target, for example a label inside the tapped button; with no
    // intended object every hit counts.
    bool reached = !intended || hit == intended || (hit && hit->isDescendantOf(intended));
    std::string intendedPath = intended ? intended->path() : std::string();
    Input& in = Input::get();
    // Press and release each get a frame of their own, so a tap costs two frames.
    in.pointerPress(p);
    host_.stepFrame();
    in.pointerRelease(p);
    host_.stepFrame();
    json a = okay();
    a["hit"] = hit ? json(hitPath) : json(nullptr);
    a["x"] = p.x;
    a["y"] = p.y;
    // The tap has been delivered by now even if something covered the target; the error tells the
    // caller who received it instead.
    if (!reached) {
        a["ok"] = false;
        a["error"] = intendedPath + " is covered by " + (hit ? hitPath : std::string("nothing"));
    }
    return a;
}

json Automation::run(const std::string& cmd, const std::vector<std::string>& a) {
    World& w = World::get();
    // A missing argument fails in the same way as a malformed one, so callers need no separate
    // size check.
    auto number = [&](size_t i, double& out) { return i < a.size() && toNumber(a[i], out); };

    if (cmd == "step") {
        double n = 1;
        // Without an argument one frame is stepped; 0 is allowed and steps none.
        if (!a.empty() && (!number(0, n) || n < 0)) return fail("step takes a frame count");
        // A fraction is dropped, so 2.9 steps two frames. A quit request ends the loop early, and
        // the answer gives the running frame count, not the number stepped here.
        for (long long i = 0; i < (long long)n && !host_.quitting(); ++i) host_.stepFrame();
        json r = okay();
        r["frames"] = Time::frameCount;
        return r;
    }
    if (cmd == "wait") {
        double s = 0;
        if (!number(0, s) || s < 0) return fail("wait takes seconds");
        // The wait is measured in game time. The 1e-9 margin below absorbs rounding in the summed
        // frame times: at 1/60 s, waiting 1 second should end after 60 frames and not need a 61st
        // because the sum fell just short.
        double until = Time::time + s;
        while (Time::time + 1e-9 < until && !host_.quitting()) host_.stepFrame();
        json r = okay();
        r["time"] = Time::time;
        return r;
    }
    if (cmd == "waitfor") {
        double s = 0;
        // The seconds are the last argument, and whatever precedes them is the path, so the path
        // may contain spaces.
        if (a.size() < 2 || !number(a.size() - 1, s)) return fail("waitfor takes PATH SECONDS");
        std::string path = joinArgs(a, 0, a.size() - 1);
        double until = Time::time + s;
        // The lookup comes before the time check, so an object already present answers without a
        // frame, and one that appears in the last frame still counts.
        while (!w.findPath(path, true)) {
            if (Time::time >= until || host_.quitting()) return fail("timed out waiting for " + path);
            host_.stepFrame();
        }
        json r = okay();
        r["time"] = Time::time;
        return r;
    }
    if (cmd == "tap") {
        std::string path = joinArgs(a, 0, a.size());
        SceneObject* o = w.findPath(path);
        if (!o) return fail("no object at " + path);
        if (!o->activeInHierarchy()) return fail(path + " is not active");
        return tapAt(o->rect.screenRect.center(), o);
    }
    if (cmd == "tapxy") {
        double x, y;
        if (!number(0, x) || !number(1, y)) return fail("tapxy takes X Y");
        return tapAt({float(x), float(y)}, nullptr);
    }
    if (cmd == "drag") {
        double dx, dy, frames;
        // The three numbers are read from the end, which leaves the front for a path with spaces.
        // At least one frame is required, since the count is the divisor of each move.
        if (a.size() < 4 || !number(a.size() - 3, dx) || !number(a.size() - 2, dy) || !number(a.size() - 1, frames) ||
            frames < 1)
            return fail("drag takes PATH DX DY FRAMES");
        std::string path = joinArgs(a, 0, a.size() - 3);
        SceneObject* o = w.findPath(path);
        if (!o || !o->activeInHierarchy()) return fail("no active object at " + path);
        Vec2 start = o->rect.screenRect.center();
        SceneObject* hit = host_.raycast(start);
        // The path is copied before the first frame, because the drag may destroy the object that
        // was hit.
        std::string hitPath = hit ? hit->path() : std::string();
        Input& in = Input::get();
        in.pointerPress(start);
        host_.stepFrame();
        for (int i = 1; i <= int(frames); ++i) {
            // Each move is measured from the start point, so rounding does not add up. With DX 100
            // and 4 frames the offsets are 25, 50, 75 and 100.
            in.pointerMove(start + Vec2(float(dx), float(dy)) * (float(i) / float(frames)));
            host_.stepFrame();
        }
        in.pointerRelease(start + Vec2(float(dx), float(dy)));
        host_.stepFrame();
        json r = okay();
        r["hit"] = hit ? json(hitPath) : json(nullptr);
        return r;
    }
    if (cmd == "key") {
        if (a.empty()) return fail("key takes a NAME");
        auto k = keyByName(a[0]);
        if (!k) return fail("unknown key " + a[0]);
        Input::get().keyPress(*k);
        host_.stepFrame();
        // No frame follows the release here; the next command that steps one runs with the key
        // already up.
        Input::get().keyRelease(k->key);
        return okay();
    }
    if (cmd == "tree") {
        json r = okay();
        if (a.empty()) {
            json roots = json::array();
            for (auto* root : w.roots()) roots.push_back(describe(*root, true));
            r["roots"] = std::move(roots);
        } else {
            std::string path = joinArgs(a, 0, a.size());
            SceneObject* o = w.findPath(path);
            if (!o) return fail("no object at " + path);
            r["node"] = describe(*o, true);
        }
        return r;
    }
    if (cmd == "find" || cmd == "findtag") {
        if (a.empty()) return fail(cmd + " takes a " + (cmd == "find" ? "NAME" : "TAG"));
        std::string key = joinArgs(a, 0, a.size());
        // Finding nothing is a success with an empty paths array.
        auto objs = cmd == "find" ? w.findAllNamed(key, true) : w.findAllWithTag(key);
        json paths = json::array();
        for (auto* o : objs) paths.push_back(o->path());
        json r = okay();
        r["paths"] = std::move(paths);
        return r;
    }
    if (cmd == "prefs") {
        json r = okay();
        // Parsed so that the prefs are nested as JSON and not as a quoted string; text that does
        // not parse throws, and handle turns that into an error answer.
        r["prefs"] = json::parse(Prefs::toJsonText());
        return r;
    }
    if (cmd == "screenshot") {
        if (a.empty()) return fail("screenshot takes a FILE");
        std::string err;
        if (!host_.screenshot(joinArgs(a, 0, a.size()), err)) return fail(err);
        return okay();
    }
    if (cmd == "pause" || cmd == "resume") {
        host_.setPaused(cmd == "pause");
        return okay();
    }
    if (cmd == "quit") {
        host_.quit();
        // Lets the command loop end after this answer has been written.
        finished_ = true;
        return okay();
    }
    if (cmd == "log") {
        json entries = json::array();
        for (auto& e : log::takeCaptured())
            entries.push_back(json{{"level", log::levelName(e.level)}, {"message", e.message}});
        json r = okay();
        r["log"] = std::move(entries);
        return r;
    }
    if (cmd == "sounds") {
        json r = okay();
        r["sounds"] = host_.takeSounds();
        return r;
    }
    if (cmd == "time") {
        json r = okay();
        r["frames"] = Time::frameCount;
        r["time"] = Time::time;
        r["realtime"] = Time::realtimeSinceStartup;
        return r;
    }
    return fail("unknown command " + cmd);
}

}  // namespace eng
