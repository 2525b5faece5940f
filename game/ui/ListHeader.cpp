/*
 * Compares the list's state and the coin balance with the copies last shown, and touches the scene
 * only where they differ. Both values are polled from static members each frame, so the code that
 * changes them needs no link to this header.
 */
#include "game/ui/ListHeader.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Unicode.h"
#include "engine/resources/Registry.h"
#include "game/common/CoinCounter.h"
#include "game/start/DataManager.h"
#include "game/ui/DirectoryPopup.h"

ENG_REGISTER_COMPONENT(ListHeader);

void ListHeader::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("logo", logo);
    f.field("title", title);
    f.field("coins", coins);
}

// Forces both parts to be redrawn, whatever the remembered copies say.
void ListHeader::onEnable() {
    first_ = true;
    refresh();
}

void ListHeader::update() { refresh(); }

void ListHeader::refresh() {
    const std::string& state = DirectoryPopup::currentState;
    if (first_ || state != shownState_) {
        const bool top = state == DirectoryPopup::kMain;
        if (eng::SceneObject* o = logo.get()) o->setActive(top);
        if (eng::Text* t = title.get()) {
            t->object()->setActive(!top);
            // Every label of the title (a shadow and its face) shows the same text.
            const std::string shown = top ? std::string() : eng::unicode::toUpper(state);
            for (eng::Text* label : t->object()->getComponentsInChildren<eng::Text>(true)) label->text = shown;
        }
        shownState_ = state;
    }
    if (first_ || DataManager::coins != shownCoins_) {
        shownCoins_ = DataManager::coins;
        CoinCounter::Show(coins.get(), shownCoins_);
    }
    // Cleared only after both blocks, since each of them reads it.
    first_ = false;
}
