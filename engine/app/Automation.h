// The automation driver: one command per line in, one JSON object per line out.
//
// Every answer is {"ok":true,...} or {"ok":false,"error":"..."}. Paths are object names from a scene
// root joined by "/"; the k-th of several siblings with one name is "Name#k" (k from 0).
// Commands (see README.md for the full table): step N, wait SECONDS, waitfor PATH SECONDS, tap PATH,
// tapxy X Y, drag PATH DX DY FRAMES, key NAME, tree [PATH], find NAME, findtag TAG, prefs,
// screenshot FILE, pause, resume, quit, log, sounds, time.
#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace eng {

class SceneObject;

// What the driver needs of the running application.
struct AutomationHost {
    virtual ~AutomationHost() = default;
    virtual void stepFrame() = 0;                       // one whole frame
    virtual SceneObject* raycast(Vec2 screenPoint) = 0;  // the topmost pointer target, or nullptr
    virtual bool screenshot(const std::string& file, std::string& error) = 0;
    virtual nlohmann::json takeSounds() = 0;             // plays since the last call
    virtual void setPaused(bool paused) = 0;             // application pause notifications
    virtual void quit() = 0;
    virtual bool quitting() const = 0;
};

class Automation {
public:
    explicit Automation(AutomationHost& host) : host_(host) {}
    // Handles one command line; returns the answer as one line of JSON (no newline).
    std::string handle(const std::string& line);
    bool finished() const { return finished_; }

    // A node of the tree dump: name, path, active, rect [x, y, w, h] in screen pixels from the
    // top-left, every registered field of each component, and children (when `recursive`).
    static nlohmann::json describe(const SceneObject& o, bool recursive);

private:
    nlohmann::json run(const std::string& cmd, const std::vector<std::string>& args);
    nlohmann::json tapAt(Vec2 p, SceneObject* intended);
    AutomationHost& host_;
    bool finished_ = false;
};

}  // namespace eng
