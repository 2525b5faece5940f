// The command line.
//
//   --headless            no display: fixed 1/60 s frames, offscreen rendering
//   --size WxH            output size in pixels (headless default 1080x1920; window default 540x960)
//   --frames N            stop after N frames
//   --seed N              seed the global random generator
//   --data-dir DIR        persistent data folder (the host may name an environment variable too)
//   --assets DIR          run another game's assets folder instead of the bundled one
//   --screenshot FILE     save the last frame as PNG when the run ends (with --frames)
//   --automation          read driver commands on standard input (with --headless)
//   --NAME VALUE          any other option is kept for the game (app::option("NAME"))
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng::app {

struct Options {
    bool headless = false;
    bool automation = false;
    int width = 0, height = 0;  // 0: the mode's default
    long long frames = -1;      // -1: run until quit
    std::optional<unsigned> seed;
    std::string dataDir;
    std::string assetsDir;
    std::string screenshot;
    std::map<std::string, std::string> extra;
};

// Parses argv. On a malformed option returns nullopt with `error` set.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

// Game-level options from the command line (those the engine does not know).
std::optional<std::string> option(const std::string& name);
void setExtraOptions(std::map<std::string, std::string> extra);

}  // namespace eng::app
