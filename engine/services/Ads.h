// The ads service: rewarded and between-levels videos behind one static front, `Advertisement`.
//
// The game initialises it with a game identifier, registers listeners, asks whether a placement is
// ready and shows it. Whatever thread or moment a provider reports on, listeners are called on the
// main thread, from `Advertisement::poll`, which the main loop calls once per frame; a callback never
// runs inside the call that caused it (show() returns before the video starts).
//
// Providers do the work: `LocalAdsProvider` (the default) plays a simulated video with a countdown
// that a presenter draws; `ScriptedAdsProvider` answers as a test tells it to.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng {

// The outcome of a shown video. The numbers are fixed: they are stored and compared as ints.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

// Receives the service's callbacks on the main thread. A listener removes itself when destroyed, so a
// destroyed component is never called.
class AdsListener {
public:
    virtual ~AdsListener();
    // A placement can be shown now.
    virtual void onAdReady(const std::string& placement) { (void)placement; }
    // Something failed (initialisation, a show that could not start...).
    virtual void onAdError(const std::string& message) { (void)message; }
    // A video began playing.
    virtual void onAdStart(const std::string& placement) { (void)placement; }
    // A shown placement ended; a show that could not start ends with Failed.
    virtual void onAdFinish(const std::string& placement, ShowResult result) { (void)placement, (void)result; }
};

// What a provider reports through; Advertisement queues it for the main thread.
class AdsEvents {
public:
    virtual ~AdsEvents() = default;
    virtual void ready(const std::string& placement) = 0;
    virtual void error(const std::string& message) = 0;
    virtual void started(const std::string& placement) = 0;
    virtual void finished(const std::string& placement, ShowResult result) = 0;
};

class AdsProvider {
public:
    virtual ~AdsProvider() = default;
    // Called once by Advertisement::Initialize; `events` outlives the provider's use of it.
    virtual void initialize(const std::string& gameId, bool testMode, AdsEvents& events) = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    // Starts showing a placement that isReady() said was ready.
    virtual void show(const std::string& placement) = 0;
    // The player's choice: false asks for non-personalised ads from now on. Called after
    // initialize() and whenever the choice changes.
    virtual void setPersonalizedAds(bool allowed) { (void)allowed; }
    // Once per frame, from Advertisement::poll, with the real (unscaled) frame time in seconds.
    virtual void tick(float realDeltaSeconds) { (void)realDeltaSeconds; }
};

class Advertisement {
public:
    // The placement shown when none is named.
    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    // Installs the provider to use (before Initialize); the local provider is used when none was set.
    static void setProvider(std::unique_ptr<AdsProvider> provider);
    static AdsProvider* provider();

    // Starts the service. A second call is ignored with a warning. An empty game identifier is
    // accepted with a warning (the simulated providers do not need one).
    static void initialize(const std::string& gameId, bool testMode = false);
    static bool isInitialized();
    static bool isTestMode();
    static const std::string& gameId();

    // Listeners are called in the order they were added; adding one twice has no effect.
    // Changes made from inside a callback take effect for the next callback.
    static void addListener(AdsListener* listener);
    static void removeListener(AdsListener* listener);

    // False before Initialize and while a video is showing.
    static bool isReady(const std::string& placement = kDefaultPlacement);
    // Shows a ready placement. A placement that is not ready, a call before Initialize, or a call
    // while another video shows is answered (on a later poll) with an error and a Failed finish.
    static void show(const std::string& placement = kDefaultPlacement);
    static bool isShowing();

    // The player's consent choice (true: personalised ads), kept across Initialize and handed to
    // the provider at once when there is one, else when it is initialised. Personalised until set.
    static void setPersonalizedAds(bool allowed);
    static bool personalizedAds();

    // Ticks the provider, then delivers every queued callback. The main loop calls it once per frame
    // with the real frame time.
    static void poll(float realDeltaSeconds);

    // Forgets provider, listeners, queued callbacks and initialisation (tests).
    static void reset();
};

