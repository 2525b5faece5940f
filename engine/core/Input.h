// Input state for the current frame: one pointer (mouse and touch alike) and keys.
// The platform layer (or a test, or the automation driver) feeds it between frames; game code and
// the UI event system read it during the frame. Positions are screen pixels, origin top-left.
#pragma once
#include <set>
#include <vector>
#include <string>

#include "engine/core/Math.h"

namespace eng {

enum class Key { Escape, Backspace, Return, Space, Letter, Other };

struct KeyEvent {
    Key key;
    char32_t letter = 0;  // for Key::Letter: the typed character (Unicode, as typed)
};

class Input {
public:
    static Input& get();

    // --- read during a frame
    Vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return held_; }
    bool pointerDown() const { return down_; }  // pressed this frame
    bool pointerUp() const { return up_; }      // released this frame
    bool keyDown(Key k) const;                  // pressed this frame
    bool keyHeld(Key k) const { return heldKeys_.count(k) != 0; }
    bool anyKeyDown() const { return !keysDown_.empty() || down_; }
    const std::vector<KeyEvent>& keyEvents() const { return keyEvents_; }

    // --- fed between frames
    void pointerMove(Vec2 p) { pointer_ = p; }
    void pointerPress(Vec2 p) {
        pointer_ = p;
        if (!held_) down_ = true;
        held_ = true;
    }
    void pointerRelease(Vec2 p) {
        pointer_ = p;
        if (held_) up_ = true;
        held_ = false;
    }
    void keyPress(KeyEvent e) {
        keysDown_.insert(e.key);
        heldKeys_.insert(e.key);
        keyEvents_.push_back(e);
    }
    void keyRelease(Key k) { heldKeys_.erase(k); }

    // Called by eng::runFrame after the end-of-frame tasks: clears the per-frame edges.
    void endFrame() {
        down_ = up_ = false;
        keysDown_.clear();
        keyEvents_.clear();
    }
    void reset() { *this = Input(); }

private:
    Vec2 pointer_{-1, -1};
    bool held_ = false, down_ = false, up_ = false;
    std::set<Key> keysDown_, heldKeys_;
    std::vector<KeyEvent> keyEvents_;
};

inline Input& Input::get() {
    static Input in;
    return in;
}
inline bool Input::keyDown(Key k) const { return keysDown_.count(k) != 0; }

}  // namespace eng
