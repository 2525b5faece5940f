/*
 * Drives the game-wide advertisement service through scripted, threaded and local providers and
 * compares the callbacks a listener receives with an expected list. Whatever thread a provider
 * reports on, its reports wait until poll() hands them to the listeners on the polling thread, so
 * the tests advance time with frames(). The service is static state shared by the whole process,
 * which is why the fixture resets it before and after each test. The usual order is to install a
 * provider, add the listener, initialize, poll once to collect the ready reports, and then show.
 */
#include "engine/services/Ads.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"

using eng::Advertisement;
using eng::ShowResult;

namespace {

// Records every callback as one line.
struct Recorder : eng::AdsListener {
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    // Stores the line together with the thread it arrived on. Tests clear calls between steps but
    // not threads, so the thread check at the end of a test covers its whole run.
    void note(std::string s) {
        calls.push_back(std::move(s));
        threads.push_back(std::this_thread::get_id());
    }
    void onAdReady(const std::string& p) override { note("ready " + p); }
    void onAdError(const std::string& m) override { note("error " + m); }
    void onAdStart(const std::string& p) override { note("start " + p); }
    // The result is written as its number, so "finish video 1" means skipped and "finish video 2"
    // means finished.
    void onAdFinish(const std::string& p, ShowResult r) override {
        note("finish " + p + " " + std::to_string(static_cast<int>(r)));
    }
};

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::setQuiet(true);
        Advertisement::reset();
    }
    void TearDown() override {
        // Fixture members are destroyed after TearDown(), so rec still exists during this reset.
        Advertisement::reset();
        eng::log::setQuiet(false);
    }
    // Keeps a plain pointer before the move, because the service takes ownership. The reference
    // must not be used after a reset or after another provider is installed.
    eng::ScriptedAdsProvider& scripted() {
        auto p = std::make_unique<eng::ScriptedAdsProvider>();
        auto* raw = p.get();
        Advertisement::setProvider(std::move(p));
        return *raw;
    }
    // Advances the service by n frames of 1/60 second: frames(60) is about one second of video
    // time.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Advertisement::poll(1.f / 60.f);
    }
    Recorder rec;
};

}  // namespace

TEST(AdsResult, NumbersAreFixed) {
    // The recorder prints these numbers and the expected lines below contain them, so reordering
    // the enum would break more than this test.
    EXPECT_EQ(static_cast<int>(ShowResult::Failed), 0);
    EXPECT_EQ(static_cast<int>(ShowResult::Skipped), 1);
    EXPECT_EQ(static_cast<int>(ShowResult::Finished), 2);
}

TEST_F(AdsTest, CallbacksArriveOnlyThroughPollInOrder) {
    auto& p = scripted();
    // With a delay of 2 frames, the start comes with the first poll after show() and the finish
    // with the second.
    p.set("rewardedVideo", {.ready = true, .result = ShowResult::Finished, .delayFrames = 2});
    Advertisement::addListener(&rec);
    Advertisement::addListener(&rec);  // twice is once
    Advertisement::initialize("1234567", true);
    EXPECT_EQ(p.initializedWith(), "1234567");
    EXPECT_TRUE(p.testMode());
    EXPECT_TRUE(rec.calls.empty()) << "nothing is called inside Initialize";
    frames(1);
    // One line per placement although the listener was added twice. "video" was not set up here
    // and is ready by the scripted provider's default.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"ready video", "ready rewardedVideo"}));
    rec.calls.clear();

    ASSERT_TRUE(Advertisement::isReady("rewardedVideo"));
    Advertisement::show("rewardedVideo");
    EXPECT_TRUE(rec.calls.empty()) << "Show returns before any callback";
    EXPECT_TRUE(Advertisement::isShowing());
    EXPECT_FALSE(Advertisement::isReady("rewardedVideo")) << "nothing is ready while a video shows";
    frames(1);
    EXPECT_EQ(rec.calls, std::vector<std::string>{"start rewardedVideo"});
    frames(1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"start rewardedVideo", "finish rewardedVideo 2"}));
    EXPECT_FALSE(Advertisement::isShowing());
    EXPECT_EQ(p.shown(), std::vector<std::string>{"rewardedVideo"});
    for (auto id : rec.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(AdsTest, ShowsThatCannotStartEndAsFailed) {
    Advertisement::addListener(&rec);
    // Even a show that cannot begin ends with a finish callback, so a game that waits for the end
    // of the ad is not left waiting. The error comes first, then the failed result.
    Advertisement::show("rewardedVideo");  // before Initialize
    frames(1);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_NE(rec.calls[0].find("not initialised"), std::string::npos);
    EXPECT_EQ(rec.calls[1], "finish rewardedVideo 0");
    rec.calls.clear();

    auto& p = scripted();
    p.setDefault({.ready = false});
    Advertisement::initialize("id");
    frames(1);
    EXPECT_FALSE(Advertisement::isReady());
    // Without an argument the placement is "video", as the expected lines show.
    Advertisement::show();
    frames(1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"error cannot show \"video\": not ready", "finish video 0"}));
    // The refusal happens in the service: the provider was not asked to show anything.
    EXPECT_TRUE(p.shown().empty());

    rec.calls.clear();
    // A provider can report an error with no show in progress; it too waits for the next poll.
    p.failWith("network down");
    frames(1);
    EXPECT_EQ(rec.calls, std::vector<std::string>{"error network down"});
}

