// Static state that outlives scenes (the game's shared fields, static events, "current" pointers)
// registers how to return to its start values, so that one call puts the whole program back as it
// was at start-up: the application does it when it starts, and every test fixture when it begins
// and ends.
//
// Registration happens during static initialisation, from the .cpp that owns the state:
//
//   namespace { const bool kReset = eng::StaticState::add("LevelManager", &LevelManager::ResetStatics); }
//
// `resetAll` runs the resets in registration order. It must not run while a frame is running (it
// does not touch scene objects; destroy the world first when objects may refer to the state).
#pragma once
#include <functional>
#include <string>

namespace eng {

namespace StaticState {

// Adds a reset; `name` names the owner in diagnostics. Returns true (for a static initialiser).
bool add(std::string name, std::function<void()> reset);
// Runs every registered reset.
void resetAll();

}  // namespace StaticState

// Resets all static state when built and again when destroyed, so a fixture that holds one leaves
// nothing behind even when an assertion ends the test early.
class StaticStateGuard {
public:
    StaticStateGuard() { StaticState::resetAll(); }
    ~StaticStateGuard() { StaticState::resetAll(); }
    StaticStateGuard(const StaticStateGuard&) = delete;
    StaticStateGuard& operator=(const StaticStateGuard&) = delete;
};

}  // namespace eng
