/*
 * Offers the maker's other games in two steps: a button creates the popup from a named template,
 * and the popup builds its list once, in start. Entries are stamped from a single template that is
 * refilled for each game. Tap handlers own copies of what they need, since the lists and the
 * template used to build them are local to start.
 */
#include "game/ui/MoreGames.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/io/Prefs.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "game/common/Common.h"
#include "game/common/MenuSound.h"
#include "game/data/GameData.h"

ENG_REGISTER_COMPONENT(MoreGamesButton);
ENG_REGISTER_COMPONENT(MoreGamesPopup);

void MoreGamesButton::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("popupTemplate", popupTemplate);
}

void MoreGamesButton::start() {
    auto* button = getComponent<eng::Button>();
    if (!button) return;
    std::string name = popupTemplate;
    connect(button->onClick, [name] {
        MenuSound::Play("blup");
        eng::SceneObject* root = Common::getRootTransform();
        // Without a main canvas or the named template the tap only plays its sound.
        auto tpl = root ? Common::LoadTemplate(name) : nullptr;
        if (tpl) eng::instantiate(*tpl, root);
    });
}

void MoreGamesPopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("closeButton", closeButton);
}

// With h = 100 and H = 400, five entries need 500 and do not fit, so the result is 140 × 5 − 400 =
// 300. Four entries need exactly 400, which still counts as fitting, and the authored value is
// returned.
float MoreGamesPopup::ContentSizeDelta(float authored, float h, float H, int n) {
    if (h * static_cast<float>(n) > H) return (h + kSpacing) * static_cast<float>(n) - H;
    return authored;
}

namespace {
void setText(eng::SceneObject& entry, const char* child, const std::string& text) {
    if (eng::SceneObject* o = entry.find(child))
        if (auto* t = o->getComponent<eng::Text>()) t->text = text;
}
}  // namespace

void MoreGamesPopup::start() {
    eng::Ref<MoreGamesPopup> self(this);
    // Shared by the close button and every entry. The reference is checked, so a call after the
    // popup is gone does nothing.
    auto close = [self] {
        if (MoreGamesPopup* p = self.get()) eng::World::get().destroy(p->object());
    };
    if (eng::Button* b = closeButton.get())
        connect(b->onClick, [close] {
            MenuSound::Play("blup");
            close();
        });

    std::unique_ptr<eng::SceneObject> entry = Common::LoadTemplate("MoreGamesButton");
    eng::SceneObject* content = object()->find(kContent);
    const GameData* dm = GameData::Instance;
    if (!entry || !content || !dm) return;

    // Pointers into the game data's own list, used only until start returns.
    std::vector<const AnotherPublisherGame*> games;
    for (const AnotherPublisherGame& g : dm->moreGamesItems) {
        if (eng::Platform::isOpenableUrl(g.gameLink))
            games.push_back(&g);
        else
            eng::log::error("More games: \"" + g.gameName + "\" is left out, its link is not an http or https link: " + g.gameLink);
    }

    const std::string language = eng::Prefs::getString("language", "english");
    const float h = entry->rect.sizeDelta.y;
    const float H = eng::ui::localRect(*content).h;
    // Sized by the games that passed the link check, so those left out leave no gap at the end.
    content->rect.sizeDelta.y = ContentSizeDelta(content->rect.sizeDelta.y, h, H, static_cast<int>(games.size()));

    for (const AnotherPublisherGame* g : games) {
        // The shared template is filled before it is copied, so each instance carries its own
        // game's values. A child missing from the template is skipped.
        if (eng::SceneObject* image = entry->find("Image"))
            if (auto* img = image->getComponent<eng::Image>()) img->sprite = g->gamePicture;
        setText(*entry, "Text1", g->gameName);
        setText(*entry, "Text2", g->Description(language));
        eng::SceneObject* made = eng::instantiate(*entry, content);
        if (auto* b = made->getComponent<eng::Button>()) {
            // Copied because the handler runs long after this loop.
            const std::string link = g->gameLink;
            connect(b->onClick, [link, close] {
                eng::Platform::openUrl(link);
                close();
            });
        }
    }
}
