// Animator: named bool flags driving a small state machine whose states play clips.
//
// The state machine is data in the template (field `controller`):
//
//   { "type": "Animator", "controller": {
//       "parameters": { "isLooping": false },
//       "clips": [ { "name": "Pulse", "wrap": "pingPong", "curves": [ ... ] } ],
//       "states": [ { "name": "Idle" },
//                   { "name": "Looping", "clip": "Pulse" },
//                   { "name": "Flip", "clip": { "length": 0.5, "curves": [ ... ] }, "speed": 1 } ],
//       "defaultState": "Idle",
//       "transitions": [ { "from": "Idle", "to": "Looping", "when": { "isLooping": true } },
//                        { "from": "Looping", "to": "Idle", "when": { "isLooping": false } },
//                        { "from": "Flip", "to": "Idle", "exitTime": 1 },
//                        { "from": "*", "to": "Flip", "when": { "flip": true } } ] } }
//
// - `parameters`: bool flags with their starting values. `defaultState`: the first state if absent.
// - A state's `clip` is a clip object (format of engine/anim/Clip.h), the name of one of the
//   controller's `clips`, or a built-in ("FadeIn", "FadeOut", "ColorFadeIn"); no clip: the state
//   animates nothing. `speed` multiplies its time (default 1).
// - Transitions are tested once per frame after the state's time advanced: first those from "*"
//   (any state; never into the state already playing), then those from the current state, in the
//   order written; the first whose `when` flags all hold and whose `exitTime` (the state's normalized
//   time, 1 = one clip length; optional) has been reached is taken. A transition with neither waits
//   for the end of the clip (exitTime 1). At most one transition per frame; the new state starts
//   from its beginning and its first values are applied at once. Changes are instant (no blending).
// - Enabling the component enters the default state. Flag values are kept across enabling.
//
// `setBool` on a flag the controller does not declare logs a warning (once per flag); the value is
// kept all the same, and `getBool` of an unknown flag reads false. `play(state)` jumps to a state at
// once. A "once" state applies its last values when its clip ends and then leaves the properties to
// other code.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Clip.h"
#include "engine/core/Component.h"

namespace eng {

class Animator : public Component {
    ENG_COMPONENT(Animator)
public:
    nlohmann::json controller = nlohmann::json::object();
    bool unscaledTime = false;

    void reflect(FieldVisitor& f) override;

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // Jumps to the state now; false (and a warning) when there is none of that name.
    bool play(std::string_view state);
    const std::string& currentState() const;
    bool isInState(std::string_view state) const { return currentState() == state; }
    bool hasState(std::string_view state) const;
    std::vector<std::string> stateNames() const;
    // Time in the current state in clip lengths (keeps growing past 1 for a "once" clip).
    float normalizedTime() const;

protected:
    void onEnable() override;
    void update() override;

private:
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;  // may be null
        float speed = 1;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<std::pair<std::string, bool>> when;
        float exitTime = -1;  // < 0: none
    };

    void ensureParsed() const;
    int stateIndex(std::string_view name) const;
    void enter(int index);
    void applyCurrent();
    bool ready(const Transition& t) const;

    mutable bool parsed_ = false;
    mutable std::vector<State> states_;
    mutable std::vector<Transition> transitions_;
    mutable int defaultState_ = 0;
    mutable std::map<std::string, bool, std::less<>> params_;
    mutable std::map<std::string, bool, std::less<>> declared_;
    mutable std::string currentName_;  // survives a new read of the controller
    mutable int current_ = -1;
    float time_ = 0;
    bool endApplied_ = false;
    ClipSampler sampler_;
};

}  // namespace eng
