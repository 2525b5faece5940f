#include "game/board/Education.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/common/Common.h"
#include "game/data/LocalizedText.h"

ENG_REGISTER_COMPONENT(Education);
ENG_REGISTER_COMPONENT(EducationPopup);

namespace {

const bool kStaticsReset = eng::StaticState::add("Education", [] {
    Education::showing = false;
    Education::timerSet = false;
});

// Canvas units kept free between a text box and the canvas's edges.
constexpr float kEdgeMargin = 24;

using Direction = EducationParameters::Direction;
using TextShift = EducationParameters::TextShift;

// Moves `box` (a child of `canvas`, not rotated) back inside the canvas's rectangle where it
// sticks out. Measured at its full size: the box may be scaled down by its appearing animation.
void keepInside(eng::SceneObject& box, const eng::SceneObject& canvas) {
    const eng::Rect area = eng::ui::localRect(canvas);
    const eng::Rect own = eng::ui::localRect(box);
    const eng::Rect shown = eng::ui::rectInSpaceOf(box, canvas);
    if (own.w <= 0 || own.h <= 0) return;
    const float pivotX = shown.x - shown.w / own.w * own.x;
    const float pivotY = shown.y - shown.h / own.h * own.y;
    auto push = [](float lo, float hi, float areaLo, float areaHi) {
        if (hi - lo > areaHi - areaLo) return (areaLo + areaHi) * 0.5f - (lo + hi) * 0.5f;
        if (lo < areaLo) return areaLo - lo;
        if (hi > areaHi) return areaHi - hi;
        return 0.f;
    };
    const float lo = pivotX + own.x, bottom = pivotY + own.y;
    box.rect.anchoredPosition.x += push(lo, lo + own.w, area.x + kEdgeMargin, area.x + area.w - kEdgeMargin);
    box.rect.anchoredPosition.y += push(bottom, bottom + own.h, area.y + kEdgeMargin, area.y + area.h - kEdgeMargin);
}

void drawOnOwnLayer(eng::SceneObject& obj, int sortingOrder) {
    eng::Canvas* c = obj.getComponent<eng::Canvas>();
    if (!c) c = obj.addComponent<eng::Canvas>();
    c->overrideSorting = true;
    c->sortingOrder = sortingOrder;
}

}  // namespace

void Education::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("main", main);
    f.field("timer", timer);
    f.field("timeToWait", timeToWait);
}

std::map<ElementType, EducationParameters> Education::DefaultParameters() {
    using E = ElementType;
    return {
        {E::education_hints, {0.7f, 2.0f, Direction::up, TextShift::right}},
        {E::education_clear, {0.7f, 1.0f, Direction::down, TextShift::center}},
        {E::education_erasure, {0.7f, 1.0f, Direction::down, TextShift::center}},
        {E::education_pixelate_button, {0.7f, 1.7f, Direction::down, TextShift::right}},
        {E::education_pixelate_image, {1.0f, 1.7f, Direction::down, TextShift::center}},
        {E::education_aim_button, {0.7f, 1.7f, Direction::down, TextShift::right}},
        {E::education_aim_image, {1.0f, 1.7f, Direction::down, TextShift::center}},
        {E::education_description, {0.5f, 1.0f, Direction::down, TextShift::left, 7}},
        {E::education_bet, {0.6f, 0.5f, Direction::down, TextShift::center}},
    };
}

std::string Education::PreferenceKey(ElementType type) {
    const char* name = elementTypeName(type);
    return name ? name : "";
}

bool Education::WasShown(ElementType type) {
    const std::string key = PreferenceKey(type);
    // getInt gives the default for a key holding a string: such a key counts as not shown.
    return !key.empty() && eng::Prefs::getInt(key, 0) != 0;
}

void Education::awake() { Initialize(); }

void Education::Initialize() {
    if (UIManager* board = eng::World::get().findObjectOfType<UIManager>(true)) main = board->main;
    arrow = Common::LoadTemplate(kArrowTemplate);
    textField = Common::LoadTemplate(kTextTemplate);
    text.set(textField ? textField->getComponentInChildren<LocalizedText>(true) : nullptr);
    educationParams = DefaultParameters();
}

