// Helpers for the tests of coins beside the levels: a test clock, an ads provider that answers as the
// test says, and the links the game opens.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Platform.h"
#include "engine/services/Ads.h"

namespace rewardstest {

// Local time as the test sets it, for as long as the object lives.
class TestClock {
public:
    explicit TestClock(eng::DateTime start = eng::DateTime(2024, 3, 1, 12, 0, 0)) : now(start) {
        previous_ = eng::DateTime::setClock([this] { return now; });
    }
    ~TestClock() { eng::DateTime::setClock(previous_); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
    void advance(eng::TimeSpan span) { now = now + span; }

    eng::DateTime now;

private:
    eng::DateTime::Clock previous_;
};

// Installs a scripted provider in place of the local one (before or after the ads service started);
// the service owns it until the harness ends.
inline eng::ScriptedAdsProvider& scriptedAds() {
    auto p = std::make_unique<eng::ScriptedAdsProvider>();
    auto* raw = p.get();
    eng::Advertisement::setProvider(std::move(p));
    return *raw;
}

// Records the links the game opens instead of starting a browser.
class OpenedLinks {
public:
    OpenedLinks() {
        previous_ = eng::Platform::setUrlOpener([this](const std::string& url) {
            links.push_back(url);
            return true;
        });
    }
    ~OpenedLinks() { eng::Platform::setUrlOpener(previous_); }
    OpenedLinks(const OpenedLinks&) = delete;
    OpenedLinks& operator=(const OpenedLinks&) = delete;

    std::vector<std::string> links;

private:
    eng::Platform::UrlOpener previous_;
};

}  // namespace rewardstest
