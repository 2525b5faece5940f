// The command line: the engine's own options and those the game declares.
//
//   --headless            no display: fixed 1/60 s frames, offscreen rendering
//   --size WxH            output size in pixels (headless default 1080x1920; window default 540x960)
//   --frames N            stop after N frames
//   --seed N              seed the global random generator
//   --data-dir DIR        persistent data folder (the host may name an environment variable too)
//   --assets DIR          run another game's assets folder instead of the bundled one
//   --screenshot FILE     save the last frame as PNG when the run ends (with --frames)
//   --automation          read driver commands on standard input (with --headless)
//   --ads FILL            the local ads stand-in answers with fill (default) or no-fill
//   --draw-every-frame    with --headless: draw every frame, as a device does, not only frames whose
//                         pixels are read (for measuring frame cost and memory)
//   --help, -h            the usage on standard output (what follows it is not read)
//
// Anything else is refused (an unknown option, a missing or malformed value, a bare argument):
// parseOptions fails with the reason, and the caller prints it with the usage and exits with 2.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng::app {

// An option the game adds to the command line. Its value is read with option(name) once the
// application has started.
struct OptionSpec {
    std::string name;   // without the leading "--"
    std::string value;  // the value's placeholder in the usage ("NAME"); empty: a switch without value
    std::string help;   // one line for the usage
    // Returns why a value is refused (the parser puts the option's name before it), or an empty
    // string; unset accepts every value.
    std::function<std::string(const std::string& value)> check;
};

// Declares an option of the game, normally from a static initialiser (like component
// registration), so the executable's parser knows it. A name the engine or an earlier declaration
// already uses is ignored and false returned.
bool declareOption(OptionSpec spec);
const std::vector<OptionSpec>& declaredOptions();

struct Options {
    bool headless = false;
    bool automation = false;
    bool drawEveryFrame = false;
    bool help = false;
    int width = 0, height = 0;  // 0: the mode's default
    long long frames = -1;      // -1: run until quit
    std::optional<unsigned> seed;
    std::string dataDir;
    std::string assetsDir;
    std::string screenshot;
    bool adsNoFill = false;  // the local ads stand-in never has a video ready
    std::map<std::string, std::string> extra;  // the game's options given: name → value ("1" for a switch)
};

// Parses argv (without the program name) against the engine's options and `gameOptions`. Refuses
// with nullopt and `error` set. A value that starts with "--" counts as missing.
std::optional<Options> parseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& gameOptions,
                                    std::string& error);
// Every option with its placeholder and help, the game's after the engine's.
std::string usage(const std::string& program, const std::vector<OptionSpec>& gameOptions);

// The game's options of this run, by name without "--" (set when the application starts).
std::optional<std::string> option(const std::string& name);
void setExtraOptions(std::map<std::string, std::string> extra);

}  // namespace eng::app
