// Extension points of the board for the puzzle modes and the screens built after it.
//
// A mode registers its start (the manager's OnStart for the level) from its own .cpp, so the board
// controller starts it without knowing the mode's class. A mode that has registered nothing starts
// as a plain picture; a level that would be played as a choice among answers while that mode is not
// there is played with the letter board instead (see LevelManager's start-up). Either way the log
// says which mode is missing.
//
//   static const bool registered = [] {
//       BoardModes::setStarter(GameType::Pixel, [](UIManager& board, std::shared_ptr<LevelInfo> data) { ... });
//       return true;
//   }();
#pragma once
#include <any>
#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/data/LocalizationData.h"
#include "game/data/DataToSave.h"

class UIManager;
namespace eng {
class SceneObject;
}

namespace BoardModes {

using Starter = std::function<void(UIManager& board, std::shared_ptr<LevelInfo> data)>;
// An empty `start` takes the mode out again.
void setStarter(GameType type, Starter start);
// The registered start of a mode, or an empty function.
Starter starter(GameType type);
// The board plays levels of `type` as authored: the plain picture always, any other mode once it
// has registered its start.
bool isPlayable(GameType type);
// Logs the warning that a level of `type` is played without its mode, naming the mode.
void warnNotBuilt(GameType type);

// On a choice level whose task has a mode of its own (a task with three wrong answers), the board
// starts the choice mode first and then that mode's starter with the same record: its picture part
// finds LevelManager::type ChoseAnAnswer, the task picture in place and untouched, the answers
// dealt below the picture frame and the input gate (LevelManager::isPaused) held by the choice mode
// until they are dealt. Its own controls belong on the picture frame (the letter board is hidden),
// and once UIManager::levelCompleted is set the level is decided and nothing more may be sold.

// The choose-an-answer hints 6–8 bought in the hints popup: applies the hint and returns its data
// for the record (the hidden answer's text, the two texts, nothing).
// An empty result for hints 6 and 7 means there was no wrong answer left to remove: the hint is not
// sold.
using ChoiceHint = std::function<std::any(int index)>;
void setChoiceHint(ChoiceHint apply);
ChoiceHint choiceHint();

// A wrong pick forgiven by the chance hint, reported by the choose-an-answer mode with hint 6 and
// the picked answer's text as shown; the level state records it without charging
// (ChoseAnAnswerManager::mistakeHappend names this event).
inline eng::Event<int, std::any> mistakeHappend;

// The share of the board (screenshot and platform share sheet). It must clear LevelManager::isPaused
// when it is done. Until one is installed, sharing logs that it is not available and resumes play.
// `available` tells whether sharing works here at all (the share button is offered only then).
using Share = std::function<eng::Task()>;
void setShare(Share share, std::function<bool()> available = {});
eng::Task share();
// A share is installed and can hand a picture to the player here.
bool canShare();

// The board's debug reset button: with `debugButton` on the board creates the template
// "DebugButton" and hands it to this wiring, which the button's own unit installs. Without one the
// button is not shown.
using DebugButtonWiring = std::function<void(eng::SceneObject* button)>;
void setDebugButton(DebugButtonWiring wire);
DebugButtonWiring debugButton();

}  // namespace BoardModes
