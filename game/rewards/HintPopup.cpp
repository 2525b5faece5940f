#include "game/rewards/HintPopup.h"

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "game/board/BoardModes.h"
#include "game/board/BoardSound.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/data/GameData.h"
#include "game/common/Common.h"
#include "game/data/LocalizedText.h"
#include "game/rewards/AdManager.h"

ENG_REGISTER_COMPONENT(HintPopup);

namespace {
// The popup's character "HintMan": a popup may hold it directly or inside its panel (the shipped
// board has HintsPopup/Panel/HintMan), so the nearest one below the popup is taken.
eng::SceneObject* characterOf(const eng::SceneObject& popup) {
    std::vector<const eng::SceneObject*> level{&popup};
    while (!level.empty()) {
        std::vector<const eng::SceneObject*> next;
        for (const eng::SceneObject* o : level)
            for (const auto& child : o->children()) {
                if (child->name == "HintMan") return child.get();
                next.push_back(child.get());
            }
        level = std::move(next);
    }
    return nullptr;
}
}  // namespace

void HintPopup::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    f.field("buttons", buttons);
}

void HintPopup::Close() { object()->setActive(false); }

void HintPopup::awake() {
    if (LevelManager::type == GameType::ChoseAnAnswer) {
        const ElementType keys[3] = {ElementType::disclose_answer_1, ElementType::disclose_answer_2,
                                     ElementType::chanse_to_mistake};
        for (size_t i = 0; i < 3 && i < buttons.size(); ++i) {
            eng::Button* b = buttons[i].get();
            eng::SceneObject* label = b ? b->object()->find("Text") : nullptr;
            if (!label) continue;
            if (auto* lt = label->getComponent<LocalizedText>()) lt->key = keys[i];
        }
    }
    const GameData* dm = GameData::Instance;
    // Get coins turns the popup to its video side; without videos, or without that side, it could
    // give nothing and is not shown.
    const bool videos = dm && dm->adsSettings.videoAds && !dm->adsSettings.adMob;
    if (!videos || !object()->find("ADcanvas"))
        if (eng::Button* coins = buttons.size() > 3 ? buttons[3].get() : nullptr) coins->object()->setActive(false);
    // Offered only where the screenshot can reach the player (BoardModes::canShare).
    if (dm && dm->adsSettings.sharing && BoardModes::canShare()) {
        if (auto tpl = Common::LoadTemplate("Share")) {
            eng::SceneObject* obj = eng::instantiate(*tpl, object());
            obj->setSiblingIndex(0);
            share.set(obj->getComponent<eng::Button>());
            if (eng::Button* b = share.get()) {
                eng::Ref<HintPopup> self(this);
                connect(b->onClick, [self] {
                    if (GameData* d = GameData::Instance) d->isSharing = true;
                    if (HintPopup* p = self.get()) p->Close();
                });
            }
        }
    }
}

void HintPopup::onEnable() {
    if (needRestart) {
        OnHintPopupClicked.raise(this);
        needRestart = false;
    }
    const GameData* dm = GameData::Instance;
    if (dm && dm->disableCharacters)
        if (eng::SceneObject* man = characterOf(*object())) man->setActive(false);

    std::shared_ptr<LevelInfo> record = LevelManager::GetCurrentState();
    auto button = [this](size_t i) { return i < buttons.size() ? buttons[i].get() : nullptr; };
    if (record && record->isLettersRemoved)
        if (eng::Button* b = button(1); b && b->interactable) Common::DisableButton(b);

    if (LevelManager::type == GameType::ChoseAnAnswer && record) {
        bool on[3] = {false, false, false};
        if (record->levelBet != 0 && !record->chanseUsed) {
            const size_t disclosed = record->disclosedAnswers.size();
            if (disclosed == 0) on[0] = on[1] = on[2] = true;
            else if (disclosed == 1) on[0] = true;
        }
        for (size_t i = 0; i < 3; ++i)
            if (eng::Button* b = button(i)) on[i] ? Common::EnableButton(b) : Common::DisableButton(b);
    }

    refreshAffordability();
    LevelManager::isPaused = true;
    BoardSound::Play("menus");
}

void HintPopup::start() {
    OnHintPopupClicked.raise(this);
    eng::Ref<HintPopup> self(this);
    if (buttons.size() > 3)
        if (eng::Button* coins = buttons[3].get())
            connect(coins->onClick, [self] {
                if (HintPopup* p = self.get()) p->Flip(true);
            });
    if (eng::SceneObject* back = object()->find("ADcanvas/Back"))
        if (auto* b = back->getComponent<eng::Button>())
            connect(b->onClick, [self] {
                if (HintPopup* p = self.get()) p->Flip(false);
            });
    auto closeOn = [this, self](eng::Button* b) {
        if (b)
            connect(b->onClick, [self] {
                if (HintPopup* p = self.get()) p->Close();
            });
    };
    closeOn(getComponent<eng::Button>());
    // The popup's own close button, when its look has one.
    if (eng::SceneObject* close = object()->find("Panel/Close")) closeOn(close->getComponent<eng::Button>());
    if (eng::SceneObject* close = object()->find("ADcanvas/Close")) closeOn(close->getComponent<eng::Button>());
}

