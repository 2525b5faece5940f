/*
 * Carries values over time by keeping one shared TweenState per tween and one task that steps it
 * once a frame until it is over. A factory wraps its target in getter and setter closures, and
 * make() puts them into the state, lists it in gTweens, shows a known start value and launches the
 * task. The task and the Tween handles own the state, while gTweens holds weak pointers for
 * finding tweens by key or object. Ending a tween means setting `finished`: the task sees it at
 * its next step and returns. Progress comes from the clock at each step, so nothing accumulates
 * between frames.
 */
#include "engine/anim/Tween.h"

#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace eng {

struct TweenState {
    // `life` turns null when the target is destroyed, and `hasLife` tells that apart from a tween
    // that was never given one and so cannot be orphaned.
    Ref<Tracked> life;
    bool hasLife = false;
    const void* key = nullptr;
    const void* object = nullptr;  // the scene object concerned (for kill by object); compared, never used

    // Reads the start value when the tween begins moving (to-tweens); sets the value for a progress.
    std::function<void()> begin;
    std::function<void(float)> apply;
    bool begun = false;

    // Both clocks are noted at creation, so a later realTime() call only selects which pair step()
    // compares and causes no jump.
    double startGame = 0, startReal = 0;
    float duration = 0, delay = 0;
    Ease easing = Ease::OutQuad;
    bool real = false;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;
    bool finished = false;

    bool orphaned() const { return hasLife && !life; }

    // The first call runs `begin` before `apply`, so a to-tween has its start value in place by
    // the time the setter interpolates from it. A tween killed during its delay never reads the
    // target.
    void applyAt(float progress) {
        if (!begun) {
            begun = true;
            if (begin) begin();
        }
        apply(ease(easing, progress));
    }

    // Yoyo with 2 loops ends at 0, with 3 at 1. An endless tween (negative count) gives 1, which
    // matters when it is killed with `complete` or has no duration.
    float endProgress() const {
        // A yoyo that plays an even number of times ends where it started.
        return (loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0) ? 0.f : 1.f;
    }

    // `finished` is set before the setter and the callback run, so a kill() made from inside
    // either returns at once and the callback cannot run twice.
    void complete() {
        finished = true;
        applyAt(endProgress());
        if (onComplete) {
            // Moved to a local so the function stays alive while it runs, even if it sets a new
            // onComplete through a handle. Its captures are released afterwards.
            auto fn = std::move(onComplete);
            onComplete = nullptr;
            fn();
        }
    }

    // Applies the value for now. Returns true when the tween is over. The step made at creation never
    // completes a tween, so a callback attached right after creating it is never missed.
    bool step(bool atCreation) {
        if (finished) return true;
        if (orphaned()) {
            finished = true;
            return true;
        }
        if (atCreation) {
            // A from-to tween shows its start value at once; a to-tween reads its start value only
            // when it begins moving (its delay may be set after this).
            if (!begin) applyAt(0.f);
            return false;
        }
        double now = real ? Time::realtimeSinceStartup : Time::time;
        // Created at 10 with a delay of 0.2, a tween seen at 10.45 has elapsed 0.25. With a
        // duration of 0.5 that is half a cycle.
        double elapsed = now - (real ? startReal : startGame) - delay;
        if (elapsed < 0) return false;
        // Also keeps the division below from meeting zero: a tween without duration jumps to its
        // end at the first step after its delay, whatever its loop count.
        if (duration <= 0) {
            complete();
            return true;
        }
        double cycles = elapsed / duration;
        // A negative loop count never passes this test, so such a tween runs until it is killed or
        // orphaned.
        if (loops > 0 && cycles >= loops) {
            complete();
            return true;
        }
        // The whole part counts finished loops and the rest is the progress in the current one. At
        // 1.3 cycles p is 0.3, and since loop 1 is odd, a yoyo runs it backwards at 0.7.
        double whole = std::floor(cycles);
        float p = static_cast<float>(cycles - whole);
        if (loopType == LoopType::Yoyo && static_cast<long long>(whole) % 2 == 1) p = 1.f - p;
        applyAt(p);
        return false;
    }
};

