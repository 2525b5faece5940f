/*
 * Keeps the functions that modes and screens install, and hands them to the board on request.
 * Starters sit in a map by game type, while the choice hint, the share and the debug button have
 * one slot each, where a later set call replaces the earlier function.
 */
#include "game/board/BoardModes.h"

#include <map>

#include "engine/core/Log.h"
#include "game/board/LevelManager.h"

namespace BoardModes {

namespace {
// A static inside the function is built on first use, so a registration that runs during another
// file's static initialization finds the map ready.
std::map<GameType, Starter>& starters() {
    static std::map<GameType, Starter> m;
    return m;
}
ChoiceHint& choiceSlot() {
    static ChoiceHint f;
    return f;
}
Share& shareSlot() {
    static Share f;
    return f;
}
std::function<bool()>& shareAvailableSlot() {
    static std::function<bool()> f;
    return f;
}
DebugButtonWiring& debugButtonSlot() {
    static DebugButtonWiring f;
    return f;
}
eng::Task shareUnavailable() {
    eng::log::info("Sharing is not available on this platform");
    co_await eng::NextFrame{};
    LevelManager::isPaused = false;
}
}  // namespace

// An empty function is erased, not stored, because isPlayable counts keys and would take the mode
// as present.
void setStarter(GameType type, Starter start) {
    if (start)
        starters()[type] = std::move(start);
    else
        starters().erase(type);
}

bool isPlayable(GameType type) { return type == GameType::Default || starters().count(type) != 0; }

void warnNotBuilt(GameType type) {
    const char* name = gameTypeName(type);
    // Under a choice among answers only the picture part is missing.
    const bool underChoice = type != GameType::ChoseAnAnswer && LevelManager::type == GameType::ChoseAnAnswer;
    eng::log::warning(std::string("The ") + (name ? name : "unknown") + " mode is not in this build: the level is played " +
                      (type == GameType::ChoseAnAnswer ? "with the letter board"
                       : underChoice                  ? "with a plain picture"
                                                      : "as a plain picture with the letter board"));
}

// Uses find because operator[] would insert an empty starter and make isPlayable true for this
// type.
Starter starter(GameType type) {
    auto it = starters().find(type);
    return it == starters().end() ? Starter{} : it->second;
}

void setChoiceHint(ChoiceHint apply) { choiceSlot() = std::move(apply); }
ChoiceHint choiceHint() { return choiceSlot(); }

void setShare(Share share, std::function<bool()> available) {
    shareSlot() = std::move(share);
    shareAvailableSlot() = std::move(available);
}
eng::Task share() { return canShare() ? shareSlot()() : shareUnavailable(); }
// A share installed without an `available` test counts as available. The slot is checked first, so
// share() never calls an empty function.
bool canShare() { return shareSlot() && (!shareAvailableSlot() || shareAvailableSlot()()); }

void setDebugButton(DebugButtonWiring wire) { debugButtonSlot() = std::move(wire); }
DebugButtonWiring debugButton() { return debugButtonSlot(); }

}  // namespace BoardModes
