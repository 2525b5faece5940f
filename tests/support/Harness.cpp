/*
 * Runs the application headless inside the test process and lets a test drive it frame by frame.
 * The constructor clears the engine's process-wide state and starts the application on a temporary
 * data folder; the destructor shuts it down and clears that state again. Game time moves when a
 * method steps frames, either directly or through an automation command. Taps, drags and keys
 * travel as text lines through command() to the driver, which reaches the application through its
 * host object. As application, world, input and logs are shared by the process, a second Harness
 * resets the world under a living first one.
 */
#include "tests/support/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/Application.h"
#include "engine/app/Automation.h"
#include "engine/app/Main.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/StaticState.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Resources.h"
#include "engine/services/Share.h"

namespace fs = std::filesystem;

namespace test {
namespace {
class HarnessHost final : public eng::AutomationHost {
public:
    void stepFrame() override { eng::Application::get().frame(false); }
    eng::SceneObject* raycast(eng::Vec2 p) override { return eng::Application::get().raycast(p); }
    bool screenshot(const std::string& file, std::string& error) override {
        return eng::Application::get().saveScreenshot(file, error);
    }
    nlohmann::json takeSounds() override {
        // Without a provider the answer is an empty array, so callers can loop over it without a
        // check.
        auto f = eng::app::soundsProvider();
        return f ? f() : nlohmann::json::array();
    }
    void setPaused(bool paused) override { eng::Application::get().notifyPause(paused); }
    void quit() override { eng::Platform::requestQuit(0); }
    bool quitting() const override { return eng::Platform::quitRequested(); }
};
// Declared before the driver that is built on it: objects in one file are constructed in order and
// destroyed in reverse, so the host outlives the driver.
HarnessHost gHost;
eng::Automation gDriver(gHost);
}  // namespace

HarnessOptions demoScreen() {
    HarnessOptions o;
    o.assets = fixturePath("demo");
    o.width = 540;
    o.height = 960;
    return o;
}

std::string bundledAssets() { return std::string(LEXIPIC_SOURCE_DIR) + "/assets"; }
std::string fixturePath(const std::string& relative) { return std::string(LEXIPIC_SOURCE_DIR) + "/tests/fixtures/" + relative; }

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/lexipic-test-XXXXXX";
    char* dir = mkdtemp(tmpl);
    dataDir_ = dir ? dir : "/tmp/lexipic-test";
    eng::log::setQuiet(true);
    eng::log::setCapture(true);
    // Discards entries captured before this harness, so logged() and takeLog() start with this
    // run's messages.
    eng::log::takeCaptured();
    eng::World::get().reset();
    eng::Input::get().reset();
    eng::Platform::resetQuit();
    eng::Prefs::reset();
    eng::app::Options o;
    o.headless = true;
    o.width = options_.width;
    o.height = options_.height;
    o.seed = options_.seed;
    o.drawEveryFrame = options_.drawEveryFrame;
    o.dataDir = dataDir_;
    o.assetsDir = options_.assets.empty() ? bundledAssets() : options_.assets;
    std::string error;
    if (!eng::Application::get().init(o, error)) ADD_FAILURE() << "application did not start: " << error;
    // A share copies into the player's pictures folder: never the real one from a test.
    eng::share::setPicturesFolder(dataDir_ + "/Pictures");
    // Drops sounds queued during startup; the first takeSounds() of a test then reports what
    // happened after construction.
    takeSounds();
}

Harness::~Harness() {
    eng::Application::get().shutdown();
    eng::World::get().reset();
    // Nothing a test set in static state reaches the next test, even after a failed assertion.
    eng::StaticState::resetAll();
    eng::Prefs::reset();
    eng::share::setPicturesFolder({});
    eng::Platform::resetQuit();
    eng::log::setCapture(false);
    eng::log::setQuiet(false);
    if (!options_.keepDataDir) {
        // The error_code form reports a failed removal without throwing, since an exception
        // leaving a destructor would end the whole test process.
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

void Harness::loadScene(int index) {
    eng::scenes::load(index);
    // Carries out the deferred scene change here instead of at the end of a frame; the step that
    // follows lays the new scene out.
    eng::World::get().runDeferred();
    step(1);
}

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) eng::Application::get().frame(false);
}

void Harness::wait(double seconds) {
    // The tolerance below absorbs rounding in the summed frame times. A wait of 0.1 s is 6 frames
    // of 1/60 s; a sum falling a hair short of the target would otherwise cost a seventh.
    double until = eng::Time::time + seconds;
    while (eng::Time::time + 1e-9 < until) step(1);
}

bool Harness::waitFor(const std::string& path, double seconds) {
    double until = eng::Time::time + seconds;
    // Looks before stepping, so an object that is already active costs no frame, and one that
    // appears in the last frame before the timeout still counts.
    while (!eng::World::get().findPath(path, true)) {
        if (eng::Time::time >= until) return false;
        step(1);
    }
    return true;
}

eng::SceneObject* Harness::find(const std::string& path, bool activeOnly) const {
    return eng::World::get().findPath(path, activeOnly);
}

// An answer without an "ok" field counts as a failed tap.
bool Harness::tap(const std::string& path) { return command("tap " + path).value("ok", false); }

void Harness::tapAt(eng::Vec2 p) {
    command("tapxy " + std::to_string(p.x) + " " + std::to_string(p.y));
}

void Harness::drag(const std::string& path, eng::Vec2 d, int frames) {
    command("drag " + path + " " + std::to_string(d.x) + " " + std::to_string(d.y) + " " + std::to_string(frames));
}

void Harness::key(const std::string& name) { command("key " + name); }

nlohmann::json Harness::command(const std::string& line) { return nlohmann::json::parse(gDriver.handle(line)); }

std::shared_ptr<eng::Texture> Harness::screenshot() { return eng::Application::get().capture(); }

std::vector<std::string> Harness::takeLog() {
    for (auto& e : eng::log::takeCaptured()) logBuffer_.push_back(e.message);
    auto out = std::move(logBuffer_);
    // A moved-from vector has no guaranteed content, so it is cleared before it collects again.
    logBuffer_.clear();
    return out;
}

bool Harness::logged(const std::string& needle) {
    // Captured entries move into the buffer and stay there, so repeated searches see the same
    // messages until takeLog() empties it.
    for (auto& e : eng::log::takeCaptured()) logBuffer_.push_back(e.message);
    for (auto& m : logBuffer_)
        if (m.find(needle) != std::string::npos) return true;
    return false;
}

std::vector<std::string> Harness::takeSounds() {
    std::vector<std::string> out;
    for (auto& s : gHost.takeSounds())
        if (s.contains("name")) out.push_back(s["name"].get<std::string>());
    return out;
}

}  // namespace test