void Education::Try(ElementType type, eng::SceneObject* hintObjecttransform) {
    if (!hintObjecttransform) return;
    if (WasShown(type) || showing || timer != 0) return;
    auto it = educationParams.find(type);
    if (it == educationParams.end()) {
        const char* name = elementTypeName(type);
        eng::log::error(std::string("No tutorial pointer is set up for ") +
                        (name ? name : std::to_string(static_cast<int>(type))));
        return;
    }
    startTask(SpawnEducation(type, eng::Ref<eng::SceneObject>(hintObjecttransform), it->second), "SpawnEducation");
}

eng::Task Education::SpawnEducation(ElementType type, eng::Ref<eng::SceneObject> hintObjecttransform,
                                    EducationParameters param) {
    showing = true;
    const bool askedWhilePlaying = !UIManager::levelCompleted;
    co_await eng::WaitSeconds(param.delay);
    // The task stops with this component, so `this` is alive here; the object may not be.
    eng::SceneObject* target = hintObjecttransform.get();
    eng::SceneObject* parent = main.get();
    if (!target || !target->activeInHierarchy() || !arrow || !textField || !parent) {
        if (!arrow || !textField) eng::log::error("The tutorial pointer templates are missing: no pointer is shown");
        showing = false;
        co_return;
    }
    // A level solved while a board's pointer waited leaves it nothing to point at (and its popup
    // covers the board): the pointer stays unshown, to come on a later level.
    if (askedWhilePlaying && UIManager::levelCompleted) {
        showing = false;
        co_return;
    }
    if (target->componentByType(kFrameButton)) param.textShift = TextShift::left;
    // Below the hints button of a choose-an-answer level lie the answers, and the press that closes
    // the box would pick the one under it: that pointer comes from above, over the picture.
    if (type == ElementType::education_hints && LevelManager::type == GameType::ChoseAnAnswer)
        param.direction = Direction::down;

    const float s = param.shift;
    const float outward = param.direction == Direction::up ? -1.f : 1.f;
    const float side = param.textShift == TextShift::right ? kTextSide
                       : param.textShift == TextShift::left ? -kTextSide
                                                            : 0.f;
    const eng::Vec2 at = eng::ui::worldPosition(*target);

    eng::SceneObject* arrowObj = eng::instantiate(*arrow, parent);
    eng::ui::setWorldPosition(*arrowObj, {at.x, at.y + outward * s});
    if (param.direction == Direction::down) arrowObj->rect.rotation += 180;

    if (LocalizedText* label = text.get()) label->key = type;
    eng::SceneObject* box = eng::instantiate(*textField, parent);
    eng::ui::setWorldPosition(*box, {at.x + side, at.y + outward * (s + kTextGap)});
    keepInside(*box, *parent);

    EducationPopup* popup = arrowObj->getComponent<EducationPopup>();
    if (!popup) popup = arrowObj->addComponent<EducationPopup>();
    popup->textField.reset(box);

    if (param.overrideSorting != 0) {
        drawOnOwnLayer(*arrowObj, param.overrideSorting);
        drawOnOwnLayer(*box, param.overrideSorting);
    }
    eng::Prefs::setInt(PreferenceKey(type), 1);
}

void Education::StartTimer() {
    showing = false;
    timerSet = true;
}

void Education::update() {
    if (timerSet && timer < timeToWait) {
        timer += eng::Time::deltaTime;
    } else {
        timerSet = false;
        timer = 0;
    }
}

void Education::onDestroy() {
    // Nothing else would clear `showing` once this board is gone, and every later pointer would
    // stay blocked until the game restarts.
    if (showing) StartTimer();
}

void EducationPopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("timer", timer);
    f.field("timeToWait", timeToWait);
    f.field("timerSet", timerSet);
    f.field("textField", textField);
}

void EducationPopup::update() {
    if (object()->destroyPending()) return;
    const eng::Input& in = eng::Input::get();
    const bool press = in.pointerHeld() || in.anyKeyDown();
    if (timerSet) {
        // A press in the first second (the player tapping the pointed control at once) still
        // closes the pointer, when the second is over: it would stay over what that tap opened.
        pressedEarly = pressedEarly || press;
        timer += eng::Time::deltaTime;
        if (timer >= timeToWait) timerSet = false;
        return;
    }
    if (!press && !pressedEarly) return;
    if (eng::SceneObject* box = textField.get()) eng::World::get().destroy(box);
    eng::World::get().destroy(object());
    Education::showing = false;
    Education::timerSet = true;
}
