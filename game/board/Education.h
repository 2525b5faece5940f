// Education — the board's first-time pointers: an arrow at a control and a short localized text
// beside it, the first time the player meets a feature (the hints button, taking letters back, a
// mode's own button or picture, the description button, the bets).
//
// LevelManager adds it to its own object at each board start when `enableEducation` is on and
// keeps it in LevelManager::educ; everything else asks for a pointer through
// LevelManager::TryToEducate(type, object), never here directly.
//
// A pointer (`Try`) starts only when its preference (the ElementType's name, for example
// "education_hints") reads 0 — absent, or a value that is not an int — no other pointer is waiting
// or shown (`showing`), and the pause after the last one is over (`timer` is 0). It then waits the
// key's `delay`, appears under the board's main canvas (UIManager::main) beside the object, stores
// 1 in its preference (so it never shows again on this installation) and stays at least one second;
// the first press closes it (one made within that second closes it when the second is over), and
// the press still reaches what lies under it. The next pointer may start about a second after one
// closed.
//
// Positions are in world units (10 tall on screen): the arrow sits `shift` below (`up`, pointing
// up) or above (`down`, turned half a turn) the object's pivot; the text box `shift` + 0.9 further
// out and 1.0 to the side `textShift` names (always the left for a mode's frame button; the hints
// pointer of a choose-an-answer level always points down, keeping its box off the answers). The box
// is kept inside the canvas, so a control near an edge still gets a readable text.
//
// Leaving the board while a pointer waits or shows ends it: the next board can show pointers again
// after the usual pause. A pointer whose object went away during its delay is dropped without
// marking it shown.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "game/data/LocalizationData.h"

class LocalizedText;

struct EducationParameters {
    enum class Direction { up = 0, down = 1 };
    enum class TextShift { center = 0, left = 1, right = 2 };

    float shift = 0;  // arrow's distance from the object, world units
    float delay = 0;  // seconds between the request and the pointer
    Direction direction = Direction::up;
    TextShift textShift = TextShift::center;
    int overrideSorting = 0;  // 0: drawn with the canvas; otherwise on a layer of this sorting order

    EducationParameters() = default;
    EducationParameters(float shift, float delay, Direction direction, TextShift textShift)
        : shift(shift), delay(delay), direction(direction), textShift(textShift) {}
    EducationParameters(float shift, float delay, Direction direction, TextShift textShift, int overrideSorting)
        : shift(shift), delay(delay), direction(direction), textShift(textShift), overrideSorting(overrideSorting) {}
};

class Education : public eng::Component {
    ENG_COMPONENT(Education)
public:
    static constexpr const char* kArrowTemplate = "EducationArrow";
    static constexpr const char* kTextTemplate = "EducationTextField";
    // The mode frame button's component (pixelate and planks modes), found by its registered name.
    static constexpr const char* kFrameButton = "InteractiveBtn";
    // World units between the arrow and the text box, and the text box's sideways offset.
    static constexpr float kTextGap = 0.9f;
    static constexpr float kTextSide = 1.0f;

    std::unique_ptr<eng::SceneObject> arrow;      // template "EducationArrow"
    std::unique_ptr<eng::SceneObject> textField;  // template "EducationTextField"
    eng::CompRef<LocalizedText> text;             // the label inside `textField`
    eng::Ref<eng::SceneObject> main;              // parent of the pointers
    float timer = 0;        // seconds since the last pointer closed; 0 when no pause runs
    float timeToWait = 1.0f;
    std::map<ElementType, EducationParameters> educationParams;

    static inline bool showing = false;   // a pointer is waiting or shown
    static inline bool timerSet = false;  // the pause after a pointer runs

    void reflect(eng::FieldVisitor& f) override;

    // Loads the templates, takes the board's main canvas and fills the placement table.
    void Initialize();
    // Requests the pointer for `type` at `hintObjecttransform` (see the top of this file).
    void Try(ElementType type, eng::SceneObject* hintObjecttransform);
    // The waiting task that shows one pointer.
    eng::Task SpawnEducation(ElementType type, eng::Ref<eng::SceneObject> hintObjecttransform,
                             EducationParameters param);
    // Ends the pointer in progress and starts the pause after it.
    static void StartTimer();

    // The placement of every pointer key.
    static std::map<ElementType, EducationParameters> DefaultParameters();
    // The preference that remembers a pointer: the key's name; empty for a reserved or unknown key.
    static std::string PreferenceKey(ElementType type);
    // The pointer for `type` has been shown on this installation.
    static bool WasShown(ElementType type);

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;
};

// On each arrow: closes the arrow and its text box at the first press, not before its first second.
class EducationPopup : public eng::Component {
    ENG_COMPONENT(EducationPopup)
public:
    float timer = 0;
    float timeToWait = 1;
    bool timerSet = true;
    bool pressedEarly = false;  // pressed within the first second
    eng::Ref<eng::SceneObject> textField;  // the text box created with this arrow

    void reflect(eng::FieldVisitor& f) override;

protected:
    void update() override;
};