namespace {
// Once the flip back is over the folded video side goes, or it would still take the hints' taps,
// and the share button of the hints side comes back.
eng::Task hideVideoSideAfterFlip(eng::Ref<eng::Animator> anim, eng::Ref<eng::SceneObject> side,
                                 eng::Ref<eng::SceneObject> share) {
    co_await eng::WaitUntil([anim] { return !anim || !anim->isInState("adFlipBack"); });
    if (!anim || anim->isInState("adFlip")) co_return;
    if (side) side->setActive(false);
    if (share) share->setActive(true);
}
}  // namespace

void HintPopup::Flip(bool toVideoSide) {
    eng::SceneObject* side = object()->find("ADcanvas");
    if (side && toVideoSide) side->setActive(true);
    // The share button belongs to the hints side; it sits beside the panel, so the flip does not fold it.
    eng::SceneObject* shareObject = share ? share->object() : nullptr;
    if (shareObject && toVideoSide) shareObject->setActive(false);
    BoardSound::Play("blup");
    auto* anim = getComponent<eng::Animator>();
    if (!anim) {
        if (shareObject && !toVideoSide) shareObject->setActive(true);
        return;
    }
    anim->play(toVideoSide ? "adFlip" : "adFlipBack");
    if (!toVideoSide)
        startTask(hideVideoSideAfterFlip(eng::Ref<eng::Animator>(anim), eng::Ref<eng::SceneObject>(side),
                                         eng::Ref<eng::SceneObject>(shareObject)),
                  "HideVideoSide");
}

void HintPopup::update() { refreshAffordability(); }

namespace {
// How far an unaffordable price is faded.
constexpr float kDimmedPrice = 0.4f;
}  // namespace

void HintPopup::refreshAffordability() {
    const GameData* dm = GameData::Instance;
    if (!dm || !dm->markUnaffordableHints) return;
    const bool choice = LevelManager::type == GameType::ChoseAnAnswer;
    const auto& cost = LevelManager::GetCostValues();
    bool anyShort = false;
    for (size_t i = 0; i < 3 && i < buttons.size(); ++i) {
        eng::Button* b = buttons[i].get();
        if (!b) continue;
        const size_t hint = choice ? i + 6 : i;
        const bool shortOfCoins = b->interactable && hint < cost.size() && GameData::coins < cost[hint];
        anyShort = anyShort || shortOfCoins;
        markHint(i, shortOfCoins);
    }
    const int offer = anyShort && AdManager::CanWatchNow() ? 1 : 0;
    if (offer == offered_) return;
    offered_ = offer;
    eng::Button* coins = buttons.size() > 3 ? buttons[3].get() : nullptr;
    if (eng::SceneObject* look = coins ? coins->object()->find("Offer") : nullptr) look->setActive(offer == 1);
}

void HintPopup::markHint(size_t i, bool unaffordable) {
    const int state = unaffordable ? 1 : 0;
    if (marked_[i] == state) return;
    eng::SceneObject* button = buttons[i]->object();
    eng::SceneObject* label = button->find("Text");
    if (marked_[i] < 0 && label) labelBottom_[i] = label->rect.anchorMin.y;
    marked_[i] = state;

    if (eng::SceneObject* price = button->find("Image")) {
        auto* group = price->getComponent<eng::CanvasGroup>();
        if (!group && unaffordable) group = price->addComponent<eng::CanvasGroup>();
        if (group) group->alpha = unaffordable ? kDimmedPrice : 1.f;
    }
    eng::SceneObject* line = button->find("NotEnough");
    if (!line) return;
    line->setActive(unaffordable);
    // The label's lower edge rises by the line's height: the two share the button's face.
    const float lineHeight = line->rect.anchorMax.y - line->rect.anchorMin.y;
    if (label) label->rect.anchorMin.y = labelBottom_[i] + (unaffordable ? lineHeight : 0.f);
}

void HintPopup::onDisable() {
    if (eng::SceneObject* ad = object()->find("ADcanvas")) ad->setActive(false);
    // Closed on the video side: the next opening shows the hints side, and its share button.
    if (eng::Button* b = share.get()) b->object()->setActive(true);
    LevelManager::isPaused = false;
    // A share asked for through the share button runs now that the popup is closed.
    if (auto* board = eng::World::get().findObjectOfType<UIManager>()) board->CheckForSharing();
}