namespace {
// Weak entries, so the list keeps no tween alive. Finished and expired ones stay until the next
// prune().
std::vector<std::weak_ptr<TweenState>> gTweens;

// Takes the pointer by value so the coroutine frame owns the state even when the caller drops its
// handle. It waits before the first step, which leaves time for the calls chained after creation.
Task runTween(std::shared_ptr<TweenState> s) {
    do {
        co_await NextFrame{};
    } while (!s->step(false));
}

void prune() {
    std::erase_if(gTweens, [](const std::weak_ptr<TweenState>& w) {
        auto s = w.lock();
        return !s || s->finished;
    });
}

// Common end of the factories. Without `from`, the getter becomes `begin` and the start value is
// read late; with `from`, `begin` stays empty and the value is applied at once.
template <class T>
Tween make(Tracked* life, const void* key, const void* object, std::optional<T> from, T to, float seconds,
           std::function<T()> get, std::function<void(T)> set) {
    auto s = std::make_shared<TweenState>();
    if (life) {
        s->life.reset(life);
        s->hasLife = true;
    }
    s->key = key;
    s->object = object;
    s->duration = seconds;
    s->startGame = Time::time;
    s->startReal = Time::realtimeSinceStartup;
    struct Values {
        T from{}, to{};
    };
    // Shared by both closures, because what `begin` writes into `from` must be what `apply` reads.
    auto v = std::make_shared<Values>();
    v->to = to;
    if (from) v->from = *from;
    else if (get) s->begin = [v, get] { v->from = get(); };
    s->apply = [v, set = std::move(set)](float e) { set(lerp(v->from, v->to, e)); };

    prune();
    // Listed before the first value is applied, so a setter that asks for this key already finds
    // the tween.
    gTweens.push_back(s);
    s->step(true);
    tasks::start(runTween(s), nullptr, "tween");
    return Tween(s);
}

SceneObject* objectOf(Component* c) { return c ? c->object() : nullptr; }
}  // namespace

// ---- Tween handle

Tween& Tween::ease(Ease kind) {
    // The configuration calls write straight into the shared state, and step() reads it afresh
    // each time. On an empty handle, such as a factory returns for a null target, they do nothing.
    if (s_) s_->easing = kind;
    return *this;
}
Tween& Tween::delay(float seconds) {
    if (s_) s_->delay = seconds;
    return *this;
}
Tween& Tween::realTime(bool on) {
    if (s_) s_->real = on;
    return *this;
}
Tween& Tween::loops(int count, LoopType type) {
    if (s_) {
        // 0 is taken as one play, since step() would treat it as endless.
        s_->loops = count == 0 ? 1 : count;
        s_->loopType = type;
    }
    return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
    if (s_) s_->onComplete = std::move(fn);
    return *this;
}
// An orphaned tween is ended without its end value or callback, even when `complete` is asked for.
void Tween::kill(bool complete) {
    if (!s_ || s_->finished) return;
    if (complete && !s_->orphaned()) s_->complete();
    s_->finished = true;
}
bool Tween::active() const { return s_ && !s_->finished && !s_->orphaned(); }

// ---- Factories