// Draws the local provider's simulated video. The UI layer implements it: a full-screen countdown
// with a skip button that appears when the video may be skipped.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    // A video of `seconds` starts. The presenter reports the skip button through `skip()` on the
    // provider; the video finishes by itself when the countdown reaches zero.
    virtual void begin(const std::string& placement, float seconds, bool skippable) = 0;
    // Each frame while the video plays, with the seconds left.
    virtual void tick(float secondsLeft) = 0;
    // The video ended (finished or skipped): take the screen down.
    virtual void end() = 0;
};

// The local stand-in: every placement has fill unless configured otherwise; a shown placement
// plays a countdown of `videoSeconds` of real time and then finishes.
class LocalAdsProvider : public AdsProvider {
public:
    struct Config {
        bool fill = true;             // false: nothing is ever ready ("no fill")
        float videoSeconds = 5.f;     // length of the simulated video
        int loadFrames = 1;           // frames after initialisation (and after each video) until ready
        // Placements that may be skipped; every other placement is watched to the end.
        std::set<std::string> skippable = {Advertisement::kDefaultPlacement};
        // Placements announced as ready after loading; others are still showable.
        std::vector<std::string> placements = {Advertisement::kDefaultPlacement, Advertisement::kRewardedPlacement};
    };

    LocalAdsProvider();
    explicit LocalAdsProvider(Config config);

    // The presenter (may be null: the countdown then runs unseen). Kept weakly.
    void setPresenter(std::weak_ptr<AdPresenter> presenter) { presenter_ = std::move(presenter); }

    // The presenter's skip button: ends a skippable video as Skipped. Ignored otherwise.
    void skip();
    // Ends the playing video at once as Finished (automation and tests).
    void finishNow();
    bool playing() const { return !playing_.empty(); }
    const std::string& playingPlacement() const { return playing_; }
    float secondsLeft() const { return secondsLeft_; }
    const Config& config() const { return config_; }
    bool personalized() const { return personalized_; }

    void initialize(const std::string& gameId, bool testMode, AdsEvents& events) override;
    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement) override;
    void tick(float realDeltaSeconds) override;
    void setPersonalizedAds(bool allowed) override;

private:
    void end(ShowResult result);
    Config config_;
    bool personalized_ = true;
    AdsEvents* events_ = nullptr;
    std::weak_ptr<AdPresenter> presenter_;
    std::string playing_;
    float secondsLeft_ = 0;
    int framesUntilLoaded_ = -1;  // -1: not loading
    bool loaded_ = false;
};

// Answers exactly as told (tests). Every placement uses the default answer unless given its own.
class ScriptedAdsProvider : public AdsProvider {
public:
    struct Answer {
        bool ready = true;
        ShowResult result = ShowResult::Finished;
        int delayFrames = 0;  // frames between the start callback and the finish callback
    };

    void setDefault(Answer answer) { default_ = answer; }
    void set(const std::string& placement, Answer answer) { answers_[placement] = answer; }
    // Reports an error through the service on the next poll.
    void failWith(std::string message) { pendingError_ = std::move(message); }

    // Every placement shown, in order; the identifier and mode given to initialize().
    const std::vector<std::string>& shown() const { return shown_; }
    const std::string& initializedWith() const { return gameId_; }
    bool testMode() const { return testMode_; }
    // Every consent choice handed over, in order.
    const std::vector<bool>& personalizedChoices() const { return personalized_; }
    // Sends one more finish callback for `placement` on the next poll, as a provider that reports a
    // video twice would.
    void repeatFinish(const std::string& placement, ShowResult result) { extraFinishes_.push_back({placement, result}); }

    void initialize(const std::string& gameId, bool testMode, AdsEvents& events) override;
    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement) override;
    void tick(float realDeltaSeconds) override;
    void setPersonalizedAds(bool allowed) override { personalized_.push_back(allowed); }

private:
    const Answer& answerFor(const std::string& placement) const;
    Answer default_;
    std::map<std::string, Answer> answers_;
    AdsEvents* events_ = nullptr;
    std::vector<std::string> shown_;
    std::string gameId_;
    bool testMode_ = false;
    std::string pendingError_;
    std::string playing_;
    int framesLeft_ = 0;
    std::vector<bool> personalized_;
    std::vector<std::pair<std::string, ShowResult>> extraFinishes_;
};

}  // namespace eng
