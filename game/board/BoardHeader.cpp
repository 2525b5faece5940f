/*
 * Text builds the level's place first and puts a title in front only if there is one; Show ignores
 * a null label.
 */
#include "game/board/BoardHeader.h"

#include "engine/core/SceneObject.h"

namespace BoardHeader {

std::string Text(const std::string& title, int level, int levels) {
    std::string place = std::to_string(level);
    if (levels > 0) place += "/" + std::to_string(levels);
    return title.empty() ? place : title + " " + place;
}

void Show(eng::Text* label, const std::string& text) {
    if (!label) return;
    for (eng::Text* t : label->object()->getComponentsInChildren<eng::Text>(true)) t->text = text;
}

}  // namespace BoardHeader
