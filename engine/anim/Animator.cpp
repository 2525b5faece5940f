/*
 * Runs a state machine over clips: the current state's clip is sampled at time_, and a transition
 * enters another state once its flags and exit time allow. ensureParsed turns the controller JSON
 * into states, transitions and flags on first use, so code that reads them calls it first.
 * Transitions hold indexes into states_, which a new parse rebuilds, while flag values and the
 * current state's name outlive it. update advances the time, applies the clip and then takes at
 * most one transition; enter is the single place where a state starts.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Graphic.h"

namespace eng {

ENG_REGISTER_COMPONENT(Animator);

namespace {
using json = nlohmann::json;
}

void Animator::reflect(FieldVisitor& f) {
    Component::reflect(f);
    f.field("controller", controller);
    f.field("unscaledTime", unscaledTime);
    // The visitor may have replaced the controller: read it again on next use (flags and the
    // current state are kept by name).
    parsed_ = false;
    sampler_.forget();
}

void Animator::ensureParsed() const {
    if (parsed_) return;
    parsed_ = true;
    states_.clear();
    transitions_.clear();
    declared_.clear();
    defaultState_ = 0;
    // The old index means nothing in the new list; the end of this function looks it up again from
    // currentName_.
    current_ = -1;
    const std::string where = "Animator on " + (object() ? object()->path() : std::string("?")) + ": controller";
    if (controller.is_null() || (controller.is_object() && controller.empty())) return;
    if (!controller.is_object()) {
        log::error(where + ": expected an object");
        return;
    }

    if (auto it = controller.find("parameters"); it != controller.end()) {
        if (!it->is_object()) log::error(where + ".parameters: expected {\"flag\": false, ...}");
        else
            for (auto& [k, v] : it->items()) {
                if (!v.is_boolean()) {
                    log::error(where + ".parameters." + k + ": expected true or false");
                    continue;
                }
                declared_[k] = v.get<bool>();
                // A value already present wins over the declared one: a flag declared false but
                // set to true by setBool is still true after the controller is read again.
                if (!params_.contains(k)) params_[k] = v.get<bool>();
            }
    }

    // States that name the same shared clip hold the same object, which lives on in them after
    // this map is gone. When two clips share a name, the later one wins.
    std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> shared;
    if (auto it = controller.find("clips"); it != controller.end()) {
        if (!it->is_array()) log::error(where + ".clips: expected a list of clips");
        else
            for (size_t i = 0; i < it->size(); ++i) {
                std::string err;
                auto c = AnimationClip::fromJson((*it)[i], err);
                if (!c || c->name.empty()) {
                    log::error(where + ".clips[" + std::to_string(i) + "]" + (c ? ": a shared clip needs a name" : "." + err));
                    continue;
                }
                std::string name = c->name;
                shared[name] = std::make_shared<AnimationClip>(std::move(*c));
            }
    }
    auto builtin = [&](std::string_view name) -> std::shared_ptr<AnimationClip> {
        if (name == "FadeIn") return std::make_shared<AnimationClip>(clips::fadeIn());
        if (name == "FadeOut") return std::make_shared<AnimationClip>(clips::fadeOut());
        if (name == "ColorFadeIn") {
            // The colour is read while parsing, so entering the state later fades to the colour
            // the graphic had then.
            Color rest = Color::white();
            if (object())
                if (auto* g = object()->getComponent<Graphic>()) rest = {g->color.r, g->color.g, g->color.b, 1.f};
            return std::make_shared<AnimationClip>(clips::colorFadeIn(rest));
        }
        return nullptr;
    };

    auto states = controller.find("states");
    if (states == controller.end() || !states->is_array()) {
        log::error(where + ".states: expected a list of states");
        return;
    }
    // Rejected entries are not stored, so an index into states_ can differ from the place in the
    // JSON list. The default state and the transitions are therefore resolved by name, after this
    // loop has finished.
    for (size_t i = 0; i < states->size(); ++i) {
        const json& sj = (*states)[i];
        std::string sw = where + ".states[" + std::to_string(i) + "]";
        if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
            log::error(sw + ".name: expected the state's name");
            continue;
        }
        State st;
        st.name = sj["name"].get<std::string>();
        if (stateIndex(st.name) >= 0) {
            log::error(sw + ".name: a second state named \"" + st.name + "\"");
            continue;
        }
        if (auto c = sj.find("clip"); c != sj.end()) {
            if (c->is_string()) {
                std::string cn = c->get<std::string>();
                // Shared clips are looked up first, so one named "FadeIn" takes the place of the
                // built-in.
                if (auto s = shared.find(cn); s != shared.end()) st.clip = s->second;
                else st.clip = builtin(cn);
                // The state is kept without a clip: it can still be entered and left, but applies
                // nothing.
                if (!st.clip) log::error(sw + ".clip: no clip named \"" + cn + "\"");
            } else {
                std::string err;
                auto clip = AnimationClip::fromJson(*c, err);
                if (!clip) log::error(sw + ".clip." + err);
                else {
                    if (clip->name.empty()) clip->name = st.name;
                    st.clip = std::make_shared<AnimationClip>(std::move(*clip));
                }
            }
        }
        if (auto sp = sj.find("speed"); sp != sj.end()) {
            if (sp->is_number()) st.speed = sp->get<float>();
            else log::error(sw + ".speed: expected a number");
        }
        states_.push_back(std::move(st));
    }

    // With no valid name here, defaultState_ stays 0, the first state stored.
    if (auto it = controller.find("defaultState"); it != controller.end()) {
        int d = it->is_string() ? stateIndex(it->get<std::string>()) : -1;
        if (d < 0) log::error(where + ".defaultState: no state " + it->dump());
        else defaultState_ = d;
    }

    if (auto it = controller.find("transitions"); it != controller.end()) {
        if (!it->is_array()) log::error(where + ".transitions: expected a list");
        else
            for (size_t i = 0; i < it->size(); ++i) {
                const json& tj = (*it)[i];
                std::string tw = where + ".transitions[" + std::to_string(i) + "]";
                if (!tj.is_object()) {
                    log::error(tw + ": expected an object");
                    continue;
                }
                Transition t;
                std::string from = tj.value("from", std::string("*"));
                std::string to = tj.contains("to") && tj["to"].is_string() ? tj["to"].get<std::string>() : "";
                // -1 stands for any state, but stateIndex also returns -1 for an unknown name, so
                // the check below compares the text of "from" to tell the two apart.
                t.from = from == "*" ? -1 : stateIndex(from);
                t.to = stateIndex(to);
                if ((from != "*" && t.from < 0) || t.to < 0) {
                    log::error(tw + ": no state \"" + (t.to < 0 ? to : from) + "\"");
                    continue;
                }
                bool ok = true;
                if (auto w = tj.find("when"); w != tj.end()) {
                    if (!w->is_object()) ok = false;
                    else
                        for (auto& [k, v] : w->items()) {
                            if (!v.is_boolean()) ok = false;
                            else t.when.emplace_back(k, v.get<bool>());
                        }
                    if (!ok) log::error(tw + ".when: expected {\"flag\": true, ...}");
                }
                if (auto e = tj.find("exitTime"); e != tj.end()) {
                    if (e->is_number()) t.exitTime = e->get<float>();
                    else {
                        log::error(tw + ".exitTime: expected a number");
                        ok = false;
                    }
                }
                // One bad condition drops the whole transition; kept without that condition, it
                // would fire too readily.
                if (!ok) continue;
                // With no condition at all it would fire on the first update, so it waits until
                // the clip has played through once. A negative exitTime counts as none.
                if (t.when.empty() && t.exitTime < 0) t.exitTime = 1;
                transitions_.push_back(std::move(t));
            }
    }

    // time_ is left alone, so a state that still exists goes on from where it was. If it is gone,
    // the next update enters the default state.
    if (!currentName_.empty()) {
        current_ = stateIndex(currentName_);
        if (current_ < 0) currentName_.clear();
    }
}

int Animator::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::setBool(std::string_view name, bool value) {
    ensureParsed();
    if (!declared_.contains(name)) {
        log::warning("Animator on " + (object() ? object()->path() : std::string("?")) + ": no flag \"" +
                     std::string(name) + "\"");
        // Declaring the flag here limits the warning to one per parse. The value is stored all the
        // same, so transitions can test it.
        declared_[std::string(name)] = false;
    }
    params_[std::string(name)] = value;
}

bool Animator::getBool(std::string_view name) const {
    ensureParsed();
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

bool Animator::hasParameter(std::string_view name) const {
    ensureParsed();
    return declared_.contains(name);
}

bool Animator::hasState(std::string_view state) const {
    ensureParsed();
    return stateIndex(state) >= 0;
}

std::vector<std::string> Animator::stateNames() const {
    ensureParsed();
    std::vector<std::string> out;
    for (auto& s : states_) out.push_back(s.name);
    return out;
}

const std::string& Animator::currentState() const {
    ensureParsed();
    return currentName_;
}

float Animator::normalizedTime() const {
    ensureParsed();
    // The result is neither wrapped nor capped: 0.6 s into a 0.4 s clip gives 1.5. A state with no
    // clip, or one of zero length, counts as finished, so an exit time of up to 1 is met at once.
    if (current_ < 0) return 0;
    const auto& clip = states_[current_].clip;
    if (!clip || clip->length <= 0) return 1;
    return time_ / clip->length;
}

bool Animator::play(std::string_view state) {
    ensureParsed();
    int i = stateIndex(state);
    if (i < 0) {
        log::warning("Animator on " + (object() ? object()->path() : std::string("?")) + ": no state \"" +
                     std::string(state) + "\"");
        return false;
    }
    // Unlike a transition from any state, this restarts the state even when it is already current.
    // Flags are not touched, so the next update may leave it again.
    enter(i);
    return true;
}

// The index must be valid in states_. The first values are applied here and not on the next
// update, so the object does not show the old state's pose in between.
void Animator::enter(int index) {
    current_ = index;
    currentName_ = states_[index].name;
    time_ = 0;
    // Must be cleared before applyCurrent, which would otherwise return early and leave the new
    // clip unapplied.
    endApplied_ = false;
    sampler_.forget();
    applyCurrent();
}

void Animator::applyCurrent() {
    if (current_ < 0 || !object() || endApplied_) return;
    const auto& clip = states_[current_].clip;
    if (!clip) return;
    sampler_.apply(*clip, *object(), clip->localTime(time_));
    // Once the final values are written, later updates leave the object alone, so other code can
    // change the same properties. time_ keeps counting, so exit times above 1 can still be
    // reached.
    if (clip->endsAt(time_)) endApplied_ = true;
}

bool Animator::ready(const Transition& t) const {
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime) return false;
    for (auto& [flag, want] : t.when) {
        // A flag that was never set counts as false: it meets a wanted false and blocks a wanted
        // true.
        auto it = params_.find(flag);
        if ((it != params_.end() && it->second) != want) return false;
    }
    return true;
}

void Animator::onEnable() {
    ensureParsed();
    // Enabling starts over from the default state, whatever state was current before; the flags
    // keep their values.
    if (!states_.empty()) enter(defaultState_);
}

void Animator::update() {
    ensureParsed();
    if (states_.empty()) return;
    if (current_ < 0) enter(defaultState_);
    // Speed scales the clip's time, and exit times with it: at speed 2, a 0.5 s clip reaches exit
    // time 1 after 0.25 s.
    time_ += (unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * states_[current_].speed;
    applyCurrent();
    // Transitions from any state go first, and the first ready one in list order wins. Skipping
    // those that lead to the current state matters: while a flag stays true, they would restart
    // the state on every update.
    for (const Transition& t : transitions_)
        if (t.from == -1 && t.to != current_ && ready(t)) {
            enter(t.to);
            return;
        }
    // Here a transition back to the same state is allowed, and restarts it.
    for (const Transition& t : transitions_)
        if (t.from == current_ && ready(t)) {
            enter(t.to);
            return;
        }
}

}  // namespace eng
