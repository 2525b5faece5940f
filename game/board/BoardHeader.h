// The board's header: the category's name in the player's language and the level's place in it.
#pragma once
#include <string>

#include "engine/ui/Text.h"

namespace BoardHeader {
// "Animals 3/25": the category's shown title, the level and the category's number of levels. A
// title left empty gives the place alone ("3/25"); an unknown number of levels (0 or less), the
// level alone.
std::string Text(const std::string& title, int level, int levels);
// Shows `text` on `label` and on every label below it (a face over its shadow).
void Show(eng::Text* label, const std::string& text);
}  // namespace BoardHeader
