// SubData — one level of the category list: the top level ("main", the group buttons) or one group
// (its category buttons).
#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {
class SceneObject;
}

class SubData {
public:
    std::string iconName;  // the group's icon picture name; empty for "main"
    int completeDirs = 0;  // finished categories filed under this group
    // The buttons shown while this level is the one on screen, in the order they were filed. A
    // category listed by two groups is the same button object in both pools.
    std::vector<eng::Ref<eng::SceneObject>> pool;

    explicit SubData(std::string icon) : iconName(std::move(icon)) {}
};
