/*
 * Recolours the graphic beside it whenever the level colour differs from the one it was last
 * coloured for. Until a first colouring succeeds, each update tries again, so a graphic or game
 * data that turns up late is still handled.
 */
#include "game/board/LevelColorContrast.h"

#include "engine/core/SceneObject.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Graphic.h"
#include "game/board/UIManager.h"
#include "game/data/GameData.h"
#include "game/data/LevelColors.h"

ENG_REGISTER_COMPONENT(LevelColorContrast);

void LevelColorContrast::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("shade", shade);
}

void LevelColorContrast::start() {
    if (auto* g = getComponent<eng::Graphic>()) authored_ = g->color;
    apply();
}

void LevelColorContrast::update() {
    if (!applied_ || !(shownFor_ == UIManager::levelColor)) apply();
}

void LevelColorContrast::apply() {
    auto* g = getComponent<eng::Graphic>();
    const GameData* dm = GameData::Instance;
    if (!g || !dm || dm->levelTextColors.empty()) return;
    const eng::Color level = UIManager::levelColor;
    // The choice starts from the authored colour, not the present one, so repeated level changes
    // do not build on each other's results.
    const eng::Color text = LevelColors::TextOn(level, dm->levelTextColors, authored_);
    eng::Color c = shade ? LevelColors::ShadeBehind(text, level, 1) : text;
    // The alpha is read at this moment, so a fade in progress carries on undisturbed.
    c.a = g->color.a;
    g->color = c;
    shownFor_ = level;
    applied_ = true;
}