TEST_F(AdsTest, SkippedAndFailedResultsAreDelivered) {
    auto& p = scripted();
    // No delay is given, so start and finish both arrive within the single poll that follows each
    // show.
    p.set("video", {.ready = true, .result = ShowResult::Skipped});
    p.set("rewardedVideo", {.ready = true, .result = ShowResult::Failed});
    Advertisement::addListener(&rec);
    Advertisement::initialize("id");
    frames(1);
    rec.calls.clear();
    Advertisement::show("video");
    frames(1);
    Advertisement::show("rewardedVideo");
    frames(1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"start video", "finish video 1", "start rewardedVideo",
                                                   "finish rewardedVideo 0"}));
}

TEST_F(AdsTest, ListenersGoneOrRemovedInACallbackAreNotCalled) {
    scripted();
    // Initialized before any listener exists: the ready report stays queued until the poll below,
    // so listeners added in between still hear it.
    Advertisement::initialize("id");
    struct RemovesOther : eng::AdsListener {
        eng::AdsListener* other = nullptr;
        int calls = 0;
        void onAdReady(const std::string&) override {
            ++calls;
            // Takes away a listener that is due later in the same round of delivery. The service
            // must notice this and not call it from a list made earlier.
            Advertisement::removeListener(other);
        }
    } first;
    Recorder second;
    first.other = &second;
    // The order matters: if second were added first, it would be called before first could remove
    // it.
    Advertisement::addListener(&first);
    Advertisement::addListener(&second);
    {
        Recorder temporary;
        Advertisement::addListener(&temporary);
    }  // destroyed: unregistered by its destructor
    frames(1);
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(second.calls.empty());
}

// A provider that reports from its own thread, as a real SDK does: the game still hears on the main
// thread, at the next poll.
TEST_F(AdsTest, ReportsFromOtherThreadsReachListenersOnTheMainThread) {
    struct Threaded : eng::AdsProvider {
        eng::AdsEvents* events = nullptr;
        // Keeps a pointer to the event sink handed over at initialization; show() depends on it,
        // so initialize() has to run first.
        void initialize(const std::string&, bool, eng::AdsEvents& e) override { events = &e; }
        bool isReady(const std::string&) const override { return true; }
        void show(const std::string& placement) override {
            // The join makes show() return after both reports were made. The empty list checked
            // right after it therefore proves that reports are queued, and is not a matter of
            // thread timing.
            std::thread([this, placement] {
                events->started(placement);
                events->finished(placement, ShowResult::Finished);
            }).join();
        }
    };
    Advertisement::setProvider(std::make_unique<Threaded>());
    Advertisement::addListener(&rec);
    Advertisement::initialize("id");
    Advertisement::show("rewardedVideo");
    EXPECT_TRUE(rec.calls.empty());
    frames(1);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"start rewardedVideo", "finish rewardedVideo 2"}));
    for (auto id : rec.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

namespace {
// Stands in for the on-screen player: it logs begin and end, and keeps the latest remaining time
// from tick().
struct Presenter : eng::AdPresenter {
    std::vector<std::string> calls;
    float lastLeft = -1;
    void begin(const std::string& placement, float seconds, bool skippable) override {
        // Seconds are cut to a whole number to keep the expected text simple: 2.0 becomes "2".
        calls.push_back("begin " + placement + " " + std::to_string(static_cast<int>(seconds)) +
                        (skippable ? " skippable" : " unskippable"));
    }
    void tick(float left) override { lastLeft = left; }
    void end() override { calls.push_back("end"); }
};
}  // namespace

TEST_F(AdsTest, LocalProviderPlaysACountdownThePresenterDraws) {
    auto local = std::make_unique<eng::LocalAdsProvider>(eng::LocalAdsProvider::Config{.videoSeconds = 2.f});
    auto* provider = local.get();
    // The test keeps its own share of the presenter so that it can read the log after handing it
    // to the provider.
    auto presenter = std::make_shared<Presenter>();
    provider->setPresenter(presenter);
    Advertisement::setProvider(std::move(local));
    Advertisement::addListener(&rec);
    Advertisement::initialize("id");
    EXPECT_FALSE(Advertisement::isReady("rewardedVideo")) << "the first video is still loading";
    frames(1);
    EXPECT_TRUE(Advertisement::isReady("rewardedVideo"));
    rec.calls.clear();

    Advertisement::show("rewardedVideo");
    EXPECT_EQ(presenter->calls, std::vector<std::string>{"begin rewardedVideo 2 unskippable"});
    frames(60);
    // 60 frames of 1/60 second use up one of the two seconds; the tolerance absorbs the rounding
    // of the summed steps.
    EXPECT_NEAR(presenter->lastLeft, 1.f, 0.01f);
    provider->skip();  // a rewarded video cannot be skipped
    EXPECT_TRUE(provider->playing());
    // 60 + 62 = 122 frames in total, against 120 for a two-second video.
    frames(62);  // the rest of the video, then one frame to load the next
    EXPECT_FALSE(provider->playing());
    EXPECT_EQ(presenter->calls, (std::vector<std::string>{"begin rewardedVideo 2 unskippable", "end"}));
    // Once a video has ended, both placements are reported ready again, without another
    // initialize().
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"start rewardedVideo", "finish rewardedVideo 2",
                                                   "ready video", "ready rewardedVideo"}));

    rec.calls.clear();
    Advertisement::show("video");
    frames(10);
    // After 10 of about 120 frames the video is still running. The "video" placement may be
    // skipped, so this ends it with result 1.
    provider->skip();
    frames(1);
    // Ready reports for the next video may follow, so at least two lines are required and the
    // first two are compared.
    ASSERT_GE(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0], "start video");
    EXPECT_EQ(rec.calls[1], "finish video 1");
}

