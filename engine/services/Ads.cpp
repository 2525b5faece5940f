/*
 * Runs the ads service on one process-wide State: Advertisement's static calls drive a provider,
 * the provider reports into a locked queue, and poll() empties that queue into the listeners. A
 * show sets the queue's showing mark before the provider starts, and the provider's finish report
 * clears it, which keeps a second video from starting meanwhile. The provider gets the queue in
 * initialize(), so shows are refused and ticks withheld until then. The two simulated providers at
 * the end count their delays in tick(), so these stand still unless poll() runs.
 */
#include "engine/services/Ads.h"

#include <algorithm>
#include <mutex>
#include <variant>

#include "engine/core/Log.h"

namespace eng {
namespace {

struct ReadyEvent {
    std::string placement;
};
struct ErrorEvent {
    std::string message;
};
struct StartEvent {
    std::string placement;
};
struct FinishEvent {
    std::string placement;
    ShowResult result;
};
using Event = std::variant<ReadyEvent, ErrorEvent, StartEvent, FinishEvent>;

// Queues what providers report; providers may report from any thread.
class Queue : public AdsEvents {
public:
    void ready(const std::string& placement) override { push(ReadyEvent{placement}); }
    void error(const std::string& message) override { push(ErrorEvent{message}); }
    void started(const std::string& placement) override { push(StartEvent{placement}); }
    void finished(const std::string& placement, ShowResult result) override {
        push(FinishEvent{placement, result});
        // The finish is queued before the mark is cleared. The other way round, the main thread
        // could start a new video in between and its start would be queued ahead of this finish.
        // The mutex is not recursive, so it is taken only after push() has released it.
        std::lock_guard lock(mutex);
        showing.clear();
    }

