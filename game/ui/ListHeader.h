// ListHeader — the header of the category list: the game's logo at the top level, the group's
// title inside a group, and the player's coins. Follows DirectoryPopup::currentState every frame.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class ListHeader : public eng::Component {
    ENG_COMPONENT(ListHeader)
public:
    eng::Ref<eng::SceneObject> logo;  // shown at the top level
    eng::CompRef<eng::Text> title;    // the group title (every label below it), shown inside a group
    eng::CompRef<eng::Text> coins;    // the balance

    void reflect(eng::FieldVisitor& f) override;

protected:
    void onEnable() override;
    void update() override;

private:
    void refresh();
    std::string shownState_;
    int shownCoins_ = -1;
    bool first_ = true;
};
