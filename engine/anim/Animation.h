// Animation: clips played by name on one object (and the objects below it).
//
// Clips come from three places, looked up in this order: clips added from code (`addClip`), the
// clips authored in the template (field `clips`, a list in the format of engine/anim/Clip.h), and
// the built-in "FadeIn", "FadeOut" (alpha of the object and below, 0.25 s) and "ColorFadeIn" (the
// object's own graphics from transparent to opaque in their current colour, 0.4 s). An authored clip
// of a built-in's name replaces it.
//
// Playing: one clip at a time. `play(name)` starts the clip from its beginning and applies its first
// values at once; playing the clip that is already running leaves it running (no rewind). The clip
// advances in the every-frame update (game time, or unscaled with `unscaledTime`); a "once" clip ends
// holding its last values. While the object is inactive nothing advances.
// `playAutomatically`: each time the component is enabled it plays `clip`, or the first authored clip
// when `clip` is empty.
//
//   { "type": "Animation", "clip": "Pulse", "playAutomatically": true,
//     "clips": [ { "name": "Pulse", "wrap": "pingPong", "curves": [ ... ] } ] }
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Clip.h"
#include "engine/core/Component.h"

namespace eng {

class Animation : public Component {
    ENG_COMPONENT(Animation)
public:
    std::string clip;  // the default clip's name
    bool playAutomatically = true;
    bool unscaledTime = false;
    nlohmann::json clipsData = nlohmann::json::array();  // authored clips, field "clips"

    void reflect(FieldVisitor& f) override;

    // Starts the clip; false (and a warning) when there is no clip of that name.
    bool play(std::string_view name);
    // The default clip (`clip`, else the first authored one); false when there is none.
    bool play();
    // Stops where it is (the values stay as last applied).
    void stop();
    bool isPlaying() const { return playing_; }
    bool isPlaying(std::string_view name) const { return playing_ && current_ == name; }
    // A clip of this name can be played (authored, added or built in).
    bool has(std::string_view name) const;
    // The clip playing, or last played; empty when none.
    const std::string& currentClip() const { return current_; }
    // Seconds since the current clip started.
    float time() const { return time_; }
    // Adds or replaces a clip from code; it survives later template reads of `clips`.
    void addClip(AnimationClip c);
    // Names of the authored and added clips, in order (built-ins not included).
    std::vector<std::string> clipNames() const;

protected:
    void onEnable() override;
    void update() override;

private:
    void ensureParsed() const;
    // `starting`: the clip is about to start (built-ins that depend on the object are made afresh).
    const AnimationClip* find(std::string_view name, bool starting) const;
    void applyNow();

    mutable bool parsed_ = false;
    mutable std::vector<AnimationClip> authored_;
    mutable std::map<std::string, AnimationClip, std::less<>> builtins_;
    std::vector<AnimationClip> added_;
    std::string current_;
    const AnimationClip* playingClip_ = nullptr;  // into added_, authored_ or builtins_; reset when they change
    float time_ = 0;
    bool playing_ = false;
    ClipSampler sampler_;
};

}  // namespace eng