TEST_F(AdsTest, LocalProviderWithoutFillIsNeverReady) {
    Advertisement::setProvider(std::make_unique<eng::LocalAdsProvider>(eng::LocalAdsProvider::Config{.fill = false}));
    Advertisement::addListener(&rec);
    Advertisement::initialize("id");
    // Thirty frames are far more than the single one a filled provider needs to become ready. The
    // lack of an ad is silent, too: no error is reported until something is shown.
    frames(30);
    EXPECT_FALSE(Advertisement::isReady("rewardedVideo"));
    EXPECT_TRUE(rec.calls.empty());
    Advertisement::show("rewardedVideo");
    frames(1);
    // Looks at the last line, since an error may be reported before the failed finish.
    EXPECT_EQ(rec.calls.back(), "finish rewardedVideo 0");
}

TEST_F(AdsTest, TheLocalProviderIsTheDefault) {
    Advertisement::initialize("");
    // The fixture has just reset the service and no provider was installed, so this is the one it
    // chose itself. The cast gives null for any other type.
    EXPECT_NE(dynamic_cast<eng::LocalAdsProvider*>(Advertisement::provider()), nullptr);
    EXPECT_TRUE(Advertisement::isInitialized());
}

TEST_F(AdsTest, TheConsentChoiceReachesTheProviderAtInitialisationAndOnEveryChange) {
    EXPECT_TRUE(Advertisement::personalizedAds()) << "personalised until the player chose";
    // The service has to remember the choice itself, as there is no provider to pass it to yet.
    Advertisement::setPersonalizedAds(false);  // before there is a provider
    auto& p = scripted();
    // Installing a provider before initialization does not pass the choice on; initialize() does,
    // exactly once.
    EXPECT_TRUE(p.personalizedChoices().empty());
    Advertisement::initialize("id");
    EXPECT_EQ(p.personalizedChoices(), std::vector<bool>{false});
    // A change after initialization reaches the provider at once, without a poll.
    Advertisement::setPersonalizedAds(true);
    EXPECT_EQ(p.personalizedChoices(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(Advertisement::personalizedAds());

    // A provider installed later learns the choice in force.
    Advertisement::setPersonalizedAds(false);
    auto local = std::make_unique<eng::LocalAdsProvider>();
    auto* raw = local.get();
    Advertisement::setProvider(std::move(local));
    // The service is already initialized, so a newly installed provider is told the choice
    // straight away. Read it before the reset below, after which raw must not be used.
    EXPECT_FALSE(raw->personalized());
    Advertisement::reset();
    // A reset also forgets the player's choice and returns to the starting value.
    EXPECT_TRUE(Advertisement::personalizedAds());
}
