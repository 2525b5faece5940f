/*
 * Starts the program: it stores the host description, parses the options, initialises the
 * application, then either enters the frame loop or answers commands from standard input. Usage
 * errors exit with 2 and a failed initialisation with 1. In automation the commands reach the
 * application through an adapter, and frames run as the commands ask for them.
 */
#include "engine/app/Main.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/Automation.h"
#include "engine/core/StaticState.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"

namespace eng::app {
namespace {

// Forwards the driver's requests to the application, with quitting going through Platform, so a
// quit by command and one by the game are seen alike.
class DriverHost final : public AutomationHost {
public:
    explicit DriverHost(Application& a) : app_(a) {}
    void stepFrame() override { app_.frame(false); }
    SceneObject* raycast(Vec2 p) override { return app_.raycast(p); }
    bool screenshot(const std::string& file, std::string& error) override { return app_.saveScreenshot(file, error); }
    // Without a provider the answer is an empty array, since calling an empty std::function would
    // throw.
    nlohmann::json takeSounds() override { return sounds ? sounds() : nlohmann::json::array(); }
    void setPaused(bool paused) override { app_.notifyPause(paused); }
    void quit() override { Platform::requestQuit(0); }
    bool quitting() const override { return Platform::quitRequested(); }
    std::function<nlohmann::json()> sounds;

private:
    Application& app_;
};

// Capture is switched on before the scene loads so that messages from loading are included. The
// loop ends on quit or at the end of input.
int runAutomation(Application& app) {
    log::setCapture(true);
    scenes::load(0);
    World::get().runDeferred();
    DriverHost host(app);
    host.sounds = soundsProvider();
    Automation driver(host);
    std::string line;
    // A start scene that cannot be built has asked to quit already: no command is read then.
    while (!driver.finished() && !Platform::quitRequested() && std::getline(std::cin, line)) {
        // Input with CRLF line ends leaves a carriage return that would otherwise stick to the
        // last argument.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::string answer = driver.handle(line);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        // Output to a pipe is normally buffered in blocks; without the flush a caller waiting for
        // this answer could wait forever.
        std::fflush(stdout);
        if (Platform::quitRequested()) break;
    }
    int code = Platform::quitRequested() ? Platform::exitCode() : 0;
    app.shutdown();
    return code;
}
}  // namespace

// Returned by reference so that other code can assign the provider. The function-local static is
// built on first use, which makes it usable even from static initialisers.
std::function<nlohmann::json()>& soundsProviderSlot() {
    static std::function<nlohmann::json()> f;
    return f;
}
std::function<nlohmann::json()> soundsProvider() { return soundsProviderSlot(); }

int main(int argc, char** argv, const HostInfo& host) {
    setHost(host);
    std::string program = argc > 0 && argv[0] ? argv[0] : "game";
    if (auto slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
    // With argc 0 the minimum keeps the range empty instead of starting past its end.
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    std::string error;
    auto options = parseOptions(args, declaredOptions(), error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), usage(program, declaredOptions()).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage(program, declaredOptions()).c_str(), stdout);
        return 0;
    }
    if (options->automation && !options->headless) {
        std::fprintf(stderr, "%s: --automation needs --headless\n", program.c_str());
        return 2;
    }
    Application& app = Application::get();
    // The same start values as every test world gets.
    StaticState::resetAll();
    if (!app.init(*options, error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 1;
    }
    if (options->automation) return runAutomation(app);
    return app.run();
}

}  // namespace eng::app