namespace tween {

// The key also serves as the object, and no getter is needed because the start value is given.
Tween value(Tracked* life, const void* key, float from, float to, float seconds, std::function<void(float)> apply) {
    return make<float>(life, key, key, from, to, seconds, nullptr, std::move(apply));
}
Tween value(Tracked* life, const void* key, Vec2 from, Vec2 to, float seconds, std::function<void(Vec2)> apply) {
    return make<Vec2>(life, key, key, from, to, seconds, nullptr, std::move(apply));
}
Tween value(Tracked* life, const void* key, Color from, Color to, float seconds, std::function<void(Color)> apply) {
    return make<Color>(life, key, key, from, to, seconds, nullptr, std::move(apply));
}

namespace {
// Rect tweens reach the object through a weak handle: the tween may outlive it by a frame.
template <class T, class Member>
Tween rectTween(SceneObject* obj, std::optional<T> from, T to, float seconds, Member member) {
    if (!obj) return {};
    Ref<SceneObject> ref(obj);
    auto get = [ref, member]() -> T { return ref ? ref->rect.*member : T{}; };
    auto set = [ref, member](T v) {
        if (ref) ref->rect.*member = v;
    };
    // The object is lifetime, key and kill-by-object target in one.
    return make<T>(obj, obj, obj, from, to, seconds, get, set);
}

template <class G>
Tween colorTween(G* g, std::optional<Color> from, Color to, float seconds) {
    if (!g) return {};
    Ref<G> ref(g);
    auto get = [ref]() { return ref ? ref->color : Color{}; };
    auto set = [ref](Color c) {
        if (ref) ref->color = c;
    };
    // Keyed by the component, with its scene object noted too, so kill() works with either
    // pointer.
    return make<Color>(g, g, objectOf(g), from, to, seconds, get, set);
}

template <class G>
Tween graphicAlphaTween(G* g, std::optional<float> from, float to, float seconds) {
    if (!g) return {};
    Ref<G> ref(g);
    auto get = [ref]() { return ref ? ref->color.a : 0.f; };
    auto set = [ref](float a) {
        if (ref) ref->color.a = a;
    };
    return make<float>(g, g, objectOf(g), from, to, seconds, get, set);
}
Tween groupAlphaTween(CanvasGroup* g, std::optional<float> from, float to, float seconds) {
    if (!g) return {};
    Ref<CanvasGroup> ref(g);
    auto get = [ref]() { return ref ? ref->alpha : 0.f; };
    auto set = [ref](float a) {
        if (ref) ref->alpha = a;
    };
    return make<float>(g, g, objectOf(g), from, to, seconds, get, set);
}
}  // namespace

Tween anchoredPosition(SceneObject* obj, Vec2 to, float seconds) {
    return rectTween<Vec2>(obj, std::nullopt, to, seconds, &RectTransform::anchoredPosition);
}
Tween anchoredPosition(SceneObject* obj, Vec2 from, Vec2 to, float seconds) {
    return rectTween<Vec2>(obj, from, to, seconds, &RectTransform::anchoredPosition);
}
Tween localScale(SceneObject* obj, Vec2 to, float seconds) {
    return rectTween<Vec2>(obj, std::nullopt, to, seconds, &RectTransform::localScale);
}
Tween localScale(SceneObject* obj, Vec2 from, Vec2 to, float seconds) {
    return rectTween<Vec2>(obj, from, to, seconds, &RectTransform::localScale);
}
Tween rotation(SceneObject* obj, float degrees, float seconds) {
    return rectTween<float>(obj, std::nullopt, degrees, seconds, &RectTransform::rotation);
}
Tween sizeDelta(SceneObject* obj, Vec2 to, float seconds) {
    return rectTween<Vec2>(obj, std::nullopt, to, seconds, &RectTransform::sizeDelta);
}

Tween color(Graphic* g, Color to, float seconds) { return colorTween(g, std::nullopt, to, seconds); }
Tween color(Graphic* g, Color from, Color to, float seconds) { return colorTween(g, from, to, seconds); }
Tween alpha(Graphic* g, float to, float seconds) { return graphicAlphaTween(g, std::nullopt, to, seconds); }
Tween alpha(Graphic* g, float from, float to, float seconds) { return graphicAlphaTween(g, from, to, seconds); }

Tween alpha(CanvasGroup* g, float to, float seconds) { return groupAlphaTween(g, std::nullopt, to, seconds); }
Tween alpha(CanvasGroup* g, float from, float to, float seconds) { return groupAlphaTween(g, from, to, seconds); }

// Counts the tweens it ended itself. One that an earlier callback in this loop already finished is
// skipped, and one that a callback starts is not in the snapshot, so it survives.
int kill(const void* key, bool complete) {
    if (!key) return 0;
    int n = 0;
    // Callbacks may start or kill tweens: work on a snapshot.
    auto snapshot = gTweens;
    for (auto& w : snapshot) {
        auto s = w.lock();
        if (!s || s->finished || (s->key != key && s->object != key)) continue;
        Tween(s).kill(complete);
        ++n;
    }
    prune();
    return n;
}

bool isTweening(const void* key) {
    for (auto& w : gTweens)
        if (auto s = w.lock(); s && !s->finished && !s->orphaned() && (s->key == key || s->object == key)) return true;
    return false;
}

int activeCount() {
    prune();
    int n = 0;
    // prune() has just removed the finished ones, so only orphans that have not had their last
    // step need skipping.
    for (auto& w : gTweens)
        if (auto s = w.lock(); s && !s->orphaned()) ++n;
    return n;
}

void killAll() {
    // Clearing the list alone would not stop anything, since the tasks own their states. The flag
    // makes each return at its next step without applying a value.
    for (auto& w : gTweens)
        if (auto s = w.lock()) s->finished = true;
    gTweens.clear();
}

}  // namespace tween
}  // namespace eng
