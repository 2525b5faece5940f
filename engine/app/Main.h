// The executable's whole body: take the host description, parse the command line (the engine's
// options and those the game declared), start the application, run it (or the automation driver)
// and return the exit code.
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/app/Host.h"

namespace eng::app {
// Refusals of the command line print the reason and the usage to stderr and return 2.
int main(int argc, char** argv, const HostInfo& host);
// What the driver's `sounds` command reports (the audio module installs it).
std::function<nlohmann::json()>& soundsProviderSlot();
std::function<nlohmann::json()> soundsProvider();
}
