/*
 * Plays named clips on one object: play looks a clip up, sets the time to 0 and applies the first
 * values, and update adds the frame's delta and applies again through applyNow, which also ends
 * playback. Authored clips are parsed from clipsData on first use. playingClip_ points into the
 * clip containers, so code that changes added clips or authored data clears it, and applyNow then
 * finds the clip again by current_.
 */
#include "engine/anim/Animation.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Graphic.h"

namespace eng {

ENG_REGISTER_COMPONENT(Animation);

void Animation::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("clip", clip);
    f.field("playAutomatically", playAutomatically);
    f.field("unscaledTime", unscaledTime);
    f.field("clips", clipsData);
    // The visitor may have replaced the clip data: read it again on next use.
    parsed_ = false;
    // It may point into authored_, which the next parse clears. current_, time_ and playing_ stay,
    // so a running clip goes on from the same time.
    playingClip_ = nullptr;
    sampler_.forget();
}

void Animation::ensureParsed() const {
    if (parsed_) return;
    // Set before parsing, so bad data is logged once and not on every lookup.
    parsed_ = true;
    authored_.clear();
    if (clipsData.is_null()) return;
    std::string where = object() ? object()->path() : std::string("?");
    if (!clipsData.is_array()) {
        log::error("Animation on " + where + ": clips: expected a list of clips");
        return;
    }
    for (size_t i = 0; i < clipsData.size(); ++i) {
        std::string error;
        auto c = AnimationClip::fromJson(clipsData[i], error);
        if (!c) {
            log::error("Animation on " + where + ": clips[" + std::to_string(i) + "]." + error);
            continue;
        }
        // The number is the place in the list, skipped entries included: if clips[0] is rejected,
        // an unnamed clips[1] is still "clip1".
        if (c->name.empty()) c->name = "clip" + std::to_string(i);
        authored_.push_back(std::move(*c));
    }
}

const AnimationClip* Animation::find(std::string_view name, bool starting) const {
    for (auto& c : added_)
        if (c.name == name) return &c;
    ensureParsed();
    for (auto& c : authored_)
        if (c.name == name) return &c;
    if (!clips::isBuiltin(name)) return nullptr;
    // ColorFadeIn keeps the graphic's colour, so it is made for the colour the graphic has now.
    if (name == "ColorFadeIn" && (starting || !builtins_.contains(name))) {
        Color rest = Color::white();
        if (object())
            if (auto* g = object()->getComponent<Graphic>()) rest = {g->color.r, g->color.g, g->color.b, 1.f};
        // Map entries do not move, so the pointer returned here stays valid when other built-ins
        // are added.
        auto& slot = builtins_[std::string(name)];
        slot = clips::colorFadeIn(rest);
        return &slot;
    }
    auto it = builtins_.find(name);
    if (it == builtins_.end())
        it = builtins_.emplace(std::string(name), name == "FadeIn" ? clips::fadeIn() : clips::fadeOut()).first;
    return &it->second;
}

bool Animation::has(std::string_view name) const {
    for (auto& c : added_)
        if (c.name == name) return true;
    ensureParsed();
    for (auto& c : authored_)
        if (c.name == name) return true;
    return clips::isBuiltin(name);
}

bool Animation::play(std::string_view name) {
    // A clip that has ended or was stopped has playing_ false, so it does start again from 0.
    if (playing_ && current_ == name) return true;
    const AnimationClip* c = find(name, true);
    if (!c) {
        log::warning("Animation on " + (object() ? object()->path() : std::string("?")) + ": no clip \"" +
                     std::string(name) + "\"");
        return false;
    }
    current_ = std::string(name);
    playingClip_ = c;
    time_ = 0;
    playing_ = true;
    sampler_.forget();
    applyNow();
    return true;
}

bool Animation::play() {
    if (!clip.empty()) return play(clip);
    if (!added_.empty()) return play(std::string(added_.front().name));
    ensureParsed();
    if (authored_.empty()) return false;
    return play(std::string(authored_.front().name));
}

void Animation::stop() { playing_ = false; }

void Animation::addClip(AnimationClip c) {
    for (auto& existing : added_)
        if (existing.name == c.name) {
            // Replacing in place keeps the clip's position, which matters because play() falls
            // back to the first added clip.
            existing = std::move(c);
            playingClip_ = nullptr;
            sampler_.forget();
            return;
        }
    added_.push_back(std::move(c));
    // push_back may move the whole vector and leave the old pointer dangling.
    playingClip_ = nullptr;
    sampler_.forget();
}

std::vector<std::string> Animation::clipNames() const {
    ensureParsed();
    std::vector<std::string> out;
    for (auto& c : added_) out.push_back(c.name);
    for (auto& c : authored_)
        if (std::find(out.begin(), out.end(), c.name) == out.end()) out.push_back(c.name);
    return out;
}

void Animation::applyNow() {
    // Passing false reuses a ColorFadeIn already made, so its colour is not read again in
    // mid-fade.
    if (!playingClip_) playingClip_ = find(current_, false);
    const AnimationClip* c = playingClip_;
    if (!c || !object()) {
        playing_ = false;
        return;
    }
    // Applied before the end check, so the final values are written before playback stops.
    sampler_.apply(*c, *object(), c->localTime(time_));
    if (c->endsAt(time_)) playing_ = false;
}

void Animation::onEnable() {
    // If the component was disabled in mid-clip, playing_ is still true and the same clip carries
    // on without a rewind.
    if (playAutomatically) play();
}

void Animation::update() {
    if (!playing_) return;
    time_ += unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
    applyNow();
}

}  // namespace eng
