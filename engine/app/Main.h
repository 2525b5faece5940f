// The executable's whole body: parse the command line, start the application, run it (or the
// automation driver) and return the exit code.
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

namespace eng::app {
int main(int argc, char** argv);
// What the driver's `sounds` command reports (the audio module installs it).
std::function<nlohmann::json()>& soundsProviderSlot();
std::function<nlohmann::json()> soundsProvider();
}