    void push(Event e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    std::vector<Event> take() {
        std::lock_guard lock(mutex);
        std::vector<Event> out;
        // Swapping takes the whole batch and frees the mutex before a callback runs; a callback
        // that calls show() or isShowing() locks it again and would otherwise deadlock.
        out.swap(events);
        return out;
    }

    std::mutex mutex;
    std::vector<Event> events;
    std::string showing;  // placement between an accepted Show and its finish report
};

// Only the queue has a lock. The other fields are read and written without one, so they must stay
// on the main thread.
struct State {
    std::unique_ptr<AdsProvider> provider;
    Queue queue;
    std::vector<AdsListener*> listeners;
    bool initialized = false;
    bool testMode = false;
    bool personalized = true;
    std::string gameId;
};

// Never destroyed: listeners may unregister from their destructors during process exit, after
// function-local statics would already be gone.
State& state() {
    static State* s = new State;
    return *s;
}

bool isListening(AdsListener* l) {
    // Compares addresses and never follows the pointer, so poll() may ask about a listener that
    // has already been destroyed.
    const auto& v = state().listeners;
    return std::find(v.begin(), v.end(), l) != v.end();
}

void refuseShow(const std::string& placement, const std::string& why) {
    state().queue.error("cannot show \"" + placement + "\": " + why);
    // Pushed directly instead of through finished(), which would also clear the showing mark and
    // make a video that is still playing look ended.
    state().queue.push(FinishEvent{placement, ShowResult::Failed});
}

}  // namespace

AdsListener::~AdsListener() { Advertisement::removeListener(this); }

void Advertisement::setProvider(std::unique_ptr<AdsProvider> provider) {
    auto& s = state();
    if (s.initialized) log::warning("ads: provider replaced after initialisation; initialising the new one");
    s.provider = std::move(provider);
    // A null provider is accepted here: the service stays initialised, but isReady() answers false
    // and show() is refused until another provider is set.
    if (s.initialized && s.provider) {
        s.provider->initialize(s.gameId, s.testMode, s.queue);
        s.provider->setPersonalizedAds(s.personalized);
    }
}

AdsProvider* Advertisement::provider() { return state().provider.get(); }

void Advertisement::initialize(const std::string& gameId, bool testMode) {
    auto& s = state();
    if (s.initialized) {
        log::warning("ads: already initialised; initialize(\"" + gameId + "\") ignored");
        return;
    }
    if (gameId.empty()) log::warning("ads: initialised without a game identifier");
    if (!s.provider) s.provider = std::make_unique<LocalAdsProvider>();
    s.initialized = true;
    s.testMode = testMode;
    s.gameId = gameId;
    s.provider->initialize(gameId, testMode, s.queue);
    s.provider->setPersonalizedAds(s.personalized);
}

void Advertisement::setPersonalizedAds(bool allowed) {
    auto& s = state();
    s.personalized = allowed;
    if (s.initialized && s.provider) s.provider->setPersonalizedAds(allowed);
}

bool Advertisement::personalizedAds() { return state().personalized; }

bool Advertisement::isInitialized() { return state().initialized; }
bool Advertisement::isTestMode() { return state().testMode; }
const std::string& Advertisement::gameId() { return state().gameId; }

void Advertisement::addListener(AdsListener* listener) {
    if (!listener || isListening(listener)) return;
    state().listeners.push_back(listener);
}

void Advertisement::removeListener(AdsListener* listener) {
    auto& v = state().listeners;
    v.erase(std::remove(v.begin(), v.end(), listener), v.end());
}

bool Advertisement::isReady(const std::string& placement) {
    auto& s = state();
    return s.initialized && s.provider && !isShowing() && s.provider->isReady(placement);
}

bool Advertisement::isShowing() {
    auto& q = state().queue;
    std::lock_guard lock(q.mutex);
    return !q.showing.empty();
}

void Advertisement::show(const std::string& placement) {
    auto& s = state();
    if (!s.initialized || !s.provider) return refuseShow(placement, "the ads service is not initialised");
    if (isShowing()) return refuseShow(placement, "another video is showing");
    if (!s.provider->isReady(placement)) return refuseShow(placement, "not ready");
    {
        // The mark is set before the provider is called because a provider may finish inside
        // show(), as the scripted one does with no delay; setting it afterwards would leave it on
        // for good. The lock ends first because the provider's reports take the same mutex.
        std::lock_guard lock(s.queue.mutex);
        s.queue.showing = placement;
    }
    s.provider->show(placement);
}

void Advertisement::poll(float realDeltaSeconds) {
    auto& s = state();
    // Ticking comes first so that what the provider reports in this tick reaches the listeners in
    // the same frame.
    if (s.initialized && s.provider) s.provider->tick(realDeltaSeconds);
    // take() empties the queue once, so events caused by the callbacks below wait for the next
    // poll.
    for (auto& e : s.queue.take()) {
        // A snapshot, re-checked before each call: a listener removed by an earlier callback is skipped.
        const auto listeners = s.listeners;
        for (AdsListener* l : listeners) {
            if (!isListening(l)) continue;
            std::visit(
                [l](auto& ev) {
                    using T = std::decay_t<decltype(ev)>;
                    // These must be compile-time branches: ErrorEvent has no placement, so a plain
                    // if would not compile for it.
                    if constexpr (std::is_same_v<T, ReadyEvent>) l->onAdReady(ev.placement);
                    if constexpr (std::is_same_v<T, ErrorEvent>) l->onAdError(ev.message);
                    if constexpr (std::is_same_v<T, StartEvent>) l->onAdStart(ev.placement);
                    if constexpr (std::is_same_v<T, FinishEvent>) l->onAdFinish(ev.placement, ev.result);
                },
                e);
        }
    }
}

void Advertisement::reset() {
    auto& s = state();
    // The provider goes before the queue is emptied, so anything it reports while being destroyed
    // is dropped too.
    s.provider.reset();
    s.queue.take();
    {
        std::lock_guard lock(s.queue.mutex);
        s.queue.showing.clear();
    }
    s.listeners.clear();
    s.initialized = false;
    s.testMode = false;
    s.personalized = true;
    s.gameId.clear();
}

// ---- LocalAdsProvider ----

LocalAdsProvider::LocalAdsProvider() = default;
LocalAdsProvider::LocalAdsProvider(Config config) : config_(std::move(config)) {}

void LocalAdsProvider::initialize(const std::string& gameId, bool testMode, AdsEvents& events) {
    events_ = &events;
    log::info("ads: local simulated videos (game \"" + gameId + "\"" + (testMode ? ", test mode" : "") + ")" +
              (config_.fill ? "" : ", no fill"));
    // A negative loadFrames is raised to 0, since -1 means not loading and tick() would then never
    // make a video ready.
    if (config_.fill) framesUntilLoaded_ = std::max(config_.loadFrames, 0);
}

bool LocalAdsProvider::isReady(const std::string& placement) const {
    (void)placement;
    // The placement does not matter: one loaded video serves them all, and show() uses it up.
    return config_.fill && loaded_ && playing_.empty();
}

void LocalAdsProvider::show(const std::string& placement) {
    if (!events_) return;
    playing_ = placement;
    secondsLeft_ = config_.videoSeconds;
    loaded_ = false;
    events_->started(placement);
    if (auto p = presenter_.lock()) p->begin(placement, secondsLeft_, config_.skippable.count(placement) > 0);
}

void LocalAdsProvider::tick(float realDeltaSeconds) {
    if (!events_) return;
    if (!playing_.empty()) {
        // Clamped so that the presenter never sees a negative time. With videoSeconds 5 and frames
        // of 0.5 s, the tenth tick reaches 0 and ends the video.
        secondsLeft_ = std::max(0.f, secondsLeft_ - realDeltaSeconds);
        if (auto p = presenter_.lock()) p->tick(secondsLeft_);
        if (secondsLeft_ <= 0) end(ShowResult::Finished);
        return;
    }
    // Counts down only while nothing plays. With loadFrames 3 the count goes 2, 1, 0 and the third
    // tick announces the placements; 0 and 1 both load on the first tick. Setting -1 afterwards
    // stops the announcement from repeating every frame.
    if (framesUntilLoaded_ >= 0 && --framesUntilLoaded_ <= 0) {
        framesUntilLoaded_ = -1;
        loaded_ = true;
        for (const auto& p : config_.placements) events_->ready(p);
    }
}

void LocalAdsProvider::setPersonalizedAds(bool allowed) {
    if (allowed != personalized_) log::info(std::string("ads: ") + (allowed ? "personalised" : "non-personalised") + " ads from now on");
    personalized_ = allowed;
}

void LocalAdsProvider::skip() {
    if (!playing_.empty() && config_.skippable.count(playing_)) end(ShowResult::Skipped);
}

void LocalAdsProvider::finishNow() {
    if (!playing_.empty()) end(ShowResult::Finished);
}

void LocalAdsProvider::end(ShowResult result) {
    // The name is moved out and playing_ cleared before anyone is told, so a presenter that calls
    // skip() or finishNow() from its end() finds nothing playing and the finish is not reported
    // twice.
    const std::string placement = std::move(playing_);
    playing_.clear();
    secondsLeft_ = 0;
    if (auto p = presenter_.lock()) p->end();
    if (events_) events_->finished(placement, result);
    // The next video "loads" as the first one did.
    framesUntilLoaded_ = std::max(config_.loadFrames, 0);
}

// ---- ScriptedAdsProvider ----

const ScriptedAdsProvider::Answer& ScriptedAdsProvider::answerFor(const std::string& placement) const {
    auto it = answers_.find(placement);
    // A placement without its own answer falls back to the default and is not added to the map.
    return it == answers_.end() ? default_ : it->second;
}

void ScriptedAdsProvider::initialize(const std::string& gameId, bool testMode, AdsEvents& events) {
    events_ = &events;
    gameId_ = gameId;
    testMode_ = testMode;
    if (default_.ready) events.ready(Advertisement::kDefaultPlacement);
    for (const auto& [placement, answer] : answers_)
        if (answer.ready && placement != Advertisement::kDefaultPlacement) events.ready(placement);
}

bool ScriptedAdsProvider::isReady(const std::string& placement) const {
    return answerFor(placement).ready && playing_.empty();
}

void ScriptedAdsProvider::show(const std::string& placement) {
    if (!events_) return;
    shown_.push_back(placement);
    events_->started(placement);
    const Answer& a = answerFor(placement);
    // With no delay, start and finish are both queued within this call and playing_ stays empty,
    // so the provider is ready again at once.
    if (a.delayFrames <= 0) {
        events_->finished(placement, a.result);
        return;
    }
    playing_ = placement;
    framesLeft_ = a.delayFrames;
}

void ScriptedAdsProvider::tick(float realDeltaSeconds) {
    (void)realDeltaSeconds;
    if (!events_) return;
    // Empty text means no error is waiting. There is one slot, so a second failWith() before the
    // tick replaces the first.
    if (!pendingError_.empty()) {
        events_->error(pendingError_);
        pendingError_.clear();
    }
    for (auto& [placement, result] : extraFinishes_) events_->finished(placement, result);
    extraFinishes_.clear();
    // With delayFrames 2, the first tick leaves 1 and the second reaches 0 and finishes. The
    // result is looked up only now, so set() can still change it while the video plays.
    if (!playing_.empty() && --framesLeft_ <= 0) {
        const std::string placement = std::move(playing_);
        playing_.clear();
        events_->finished(placement, answerFor(placement).result);
    }
}

}  // namespace eng
